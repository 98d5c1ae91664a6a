#include "cli/Gallery.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <ostream>

#include "cli/Collection.h"
#include "cli/Counted.h"
#include "cli/Html.h"
#include "cli/Kinds.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Unicode.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "rtl/Paths.h"
#include "rtl/Streams.h"
#include "rtl/Text.h"
#include "rtl/WholeFile.h"
#include "ripper/exact/KindDescriptor.h"

namespace cli {

namespace {

using ripper::TMediaKind;

using ripper::exact::TBrowserUse;

const char* KindTitle(TMediaKind K) { return ripper::exact::Descriptor(K).Title; }
bool IsPicture(TMediaKind K) { return ripper::exact::Descriptor(K).Class == ripper::exact::TKindClass::kcPicture; }
TBrowserUse Browser(TMediaKind K) { return ripper::exact::Descriptor(K).Browser; }

constexpr const char* Style =
    "body{font:14px/1.4 system-ui,sans-serif;margin:1.5em;color:#222;background:#f6f6f4}"
    "h1{margin:0 0 .3em}h2{border-bottom:1px solid #ccc;padding-bottom:.2em;margin:1.6em 0 .6em}"
    "h2 small,td small{color:#777;font-weight:normal}section.game+section.game{margin-top:3em}"
    ".kinds{display:flex;flex-wrap:wrap;column-gap:32px}.kind{min-width:200px}"
    "table.about{border-collapse:collapse}table.about th{text-align:left;padding:1px 1.2em 1px 0;color:#555;"
    "font-weight:600}nav a{margin-right:1.2em}.error{color:#a00}"
    ".tiles{display:flex;flex-wrap:wrap;gap:10px}"
    ".tile{margin:0;background:#fff;border:1px solid #ddd;border-radius:6px;padding:8px;width:200px;"
    "box-sizing:border-box;overflow-wrap:anywhere}"
    ".pic{display:flex;align-items:center;justify-content:center;height:160px;"
    "background:repeating-conic-gradient(#e8e8e8 0 25%,#fff 0 50%) 0 0/16px 16px}"
    ".pic img{max-width:100%;max-height:160px}img.px{image-rendering:pixelated}"
    ".box{display:flex;align-items:center;justify-content:center;height:54px;background:#eef;"
    "font-weight:600;color:#447;border-radius:4px;text-decoration:none}"
    ".box.none{background:#f4eeee;color:#744}.wave{display:block;width:100%;height:32px;margin-top:4px;stroke:#447;"
    "stroke-width:1}"
    "audio{width:100%;height:40px}.name{font-weight:600}.meta{color:#555;font-size:12px}"
    ".src{color:#888;font-size:12px;font-family:monospace}nav.pages{margin:.4em 0}"
    "nav.pages a,nav.pages b{margin-right:.5em}";

std::string Head(const std::string& Title) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width\"><title>" +
         HtmlText(Title) + "</title><style>" + Style + "</style></head><body>\n";
}

std::string Bytes(std::int64_t N) {
  if (N < 1024) return Counted(N, "byte", "bytes");
  char buf[32];
  if (N < 1024 * 1024)
    std::snprintf(buf, sizeof buf, "%.1f KiB", static_cast<double>(N) / 1024);
  else
    std::snprintf(buf, sizeof buf, "%.1f MiB", static_cast<double>(N) / (1024 * 1024));
  return std::string("<span title=\"") + std::to_string(N) + " bytes\">" + buf + "</span>";
}

std::string Duration(std::int32_t Ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d.%d", Ms / 60000, Ms / 1000 % 60, Ms / 100 % 10);
  return buf;
}

std::string When(double Time) {
  const rtl::TDateTimeParts t = rtl::DecodeDateTime(Time);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Min, t.Sec);
  return buf;
}

// Path below Folder, when it lies there.
std::string Below(const std::string& Path, const std::string& Folder) {
  return Path.compare(0, Folder.size(), Folder) == 0 ? Path.substr(Folder.size()) : Path;
}

std::string Slashed(std::string Name) {
  std::replace(Name.begin(), Name.end(), '\\', '/');
  return Name;
}

