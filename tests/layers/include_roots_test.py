#!/usr/bin/env python3
# Each folder compiles against its own include root (cmake/Layers.cmake): a header it may use
# compiles there, one it may not is not found. Each case compiles a one-line file with the flags
# the build gives a source of that folder.
#   include_roots_test.py BUILD_DIR SOURCE_DIR
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
import json
import os
import shlex
import subprocess
import sys
import tempfile

build, source = sys.argv[1], os.path.realpath(sys.argv[2])

# (folder, header, may include it)
cases = [
    ("src/usecases", "protocol/Layout.h", True),
    ("src/usecases", "app/GameManager.h", False),
    ("src/usecases", "scenes/Scenes.h", False),
    ("src/commands", "usecases/RotationRequest.h", True),
    ("src/commands", "app/GameManager.h", False),
    ("src/commands", "scenes/Scenes.h", False),
    ("src/browse", "app/GameManager.h", True),
    ("src/browse", "usecases/PictureSources.h", True),
    ("src/browse", "search/Yonetici.h", False),
    ("src/catalog", "browse/ImageSelect.h", True),
    ("src/catalog", "browse/ResimOlay.h", False),
    ("src/catalog", "app/KeyCommands.h", False),
    ("src/scenes", "search/Yonetici.h", True),
    ("src/host", "scenes/Scenes.h", True),
    ("src/host", "commands/CommandLine.h", True),
    ("src/host", "app/GameManager.h", False),
    ("src/host", "catalog/VeritabaniManager.h", False),
    ("src/platform/engine", "usecases/Settings.h", False),
    ("server/http", "protocol/PicturePaths.h", True),
    ("server/http", "usecases/Settings.h", False),
    ("server/http", "platform/engine/Object.h", False),
]

with open(os.path.join(build, "compile_commands.json")) as f:
    commands = json.load(f)


def flags_for(folder):
    prefix = os.path.join(source, folder) + os.sep
    for entry in commands:
        if os.path.realpath(entry["file"]).startswith(prefix):
            words = shlex.split(entry["command"])
            kept, skip = [], False
            for word in words:
                if skip:
                    skip = False
                    continue
                if word in ("-o", "-c", "-MF", "-MT", "-MQ"):
                    skip = True
                    continue
                if word in ("-MD", "-MMD") or os.path.realpath(word) == os.path.realpath(entry["file"]):
                    continue
                kept.append(word)
            if kept and os.path.basename(kept[0]) == "ccache":
                kept = kept[1:]
            return kept, entry["directory"]
    return None, None


failures = 0
with tempfile.TemporaryDirectory() as scratch:
    probe = os.path.join(scratch, "probe.cpp")
    for folder, header, allowed in cases:
        flags, directory = flags_for(folder)
        if flags is None:
            print(f"FAIL: no compile command for a source in {folder}")
            failures += 1
            continue
        with open(probe, "w") as f:
            f.write(f'#include "{header}"\n')
        result = subprocess.run(flags + ["-fsyntax-only", probe], cwd=directory, capture_output=True, text=True)
        compiled = result.returncode == 0
        if compiled != allowed:
            failures += 1
            print(f"FAIL: {folder} including {header} {'compiled' if compiled else 'did not compile'}")
            if not compiled:
                print(result.stderr[:800])
print(f"{len(cases)} include arrows checked, {failures} wrong")
sys.exit(1 if failures else 0)
