#include "cli/Cli.h"

#include <CLI/CLI.hpp>

#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>

#include "cli/Batch.h"
#include "cli/CatalogueRun.h"
#include "cli/Inspect.h"
#include "cli/Kinds.h"
#include "cli/Limits.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Unicode.h"
#include "render/Codecs.h"
#include "rtl/Console.h"

#include "Version.h"

namespace cli {

namespace {

// What this build cannot render, for the options that render.
std::string NotRendered() {
  const std::string kinds = render::KindsNotRendered();
  return kinds.empty() ? "" : " (this build cannot render " + kinds + ")";
}

// The scan and kinds of rip and list: by default the scan by structure with every kind;
// --signature gives the window's rules and its default kinds.
struct TScanOptions {
  std::string Kinds;
  CLI::Option* KindsGiven = nullptr;
  bool Signature = false;
  bool Exact = false;  // the default, still accepted

  void AddTo(CLI::App& App) {
    const ripper::TKindSet every(static_cast<std::uint16_t>((1u << ripper::MediaKindCount) - 1));
    KindsGiven = App.add_option("-k,--kinds", Kinds,
                   // Spaced, so that the help and the manual page can break the list.
                   "comma list of " + KindWords(every, ", ") + " (" + KindWords(ripper::ExactOnlyKinds(), ", ") +
                       " not with --signature), "
                       "or audio, images, all, none (default all; with --signature midi,amr,png, as in the window)");
    CLI::Option* signature = App.add_flag("--signature", Signature,
                                          "the window's rules: cut each piece at fixed signatures, its default kinds, "
                                          "its naming and its numbering on past existing files");
    App.add_flag("--exact", Exact,
                 "the default: recognise each kind by its structure and write the files whole, as they were "
                 "packed and checked")
        ->excludes(signature);
  }
  ripper::TScanMode Scan() const { return Signature ? ripper::TScanMode::smSignature : ripper::TScanMode::smExact; }
  std::string KindList() const { return *KindsGiven ? Kinds : Signature ? "midi,amr,png" : "all"; }
};

// The bounds' options of a command; Pieces only where pieces are written.
void AddLimitOptions(CLI::App& Command, ripper::TRipLimits& Limits, bool Pieces) {
  const auto size = [](const char* Name, std::int64_t& Target) {
    return [Name, &Target](const std::string& Text) {
      const auto n = ParseSize(Text);
      if (!n) throw CLI::ValidationError(Name, "'" + Text + "' is no size: a number of bytes, or with K, M or G");
      Target = *n;
    };
  };
  Command.add_option_function<std::string>("--max-entry-size", size("--max-entry-size", Limits.EntrySize),
                                           "skip, and report, an entry inflating to more (default 256M)")
      ->type_name("SIZE");
  Command.add_option_function<std::string>("--max-archive-size", size("--max-archive-size", Limits.ArchiveSize),
                                           "stop, and report, when an archive's entries inflate to more "
                                           "together (default 2G)")
      ->type_name("SIZE");
  if (Pieces)
    Command.add_option("--max-pieces", Limits.Pieces, "stop, and report, a game at this many pieces (default 65535)")
        ->check(CLI::PositiveNumber);
}

}  // namespace

int RunCli(int Argc, const char* const* Argv, std::ostream& Out, std::ostream& Err) {
  CLI::App app{"Pulls the sounds and pictures out of Java ME game archives.", "voxlet-cli"};
  app.require_subcommand(1, 1);
  app.footer(
      "Exit status:\n"
      "  0    all done\n"
      "  1    some archives failed: each error is on standard error, the others were still done\n"
      "  2    a usage error\n"
      "  130  interrupted (Ctrl-C)");
  // The tool's own version; rip's --version below is the game's, which a rip may override.
  app.set_version_flag("--version", std::string("voxlet-cli ") + VOXLET_VERSION, "print the program's version and exit");

  std::vector<std::string> infoArchives;
  bool infoJson = false;
  CLI::App* info = app.add_subcommand("info", "Name, vendor, version, size and entries of each archive");
  info->add_flag("--json", infoJson, "one JSON object per archive");
  info->add_option("ARCHIVE", infoArchives, "game archives")->required();

  std::vector<std::string> listArchives;
  TNameOverrides listNames;
  TScanOptions listScan;
  CLI::App* list = app.add_subcommand("list", "The pieces a rip would write, without writing them");
  listScan.AddTo(*list);
  TListTarget listTarget;
  bool listBeside = false;
  std::string listZip;
  CLI::Option* listOut = list->add_option("-o,--out", listTarget.OutDir, "paths as rip -o DIR would make them");
  CLI::Option* listBesideOpt = list->add_flag("-s,--beside", listBeside, "paths as rip -s would make them");
  CLI::Option* listZipOpt = list->add_option("-z,--zip", listZip, "entry names as rip -z would make them");
  listOut->excludes(listBesideOpt)->excludes(listZipOpt);
  listBesideOpt->excludes(listZipOpt);
  list->add_flag("--playable", listTarget.Playable,
                 "also the copies rip --playable would make, each on a line of kind playable after its sound "
                 "(one that does not decode gets none)");
  list->add_flag("--candidates", listTarget.Candidates,
                 "also each candidate of the scan by structure that is no piece, after the pieces: a line of "
                 "rejected or truncated, its kind, entry, offset and reason (the JSON always has them)");
  bool listJson = false;
  list->add_flag("--json", listJson, "one JSON object per archive");
  ripper::TRipLimits listLimits = DefaultLimits;
  AddLimitOptions(*list, listLimits, false);
  std::string listCatalogue;
  list->add_option("--catalogue", listCatalogue,
                   "mark the pieces whose bytes this catalogue of rip --catalogue holds from another archive");
  list->add_option("ARCHIVE", listArchives, "game archives")->required();

  std::vector<std::string> testArchives;
  bool testJson = false;
  CLI::App* test = app.add_subcommand("test", "Extract every entry in memory and check its size and CRC-32");
  test->add_flag("--json", testJson, "one JSON object per archive");
  ripper::TRipLimits testLimits = DefaultLimits;
  AddLimitOptions(*test, testLimits, false);
  test->add_option("ARCHIVE", testArchives, "game archives")->required();

  TRipOptions rip;
  TScanOptions ripScan;
  std::string vendor, name, version;
  bool beside = false;
  CLI::App* ripCmd = app.add_subcommand("rip", "Rip archives, or folders of them, into folders or new archives");
  ripScan.AddTo(*ripCmd);
  CLI::Option* out = ripCmd->add_option("-o,--out", rip.OutDir, "category folders under DIR (default: here)");
  CLI::Option* besideOpt = ripCmd->add_flag("-s,--beside", beside, "category folders beside each source archive");
  CLI::Option* zipOpt = ripCmd->add_option("-z,--zip", rip.ZipPath, "one new archive per game: its file, or a folder for several");
  out->excludes(besideOpt)->excludes(zipOpt);
  besideOpt->excludes(zipOpt);
  ripCmd->add_flag("--overwrite", rip.Overwrite, "replace existing archives");
  CLI::Option* vendorOpt = ripCmd->add_option("--vendor", vendor, "vendor instead of the descriptor's");
  CLI::Option* nameOpt = ripCmd->add_option("--name", name, "game name instead of the descriptor's");
  CLI::Option* versionOpt = ripCmd->add_option("--version", version, "version instead of the descriptor's");
  rip.Jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  ripCmd->add_option("-j,--jobs", rip.Jobs, "archives ripped in parallel (default: the number of cores)")
      ->check(CLI::Range(1, std::numeric_limits<int>::max()));
  ripCmd->add_flag("-q,--quiet", rip.Quiet, "only errors");
  ripCmd->add_flag("--json", rip.Json, "one JSON object per archive");
  ripCmd->add_flag("--gallery", rip.Gallery,
                   "an index.html of each game's pieces at the top of its folder (beside its archive with -z); "
                   "with several games an index.html of them all; every sound plays there, through an Ogg copy "
                   "in a Playable folder beside the page where browsers do not play it" +
                       NotRendered());
  ripCmd->add_flag("--playable", rip.Playable,
                   "an Ogg copy of every sound that browsers and players do not take (MIDI, AMR, SMAF, Sun audio, "
                   "WAV other than PCM) in a Playable folder beside the category folders, named like the piece "
                   "with .ogg added" + NotRendered());
  ripCmd->add_option("--soundfont", rip.SoundFont, "the SoundFont that plays MIDI (default: the system's General MIDI one)")
      ->check(CLI::ExistingFile);
  AddLimitOptions(*ripCmd, rip.Limits, true);
  CLI::Option* catalogueOpt =
      ripCmd->add_option("--catalogue", rip.Catalogue,
                         "record the run in this SQLite database, and skip the archives it holds unchanged");
  ripCmd->add_flag("--force", rip.Force, "rip the archives that the catalogue holds unchanged all the same")
      ->needs(catalogueOpt);
  ripCmd->add_flag("--dedupe", rip.Dedupe,
                   "store a piece whose bytes the catalogue holds from another archive once: a hard link to the "
                   "first copy, or only its record where the file system has no links")
      ->needs(catalogueOpt);
  std::string galleryCatalogue;
  CLI::App* galleryCmd =
      app.add_subcommand("gallery", "Write the pages of every archive in a catalogue and the page of the collection");
  galleryCmd->add_option("CATALOGUE", galleryCatalogue, "a catalogue of rip --catalogue")->required();
  std::string gallerySoundFont;
  galleryCmd->add_option("--soundfont", gallerySoundFont,
                         "the SoundFont that plays MIDI (default: the system's General MIDI one)")
      ->check(CLI::ExistingFile);
  ripCmd->add_option("INPUT", rip.Inputs, "archives or folders")->required();

  try {
    app.parse(Argc, Argv);
  } catch (const CLI::ParseError& e) {
    // A usage error may quote an argument, which is outside text like any other.
    std::ostringstream error;
    const int code = app.exit(e, Out, error);
    Err << ShownLines(error.str());
    return code == 0 ? 0 : 2;
  }

  try {
    if (*info) return Info(infoArchives, infoJson, Out, Err);
    if (*test) return Test(testArchives, testLimits, testJson, Out, Err);
    if (*galleryCmd) return CatalogueGallery(galleryCatalogue, gallerySoundFont, Out, Err);
    std::string error;
    if (*list) {
      const ripper::TScanMode scan = listScan.Scan();
      const auto kinds = ParseKinds(listScan.KindList(), scan, error);
      if (!kinds) {
        Err << "voxlet-cli: " << ShownText(error) << '\n' << list->help();
        return 2;
      }
      listTarget.Mode = OutputMode(listBeside, static_cast<bool>(*listZipOpt));
      listTarget.OutDir = CorePath(listTarget.OutDir);
      std::unique_ptr<TCatalogueCopies> copies;
      if (!listCatalogue.empty()) listTarget.Shared = (copies = std::make_unique<TCatalogueCopies>(listCatalogue)).get();
      return List(listArchives, *kinds, scan, listNames, listTarget, listLimits, listJson, Out, Err);
    }
    rip.Scan = ripScan.Scan();
    const auto kinds = ParseKinds(ripScan.KindList(), rip.Scan, error);
    if (!kinds) {
      Err << "voxlet-cli: " << ShownText(error) << '\n' << ripCmd->help();
      return 2;
    }
    rip.Kinds = *kinds;
    rip.Mode = OutputMode(beside, static_cast<bool>(*zipOpt));
    if (*vendorOpt) rip.Names.Vendor = vendor;
    if (*nameOpt) rip.Names.Name = name;
    if (*versionOpt) rip.Names.Version = version;
    const bool progress = !rip.Quiet && &Err == &std::cerr && rtl::ErrorOutputIsTerminal();
    if (!rip.Catalogue.empty()) {
      TRunCatalogue catalogue(rip);
      return RipBatch(rip, Out, Err, progress, &catalogue);
    }
    return RipBatch(rip, Out, Err, progress);
  } catch (const std::exception& e) {
    Err << "voxlet-cli: " << ShownText(ErrorText(e)) << '\n';
    return 1;
  }
}

}  // namespace cli