// A picture at its own size up to the tile's; tiny sprites grown by a whole factor, unsmoothed.
std::string Picture(const ripper::TPieceRecord& R, const std::string& Link) {
  const std::int32_t side = std::max(R.Width, R.Height);
  std::string img = "<img src=\"" + Link + "\" alt=\"\"";
  if (side > 0 && side <= 48) {
    const int factor = std::max(1, std::min(8, 96 / side));
    img += " class=\"px\" style=\"width:" + std::to_string(R.Width * factor) + "px;height:" +
           std::to_string(R.Height * factor) + "px\"";
  }
  return "<a class=\"pic\" href=\"" + Link + "\">" + img + "></a>";
}

// The envelope as bars about a middle line, one a slice; each bar drawn from the foot of the one
// before, which keeps the path short on pages of many sounds.
std::string Waveform(const std::vector<std::uint8_t>& Envelope) {
  std::string d;
  int before = 0;
  for (size_t i = 0; i < Envelope.size(); ++i) {
    const int h = std::max(1, (Envelope[i] * 32 + 127) / 255);
    d += (i ? "m1-" + std::to_string(h + before) : "M.5 " + std::to_string(32 - h)) + "v" + std::to_string(2 * h);
    before = h;
  }
  return "<svg class=\"wave\" viewBox=\"0 0 " + std::to_string(Envelope.size()) +
         " 64\" preserveAspectRatio=\"none\" aria-hidden=\"true\"><path d=\"" + d + "\"/></svg>";
}

std::string Player(const std::string& Link) { return "<audio controls preload=\"metadata\" src=\"" + Link + "\"></audio>"; }

const TSoundFacts* SoundOf(const TGalleryGame& Game, const ripper::TPieceRecord& R) {
  if (!Game.Sounds) return nullptr;
  const auto it = Game.Sounds->find(SoundKey(R));
  return it == Game.Sounds->end() ? nullptr : &it->second;
}

std::string Tile(const ripper::TPieceRecord& R, const TGalleryGame& Game, const std::string& Folder,
                 ripper::TOutputMode Mode) {
  const bool inArchive = Mode == ripper::TOutputMode::omZipFile;
  const std::string name = rtl::ExtractFileName(R.Path);
  // The archive, for pieces that are its entries; the file itself otherwise.
  const std::string link =
      inArchive ? HtmlLink(rtl::ExtractFileName(Game.Summary->Archive)) : HtmlLinkFrom(Folder, R.Path);
  const std::string prefix = Game.Summary->BaseName + " - ";
  const std::string shown = name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
  const TSoundFacts* sound = SoundOf(Game, R);
  // The copy that the page plays: beside a new archive, or in the category folder of copies.
  const std::string copy = !sound ? "" : !sound->Copy.empty() ? sound->Copy : inArchive ? "" : R.Copy;
  const std::string copyLink = copy.empty() ? "" : HtmlLink(Below(copy, Folder));
  std::string s = "<figure class=\"tile\">";
  if (!copy.empty())
    s += Player(copyLink);
  else if (sound && !sound->Decoded && Browser(R.Kind) != TBrowserUse::buPlays)
    s += "<a class=\"box none\" href=\"" + link + "\">" + std::string(KindTitle(R.Kind)) + " not decoded</a>";
  else if (inArchive)
    s += "<a class=\"box\" href=\"" + link + "\">" + std::string(KindTitle(R.Kind)) + " in the archive</a>";
  else if (Browser(R.Kind) == TBrowserUse::buShows)
    s += Picture(R, link);
  else if (Browser(R.Kind) == TBrowserUse::buPlays)
    s += Player(link);
  else
    s += "<a class=\"box\" href=\"" + link + "\">" + std::string(KindTitle(R.Kind)) + "</a>";
  if (sound && sound->Decoded) s += Waveform(sound->Envelope);
  const std::string path = Slashed(inArchive ? R.Path : Below(R.Path, Folder));
  s += "<figcaption><a class=\"name\" href=\"" + link + "\" title=\"" + HtmlText(PathText(path)) + "\">" + HtmlText(PathText(shown)) +
       "</a><br><span class=\"meta\">";
  if (R.Width > 0 && R.Height > 0) s += std::to_string(R.Width) + " &times; " + std::to_string(R.Height) + " &middot; ";
  if (sound && sound->Decoded)
    s += Duration(static_cast<std::int32_t>(sound->Seconds * 1000 + 0.5)) + " &middot; ";
  else if (R.DurationMs >= 0)
    s += Duration(R.DurationMs) + " &middot; ";
  if (R.Rebuilt) s += "<span title=\"made whole with bytes that its entry lacks\">rebuilt</span> &middot; ";
  if (R.Damaged) s += "<span class=\"error\" title=\"with a fault that viewers pass over\">damaged</span> &middot; ";
  s += Bytes(R.Length);
  if (!copy.empty()) s += " &middot; <a href=\"" + copyLink + "\">Ogg copy</a>";
  s += "</span>";
  if (sound && !sound->Decoded) s += "<br><span class=\"error\">not decoded: " + HtmlText(sound->Reason) + "</span>";
  if (sound && !sound->CopyFault.empty())
    s += "<br><span class=\"error\">no copy to play: " + HtmlText(sound->CopyFault) + "</span>";
  if (sound && sound->Decoded && !sound->Limits.empty())
    s += "<br><span class=\"meta\">not heard: " + HtmlText(sound->Limits) + "</span>";
  s += "<br><span class=\"src\">" + HtmlText(EntryText(Slashed(R.Entry))) + " @ " + std::to_string(R.Offset) +
       "</span></figcaption></figure>\n";
  return s;
}

