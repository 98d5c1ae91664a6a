#!/usr/bin/env python3
"""Rips games with --gallery and opens every page in a real browser (headless Chromium): every
picture shows, every sound the browser plays has a duration, every link reaches a file that
exists, and names with characters that mean something in HTML or in a URL come out right.

Usage: check_gallery.py VOXLET_CLI WORKDIR
"""
import collections
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402
from make_game import make_game  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "media"))
from durations import close, source_seconds  # noqa: E402
from support import Checks  # noqa: E402

CLI, WORK = sys.argv[1], pathlib.Path(sys.argv[2])
check = Checks()
failures = check.failures


def kind_of(path):
    """The kind word of a piece, by its extension."""
    extension = os.path.splitext(path)[1].lower()[1:]
    return {"mid": "midi"}.get(extension, extension)


# What the page holds once its pictures are decoded and its players have their metadata (or gave up).
PAGE_FACTS = r"""
(async () => {
  const settle = (el, ready, events) => ready() ? null : new Promise(done => {
    for (const e of events) el.addEventListener(e, done);
    setTimeout(done, 30000);
  });
  const images = [...document.images], players = [...document.querySelectorAll('audio')];
  await Promise.all(images.map(i => settle(i, () => i.complete, ['load', 'error'])));
  await Promise.all(players.map(a => settle(a, () => a.readyState >= 1 || a.error, ['loadedmetadata', 'error'])));
  const types = {wav: ['audio/wav'], mp3: ['audio/mpeg'], ogg: ['audio/ogg; codecs="vorbis"', 'audio/ogg; codecs="opus"']};
  const answers = a => Object.fromEntries((types[(a.src.match(/\.(\w+)$/) || [])[1]] || []).map(t => [t, a.canPlayType(t)]));
  const caption = el => { const f = el.closest('figure'); const m = f && f.querySelector('.meta'); return m ? m.textContent : ''; };
  const piece = el => { const f = el.closest('figure'); const n = f && f.querySelector('a.name'); return n ? n.href : ''; };
  return {
    h1: [...document.querySelectorAll('h1')].map(h => h.textContent),
    about: [...document.querySelectorAll('table.about tr')].map(r => [r.cells[0].textContent, r.cells[1].textContent]),
    kinds: [...document.querySelectorAll('h2')].map(h => [h.id, h.nextElementSibling.querySelectorAll('figure').length]),
    images: images.map(i => ({src: i.src, width: i.naturalWidth, height: i.naturalHeight, caption: caption(i)})),
    players: players.map(a => ({src: a.currentSrc || a.src, duration: a.duration, error: a.error && a.error.code,
                                can: answers(a), caption: caption(a),
                                piece: piece(a)})),
    undecoded: [...document.querySelectorAll('.box.none')].map(b => b.textContent),
    links: [...document.links].map(l => l.href),
    ids: [...document.querySelectorAll('[id]')].map(e => e.id),
  };
})()
"""


def plays(player):
    """Whether the browser says it plays the sound's own format: an Ogg file's codec is in its first page."""
    types = player["can"]
    if len(types) > 1:
        with open(url_path(player["src"]), "rb") as f:
            codec = "opus" if b"OpusHead" in f.read(64) else "vorbis"
        types = {t: a for t, a in types.items() if codec in t}
    return any(types.values())


def url_path(url):
    """The file a file: URL stands for, as the bytes of its name."""
    parts = urllib.parse.urlsplit(url)
    assert parts.scheme == "file", url
    return urllib.parse.unquote_to_bytes(parts.path)


def seconds(caption):
    m = re.search(r"(\d+):(\d\d)\.(\d)", caption)
    return int(m.group(1)) * 60 + int(m.group(2)) + int(m.group(3)) / 10 if m else None


def open_page(browser, page):
    session = browser.open(pathlib.Path(os.fsdecode(page)).as_uri())
    return browser.evaluate(session, PAGE_FACTS)


