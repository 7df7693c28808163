#!/usr/bin/env bash
# scripts/test-leaving-nothing, one row per case: whatever the command leaves in its temporary
# folder is named (the first entries and how many there are), the script's own folder goes in every
# case, and the command's status is kept. The superuser reads every folder whatever its mode, so a
# run as root runs the script as another uid, for whom a folder of mode 000 is unreadable as it is
# for an ordinary user: one that no account or group has and no process runs as (as
# testsupport::otherUid() picks it), never nobody's 65534, which services run as.
set -euo pipefail
source "$(dirname "$0")/rows.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/test-leaving-nothing-test.XXXXXX")
if [ "$(id -u)" -eq 0 ]; then
  other=$(unused_uid)
  [ -n "$other" ] || { echo "no uid is free of accounts, groups and processes"; exit 1; }
  as_other=(setpriv --reuid="$other" --regid="$other" --clear-groups)
  # The other uid's processes end first, so that none is at work in what goes; root needs no mode
  # to remove, and GNU rm follows no link in the tree (see scripts/test-leaving-nothing).
  trap '"${as_other[@]}" bash -c "kill -KILL -1" 2>/dev/null || true; rm -rf "$work"' EXIT
  # Root's, and others may pass through to the folders given to the other uid.
  chmod 755 "$work"
  as_run=("${as_other[@]}")
else
  # The folder is this user's alone (mktemp's 0700): no one else can swap anything in it.
  trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
  as_run=()
fi
# The script runs from a copy of root's in the test's own folder: the checkout may lie where the
# other uid cannot reach (a clone under /root).
script=$work/test-leaving-nothing
cp "$(dirname "$0")/../../scripts/test-leaving-nothing" "$script"
chmod 644 "$script"

rows=0
# row NAME COMMAND STATUS TEXT: runs COMMAND under the script, in a temporary folder of the row's
# own; its status must be STATUS, its output must hold TEXT (or name nothing as left when TEXT is
# empty), and nothing may remain in that folder.
row() {
  local name=$1 command=$2 want_status=$3 want_text=$4 out status=0
  rows=$((rows + 1))
  local tmpdir=$work/row-$rows
  mkdir -m 755 "$tmpdir"
  [ "${#as_run[@]}" -eq 0 ] || chown "$other:$other" "$tmpdir"
  out=$(cd / && TMPDIR=$tmpdir "${as_run[@]}" bash "$script" bash -c "$command" 2>&1) || status=$?
  local wrong=()
  [ "$status" -eq "$want_status" ] || wrong+=("status $status, not $want_status")
  if [ -n "$want_text" ]; then
    grep -qF -- "$want_text" <<<"$out" || wrong+=("no \"$want_text\" in what it printed")
  elif grep -q "left" <<<"$out"; then
    wrong+=("it names something as left")
  fi
  local remains
  remains=$(find "$tmpdir" -mindepth 1 -maxdepth 1 -printf '%f ')
  [ -z "$remains" ] || wrong+=("its temporary folder remains: $remains")
  check "$name" "${wrong[@]}"
  [ ${#wrong[@]} -eq 0 ] || printf '  it printed: %s\n' "$(head -c 2000 <<<"$out")"
}

# More names than a pipe holds, so that a reader that stops early cuts the listing short.
many='for i in $(seq 3000); do : >"$TMPDIR/a-file-the-run-forgot-to-remove-with-a-long-name-$i"; done'
locked='mkdir -p "$TMPDIR/locked/inside" && : >"$TMPDIR/locked/inside/file" && chmod 000 "$TMPDIR/locked"'

row "many files left"                 "$many"                      1 "3000"
row "many files left, command failed" "$many; exit 3"              3 "a-file-the-run-forgot-to-remove-with-a-long-name-"
row "an unreadable folder left"       "$locked"                    1 "/locked"
row "nothing left, command passed"    "true"                       0 ""
row "nothing left, command failed"    "exit 4"                     4 ""

finish
