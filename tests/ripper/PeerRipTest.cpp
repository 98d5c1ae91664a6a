// Another ZIP project's odd and broken archives, ripped in every mode: each rips as far as it can
// or ends with one of the program's errors; none crashes, hangs or leaks (the sanitizer build
// checks the last two).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScriptedFrontEnd.h"
#include "TestFiles.h"
#include "TestStreams.h"
#include "ripper/RipRun.h"
#include "rtl/Exceptions.h"
#include "zip/LumZip.h"

using namespace ripper;
using namespace testing_support;
namespace fs = std::filesystem;

TEST(PeerRip, EveryPeerArchiveInEveryMode) {
  const std::string source = EnvFolder("VOXLET_SOURCE_DIR");
  const std::string folder = source.empty() ? source : source + "/../shared/peer-zips/libzip";
  if (folder.empty() || !fs::exists(folder)) GTEST_SKIP() << "peer archives not available";
  TTempFolder out;
  zip::TLumZip engine;
  int archives = 0, ripped = 0;
  for (const auto& item : fs::directory_iterator(folder)) {
    if (item.path().extension() != ".zip") continue;
    ++archives;
    const std::string path = WindowsPath(item.path().string());
    for (TOutputMode mode : {TOutputMode::omSourceFolder, TOutputMode::omThisFolder, TOutputMode::omZipFile}) {
      SCOPED_TRACE(path + " mode " + std::to_string(static_cast<int>(mode)));
      TScriptedFrontEnd frontEnd;
      frontEnd.Confirm = TNames{"V", item.path().stem().string(), "1"};
      frontEnd.ZipFile = out.File(item.path().stem().string() + ".zip");
      // Beside the source would mean inside the shared folder: use a copy instead.
      std::string rip = path;
      if (mode == TOutputMode::omSourceFolder) {
        rip = out.File(item.path().filename().string());
        fs::copy_file(item.path(), NativePath(rip), fs::copy_options::overwrite_existing);
      }
      try {
        RipRun({rip, TMediaKinds(0xFF), mode, out.File("folders")}, engine, frontEnd);
        ++ripped;
      } catch (const rtl::Exception&) {
        // a clear error of the program's own: fine
      }
    }
  }
  EXPECT_GT(archives, 100);
  EXPECT_GT(ripped, archives);  // most of them rip
}
