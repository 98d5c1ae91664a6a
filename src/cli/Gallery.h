#pragma once
// The gallery of a rip: one page per folder of pieces, made from the rip's own summary, where
// every picture shows and every sound that browsers play has a player; with several pages, an
// index of them.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli/Playable.h"
#include "ripper/MediaKinds.h"
#include "ripper/Naming.h"
#include "ripper/RipRun.h"

namespace rtl { class TPendingFiles; }

namespace cli {

struct TGalleryGame {
  std::string Source;  // the archive as given
  std::string Path;    // the same in the core's form
  std::int64_t Size = 0;
  double Time = 0;     // when its rip began, local time
  const ripper::TRipSummary* Summary = nullptr;
  std::string Error;   // what stopped the rip, when something did
  const TSoundMap* Sounds = nullptr;  // the sounds rendered
};

// The page of the games whose pieces went to one place (usually one game). Folder is where the
// page goes; links are relative to it. In omZipFile the pieces are entries of the games'
// archives, which the page names and links to without reading them.
// PageName is the page's file name in Folder. A kind of more than GalleryPiecesPerPage pieces
// shows that many there, and the rest on further pages beside it, linked from each other.
struct TGalleryPages {
  std::string Main;
  std::vector<std::pair<std::string, std::string>> More;  // file name in Folder, and text
};
inline constexpr int GalleryPiecesPerPage = 200;
TGalleryPages GalleryPages(const std::vector<const TGalleryGame*>& Games, const std::string& Folder,
                           const std::string& PageName, ripper::TOutputMode Mode, ripper::TScanMode Scan);

// Where the page of a game goes: index.html at the top of its folder of pieces, or beside its
// new archive under the archive's name.
std::string GalleryPagePath(const TGalleryGame& Game, ripper::TOutputMode Mode, const std::string& OutDir);

struct TGalleryEntry {
  std::string Page;  // relative to the index
  std::vector<const TGalleryGame*> Games;
};

// Writes the page of every game that was ripped (a failed one when it wrote pieces; in omZipFile
// when its archive was saved), and with more than one page an index.html in the deepest folder
// that holds them all, unless that is a root. Games of one page share it in their order. Opening is the page to open first: the index, or the one page. 1 when a page
// could not be written (each error on Err), else 0. Each page appears only whole; Pending, when
// given, knows its temporary file.
int WriteGalleries(const std::vector<TGalleryGame>& Games, ripper::TOutputMode Mode, const std::string& OutDir,
                   ripper::TScanMode Scan, std::string& Opening, std::ostream& Err,
                   rtl::TPendingFiles* Pending = nullptr);

}  // namespace cli
