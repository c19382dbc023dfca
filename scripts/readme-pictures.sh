#!/usr/bin/env bash
# Makes the pictures of README.md again (docs/pictures/*.png) with the headless app on the sample
# collection: scripts/readme-menu.script in the portrait layout, scripts/readme-yatay.script in the
# landscape one. Each run starts with empty app data, so the liked section holds what the script liked.
#   LUMORA_BUILD   the build folder (default: build)
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs/pictures
for layout in menu yatay; do
  scene=Menu
  [[ "$layout" == yatay ]] && scene=Yatay
  data=$(mktemp -d)
  trap 'rm -rf "$data"' EXIT
  scripts/app-on-local-server.sh --headless --no-sound --first-scene "$scene" \
    --data-dir "$data/data" --cache-dir "$data/cache" --script "scripts/readme-$layout.script"
  rm -rf "$data"
done
ls -l docs/pictures
