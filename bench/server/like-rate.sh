#!/usr/bin/env bash
# Likes per second that lumora-server takes, beside what PostgreSQL itself takes of the same
# statements: one process on SQLite, then 1, 2 and 4 processes on one PostgreSQL (a server of its
# own in a temporary folder, synchronous_commit on), 64 keep-alive clients in all spread evenly over
# the processes, each like for a picture drawn at random from a set of 1,000 (or all for picture 2
# with LIKE_RATE_ONE_PICTURE=1, the worst case). pgbench then runs one like per transaction over as
# many connections as there are processes (each process stores its likes over one connection) and
# over 64; after each run PostgreSQL's log is searched for deadlocks.
#   bench/server/like-rate.sh [BUILD_DIR] [SECONDS_PER_RUN]   (defaults: build, 5)
# Needs wrk; PostgreSQL runs are left out, with a note, where PostgreSQL is not installed.
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
seconds="${2:-5}"
pictures=1000
source scripts/local-postgres.sh
command -v wrk >/dev/null || { echo "like-rate: wrk is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/lumora-like-rate-XXXXXX)
chmod 711 "$work"  # PostgreSQL runs as nobody below it
LUMORA_SERVER_PIDS=()
cleanup() {
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  local_postgres_stop "$work/pg"
  rm -rf "$work"
}
trap cleanup EXIT

if [[ "${LIKE_RATE_ONE_PICTURE:-}" == 1 ]]; then
  pick='2'
  pgbench_pick='\set id 2'
else
  pick="math.random(1, $pictures)"
  pgbench_pick="\\set id random(1, $pictures)"
fi
cat >"$work/like.lua" <<LUA
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
request = function()
  return wrk.format(nil, nil, nil, "ID=" .. $pick .. "&taploadi=Lumorafull")
end
LUA

# Runs wrk against every port at once, 64 connections split over them; prints the summed rate.
storm() {
  local per=$((64 / $#)) port i=0
  for port in "$@"; do
    wrk -t 2 -c "$per" -d "${seconds}s" -s "$work/like.lua" "http://127.0.0.1:$port/Sorgular/BegenArt.php" \
      >"$work/wrk.$i" 2>&1 &
    i=$((i + 1))
  done
  wait $(jobs -p | tail -n "$#")
  cat "$work"/wrk.* | awk '/Requests\/sec/ { sum += $2 } /Non-2xx/ { bad += $NF } END { printf "%.0f", sum; if (bad) printf " (%d not 2xx)", bad }'
  rm -f "$work"/wrk.*
}

stop_servers() {
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  LUMORA_SERVER_PIDS=()
}

deadlocks() { grep -c 'deadlock detected' "$work/pg/server.log" || true; }

"$build/lumora-server" seed --root "$work/root" --db "$work/store.sqlite" --pictures 4 >/dev/null 2>&1
sqlite3 "$work/store.sqlite" "INSERT INTO pictures (set_key, id, likes, key_a, key_b, key_c)
  SELECT s.key, g.value, 0, 'A', 'B', 'C' FROM picture_sets s, generate_series(5, $pictures) g
  WHERE s.table_name = 'Lumorafull'" 2>/dev/null || echo "(sqlite3 missing: SQLite likes go to pictures 1 to 4 only)"
printf '%-40s %s\n' "store, processes" "likes/s (64 clients, ${seconds} s)"
lumora_server_start "$build" "$work/sqlite.log" --root "$work/root" --db "$work/store.sqlite" --threads 2 --likes-per-minute 0
printf '%-40s %s\n' "SQLite, 1 process" "$(storm "$LUMORA_SERVER_PORT")"
stop_servers

if ! local_postgres_start "$work/pg"; then
  echo "PostgreSQL is not installed: its runs are left out (scripts/deps.sh installs it)"
  exit 0
fi
local_postgres_createdb bench
db=$(local_postgres_uri bench)
psql() { "$LOCAL_POSTGRES_BIN/psql" -qtA -h 127.0.0.1 -p "$LOCAL_POSTGRES_PORT" -U lumora -d bench "$@"; }
"$build/lumora-server" seed --root "$work/root" --db "$db" --pictures 4 >/dev/null 2>&1
set_key=$(psql -c "SELECT key FROM picture_sets WHERE table_name = 'Lumorafull'")
psql -c "INSERT INTO pictures (set_key, id, likes, key_a, key_b, key_c)
  SELECT $set_key, g, 0, 'A', 'B', 'C' FROM generate_series(5, $pictures) g"
psql -c "ALTER DATABASE bench SET synchronous_commit = on"
cat >"$work/like.sql" <<SQL
$pgbench_pick
BEGIN;
UPDATE pictures SET likes = LEAST(GREATEST(likes::BIGINT + 1, 0), 2147483647) WHERE set_key = $set_key AND id = :id RETURNING likes;
COMMIT;
SQL
pgbench_rate() {
  "$LOCAL_POSTGRES_BIN/pgbench" -n -h 127.0.0.1 -p "$LOCAL_POSTGRES_PORT" -U lumora -c "$1" -j "$1" -T "$seconds" \
    -f "$work/like.sql" bench 2>&1 | awk '/^tps/ { printf "%.0f", $3 }'
}
for processes in 1 2 4; do
  ports=()
  for i in $(seq 1 "$processes"); do
    lumora_server_start "$build" "$work/pg-$i.log" --root "$work/root" --db "$db" --threads 2 --likes-per-minute 0
    ports+=("$LUMORA_SERVER_PORT")
  done
  before=$(deadlocks)
  printf '%-40s %s\n' "PostgreSQL, $processes proc." "$(storm "${ports[@]}") (deadlocks logged: $(($(deadlocks) - before)))"
  stop_servers
  printf '%-40s %s\n' "pgbench, $processes connection(s)" "$(pgbench_rate "$processes")"
done
printf '%-40s %s\n' "pgbench, 64 connections" "$(pgbench_rate 64)"