def check_page(browser, page, what, in_archive=False):
    """Opens one page and checks what it shows and links; the facts it saw, for further checks."""
    if not os.path.isfile(page):
        check(False, f"{what}: no page {page}")
        return {"h1": [], "about": [], "kinds": [], "images": [], "players": [], "links": [], "ids": [], "undecoded": []}
    facts = open_page(browser, page)
    folder = os.path.dirname(page)
    linked = set()
    for url in facts["links"]:
        path = url_path(url)
        fragment = urllib.parse.urlsplit(url).fragment
        if fragment:
            check(path == page and fragment in facts["ids"], f"{what}: anchor {url} has no target")
            continue
        check(os.path.isfile(path), f"{what}: link {url} reaches no file")
        linked.add(path)
    for image in facts["images"]:
        check(image["width"] > 0, f"{what}: picture {image['src']} does not show")
        m = re.search(r"(\d+) × (\d+)", image["caption"])
        check(m and (int(m.group(1)), int(m.group(2))) == (image["width"], image["height"]),
              f"{what}: {image['src']} is {image['width']} x {image['height']}, its tile says '{image['caption']}'")
    # Every player plays: the piece itself where browsers play it, its copy where they do not.
    for player in facts["players"]:
        check(plays(player) and player["error"] is None, f"{what}: the browser cannot play {player['src']} ({player})")
        d = player["duration"]
        if not (isinstance(d, (int, float)) and d > 0):
            check(False, f"{what}: sound {player['src']} has no duration ({player})")
            continue
        told = seconds(player["caption"])
        check(told is not None and close(d, told), f"{what}: {player['src']} plays {d} s, its tile says {told}")
        if not in_archive:
            source = os.fsdecode(url_path(player["piece"]))
            expected = source_seconds(kind_of(source), source)
            check(close(d, expected), f"{what}: {player['src']} plays {d} s, its piece {expected:.3f} s")
    if not in_archive:
        # Every piece written has its tile, and the tile links to the very file.
        written = {os.path.join(root, f) for root, _, files in os.walk(folder) for f in files}
        written.discard(page)
        check(linked >= written, f"{what}: files without a link: {sorted(written - linked)}")
    return facts


