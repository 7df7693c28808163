#!/usr/bin/env bash
# scripts/test-leaving-nothing, one row per case: whatever the command leaves in its temporary
# folder is named (the first entries and how many there are), the script's own folder goes in every
# case, and the command's status is kept. The superuser reads every folder whatever its mode, so a
# run as root runs the script as nobody, for whom a folder of mode 000 is unreadable as it is for
# an ordinary user.
set -euo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/test-leaving-nothing
work=$(mktemp -d "${TMPDIR:-/tmp}/test-leaving-nothing-test.XXXXXX")
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
as_run=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$work"
  as_run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

failures=0
# row NAME COMMAND STATUS TEXT: runs COMMAND under the script; its status must be STATUS, its output
# must hold TEXT (or name nothing as left when TEXT is empty), and nothing may remain in $TMPDIR.
row() {
  local name=$1 command=$2 want_status=$3 want_text=$4 out status=0
  out=$(cd / && TMPDIR=$work "${as_run[@]}" bash "$script" bash -c "$command" 2>&1) || status=$?
  local wrong=()
  [ "$status" -eq "$want_status" ] || wrong+=("status $status, not $want_status")
  if [ -n "$want_text" ]; then
    grep -qF -- "$want_text" <<<"$out" || wrong+=("no \"$want_text\" in what it printed")
  elif grep -q "left" <<<"$out"; then
    wrong+=("it names something as left")
  fi
  local remains
  remains=$(find "$work" -mindepth 1 -maxdepth 1 -printf '%f ')
  [ -z "$remains" ] || wrong+=("its temporary folder remains: $remains")
  if [ ${#wrong[@]} -gt 0 ]; then
    failures=$((failures + 1))
    printf 'FAILED "%s": %s\n' "$name" "$(IFS=';'; echo "${wrong[*]}")"
    printf '  it printed: %s\n' "$(head -c 2000 <<<"$out")"
    chmod -R u+rwX "$work" 2>/dev/null || true
    find "$work" -mindepth 1 -delete 2>/dev/null || rm -rf "${work:?}"/*
  else
    printf 'ok "%s"\n' "$name"
  fi
}

# More names than a pipe holds, so that a reader that stops early cuts the listing short.
many='for i in $(seq 3000); do : >"$TMPDIR/a-file-the-run-forgot-to-remove-with-a-long-name-$i"; done'
locked='mkdir -p "$TMPDIR/locked/inside" && : >"$TMPDIR/locked/inside/file" && chmod 000 "$TMPDIR/locked"'

row "many files left"                 "$many"                      1 "3000"
row "many files left, command failed" "$many; exit 3"              3 "a-file-the-run-forgot-to-remove-with-a-long-name-"
row "an unreadable folder left"       "$locked"                    1 "/locked"
row "nothing left, command passed"    "true"                       0 ""
row "nothing left, command failed"    "exit 4"                     4 ""

[ "$failures" -eq 0 ] || { echo "$failures row(s) failed"; exit 1; }
