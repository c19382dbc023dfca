#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# Gives every tracked file that lacks one the project's SPDX header (MIT, Lumora developers), as
# `reuse lint` (run by ./check) wants it, in the file's own comment style and after a #! line; the
# files that cannot hold a comment are covered by .reuse/dep5.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z | python3 -c '
import os, re, sys
COPYRIGHT = "SPDX-" "FileCopyrightText: 2027 Lumora developers"
LICENSE = "SPDX-" "License-Identifier: MIT"
SKIP = re.compile(r"^(assets/|docs/|tests/fuzz/corpus/|tests/[^/]+/fixtures/|LICENSES/|data/debian/(changelog|copyright))|\.(json|md|png|wav|svg)$|^(LICENSE|\.gitignore|\.clang-format|\.clang-tidy)$|/\.reuse/|^\.reuse/")
def style(path, first):
    name = os.path.basename(path)
    if path.endswith((".cpp", ".h")):
        return "// {}"
    if path.endswith(".1"):
        return ".\\\" {}"
    if path.endswith((".xml", ".xml.in")):
        return "<!-- {} -->"
    return "# {}"
done = 0
for path in sys.stdin.read().split("\0"):
    if not path or SKIP.search(path) or not os.path.isfile(path) or os.path.islink(path):
        continue
    with open(path, "rb") as f:
        data = f.read()
    if b"SPDX-" b"License-Identifier" in data or b"\0" in data:
        continue
    text = data.decode("utf-8")
    lines = text.splitlines(keepends=True)
    fmt = style(path, lines[0] if lines else "")
    header = fmt.format(COPYRIGHT) + "\n" + fmt.format(LICENSE) + "\n"
    at = 0
    if lines and (lines[0].startswith("<?xml") or lines[0].startswith("#compdef")):
        at = 1
    elif lines and lines[0].startswith("#!"):
        # After the comment block under the #! line, which some scripts print as their help.
        at = 1
        while at < len(lines) and lines[at].startswith("#"):
            at += 1
    lines.insert(at, header)
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(lines))
    done += 1
print(f"spdx: gave {done} files their header")
'
