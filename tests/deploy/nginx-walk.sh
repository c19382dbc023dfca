#!/usr/bin/env bash
# The deployment shape on loopback: nginx with the site of deploy/nginx in front of two
# lumora-server processes on one PostgreSQL, all on loopback, and the app walking through it.
# Checks that the pictures came from nginx's disk, the catalogs and the like from the processes,
# that the like reached the database, and that the site serves what the server serves: nothing
# outside the server's table of paths, the catalog compressed and cached for a second then
# revalidated, the client's address passed on, IPv6, TLS of modern protocols with a certificate
# made here, the maintainer's token refused over plain HTTP, no version in the Server header.
#   tests/deploy/nginx-walk.sh BUILD_DIR
# Exits 77 (skipped, said loudly) when nginx or PostgreSQL is missing, but fails when $CI is "true".
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$source/build}" && pwd)"
site_name="nginx walk"
source "$here/site.sh"
site_requirements
fail() { site_fail "$@"; }

work=$(mktemp -d /tmp/lumora-nginx-walk-XXXXXX)
chmod 711 "$work"  # PostgreSQL and nginx's workers run as nobody below it
trap site_cleanup EXIT
site_database
site_processes 2
site_nginx
url="http://127.0.0.1:$front/"

likes() { site_sql "SELECT COALESCE(SUM(likes), 0) FROM pictures"; }
before=$(likes)

mkdir -p "$work/app"
(cd "$work/app" && SDL_AUDIODRIVER=dummy "$build/lumora" --headless --server "$url" --probe "${url}probe" \
  --data-dir "$work/app/data" --cache-dir "$work/app/cache" --log-file "$work/app/lumora.log" \
  --script "$here/nginx-walk.script" >"$work/app/out.log" 2>&1) \
  || { tail -n 30 "$work/app/out.log" >&2; fail "the walk failed"; }

after=$(likes)
[[ "$after" -eq $((before + 1)) ]] || fail "the like did not reach the database ($before, then $after)"

# A second launch on the same folders asks only for the changes since the catalog it kept (the
# like of the walk among them), through nginx, and keeps the whole catalog they make.
printf 'wait 2\nscreenshot nginx-04-again.png\n' >"$work/app/again.script"
(cd "$work/app" && SDL_AUDIODRIVER=dummy "$build/lumora" --headless --server "$url" --probe "${url}probe" \
  --data-dir "$work/app/data" --cache-dir "$work/app/cache" --log-file "$work/app/again.log" \
  --script "$work/app/again.script" >"$work/app/again-out.log" 2>&1) \
  || { tail -n 30 "$work/app/again-out.log" >&2; fail "the second launch failed"; }
for _ in $(seq 1 50); do  # the access log is written by a thread of its own
  cat "$work"/access-*.log | grep -q ' GET /WallpaperPhotos/LumoraPhotos/Phone\.json?since=%22c[^ ]* 200 ' && break
  sleep 0.1
done
cat "$work"/access-*.log | grep -q ' GET /WallpaperPhotos/LumoraPhotos/Phone\.json?since=%22c[^ ]* 200 ' \
  || fail "the second launch did not ask for the changes: $(grep Phone.json "$work"/access-*.log)"
