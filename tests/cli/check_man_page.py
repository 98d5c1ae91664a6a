#!/usr/bin/env python3
"""check_man_page.py CLI PAGE: the manual page renders without a warning and names every
subcommand, and under each subcommand every option that its own help lists, whoever added them."""
import os
import re
import subprocess
import sys

cli, page = sys.argv[1], sys.argv[2]


def help_of(*args):
    return subprocess.run([cli, *args, "--help"], check=True, capture_output=True, text=True).stdout


def entries(text, section):
    """The first words of the entries of one section ("Options:") of a help text."""
    found, inside = [], False
    for line in text.splitlines():
        if re.fullmatch(r"[A-Z][A-Za-z ]*:", line):
            inside = line == section + ":"
        elif inside and re.match(r"  \S", line):
            found.append(line.split()[0])
    return found


def options(text):
    return [name for term in entries(text, "Options") for name in term.split(",")]


def has_entry(part, name):
    """Whether an entry of the page (a tagged paragraph: "-k, --kinds TEXT") is for Name."""
    return re.search(r"^ {7}(?:[-\w]+, )*" + re.escape(name) + r"(?![-\w])", part, re.M) is not None


env = dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8")
shown = subprocess.run(["man", "--warnings", "-E", "ascii", "-l", page], env=env, capture_output=True, text=True)
failures = []
if shown.returncode != 0 or shown.stderr.strip():
    failures.append("man -l: status %d\n%s" % (shown.returncode, shown.stderr))
text = shown.stdout
for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "SUBCOMMANDS", "EXIT STATUS", "EXAMPLES"):
    if not re.search("^" + heading + "$", text, re.M):
        failures.append("no section " + heading)

top = help_of()
subcommands = entries(top, "Subcommands")
if not subcommands:
    failures.append("no subcommands in the tool's help")
options_part = text.split("\nSUBCOMMANDS\n")[0]
for name in options(top):
    if not has_entry(options_part, name):
        failures.append("OPTIONS: no " + name)

# Each subcommand's part of the page runs from its heading to the next one.
headings = [m for m in re.finditer(r"^   voxlet-cli (\S+) ", text, re.M)]
parts = {m.group(1): text[m.end():(headings[i + 1].start() if i + 1 < len(headings) else len(text))]
         for i, m in enumerate(headings)}
for sub in subcommands:
    if sub not in parts:
        failures.append("no part for the subcommand " + sub)
        continue
    if not re.search(r"^       voxlet-cli " + re.escape(sub) + r" ", text, re.M):
        failures.append("SYNOPSIS: no voxlet-cli " + sub)
    sub_help = help_of(sub)
    for name in options(sub_help) + entries(sub_help, "Positionals"):
        if name not in ("-h", "--help") and not has_entry(parts[sub], name):
            failures.append(sub + ": no " + name)

for f in failures:
    print("manual page:", f)
sys.exit(1 if failures else 0)
