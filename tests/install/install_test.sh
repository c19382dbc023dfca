#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix and checks it as a desktop would see it: the two
# programs in bin, the resources in share/lumora-app, a desktop entry and a software-centre
# description that their validators accept, the icon at every size, the manual pages and the shell
# completions; and the installed lumora, started from another folder, finds its resources from its
# own path. Then the README's install into ~/.local, and the removal of every file and folder it
# installed, which leaves the user's favourites where they were.
#   install_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
id=$(sed -n 's/^LUMORA_APP_ID:STRING=//p' "$build/CMakeCache.txt")
[[ -n "$id" ]] || { echo "FAIL: no LUMORA_APP_ID in $build/CMakeCache.txt" >&2; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || { cat "$scratch/install.log" >&2; exit 1; }

for file in bin/lumora bin/lumora-server share/lumora-app/Data/Favori.json share/lumora-app/Icons/lumora-256.png \
            "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
            "share/icons/hicolor/48x48/apps/$id.png" "share/icons/hicolor/128x128/apps/$id.png" \
            "share/icons/hicolor/256x256/apps/$id.png" "share/icons/hicolor/scalable/apps/$id.svg" \
            share/man/man1/lumora.1.gz share/man/man1/lumora-server.1.gz \
            share/bash-completion/completions/lumora share/bash-completion/completions/lumora-server \
            share/zsh/vendor-completions/_lumora share/zsh/vendor-completions/_lumora-server \
            share/fish/vendor_completions.d/lumora.fish share/fish/vendor_completions.d/lumora-server.fish; do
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
  # Strict, but for what only a real domain can mend (the placeholder id and addresses).
  strict=$(appstreamcli validate --no-net --strict --explain "$prefix/share/metainfo/$id.metainfo.xml" 2>&1 || true)
  left=$(grep -E '^[EWI]: ' <<<"$strict" | grep -vE 'cid-rdns-contains-hyphen|cid-maybe-not-rdns|cid-has-number-prefix|url-not-reachable|developer-id-invalid|cid-domain-not-lowercase|cid-desktopapp-is-not-rdns' || true)
  [[ -z "$left" ]] || fail "appstreamcli validate --strict: $left"
fi
"$prefix/bin/lumora" --version | grep -qx "lumora [0-9][0-9.]*" || fail "lumora --version prints $("$prefix/bin/lumora" --version)"
"$prefix/bin/lumora-server" --version | grep -qx "lumora-server [0-9][0-9.]*" || fail "lumora-server --version prints $("$prefix/bin/lumora-server" --version)"
app_version=$("$prefix/bin/lumora" --version)
app_version=${app_version#lumora }
server_version=$("$prefix/bin/lumora-server" --version)
[[ "$app_version" == "${server_version#lumora-server }" ]] || fail "the two programs print different versions"
grep -q "release version=\"$app_version\"" "$prefix/share/metainfo/$id.metainfo.xml" \
  || fail "the metainfo's release is not the programs' version $app_version"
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

# The README's install into ~/.local: the user's data folder ~/.local/share/lumora is not the install's.
home="$scratch/home"
mkdir -p "$home"
local_prefix="$home/.local"
cmake --install "$build" --prefix "$local_prefix" >"$scratch/install-local.log" || { cat "$scratch/install-local.log" >&2; exit 1; }
[[ ! -e "$local_prefix/share/lumora" ]] || fail "the install put files in ~/.local/share/lumora, the user's data folder"
(
  cd "$home"
  env -u LUMORA_ASSETS -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_STATE_HOME HOME="$home" \
    SDL_AUDIODRIVER=dummy timeout 60 "$local_prefix/bin/lumora" --headless --dump-tree --server http://127.0.0.1:9/ \
    --log-file "$scratch/lumora-local.log" >/dev/null
) || fail "lumora installed in ~/.local did not run"
favourites="$home/.local/share/lumora/Favori.json"
[[ -f "$favourites" ]] || fail "lumora installed in ~/.local wrote no favourites"
printf '[7,5]' >"$favourites"
# Remove every file the install wrote, then every folder it made that is empty then, deepest first.
while IFS= read -r file; do rm -f "$file"; done <"$build/install_manifest.txt"
while IFS= read -r file; do
  dir=$(dirname "$file")
  while [[ "$dir" == "$local_prefix"/* ]] && rmdir "$dir" 2>/dev/null; do dir=$(dirname "$dir"); done
done <"$build/install_manifest.txt"
[[ "$(cat "$favourites" 2>/dev/null)" == "[7,5]" ]] || fail "removing the install took the favourites with it"

((failures == 0)) || exit 1
echo "installed and validated in $prefix and $local_prefix, and removed from $local_prefix"

