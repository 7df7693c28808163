# What the script tests share, sourced by each: a row is reported as `ok "ROW"`, `FAILED "ROW": WHY`
# or `skipped "ROW": WHY` (scripts/skipped-cases names the skipped ones after `make test`).

# Notes every row as skipped, for the reason $1, and ends the test.
skip_all() {
  echo "skipped \"every row\": $1"
  exit 0
}

failures=0
# check NAME [WRONG...]: the row passed when no WRONG is given, else it failed for each WRONG.
check() {
  local name=$1
  shift
  if [ $# -gt 0 ]; then
    failures=$((failures + 1))
    printf 'FAILED "%s": %s\n' "$name" "$(IFS=';'; echo "$*")"
  else
    printf 'ok "%s"\n' "$name"
  fi
}
# Ends the test: failed when a row did.
finish() {
  [ "$failures" -eq 0 ] || { echo "$failures row(s) failed"; exit 1; }
}

# A uid that no account has and no process runs as, for an entry of "another account's" that no one
# can act on; nothing when there is none.
unused_uid() {
  local uid
  for ((uid = 65533; uid > 60000; uid--)); do
    if ! getent passwd "$uid" >/dev/null && ! ps -U "$uid" -o pid= >/dev/null; then
      echo "$uid"
      return
    fi
  done
}
