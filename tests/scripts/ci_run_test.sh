#!/usr/bin/env bash
# .ci/run as root, one row per case, on small checkouts of the test's own: each holds .ci/run as it
# is and, in place of the scripts it runs, stand-ins that note in the row's log that they ran (and
# do what the row asks of root's make test or the account's run). A checkout that is not root's
# alone, on its physical path and with no link in it followed, is refused in one line before
# anything of it runs; a clean one runs; one that stops being root's alone during root's make test
# or the account's run fails with words that say which. Only the superuser's run judges a tree so;
# any other caller's notes every row as skipped. Another account is a uid that no account has and
# no process runs as, so no one can act on what it owns; the test's folder is root's alone.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/../.." && pwd)
source "$checkout/tests/scripts/rows.sh"
[ "$(id -u)" -eq 0 ] || skip_all "needs the superuser, for whom alone .ci/run judges the checkout"
command -v setfacl >/dev/null || skip_all "needs setfacl (the Debian package acl, which scripts/setup installs)"
other=$(unused_uid)
[ -n "$other" ] || skip_all "no uid is free of both accounts and processes"
work=$(mktemp -d "${TMPDIR:-/tmp}/ci-run-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A checkout at $1: .ci/run, a Makefile and a README, and the stand-ins.
checkout_at() {
  mkdir -p "$1/.ci" "$1/scripts" "$1/docs"
  cp "$checkout/.ci/run" "$1/.ci/run"
  echo 'test: ; false' >"$1/Makefile"
  echo "a checkout" >"$1/README.md"
  local script
  for script in test-leaving-nothing test-as-ordinary-user stream-checkout; do
    printf '%s\n' "echo $script >>\"\$CI_ROWS_LOG\"" "eval \"\${CI_ROWS_${script//-/_}:-}\"" >"$1/scripts/$script"
  done
}

row=0
# case NAME SET-UP RUN STATUS TEXT RAN: SET-UP (bash, with $r the row's folder, and $co its checkout
# at $r/co unless SET-UP moves it) makes the case and RUN runs .ci/run; its status must be STATUS,
# what it printed must be one line that holds TEXT, where @r stands for the row's folder (or
# nothing, with TEXT empty), and the stand-ins that ran must be RAN, in order.
case_() {
  local name=$1 setup=$2 run=$3 want_status=$4 want_text=$5 want_ran=$6 r co out status=0 ran
  row=$((row + 1))
  r=$work/$row
  want_text=${want_text//@r/$r}
  co=$r/co
  mkdir "$r"
  eval "$setup"
  [ -d "$co" ] || checkout_at "$co"
  : >"$r/log"
  out=$(cd / && CI_ROWS_LOG=$r/log r=$r co=$co bash -c "$run" 2>&1) || status=$?
  ran=$(paste -sd ' ' "$r/log")
  local wrong=()
  [ "$status" -eq "$want_status" ] || wrong+=("status $status, not $want_status")
  if [ -n "$want_text" ]; then
    grep -qF -- "$want_text" <<<"$out" || wrong+=("no \"$want_text\" in what it printed")
    [ "$(wc -l <<<"$out")" -eq 1 ] || wrong+=("more than one line")
  else
    [ -z "$out" ] || wrong+=("it printed something")
  fi
  [ "$ran" = "$want_ran" ] || wrong+=("ran \"$ran\", not \"$want_ran\"")
  check "$name" "${wrong[@]}"
  [ ${#wrong[@]} -eq 0 ] || printf '  it printed: %s\n' "$(head -c 2000 <<<"$out")"
}
both="test-leaving-nothing test-as-ordinary-user"
refused="Clone it as root into a folder only root may write, or run \`make test\` as yourself"

case_ "a clean checkout" '' 'bash "$co/.ci/run"' 0 "" "$both"
case_ "a checkout in root's sticky folder" 'mkdir -m 1777 "$r/sticky"; co=$r/sticky/co' \
  'bash "$co/.ci/run"' 0 "" "$both"
case_ "a link in it that leads downwards" 'checkout_at "$co"; ln -s README.md "$co/docs/readme"' \
  'bash "$co/.ci/run"' 0 "" "$both"
case_ "a checkout under another account's folder" 'mkdir "$r/theirs"; chown "$other" "$r/theirs"; co=$r/theirs/co' \
  'bash "$co/.ci/run"' 1 "the folder @r/theirs above it belongs to uid $other. $refused" ""
case_ "a checkout under another account's folder, reached through a link" \
  'mkdir "$r/theirs"; chown "$other" "$r/theirs"; checkout_at "$r/theirs/co"; ln -s theirs/co "$co"' \
  'cd "$co" && bash .ci/run' 1 "the folder @r/theirs above it belongs to uid $other" ""
case_ "... and .ci/run given by a path through the link" \
  'mkdir "$r/theirs"; chown "$other" "$r/theirs"; checkout_at "$r/theirs/co"; ln -s theirs/co "$co"' \
  'bash "$co/.ci/run"' 1 "the folder @r/theirs above it belongs to uid $other" ""
case_ "a folder above that anyone may write" 'mkdir -m 777 "$r/open"; co=$r/open/co' \
  'bash "$co/.ci/run"' 1 "other accounts may write into the folder @r/open above it (mode 777)" ""
case_ "a folder above whose access list lets another account write" \
  'mkdir -m 755 "$r/listed"; setfacl -m "u:$other:rwx" "$r/listed"; co=$r/listed/co' \
  'bash "$co/.ci/run"' 1 "other accounts may write into the folder @r/listed above it (mode 775)" ""
case_ "an entry another account owns" 'checkout_at "$co"; chown "$other" "$co/Makefile"' \
  'bash "$co/.ci/run"' 1 "@r/co/Makefile belongs to uid $other" ""
case_ "an entry its group (root's) may write" 'checkout_at "$co"; chmod g+w "$co/scripts/test-leaving-nothing"' \
  'bash "$co/.ci/run"' 1 "@r/co/scripts/test-leaving-nothing may be written by its group or by anyone (-rw-rw-r--)" ""
case_ "an entry whose access list lets another account write" 'checkout_at "$co"; setfacl -m "u:$other:rwx" "$co/scripts"' \
  'bash "$co/.ci/run"' 1 "@r/co/scripts may be written by its group or by anyone (drwxrwxr-x)" ""
case_ "a folder whose default access list would give what root makes to another account" \
  'checkout_at "$co"; setfacl -d -m "u:$other:rwx" "$co/docs"' \
  'bash "$co/.ci/run"' 1 "\"@r/co/docs\" has an access list" ""
case_ "a link in it that leads out" 'checkout_at "$co"; ln -s /etc "$co/docs/etc"' \
  'bash "$co/.ci/run"' 1 "@r/co/docs/etc is a link to /etc, which may lead out of the tree" ""
case_ "a link in it that climbs" 'checkout_at "$co"; ln -s ../../README.md "$co/docs/readme"' \
  'bash "$co/.ci/run"' 1 "@r/co/docs/readme is a link to ../../README.md" ""
case_ "root's make test leaves an entry others may write" '' \
  'CI_ROWS_test_leaving_nothing="chmod o+w README.md" bash "$co/.ci/run"' 1 \
  "root's make test left @r/co not root's alone: @r/co/README.md may be written" "test-leaving-nothing"
case_ "the account's run leaves an entry of another account's" '' \
  "CI_ROWS_test_as_ordinary_user='chown $other README.md' bash \"\$co/.ci/run\"" 1 \
  "@r/co was root's alone before the ordinary account's run and is not after it: @r/co/README.md belongs to uid $other" \
  "$both"

finish
