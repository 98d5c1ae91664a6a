#!/usr/bin/env python3
"""news_to_changelog.py NEWS.md PACKAGE MAINTAINER OUT: NEWS.md as a Debian changelog.

Each "## VERSION (YYYY-MM-DD)" heading of NEWS.md becomes one entry, each point under it one
item, so the package's changelog says what NEWS.md says and is written in one place only.
"""
import datetime
import email.utils
import re
import sys
import textwrap

news, package, maintainer, out = sys.argv[1:5]
entries, current = [], None
for line in open(news, encoding="utf-8"):
    line = line.rstrip()
    heading = re.fullmatch(r"## (\S+) \((\d{4}-\d{2}-\d{2})\)", line)
    if heading:
        current = {"version": heading.group(1), "date": heading.group(2), "items": []}
        entries.append(current)
    elif current is None or not line.strip():
        continue
    elif line.startswith("- ") or not line.startswith(" "):
        current["items"].append(line.removeprefix("- "))
    else:
        current["items"][-1] += " " + line.strip()
if not entries:
    sys.exit("news_to_changelog: no versions in " + news)

with open(out, "w", encoding="utf-8") as f:
    for i, entry in enumerate(entries):
        if i:
            f.write("\n")
        f.write("%s (%s) unstable; urgency=medium\n\n" % (package, entry["version"]))
        for item in entry["items"]:
            f.write(textwrap.fill(item.replace("`", ""), width=78, initial_indent="  * ",
                                  subsequent_indent="    ", break_on_hyphens=False) + "\n")
        day = datetime.datetime.strptime(entry["date"], "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
        f.write("\n -- %s  %s\n" % (maintainer, email.utils.format_datetime(day)))
