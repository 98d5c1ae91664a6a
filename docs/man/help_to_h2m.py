#!/usr/bin/env python3
"""help_to_h2m.py CLI OUT: an include file for help2man made from the tool's own help.

The top-level help names the subcommands but not their options, which each subcommand's help
gives on its own: this turns all of them into the page's SYNOPSIS, OPTIONS and SUBCOMMANDS, so the
page covers every subcommand and option that the tool has, whoever added it.
"""
import re
import subprocess
import sys


def help_of(cli, *args):
    return subprocess.run([cli, *args, "--help"], check=True, capture_output=True, text=True).stdout


def parse(text):
    """Returns (description, usage, {section: [(term, description)]}) of one help text."""
    description, usage, sections, current = [], "", {}, None
    for line in text.splitlines():
        if line.startswith("Usage: "):
            usage = line[len("Usage: "):]
        elif re.fullmatch(r"[A-Z][A-Za-z ]*:", line):
            current = sections.setdefault(line[:-1], [])
        elif current is None:
            if line.strip():
                description.append(line.strip())
        elif re.match(r"  \S", line):
            term, _, desc = line[2:].partition("  ")
            current.append([term.strip(), desc.strip()])
        elif line.strip() and current:
            current[-1][1] = (current[-1][1] + " " + line.strip()).strip()
    return " ".join(description), usage, sections


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def item(term, desc):
    # "-o,--out TEXT Excludes: --beside --zip": the names in bold, the value in italics, and what
    # CLI11 adds about the option (excludes, needs) into the description.
    term, _, extra = term.partition(" Excludes: ")
    names, _, value = term.partition(" ")
    head = ", ".join("\\fB" + roff(n) + "\\fR" for n in names.split(","))
    if value:
        head += " \\fI" + roff(value) + "\\fR"
    if extra:
        desc += " (not with " + ", ".join(extra.split()) + ")"
    return [".TP", head, roff(desc)]


def positional(term, desc):
    # "ARCHIVE TEXT ... REQUIRED": the name, whether it repeats, whether it must be given.
    words = term.split()
    head = "\\fI" + roff(words[0]) + "\\fR" + ("..." if "..." in words else "")
    if "REQUIRED" in words:
        desc += " (at least one)" if "..." in words else " (required)"
    return [".TP", head, roff(desc)]


def main():
    cli, out = sys.argv[1], sys.argv[2]
    _, usage, top = parse(help_of(cli))
    subcommands = [term for term, _ in top.get("Subcommands", [])]
    if not subcommands:
        sys.exit("help_to_h2m: no subcommands in the tool's help")
    synopsis = [".B voxlet\\-cli", roff(usage.split(" ", 1)[1])]
    options = [line for term, desc in top.get("Options", []) for line in item(term, desc)]
    sections = []
    for name in subcommands:
        desc, sub_usage, sub = parse(help_of(cli, name))
        synopsis += [".br", ".B voxlet\\-cli " + roff(name), roff(sub_usage.split(" ", 2)[2])]
        sections += [".SS \"" + roff(sub_usage).replace('"', '""') + "\"", roff(desc) + "."]
        for term, text in sub.get("Positionals", []):
            sections += positional(term, text)
        for term, text in sub.get("Options", []):
            if not term.startswith("-h,--help"):  # every subcommand has it; OPTIONS says it once
                sections += item(term, text)
    with open(out, "w", encoding="utf-8") as f:
        f.write("[SYNOPSIS]\n" + "\n".join(synopsis) + "\n\n")
        f.write("[=OPTIONS]\n" + "\n".join(options) + "\n\n")
        f.write("[SUBCOMMANDS]\n" + "\n".join(sections) + "\n")


if __name__ == "__main__":
    main()