template <typename F> void ForEachKind(ripper::TScanMode Scan, F Each) {
  if (Scan == ripper::TScanMode::smExact)
    for (TMediaKind k : ripper::ExactMediaKinds) Each(k);
  else
    for (TMediaKind k : ripper::AllMediaKinds) Each(k);
}

// The pictures first, then the sounds, each in the scan's kind order.
template <typename F> void ForEachKindShown(ripper::TScanMode Scan, F Each) {
  for (const bool pictures : {true, false})
    ForEachKind(Scan, [&](TMediaKind k) {
      if (IsPicture(k) == pictures) Each(k);
    });
}

using TCounts = std::array<int, ripper::MediaKindCount>;

TCounts Counts(const ripper::TRipSummary& S) {
  TCounts n{};
  for (const ripper::TPieceRecord& r : S.Records) ++n[r.Kind];
  return n;
}

// "png 3, wav 1" for the kinds with a count.
std::string CountList(const TCounts& Counts, ripper::TScanMode Scan) {
  std::string list;
  ForEachKind(Scan, [&](TMediaKind k) {
    if (Counts[k]) list += std::string(list.empty() ? "" : ", ") + KindWord(k) + " " + std::to_string(Counts[k]);
  });
  return list;
}

std::string Title(const ripper::TRipSummary& S) { return S.Name.empty() ? S.BaseName : S.Name; }

// Links to the pages of one kind's tiles, Current among them (from 1).
std::string Pager(const std::vector<std::string>& Pages, size_t Current) {
  std::string h = "<nav class=\"pages\">Pages";
  for (size_t n = 1; n <= Pages.size(); ++n)
    h += n == Current ? " <b>" + std::to_string(n) + "</b>"
                      : " <a href=\"" + HtmlLink(Pages[n - 1]) + "\">" + std::to_string(n) + "</a>";
  return h + "</nav>\n";
}

