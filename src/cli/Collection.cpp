#include "cli/Collection.h"

#include <array>
#include <map>
#include <utility>

#include "cli/Counted.h"
#include "cli/Html.h"
#include "cli/Kinds.h"
#include "rtl/Text.h"

namespace cli {

namespace {

using TCounts = std::array<int, ripper::MediaKindCount>;

constexpr size_t Thumbnails = 4;

constexpr const char* Style =
    "body{font:14px/1.4 system-ui,sans-serif;margin:1.5em;color:#222;background:#f6f6f4}h1{margin:0 0 .3em}"
    ".filters{margin:1em 0;display:flex;flex-wrap:wrap;gap:.4em 1em;align-items:center}"
    ".filters input[type=search]{font:inherit;padding:3px 6px;min-width:18em}"
    "table.titles{border-collapse:collapse}table.titles td,table.titles th{padding:4px 1em 4px 0;text-align:left;"
    "vertical-align:top;border-bottom:1px solid #ddd}td small,.summary{color:#777}"
    "ul.variants{margin:0;padding:0;list-style:none}.thumbs{display:flex;gap:4px}"
    ".thumbs figure{margin:0;text-align:center}.thumbs img{max-width:48px;max-height:48px;"
    "image-rendering:pixelated;background:#fff}.meta{display:block;color:#777;font-size:11px}.error{color:#a00}";

// Shows the rows whose text holds every word of the search and that hold every kind ticked.
constexpr const char* Script = R"(<script>
(() => {
  const search = document.getElementById('search');
  const kinds = [...document.querySelectorAll('input.kind')];
  const rows = [...document.querySelectorAll('tr.title')];
  const shown = document.getElementById('shown');
  const apply = () => {
    const words = search.value.toLowerCase().split(/\s+/).filter(w => w);
    const wanted = kinds.filter(k => k.checked).map(k => k.value);
    let n = 0;
    for (const row of rows) {
      const text = row.dataset.search.toLowerCase(), has = row.dataset.kinds.split(' ');
      const show = words.every(w => text.includes(w)) && wanted.every(k => has.includes(k));
      row.hidden = !show;
      n += show;
    }
    shown.textContent = n;
  };
  search.addEventListener('input', apply);
  for (const k of kinds) k.addEventListener('change', apply);
  apply();
})();
</script>
)";

struct TVariant {
  const TGalleryGame* Game;
  const std::string* Page;
};

struct TTitle {
  std::string Vendor, Name;
  std::vector<TVariant> Variants;
};

TCounts Counts(const ripper::TRipSummary& S) {
  TCounts n{};
  for (const ripper::TPieceRecord& r : S.Records) ++n[r.Kind];
  return n;
}

// "png 3, wav 1" for the kinds with a count.
std::string CountList(const TCounts& Counts) {
  std::string list;
  for (ripper::TMediaKind k : ripper::ExactMediaKinds)
    if (Counts[k]) list += std::string(list.empty() ? "" : ", ") + KindWord(k) + " " + std::to_string(Counts[k]);
  return list;
}

int Total(const TCounts& Counts) {
  int n = 0;
  for (int c : Counts) n += c;
  return n;
}

std::string TitleRow(const TTitle& T, const std::string& Folder) {
  TCounts counts{};
  std::string variants, search = T.Name + " " + T.Vendor, thumbs;
  size_t pictures = 0;
  for (const TVariant& v : T.Variants) {
    const ripper::TRipSummary& s = *v.Game->Summary;
    const TCounts own = Counts(s);
    for (int k = 0; k < ripper::MediaKindCount; ++k) counts[k] += own[k];
    search += " " + s.Version + " " + v.Game->Source;
    variants += "<li><a href=\"" + HtmlLink(*v.Page) + "\">" + HtmlText(s.Version.empty() ? s.BaseName : s.Version) +
                "</a> <small>" + HtmlText(v.Game->Source) + "</small> " + std::to_string(Total(own)) + " <small>" +
                CountList(own) + "</small>" +
                (v.Game->Error.empty() ? "" : " <span class=\"error\">" + HtmlText(v.Game->Error) + "</span>") + "</li>";
    // Pieces inside new archives have no file to show.
    if (!s.Archive.empty()) continue;
    for (const ripper::TPieceRecord& r : s.Records)
      if (pictures < Thumbnails && ripper::ImageKinds().Contains(r.Kind) && r.Width > 0 && r.Height > 0) {
        thumbs += "<figure><img src=\"" + HtmlLinkFrom(Folder, r.Path) + "\" alt=\"\" loading=\"lazy\"><figcaption "
                  "class=\"meta\">" + std::to_string(r.Width) + " &times; " + std::to_string(r.Height) +
                  "</figcaption></figure>";
        ++pictures;
      }
  }
  std::string kinds;
  for (ripper::TMediaKind k : ripper::ExactMediaKinds)
    if (counts[k]) kinds += std::string(kinds.empty() ? "" : " ") + KindWord(k);
  return "<tr class=\"title\" data-kinds=\"" + kinds + "\" data-search=\"" + HtmlText(search) + "\"><td>" +
         HtmlText(T.Name) + "</td><td>" + HtmlText(T.Vendor) + "</td><td>" + std::to_string(T.Variants.size()) +
         "<ul class=\"variants\">" + variants + "</ul></td><td>" + std::to_string(Total(counts)) + " <small>" +
         CountList(counts) + "</small></td><td><div class=\"thumbs\">" + thumbs + "</div></td></tr>\n";
}

}  // namespace