def rip(*args):
    r = subprocess.run([CLI, "rip", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(r.returncode == 0, f"rip {args}: status {r.returncode}: {r.stderr.decode(errors='replace')}")
    return r


def listed_kinds(jar, *args):
    out = subprocess.run([CLI, "list", "-k", "all", *args, jar], stdout=subprocess.PIPE, check=True).stdout
    return collections.Counter(line.split(b"\t")[0].decode() for line in out.splitlines())


def page_kinds(facts):
    return {h.split("-", 1)[1]: n for h, n in facts["kinds"]}


def many_pictures(jar, count):
    """A game of count distinct pictures, each an entry: one ImageMagick run cuts them from noise."""
    with tempfile.TemporaryDirectory() as work:
        subprocess.run(["/usr/bin/convert", "-seed", "1", "-size", f"{count}x1", "xc:", "+noise", "Random",
                        "-crop", "1x1", "+repage", os.path.join(work, "p%d.png")], check=True)
        with zipfile.ZipFile(os.fsdecode(jar), "w") as z:
            z.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMIDlet-Name: Many\r\nMIDlet-Vendor: Voxlet\r\n"
                                               "MIDlet-Version: 1.0\r\n")
            for n in range(count):
                with open(os.path.join(work, f"p{n}.png"), "rb") as f:
                    z.writestr(f"img/p{n}.png", f.read())


def check_split_page(browser, w):
    """A kind of 2,000 pieces is split into pages linked from each other, each page small, that
    together show every piece."""
    jar = os.path.join(w, b"many.jar")
    many_pictures(jar, 2000)
    out = os.path.join(w, b"many")
    rip("-k", "png", "-o", out, "--gallery", jar)
    folder = os.path.join(out, b"Voxlet - Many - 1.0")
    main_page = os.path.join(folder, b"index.html")
    pages, seen, shown = [main_page], set(), set()
    while pages:
        page = pages.pop()
        if page in seen:
            continue
        seen.add(page)
        check(os.path.getsize(page) < 3 << 20, f"split: {page} has {os.path.getsize(page)} bytes")
        session = browser.open(pathlib.Path(os.fsdecode(page)).as_uri())
        facts = browser.evaluate(session, """({
          tiles: [...document.querySelectorAll('figure a.name')].map(a => a.href),
          pages: [...document.querySelectorAll('nav.pages a')].map(a => a.href),
          links: [...document.links].map(a => a.href)})""")
        check(0 < len(facts["tiles"]) <= 200, f"split: {page} shows {len(facts['tiles'])} pieces")
        shown.update(url_path(t) for t in facts["tiles"])
        for link in facts["links"]:
            target = url_path(link.split("#")[0])
            check(os.path.isfile(target), f"split: {page} links to {link}, no file")
        pages += [url_path(p) for p in facts["pages"]]
    pictures = {os.path.join(folder, b"Png's", n) for n in os.listdir(os.path.join(folder, b"Png's"))}
    check(len(seen) == 10, f"split: {len(seen)} pages for 2,000 pieces")
    check(shown == pictures and len(pictures) == 2000, f"split: {len(shown)} pieces shown of {len(pictures)}")


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    w = os.fsencode(WORK)
    one = os.path.join(w, b"one.jar")
    make_game(one, name="Caf\u00e9 \u00dcber", vendor="Voxlet")
    two = os.path.join(w, b"two.jar")
    make_game(two, name="Second 100% #2", vendor="Voxlet", version="2.0")
    with Browser() as browser:
        # A name and vendor with every character that means something in HTML or in a URL, one
        # of them non-ASCII in UTF-8; the signature rip, every kind it knows.
        name, vendor = "Q's \"quoted\" 50% #1? & <b>", "V\u00e9ndor"
        out = os.path.join(w, b"named")
        rip("--signature", "-k", "all", "-o", out, "--gallery", "--name", name, "--vendor", vendor, one)
        page = os.path.join(out, os.fsencode(f"{vendor} - {name} - 1.0"), b"index.html")
        facts = check_page(browser, page, "named")
        check(facts["h1"] == [name], f"named: heading {facts['h1']}")
        check(["Vendor", vendor] in facts["about"], f"named: vendor row in {facts['about']}")
        check(page_kinds(facts) == listed_kinds(one, "--signature"),
              f"named: kinds {page_kinds(facts)} against {listed_kinds(one, '--signature')}")
        for kind in ("wav", "midi", "png", "bmp", "jpg", "mp3", "amr", "gif"):
            check(kind in page_kinds(facts), f"named: no {kind} on the page")
        check(len(facts["images"]) == sum(page_kinds(facts).get(k, 0) for k in ("png", "bmp", "jpg", "gif")),
              "named: a picture without its image")
        check(any(plays(p) for p in facts["players"]), "named: the browser plays none of the sounds")
        check(not os.path.exists(os.path.join(out, b"index.html")), "named: an index for a single game")

        # Two games in one run, the vendor's name in Latin-1 bytes (as a file system may hold
        # it): a page each, and an index of both.
        out = os.path.join(w, b"two games")
        rip("--signature", "-k", "all", "-o", out, "--gallery", "--vendor", b"Caf\xe9 %23", one, two)
        index = os.path.join(out, b"index.html")
        facts = check_page(browser, index, "index", in_archive=True)
        pages = [url_path(u) for u in facts["links"]]
        check(len(pages) == 2 and all(p.endswith(b"/index.html") for p in pages), f"index: links {facts['links']}")
        for p in pages:
            game = check_page(browser, p, f"page {p}")
            check(["Vendor", "Caf\u00e9 %23"] in game["about"], f"{p}: vendor row in {game['about']}")

        # Beside each source archive.
        beside = os.path.join(w, b"beside")
        os.makedirs(beside)
        shutil.copy(one, beside)
        rip("--signature", "-k", "all", "-s", "--gallery", os.path.join(beside, b"one.jar"))
        check_page(browser, os.path.join(beside, os.fsencode("Voxlet - Caf\u00e9 \u00dcber - 1.0"), b"index.html"),
                   "beside")

        # New archives: a page beside each, linking to it, and an index of the pages.
        zips = os.path.join(w, b"zips")
        os.makedirs(zips)
        rip("--signature", "-k", "all", "-z", zips, "--gallery", one, two)
        names = sorted(os.listdir(zips))
        # Each page's copies of the sounds, in a folder of its archive's name beside it.
        check(names == sorted([b"index.html", b"Voxlet - Caf\xc3\xa9 \xc3\x9cber - 1.0", b"Voxlet - Caf\xc3\xa9 \xc3\x9cber - 1.0.html",
                               b"Voxlet - Caf\xc3\xa9 \xc3\x9cber - 1.0.zip", b"Voxlet - Second 100% #2 - 2.0.html",
                               b"Voxlet - Second 100% #2 - 2.0", b"Voxlet - Second 100% #2 - 2.0.zip"]), f"zips: {names}")
        for n in names:
            if n.endswith(b".html"):
                check_page(browser, os.path.join(zips, n), f"zips {n}", in_archive=True)

        # The rip by structure: every kind, each file whole; the same name characters again.
        out = os.path.join(w, b"exact")
        rip("--exact", "-k", "all", "-o", out, "--gallery", "--name", name, "--vendor", vendor, one)
        facts = check_page(browser, os.path.join(out, os.fsencode(f"{vendor} - {name} - 1.0"), b"index.html"), "exact")
        check(page_kinds(facts) == listed_kinds(one, "--exact"),
              f"exact: kinds {page_kinds(facts)} against {listed_kinds(one, '--exact')}")
        every = {"wav": 1, "midi": 1, "png": 3, "bmp": 1, "jpg": 1, "mp3": 1, "amr": 1, "gif": 1, "mmf": 2, "ogg": 1,
                 "au": 1}
        check(page_kinds(facts) == every, f"exact: kinds {page_kinds(facts)}")
        # Every sound kind plays, through a copy where browsers do not play it; the SMAF of an empty
        # score track says that it is not decoded.
        heard = {kind_of(os.fsdecode(url_path(p["piece"]))) for p in facts["players"]}
        check(heard == {"wav", "midi", "mp3", "amr", "ogg", "au", "mmf"}, f"exact: the page plays {sorted(heard)}")
        check(len(facts["players"]) == 7 and facts["undecoded"] == ["SMAF not decoded"],
              f"exact: {len(facts['players'])} players and {facts['undecoded']} for 8 sounds")
        check_split_page(browser, w)
    if failures:
        sys.exit(f"{len(failures)} failures")
    print("gallery pages check out")


main()
