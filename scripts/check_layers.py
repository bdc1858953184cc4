#!/usr/bin/env python3
"""Fails when a folder of src/ includes one above it.

The order, lowest first: engine, data (with the generated proto/ classes),
framework, then protocol, player, battle and screens (these four call each
other both ways and are one level), then app. A folder may include its own
level and the ones below. The engine includes nothing of the game at all.

Includes the game asks for across the rule stand in scripts/layers.allow, one
"<file under src/> <include>" pair a line, with the reason after a "#". An
entry whose include is gone fails too, so the list stays true.

Usage: check_layers.py [SRC_DIR [ALLOW_FILE]]   (defaults: src/, scripts/layers.allow)
"""
import os
import re
import sys

# Folder -> the include roots it may use.
_GAME = ["engine", "data", "proto", "framework", "protocol", "player", "battle", "screens"]
ALLOWED = {
    "engine": ["engine"],
    "data": ["engine", "data", "proto"],
    "framework": ["engine", "data", "proto", "framework"],
    "protocol": _GAME,
    "player": _GAME,
    "battle": _GAME,
    "screens": _GAME,
    "app": _GAME + ["app"],
}
# Files directly in src/ belong to the game library as a whole.
TOP_LEVEL = _GAME

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inl")


def read_allow(path):
    """{(file, include): line number} from the allow file."""
    entries = {}
    if not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 2:
                raise ValueError(f"{path}:{n}: expected '<file> <include>', found {raw.strip()!r}")
            entries[(parts[0], parts[1])] = n
    return entries


def includes_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for n, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield n, m.group(1), m.group(2)


def check(src, allow):
    """Problems found, as "file:line: text" strings; `allow` as from read_allow."""
    problems, used = [], set()
    roots = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    # Folders still to come count already: battle/ must not be taken for a library.
    project = set(roots) | set(ALLOWED) | {"proto"}
    for root in roots:
        if root not in ALLOWED:
            problems.append(f"src/{root}: a folder with no place in the order; give it one in scripts/check_layers.py")
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(SOURCE_EXT):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            folder = rel.split("/", 1)[0] if "/" in rel else None
            if folder is not None and folder not in ALLOWED:
                continue  # reported once above
            may = ALLOWED[folder] if folder else TOP_LEVEL
            for line, kind, inc in includes_of(full):
                first = inc.split("/", 1)[0] if "/" in inc else None
                if first not in project:
                    if kind == '"':
                        problems.append(f"src/{rel}:{line}: \"{inc}\" names no folder of src/; "
                                        "include project files by their path under src/")
                    continue  # a library header
                if first in may:
                    continue
                if (rel, inc) in allow:
                    used.add((rel, inc))
                    continue
                where = folder or "src/"
                problems.append(f"src/{rel}:{line}: includes {inc}, above {where} "
                                f"(which may include {', '.join(may)})")
    for (rel, inc), n in sorted(allow.items(), key=lambda e: e[1]):
        if (rel, inc) not in used:
            problems.append(f"layers.allow:{n}: src/{rel} no longer includes {inc} across the order; "
                            "drop the entry")
    return problems


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    src = argv[1] if len(argv) > 1 else os.path.join(here, "..", "src")
    allow_path = argv[2] if len(argv) > 2 else os.path.join(here, "layers.allow")
    try:
        allow = read_allow(allow_path)
    except ValueError as e:
        print(e, file=sys.stderr)
        return 2
    problems = check(src, allow)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"{len(problems)} include(s) break the folder order (docs/layout.md)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