std::string Game(const TGalleryGame& G, int Index, const std::string& Folder, const std::string& PageName,
                 ripper::TOutputMode Mode, ripper::TScanMode Scan, TGalleryPages& Pages) {
  const ripper::TRipSummary& s = *G.Summary;
  const auto counts = Counts(s);
  const std::string id = "g" + std::to_string(Index) + "-";
  std::string h = "<section class=\"game\"><h1>" + HtmlText(Title(s)) + "</h1>\n<table class=\"about\">";
  const auto row = [&](const char* What, const std::string& Html) {
    h += std::string("<tr><th>") + What + "</th><td>" + Html + "</td></tr>";
  };
  row("Vendor", HtmlText(s.Vendor));
  row("Version", HtmlText(s.Version));
  row("Source", HtmlText(PathText(G.Source)));
  row("Size", Bytes(G.Size));
  row("Ripped", When(G.Time) + (Scan == ripper::TScanMode::smExact ? ", exact" : ", cut at signatures"));
  if (!s.Archive.empty()) row("Archive", "<a href=\"" + HtmlLink(rtl::ExtractFileName(s.Archive)) + "\">" +
                                             HtmlText(PathText(rtl::ExtractFileName(s.Archive))) + "</a>");
  row("Pieces", std::to_string(s.Records.size()));
  // What went wrong: candidates that failed their checks, entries that did not come out whole.
  if (Scan == ripper::TScanMode::smExact) {
    if (const std::string list = CountList(s.Rejected, Scan); !list.empty()) row("Rejected", list);
    if (const std::string list = CountList(s.Truncated, Scan); !list.empty()) row("Truncated", list);
  }
  if (!s.Damaged.empty()) {
    std::string list;
    for (const ripper::TEntryDamage& d : s.Damaged)
      list += (list.empty() ? "" : "<br>") + HtmlText(EntryText(Slashed(d.Entry))) + ": " +
              HtmlText(ripper::DamageText(d));
    row("Damaged", "<span class=\"error\">" + list + "</span>");
  }
  if (!G.Error.empty()) row("Error", "<span class=\"error\">" + HtmlText(G.Error) + "</span>");
  h += "</table>\n<nav>";
  ForEachKindShown(Scan, [&](TMediaKind k) {
    if (counts[k])
      h += "<a href=\"#" + id + KindWord(k) + "\">" + KindTitle(k) + " " + std::to_string(counts[k]) + "</a>";
  });
  h += "</nav>\n<div class=\"kinds\">\n";
  ForEachKindShown(Scan, [&](TMediaKind k) {
    if (!counts[k]) return;
    const std::string anchor = id + KindWord(k);
    const std::string heading = std::string(KindTitle(k)) + " <small>" + std::to_string(counts[k]) + "</small>";
    // A kind of many pieces goes on pages of its own after the first, so that no page grows too
    // big to open: the first here, the others beside it.
    std::vector<std::string> names{PageName};
    for (int n = 2; (n - 1) * GalleryPiecesPerPage < counts[k]; ++n)
      names.push_back(PageName.substr(0, PageName.rfind('.')) + "-" + anchor + "-" + std::to_string(n) + ".html");
    std::vector<std::string> tiles(names.size());
    int i = 0;
    for (const ripper::TPieceRecord& r : s.Records)
      if (r.Kind == k) tiles[static_cast<size_t>(i++ / GalleryPiecesPerPage)] += Tile(r, G, Folder, Mode);
    const std::string pager = names.size() > 1 ? Pager(names, 1) : "";
    h += "<section class=\"kind\"><h2 id=\"" + anchor + "\">" + heading + "</h2>\n" + pager + "<div class=\"tiles\">\n" +
         tiles[0] + "</div>" + pager + "</section>\n";
    for (size_t n = 1; n < names.size(); ++n) {
      const std::string more = Pager(names, n + 1);
      Pages.More.push_back({names[n], Head(Title(s) + " - " + KindTitle(k) + " " + std::to_string(n + 1)) +
                                          "<section class=\"game\"><h1>" + HtmlText(Title(s)) + "</h1>\n<p><a href=\"" +
                                          HtmlLink(PageName) + "#" + anchor + "\">All of the game</a></p>\n"
                                          "<section class=\"kind\"><h2>" + heading + "</h2>\n" + more +
                                          "<div class=\"tiles\">\n" + tiles[n] + "</div>" + more +
                                          "</section></section>\n</body></html>\n"});
    }
  });
  return h + "</div></section>\n";
}

void WriteText(const std::string& Path, const std::string& Text, rtl::TPendingFiles* Pending) {
  // A rip that found nothing made no folder; its page says so all the same.
  const std::string folder = rtl::ExtractFilePath(Path);
  if (!folder.empty()) rtl::ForceDirectories(folder);
  rtl::TWholeFile file(Path, Pending);
  file.WriteBuffer(Text.data(), static_cast<std::int32_t>(Text.size()));
  file.CommitReplacing();
}

