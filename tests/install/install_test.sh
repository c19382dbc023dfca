#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks it as a desktop would see it: the two
# programs in bin, the resources in share/lumora, a desktop entry and a software-centre description
# that their validators accept, the icon at every size; and the installed lumora, started from
# another folder, finds its resources from its own path.
#   install_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
id=example.lumora.Lumora
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || { cat "$scratch/install.log" >&2; exit 1; }

for file in bin/lumora bin/lumora-server share/lumora/Data/Favori.json share/lumora/Icons/lumora-256.png \
            "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
            "share/icons/hicolor/48x48/apps/$id.png" "share/icons/hicolor/128x128/apps/$id.png" \
            "share/icons/hicolor/256x256/apps/$id.png" "share/icons/hicolor/scalable/apps/$id.svg"; do
  [[ -e "$prefix/$file" ]] || fail "$file not installed"
done
# Each icon file is drawn at the size of its folder.
for size in 48 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [[ -e "$png" ]] || continue
  got=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [[ "$got" == "${size}x${size}" ]] || fail "$png is $got"
done

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/deps.sh installs desktop-file-utils)"
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (scripts/deps.sh installs appstream)"
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) || fail "desktop-file-validate: $out"
  [[ -z "$out" ]] || fail "desktop-file-validate: $out"
fi
if command -v appstreamcli >/dev/null; then
  out=$(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" 2>&1) || fail "appstreamcli validate: $out"
fi
grep -qx "StartupWMClass=$id" "$prefix/share/applications/$id.desktop" || fail "the desktop entry names another window class"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the desktop entry names another icon"

# The installed program from an unrelated folder, with nothing pointing it at its resources.
mkdir -p "$scratch/elsewhere"
(
  cd "$scratch/elsewhere"
  env -u LUMORA_ASSETS XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" XDG_CONFIG_HOME="$scratch/config" \
    SDL_AUDIODRIVER=dummy timeout 60 "$prefix/bin/lumora" --headless --dump-tree --server http://127.0.0.1:9/ \
    --log-file "$scratch/lumora.log" >"$scratch/tree.txt"
) || fail "the installed lumora did not run (status $?)"
if grep -q 'could not be read' "$scratch/lumora.log"; then
  fail "the installed lumora did not find its resources: $(grep 'could not be read' "$scratch/lumora.log")"
fi
[[ -f "$scratch/data/lumora/Favori.json" ]] || fail "the installed lumora wrote no favourites from its seed"
"$prefix/bin/lumora-server" --help >/dev/null || fail "the installed lumora-server does not start"

((failures == 0)) || exit 1
echo "installed and validated in $prefix"
