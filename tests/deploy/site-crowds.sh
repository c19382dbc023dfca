#!/usr/bin/env bash
# The deployment shape under load, on loopback: a like storm spread over a set through deploy/'s
# nginx site in front of two and then four lumora-server processes on one PostgreSQL (every
# acknowledged like stored, the counts exact, no deadlock in PostgreSQL's log, the processes
# agreeing on the catalog's tag), and slowloris clients through the site while another address
# (127.0.0.2) goes on being served.
#   tests/deploy/site-crowds.sh BUILD_DIR
# Exits 77 (skipped, said loudly) when nginx or PostgreSQL is missing, but fails when $CI is "true".
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$source/build}" && pwd)"
site_name="site crowds"
source "$here/site.sh"
site_requirements
fail() { site_fail "$@"; }

work=$(mktemp -d /tmp/lumora-site-crowds-XXXXXX)
chmod 711 "$work"
trap site_cleanup EXIT
site_database
set_key=$(site_sql "SELECT key FROM picture_sets WHERE table_name = 'Lumorafull'")
site_sql "INSERT INTO pictures (set_key, id, likes, key_a, key_b, key_c)
  SELECT $set_key, g, 0, 'A', 'B', 'C' FROM generate_series(100, 299) g" >/dev/null

for processes in 2 4; do
  site_processes "$processes"
  site_nginx
  site_sql "UPDATE pictures SET likes = 0 WHERE set_key = $set_key AND id >= 100" >/dev/null
  deadlocks_before=$(grep -c 'deadlock detected' "$work/pg/server.log" || true)
  python3 "$here/crowd.py" storm "http://127.0.0.1:$front/" 32 40 100 299 >"$work/storm.out"
  refused=$(sed -n 's/^refused //p' "$work/storm.out")
  [[ "$refused" -eq 0 ]] || fail "$processes processes: $refused likes refused"
  expected=$(grep -v '^refused' "$work/storm.out" | awk '{ printf "%s%s:%s", sep, $1, $2; sep = "," }')
  stored=$(site_sql "SELECT string_agg(id || ':' || likes, ',' ORDER BY id) FROM pictures
    WHERE set_key = $set_key AND id >= 100 AND likes > 0")
  [[ "$stored" == "$expected" ]] || fail "$processes processes: stored $stored, acknowledged $expected"
  deadlocks=$(($(grep -c 'deadlock detected' "$work/pg/server.log" || true) - deadlocks_before))
  [[ "$deadlocks" -eq 0 ]] || fail "$processes processes: $deadlocks deadlocks logged"
  site_tags_agree
  echo "site crowds: $processes processes, $(grep -v '^refused' "$work/storm.out" | awk '{ s += $2 } END { print s }') likes stored exactly"
done

# 1,500 sockets from one address that trickle their heads and reconnect when closed: nginx's
# header timeout and worker connections keep room, and 127.0.0.2 is served throughout.
# The crowd goes on until it is ended after the probes; they start once it holds its sockets. A
# probe is given 30 s: on a loaded machine an answer may be slow, and a refusal comes at once.
python3 "$here/crowd.py" slowloris 127.0.0.1 "$front" 1500 300 >"$work/crowd.out" &
attacker=$!
until grep -q '^ready' "$work/crowd.out"; do
  kill -0 "$attacker" 2>/dev/null || fail "the slowloris crowd ended before it held its sockets"
  sleep 0.1
done
refused=0
for _ in $(seq 1 30); do
  got=$(curl -s -o /dev/null -m 30 -w '%{http_code}' --interface 127.0.0.2 "http://127.0.0.1:$front/probe" || true)
  [[ "$got" == 204 ]] || refused=$((refused + 1))
  sleep 0.1
done
kill "$attacker" 2>/dev/null || true
wait "$attacker" 2>/dev/null || true
[[ "$refused" -eq 0 ]] || fail "$refused of 30 probes from 127.0.0.2 refused under the slowloris crowd: $(tail -n 3 "$work/nginx/logs/error.log")"
echo "site crowds: passed"
