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

# A uid, and the gid of the same number, that no one but this test can act as: no account or group
# has it, no process runs as it, no one may take it on as a subordinate id, and this process can
# give it (never nobody's 65534, which services run as). Picked as testsupport::otherUid() picks
# it, from a slot of this process's own (0x70000000 + 8 * its pid, or below 65534 where ids that
# high cannot be given), so that tests running side by side never share it; nothing when there is
# none.
unused_uid() {
  local id step tries
  mapped() {
    awk -v id="$1" '$1 <= id && id < $1 + $3 { found = 1 } END { exit !found }' /proc/self/uid_map &&
      awk -v id="$1" '$1 <= id && id < $1 + $3 { found = 1 } END { exit !found }' /proc/self/gid_map
  }
  unused() {
    [ "$1" -ne 65534 ] && [ "$1" -ne 65535 ] && mapped "$1" && ! getent passwd "$1" >/dev/null &&
      ! getent group "$1" >/dev/null &&
      ! awk -F: -v id="$1" '$2 <= id && id < $2 + $3 { found = 1 } END { exit !found }' /etc/subuid /etc/subgid 2>/dev/null &&
      ! cat /proc/[0-9]*/status 2>/dev/null | awk -v id="$1" '
          /^[UG]id:/ { for (i = 2; i <= NF; i++) if ($i == id) found = 1 } END { exit !found }'
  }
  if mapped $((0x70000000)); then
    id=$((0x70000000 + 8 * ($$ % 4194304))) step=1
  else
    id=$((65533 - 8 * ($$ % 512))) step=-1
  fi
  for ((tries = 0; tries < 1000; tries++, id += step)); do
    if unused "$id"; then
      echo "$id"
      return
    fi
  done
}
