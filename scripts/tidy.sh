#!/usr/bin/env bash
# Runs clang-tidy by the tree's .clang-tidy over every file of src/, server/, tests/ and bench/ in the
# compile database (build/compile_commands.json, written by `cmake --preset default`), with the headers
# they reach in those folders, and fails on any finding. Only the project's own files are checked.
#   scripts/tidy.sh [FILE...]   only the given files
#   TIDY_JOBS=N                 clang-tidy processes side by side (default 8)
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
db=build/compile_commands.json
[[ -f "$db" ]] || cmake --preset default >/dev/null
if (($#)); then
  files=("$@")
else
  mapfile -t files < <(python3 - "$db" "$root" <<'PY'
import json, sys
db, root = sys.argv[1], sys.argv[2]
names = {e["file"] for e in json.load(open(db))}
print("\n".join(sorted(n for n in names if n.startswith(tuple(root + d for d in ("/src/", "/server/", "/tests/", "/bench/"))))))
PY
)
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
# clang 14 does not see that libstdc++'s <coroutine> is usable, so asio hides its awaitables unless told.
printf '%s\n' "${files[@]}" | xargs -P "${TIDY_JOBS:-8}" -n 4 clang-tidy -p build --quiet \
  --header-filter="^$root/(src|server|tests|bench|build/include-roots)/" \
  --extra-arg=-DBOOST_ASIO_HAS_CO_AWAIT --extra-arg=-DBOOST_ASIO_HAS_STD_COROUTINE \
  >"$report" 2>/dev/null || true
findings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$report" | sort -u || true)
if [[ -z "$findings" ]]; then
  echo "tidy: ${#files[@]} files clean"
  exit 0
fi
echo "$findings"
echo "tidy: $(wc -l <<<"$findings") findings in ${#files[@]} files" >&2
exit 1
