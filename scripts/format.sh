#!/usr/bin/env bash
# Formats the C++ sources by the tree's .clang-format.
#   scripts/format.sh           rewrites every file that is not formatted
#   scripts/format.sh --check   lists them and fails instead (./check runs this)
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "format: unknown option '$1' (try --check)" >&2; exit 2 ;;
esac
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src server tests bench -name '*.cpp' -o -name '*.h')
fi
if ((!check)); then
  clang-format -i "${files[@]}"
  exit 0
fi
# One run over every file; each violation is reported as "FILE:LINE:COLUMN: error: ...".
if report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  exit 0
fi
echo "format: these files are not formatted by .clang-format; run scripts/format.sh:" >&2
grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
exit 1
