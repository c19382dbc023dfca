#!/usr/bin/env bash
# deploy/'s backup walked on loopback: a collection on PostgreSQL with likes and a keyword change,
# dumped by deploy/backup/lumora-backup, the database dropped, made anew and restored by the
# recipe the script names; the server then answers the same catalog under the same tag. The
# newest dumps are kept, the older ones go.
#   tests/deploy/backup-restore.sh BUILD_DIR
# Exits 77 (skipped, said loudly) when PostgreSQL is missing, but fails when $CI is "true".
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$source/build}" && pwd)"
site_name="backup and restore"
source "$here/site.sh"
local_postgres_bin >/dev/null || site_skip "PostgreSQL is not installed (scripts/deps.sh installs it)"
fail() { site_fail "$@"; }

work=$(mktemp -d /tmp/lumora-backup-XXXXXX)
chmod 711 "$work"
trap site_cleanup EXIT
site_database
site_processes 1
port="${ports[0]}"
catalog="http://127.0.0.1:$port/WallpaperPhotos/LumoraPhotos/Phone.json"
for id in 1 2 2 3; do
  curl -s -o /dev/null -d "ID=$id&taploadi=Lumorafull" "http://127.0.0.1:$port/Sorgular/BegenArt.php"
done
[[ "$(curl -s -H 'Authorization: Bearer walk-token' -d 'ID=4&taploadi=Lumorafull&Keya=Restored' \
  "http://127.0.0.1:$port/Sorgular/KeyA.php")" == "OK;" ]] || fail "the keyword change failed"
before=$(curl -s "$catalog")
tag_before=$(curl -s -D - -o /dev/null "$catalog" | tr -d '\r' | sed -n 's/^etag: //Ip')
[[ "$before" == *'"Restored"'* ]] || fail "the catalog lacks the keyword change"

backups="$work/backups"
run_backup() {
  LUMORA_DB="$db" LUMORA_BACKUP_DIR="$backups" LUMORA_BACKUP_KEEP=2 PG_DUMP="$LOCAL_POSTGRES_BIN/pg_dump" \
    "$source/deploy/backup/lumora-backup" >>"$work/backup.log" 2>&1 || { cat "$work/backup.log" >&2; fail "the backup failed"; }
}
for _ in 1 2 3; do
  run_backup
  sleep 1.1  # the dumps are named to the second
done
[[ "$(ls "$backups" | wc -l)" -eq 2 ]] || fail "not the newest two dumps kept: $(ls -a "$backups")"
dump="$backups/$(ls "$backups" | sort | tail -n 1)"

site_stop_processes
"$LOCAL_POSTGRES_BIN/dropdb" -h 127.0.0.1 -p "$LOCAL_POSTGRES_PORT" -U lumora lumora
local_postgres_createdb lumora
"$LOCAL_POSTGRES_BIN/pg_restore" --no-owner --role=lumora --exit-on-error --dbname="$db" "$dump" \
  || fail "the restore failed"

site_processes 1
port="${ports[0]}"
catalog="http://127.0.0.1:$port/WallpaperPhotos/LumoraPhotos/Phone.json"
after=$(curl -s "$catalog")
tag_after=$(curl -s -D - -o /dev/null "$catalog" | tr -d '\r' | sed -n 's/^etag: //Ip')
[[ "$after" == "$before" ]] || fail "the restored catalog differs"
[[ -n "$tag_before" && "$tag_after" == "$tag_before" ]] || fail "the restored catalog's tag differs ($tag_before, $tag_after)"
# And the restored database goes on taking likes.
[[ "$(curl -s -d 'ID=1&taploadi=Lumorafull' "http://127.0.0.1:$port/Sorgular/BegenArt.php")" =~ ^[0-9]+\;$ ]] \
  || fail "the restored database takes no like"
echo "backup and restore: passed ($(stat -c %s "$dump") bytes)"
