#!/usr/bin/env bash
# The bytes a launch downloads: a set of 100,000 pictures, the whole catalog fetched once (as the
# app then keeps it, with its tag), then 1,000 likes spread over the set, then the launch's request
# for the changes since the kept catalog, beside the whole catalog, plain and gzipped. On SQLite, and
# on PostgreSQL (a server of its own in a temporary folder) where it is installed.
#   bench/server/launch-bytes.sh [BUILD_DIR] [PICTURES] [LIKES]   (defaults: build, 100000, 1000)
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
pictures="${2:-100000}"
likes="${3:-1000}"
source scripts/local-postgres.sh

work=$(mktemp -d /tmp/lumora-launch-bytes-XXXXXX)
chmod 711 "$work"  # PostgreSQL runs as nobody below it
LUMORA_SERVER_PIDS=()
cleanup() {
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  local_postgres_stop "$work/pg"
  rm -rf "$work"
}
trap cleanup EXIT

# The rows of the set, as an import would leave them: three keywords of a small vocabulary each.
rows_sql() {
  cat <<SQL
WITH RECURSIVE n(id) AS (SELECT 2 UNION ALL SELECT id + 1 FROM n WHERE id < $pictures)
INSERT INTO pictures (set_key, id, likes, key_a, key_b, key_c)
SELECT 1, id, id % 97,
  (ARRAY['Sea','Forest','Mountain','Night','Abstract','City','Desert','Flower'])[1 + id % 8],
  (ARRAY['Blue','Green','Gold','Orange','Grey','Purple','Red'])[1 + id % 7],
  (ARRAY['Calm','Bright','Deep','Soft','Wild'])[1 + id % 5]
FROM n WHERE true ON CONFLICT DO NOTHING;
SQL
}

size_of() {  # URL [curl arguments...]: the bytes of the reply's body as they came
  local url="$1"
  shift
  curl -s -o /dev/null -w '%{size_download}' "$@" "$url"
}

measure() {  # NAME PORT
  local name="$1" port="$2"
  local base="http://127.0.0.1:$port" catalog="/WallpaperPhotos/LumoraPhotos/Phone.json"
  local whole whole_gz tag tag_gz changes changes_gz
  whole=$(size_of "$base$catalog")
  whole_gz=$(size_of "$base$catalog" -H 'Accept-Encoding: gzip')
  tag=$(curl -s -D - -o /dev/null "$base$catalog" | tr -d '\r' | sed -n 's/^etag: //Ip')
  tag_gz=$(curl -s -D - -o /dev/null -H 'Accept-Encoding: gzip' "$base$catalog" | tr -d '\r' | sed -n 's/^etag: //Ip')
  python3 - "$base" "$pictures" "$likes" <<'PY'
import random, sys, urllib.request
base, pictures, likes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(7)
for _ in range(likes):
    body = f"ID={random.randint(1, pictures)}&taploadi=Lumorafull".encode()
    urllib.request.urlopen(base + "/Sorgular/BegenArt.php", body).read()
PY
  local q q_gz
  q=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$tag")
  q_gz=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$tag_gz")
  changes=$(size_of "$base$catalog?since=$q")
  changes_gz=$(size_of "$base$catalog?since=$q_gz" -H 'Accept-Encoding: gzip')
  local named
  named=$(curl -s "$base$catalog?since=$q" | python3 -c 'import json, sys; d = json.load(sys.stdin); print(len(d["changes"]), d["count"])')
  python3 - "$name" "$whole" "$whole_gz" "$changes" "$changes_gz" "$named" "$likes" <<'PY'
import sys
name, whole, whole_gz, changes, changes_gz = sys.argv[1], *map(int, sys.argv[2:6])
records, count = sys.argv[6].split()
likes = sys.argv[7]
print(f"{name}: {count} pictures, {likes} likes, the changes name {records} records")
print(f"  whole catalog      {whole:>12,} bytes   gzipped {whole_gz:>11,} bytes")
print(f"  launch (changes)   {changes:>12,} bytes   gzipped {changes_gz:>11,} bytes")
print(f"  launch / whole     {100 * changes / whole:>11.3f} %    gzipped {100 * changes_gz / whole_gz:>10.3f} %"
      f"   (gzipped launch / plain whole {100 * changes_gz / whole:.3f} %)")
PY
}

# SQLite: the set made by the server (a one-picture seed), the rest of its rows added straight.
mkdir -p "$work/sqlite"
"$build/lumora-server" seed --root "$work/sqlite/root" --db "$work/sqlite/store.sqlite" --pictures 1 \
  --original-side 0 >/dev/null 2>&1
python3 - "$work/sqlite/store.sqlite" "$(rows_sql | sed 's/(ARRAY\[\([^]]*\)\])\[1 + id % \([0-9]\)\]/__PICK__/')" <<'PY'
import sqlite3, sys
# SQLite has no arrays: the same vocabulary by CASE.
def pick(words, n):
    return "CASE id % {} {} END".format(n, " ".join(f"WHEN {i} THEN '{w}'" for i, w in enumerate(words)))
sql = sys.argv[2]
for words in (['Sea','Forest','Mountain','Night','Abstract','City','Desert','Flower'],
              ['Blue','Green','Gold','Orange','Grey','Purple','Red'], ['Calm','Bright','Deep','Soft','Wild']):
    sql = sql.replace("__PICK__", pick(words, len(words)), 1)
db = sqlite3.connect(sys.argv[1])
db.executescript(sql)
db.commit()
PY
lumora_server_start "$build" "$work/sqlite/server.log" --root "$work/sqlite/root" --db "$work/sqlite/store.sqlite" \
  --likes-per-minute 0
measure SQLite "$LUMORA_SERVER_PORT"

if local_postgres_start "$work/pg"; then
  local_postgres_createdb bytes
  uri=$(local_postgres_uri bytes)
  "$build/lumora-server" seed --root "$work/pg-root" --db "$uri" --pictures 1 --original-side 0 >/dev/null 2>&1
  rows_sql | "$LOCAL_POSTGRES_BIN/psql" -q -h 127.0.0.1 -p "$LOCAL_POSTGRES_PORT" -U lumora bytes >/dev/null
  lumora_server_start "$build" "$work/pg-server.log" --root "$work/pg-root" --db "$uri" --likes-per-minute 0
  measure PostgreSQL "$LUMORA_SERVER_PORT"
else
  echo "PostgreSQL: not installed, left out"
fi