! grep -q 'asking for the whole catalog' "$work/app/again.log" || fail "the changes did not add up: $(cat "$work/app/again.log")"
kept_whole=no
curl -s -o "$work/whole.json" "${url}WallpaperPhotos/LumoraPhotos/Phone.json"
for blob in "$work"/app/cache/replies/blobs/*; do
  cmp -s "$blob" "$work/whole.json" && kept_whole=yes
done
[[ "$kept_whole" == yes ]] || fail "the second launch did not keep the whole catalog"
log="$work/nginx/logs/access.log"
grep -qE '^GET /WallpaperPhotos/LumoraPhotos/Phone\.json 200 127\.0\.0\.1:' "$log" \
  || fail "no catalog from a server process: $(cat "$log")"
grep -qE '^GET /WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall \([0-9]+\)\.jpg 200 - -$' "$log" \
  || fail "no thumbnail from nginx's disk: $(cat "$log")"
grep -qE '^POST /Sorgular/BegenArt\.php 200 127\.0\.0\.1:' "$log" || fail "no like through nginx: $(cat "$log")"
site_tags_agree
# A picture at a size: rendered by a process once, then answered from nginx's cache; the same
# tag from either process.
sized="WallpaperPhotos/LumoraPhotos/Fit/2560x1440/3.jpg"
status_of() { curl -s -o /dev/null -D - "${url}$sized" | tr -d '\r' | grep -i "^$1:" | cut -d' ' -f2; }
[[ "$(status_of x-cache-status)" == MISS ]] || fail "the first sized picture was not rendered"
[[ "$(status_of x-cache-status)" == HIT ]] || fail "the second sized picture was not kept by nginx"
[[ "$(status_of x-lumora-served-size)" == 2560x1440 ]] || fail "the sized picture has the wrong size"
tags=$(for port in "${ports[@]}"; do
  curl -s -D - -o /dev/null "http://127.0.0.1:$port/$sized" | tr -d '\r' | grep -i '^etag'
done | sort -u | wc -l)
[[ "$tags" -eq 1 ]] || fail "the processes disagree on the sized picture's tag"
[[ -n "${WALK_SCREENSHOTS:-}" ]] && cp "$work"/app/*.png "$WALK_SCREENSHOTS"/

# status METHOD URL [curl arguments...]: the status code of one request.
status() {
  local method="$1" target="$2"
  shift 2
  curl -s -o /dev/null -w '%{http_code}' -X "$method" "$@" "$target" || true
}
header() {  # NAME URL [curl arguments...]: that header of a GET, without its name
  local name="$1" target="$2"
  shift 2
  curl -s -D - -o /dev/null "$@" "$target" | tr -d '\r' | sed -n "s/^$name: //Ip" | head -n 1
}

# Only the server's table of paths: files beside them in the root are 404 here as there.
printf 'path,KeyA,KeyB,KeyC\n' >"$work/root/import.csv"
printf 'notes\n' >"$work/root/WallpaperPhotos/LumoraPhotos/notes.txt"
printf 'x' >"$work/root/WallpaperPhotos/LumoraPhotos/PhoneSmall/.hidden.jpg"
chmod a+r "$work/root/import.csv" "$work/root/WallpaperPhotos/LumoraPhotos/notes.txt"
for path in import.csv WallpaperPhotos/LumoraPhotos/notes.txt WallpaperPhotos/LumoraPhotos/PhoneSmall/.hidden.jpg \
            WallpaperPhotos/ seed.log; do
  [[ "$(status GET "$url$path")" == 404 ]] || fail "the site serves $path"
  [[ "$(status GET "http://127.0.0.1:${ports[0]}/$path")" == 404 ]] || fail "the server serves $path"
done
for path in OtherGames.txt "WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(1).jpg"; do
  [[ "$(status GET "$url$path")" == 200 ]] || fail "the site does not serve $path"
  [[ "$(header Cache-Control "$url$path")" == max-age=3600 ]] || fail "$path has no Cache-Control"
done

# The catalog: compressed by the processes, kept a second by nginx, then revalidated.
catalog="${url}WallpaperPhotos/LumoraPhotos/Phone.json"
[[ "$(header Content-Encoding "$catalog" -H 'Accept-Encoding: gzip')" == gzip ]] || fail "the catalog is not compressed"
[[ -z "$(header Content-Encoding "$catalog")" ]] || fail "a client that takes no gzip gets it"
plain=$(curl -s "$catalog")
[[ "$(curl -s -H 'Accept-Encoding: gzip' "$catalog" | gzip -dc)" == "$plain" ]] || fail "the compressed catalog differs"
[[ "$(header X-Cache-Status "$catalog")" == HIT ]] || fail "the catalog is not cached"
sleep 2.1  # a second of validity, counted in whole seconds
got=$(header X-Cache-Status "$catalog"); [[ "$got" == REVALIDATED ]] || fail "the cached catalog is not revalidated ($got)"
[[ "$(header Cache-Control "$catalog")" == no-cache ]] || fail "the catalog's Cache-Control is not passed on"

# The changes since a catalog: through the site in either encoding, kept under a key of their own,
# so that neither answer is ever given for the other request.
tag=$(header ETag "$catalog")
since="$catalog?since=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$tag")"
first_sign() { head -c 1; }
for round in 1 2; do
  [[ "$(curl -s "$since" | first_sign)" == "{" ]] || fail "no changes through the site (round $round)"
  [[ "$(curl -s "$catalog" | first_sign)" == "[" ]] || fail "the plain catalog is not the whole one (round $round)"
  [[ "$(curl -s -H 'Accept-Encoding: gzip' "$since" | gzip -dc | first_sign)" == "{" ]] \
    || fail "no compressed changes through the site (round $round)"
  [[ "$(curl -s -H 'Accept-Encoding: gzip' "$catalog" | gzip -dc | first_sign)" == "[" ]] \
    || fail "the compressed plain catalog is not the whole one (round $round)"
done
[[ "$(header X-Cache-Status "$since")" == HIT ]] || fail "the changes are not cached"
# A tag no process knows brings the whole catalog, which is not kept under that tag.
unknown="$catalog?since=%22made-up%22"
[[ "$(curl -s "$unknown")" == "$plain" ]] || fail "an unknown tag does not bring the whole catalog"
got=$(header X-Cache-Status "$unknown"); [[ "$got" == MISS ]] || fail "the whole catalog is kept under an unknown tag ($got)"

# The client's address reaches the processes, from 127.0.0.2 as from anyone.
curl -s -o /dev/null --interface 127.0.0.2 "${url}probe"
for _ in $(seq 1 50); do  # the access log is written by a thread of its own
  cat "$work"/access-*.log | grep -q '^127\.0\.0\.2 GET /probe 204 ' && break
  sleep 0.1
done
cat "$work"/access-*.log | grep -q '^127\.0\.0\.2 GET /probe 204 ' || fail "the client's address is not passed on"

# IPv6, no version, TLS of modern protocols only, the token over TLS alone.
[[ "$(status GET "http://[::1]:$front/probe")" == 204 ]] || fail "no IPv6"
[[ "$(header Server "${url}probe")" == nginx ]] || fail "the Server header names a version"
tls="https://127.0.0.1:$front_tls/"
[[ "$(status GET "${tls}probe" --cacert "$cert")" == 204 ]] || fail "no TLS"
[[ "$(status GET "${tls}probe" --cacert "$cert" --tlsv1.2 --tls-max 1.2)" == 204 ]] || fail "no TLS 1.2"
[[ "$(status GET "${tls}probe" --cacert "$cert" --tlsv1.1 --tls-max 1.1)" == 000 ]] || fail "TLS 1.1 is taken"
[[ -n "$(header Strict-Transport-Security "${tls}probe" --cacert "$cert")" ]] || fail "no HSTS over TLS"
keyword=(-d 'ID=1&taploadi=Lumorafull&Keya=Walk' -H 'Authorization: Bearer walk-token')
[[ "$(status POST "${url}Sorgular/KeyA.php" "${keyword[@]}")" == 403 ]] || fail "a token is taken over plain HTTP"
[[ "$(curl -s --cacert "$cert" "${keyword[@]}" "${tls}Sorgular/KeyA.php")" == "OK;" ]] || fail "no keyword change over TLS"
# An outage is told as one through the site too: 503 with one Retry-After, never 404.
local_postgres_stop "$work/pg"
sleep 2.1  # past the second nginx keeps the catalog
outage=$(curl -s -D - -o /dev/null "$catalog" | tr -d '\r')
[[ "$outage" == "HTTP/1.1 503 "* ]] || fail "the catalog in an outage: $(head -n 1 <<<"$outage")"
[[ "$(grep -ci '^retry-after: 1$' <<<"$outage")" -eq 1 ]] || fail "not one Retry-After in an outage: $outage"
[[ "$(status POST "${url}Sorgular/BegenArt.php" -d 'ID=1&taploadi=Lumorafull')" == 503 ]] || fail "a like in an outage is not 503"
echo "nginx walk: passed (likes $before -> $after)"