// The deepest folder (ending in a backslash, or empty) that holds every one of Paths.
std::string CommonFolder(const std::vector<std::string>& Paths) {
  std::string common = rtl::ExtractFilePath(Paths.front());
  for (const std::string& p : Paths) {
    size_t n = 0;
    while (n < common.size() && n < p.size() && common[n] == p[n]) ++n;
    common = rtl::ExtractFilePath(common.substr(0, n));
  }
  return common;
}

}  // namespace

TGalleryPages GalleryPages(const std::vector<const TGalleryGame*>& Games, const std::string& Folder,
                           const std::string& PageName, ripper::TOutputMode Mode, ripper::TScanMode Scan) {
  TGalleryPages pages;
  pages.Main = Head(Games.empty() ? std::string("Gallery") : Title(*Games.front()->Summary));
  for (size_t i = 0; i < Games.size(); ++i)
    pages.Main += Game(*Games[i], static_cast<int>(i) + 1, Folder, PageName, Mode, Scan, pages);
  pages.Main += "</body></html>\n";
  return pages;
}

std::string GalleryPagePath(const TGalleryGame& Game, ripper::TOutputMode Mode, const std::string& OutDir) {
  const ripper::TRipSummary& s = *Game.Summary;
  if (Mode == ripper::TOutputMode::omZipFile) {
    const std::string& a = s.Archive;
    const bool zip = a.size() > 4 && rtl::AnsiSameText(a.substr(a.size() - 4), ".zip");
    return (zip ? a.substr(0, a.size() - 4) : a) + ".html";
  }
  return ripper::GameFolder(Mode, Game.Path, OutDir, s.BaseName) + "index.html";
}

int WriteGalleries(const std::vector<TGalleryGame>& Games, ripper::TOutputMode Mode, const std::string& OutDir,
                   ripper::TScanMode Scan, std::string& Opening, std::ostream& Err, rtl::TPendingFiles* Pending) {
  Opening.clear();
  std::vector<TGalleryEntry> pages;
  std::map<std::string, size_t> byPath;
  for (const TGalleryGame& g : Games) {
    if (!g.Summary || g.Summary->BaseName.empty()) continue;  // never ripped
    if (!g.Error.empty() && g.Summary->Records.empty()) continue;  // failed before its first piece
    if (Mode == ripper::TOutputMode::omZipFile && g.Summary->Archive.empty()) continue;  // nothing saved
    const std::string path = GalleryPagePath(g, Mode, OutDir);
    const auto [it, fresh] = byPath.emplace(rtl::AnsiCaseKey(path), pages.size());
    if (fresh) pages.push_back({path, {}});
    pages[it->second].Games.push_back(&g);
  }
  int status = 0;
  const auto write = [&](const std::string& Path, const std::string& Text) {
    try {
      WriteText(Path, Text, Pending);
    } catch (const std::exception& e) {
      Err << "voxlet-cli: " << ShownText(ErrorText(e)) << '\n';  // the error names the page
      status = 1;
    }
  };
  for (const TGalleryEntry& page : pages) {
    const std::string folder = rtl::ExtractFilePath(page.Page);
    const TGalleryPages texts = GalleryPages(page.Games, folder, rtl::ExtractFileName(page.Page), Mode, Scan);
    write(page.Page, texts.Main);
    for (const auto& [name, text] : texts.More) write(folder + name, text);
  }
  if (pages.size() == 1) Opening = pages.front().Page;
  std::vector<std::string> paths;
  for (const TGalleryEntry& page : pages) paths.push_back(page.Page);
  const std::string top = pages.size() > 1 ? CommonFolder(paths) : "";
  // Pages beside sources that share no folder but a root get no index: nobody looks for one there.
  const bool root = top == "\\" || (top.size() == 3 && top[1] == ':' && top[2] == '\\');
  if (pages.size() > 1 && !root) {
    for (TGalleryEntry& page : pages) page.Page = Below(page.Page, top);
    Opening = top + "index.html";
    write(Opening, CollectionPage(pages, top));
  }
  return status;
}

}  // namespace cli
