#!/usr/bin/env python3
"""Rips a collection of a few dozen games with --gallery and a catalogue, and opens the page of
the whole collection in headless Chromium: every title shows once with its variants, the search
box and the kind filters narrow the list, and every link and picture reaches its file; then the
same page made again from the catalogue alone.

Usage: check_collection.py [--run WRAPPER] VOXLET_CLI WORKDIR
"""
import os
import pathlib
import shutil
import subprocess
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "catalogue"))
sys.path.insert(0, os.path.join(HERE, "..", "media"))
from browser import Browser  # noqa: E402
from support import Checks, tool_arguments  # noqa: E402
from collection import Collection  # noqa: E402

WRAPPER, CLI, WORK, WINDOWS = tool_arguments()
TITLES, VARIANTS = 8, 4
check = Checks()
failures = check.failures


# Types into the search box and ticks the kind boxes, then reads which titles show.
SHOWN = r"""
(async () => {
  const search = document.getElementById('search');
  search.value = %s;
  search.dispatchEvent(new Event('input'));
  for (const box of document.querySelectorAll('input.kind')) {
    const want = %s.includes(box.value);
    if (box.checked !== want) box.click();
  }
  const rows = [...document.querySelectorAll('tr.title')].filter(r => !r.hidden && r.offsetParent !== null);
  return {titles: rows.map(r => r.cells[0].textContent), count: document.getElementById('shown').textContent};
})()
"""

FACTS = r"""
(async () => {
  const images = [...document.images];
  for (const i of images) i.loading = 'eager';  // the page's lazy pictures, all of them now
  await Promise.all(images.map(i => i.complete ? null : new Promise(done => {
    i.addEventListener('load', done); i.addEventListener('error', done); })));
  return {
    rows: [...document.querySelectorAll('tr.title')].map(r => [r.cells[0].textContent, r.cells[1].textContent,
                                                             r.querySelectorAll('ul.variants a').length]),
    links: [...document.links].map(l => l.href),
    images: images.map(i => [i.src, i.naturalWidth]),
    kinds: [...document.querySelectorAll('input.kind')].map(k => k.value),
  };
})()
"""


def tool_path(path):
    return "Z:" + path.replace("/", "\\") if WINDOWS else path


def file_of(url):
    parts = urllib.parse.urlsplit(url)
    return urllib.parse.unquote_to_bytes(parts.path)


def check_page(browser, page, what):
    session = browser.open(pathlib.Path(page).as_uri())
    facts = browser.evaluate(session, FACTS)
    names = [f"Title {t}" for t in range(TITLES)]
    check(facts["rows"] == [[n, "Acme", VARIANTS] for n in names], f"{what}: rows {facts['rows']}")
    check(len(facts["links"]) == TITLES * VARIANTS, f"{what}: {len(facts['links'])} links")
    for url in facts["links"]:
        check(os.path.isfile(file_of(url)), f"{what}: link {url} reaches no file")
    check(facts["images"] and all(w > 0 for _, w in facts["images"]), f"{what}: pictures {facts['images']}")
    check({"png", "mp3", "ogg", "midi"} <= set(facts["kinds"]), f"{what}: kind filters {facts['kinds']}")
    for search, kinds, expected in [
        ("", [], names),
        ("t03", [], ["Title 3"]),             # the source archive's folder
        ("ACME title 1.2", [], names),       # every word, any letter case
        ("zzz", [], []),
        ("", ["mp3"], names[0::2]),          # odd titles have no MP3
        ("", ["mp3", "png"], names[0::2]),   # every kind ticked
        ("title t02", ["ogg"], ["Title 2"]),
        ("title t03", ["ogg"], []),
        ("t05\\v1" if WINDOWS else "t05/v1", [], ["Title 5"]),  # the source archive's path
    ]:
        shown = browser.evaluate(session, SHOWN % (repr(search), repr(kinds)))
        check(shown["titles"] == expected and shown["count"] == str(len(expected)),
              f"{what}: search {search!r} kinds {kinds} shows {shown}")


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    coll, out, db = os.path.join(WORK, "coll"), os.path.join(WORK, "out"), os.path.join(WORK, "c.db")
    Collection().make(coll, TITLES, VARIANTS)
    r = subprocess.run(WRAPPER + [CLI, "rip", "--exact", "-k", "all", "-o", tool_path(out), "--gallery", "--catalogue",
                                  tool_path(db), "--dedupe", tool_path(coll)], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(r.returncode == 0, f"rip: {r.returncode} {r.stderr.decode(errors='replace')}")
    index = os.path.join(out, "index.html")
    with Browser() as browser:
        check_page(browser, index, "rip")
        # From the catalogue alone: every game's page and the collection's again.
        for p in pathlib.Path(out).rglob("*.html"):
            p.unlink()
        r = subprocess.run(WRAPPER + [CLI, "gallery", tool_path(db)], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(r.returncode == 0 and r.stdout.decode().replace("\r\n", "\n") == f"Gallery: {tool_path(index)}\n",
              f"gallery: {r.returncode} {r.stdout} {r.stderr}")
        check_page(browser, index, "gallery")
    if failures:
        sys.exit(f"{len(failures)} failures")
    print("collection page checks out")


if __name__ == "__main__":
    main()