std::string CollectionPage(const std::vector<TGalleryEntry>& Pages, const std::string& Folder) {
  // Titles in the order of their first game; a title's games in theirs.
  std::vector<TTitle> titles;
  std::map<std::pair<std::string, std::string>, size_t> byName;
  TCounts all{};
  size_t games = 0;
  for (const TGalleryEntry& page : Pages)
    for (const TGalleryGame* g : page.Games) {
      const ripper::TRipSummary& s = *g->Summary;
      const std::string name = s.Name.empty() ? s.BaseName : s.Name;
      const auto [it, fresh] = byName.emplace(std::pair{rtl::AnsiLowerCase(s.Vendor), rtl::AnsiLowerCase(name)}, titles.size());
      if (fresh) titles.push_back({s.Vendor, name, {}});
      titles[it->second].Variants.push_back({g, &page.Page});
      const TCounts own = Counts(s);
      for (int k = 0; k < ripper::MediaKindCount; ++k) all[k] += own[k];
      ++games;
    }
  std::string h = std::string("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                              "content=\"width=device-width\"><title>Collection</title><style>") +
                  Style + "</style></head><body>\n<h1>Collection</h1>\n<p class=\"summary\"><span id=\"shown\">" +
                  std::to_string(titles.size()) + "</span> of " + Counted(titles.size(), "title", "titles") + ", " +
                  Counted(games, "game", "games") + ", " + Counted(Total(all), "piece", "pieces") + "</p>\n" +
                  "<div class=\"filters\"><input type=\"search\" id=\"search\" placeholder=\"Search titles, vendors, "
                  "versions\" aria-label=\"Search\">";
  for (ripper::TMediaKind k : ripper::ExactMediaKinds)
    if (all[k])
      h += std::string("<label><input type=\"checkbox\" class=\"kind\" value=\"") + KindWord(k) + "\"> " + KindWord(k) +
           " <small>" + std::to_string(all[k]) + "</small></label>";
  h += "</div>\n<table class=\"titles\"><thead><tr><th>Title</th><th>Vendor</th><th>Variants</th><th>Pieces</th>"
       "<th></th></tr></thead><tbody>\n";
  for (const TTitle& t : titles) h += TitleRow(t, Folder);
  return h + "</tbody></table>\n" + Script + "</body></html>\n";
}

}  // namespace cli
