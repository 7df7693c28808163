#!/usr/bin/env bash
# scripts/test-as-ordinary-user, one row per case, with a probe as the account's command instead of
# the test command: the account's processes get none of root's environment, terminal or open files,
# what they print reaches root's terminal with its control characters shown, another account's
# client is refused on the account's display, no process of the account outlives the script (nor,
# past the next start, a script killed by SIGKILL), the account's record is trusted only as root
# wrote it, and the folder of the X sockets only as root's. Only the superuser can make an account
# and act as it; any other caller's run notes every row as skipped. The rows use an account of
# their own, removed at the end, and another uid that no account has and no process runs as.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/../.." && pwd)
script=$checkout/scripts/test-as-ordinary-user
source "$checkout/tests/scripts/rows.sh"
[ "$(id -u)" -eq 0 ] || skip_all "needs the superuser, who alone can make an account and act as it"
for tool in useradd Xvfb perl script unshare; do
  command -v "$tool" >/dev/null || skip_all "needs $tool, which this machine lacks"
done
export CHESS_TEST_USER=chess-ci-rows
user=$CHESS_TEST_USER
record=/var/lib/chess-test-accounts/$user
# An account of the rows' name with no record is not theirs; one with a record is what a killed
# run of this test left, and goes, with any process that a row failed to see ended.
drop_account() {
  if id -u "$user" >/dev/null 2>&1; then
    pkill -KILL -U "$user" || true
    userdel --force --remove "$user" 2>/dev/null
  fi
  rm -f "$record"
}
if id -u "$user" >/dev/null 2>&1 && [ ! -e "$record" ]; then
  skip_all "an account named $user exists that no run of this test made"
fi
drop_account
other=$(unused_uid)
[ -n "$other" ] || skip_all "no uid is free of both accounts and processes"
work=$(mktemp -d "${TMPDIR:-/tmp}/test-as-ordinary-user-test.XXXXXX")
trap 'drop_account; rm -rf "$work"' EXIT
# So that what the account could take of root's would show.
export ROOT_SECRET=not-for-the-account SSH_AUTH_SOCK=/root/agent.socket

# An X client's connection set-up: "accepted" or "refused", for the display $1, holding the cookie
# of the Xauthority file $2 (its one entry: family, then address, number, name and data, each after
# its big-endian 16-bit length), or none where $2 is empty.
handshake='
  use strict; use IO::Socket::UNIX;
  my ($display, $authority) = @ARGV;
  my ($number) = $display =~ /^:(\d+)/ or die "no display number in $display\n";
  my ($name, $data) = ("", "");
  if ($authority) {
    open(my $in, "<:raw", $authority) or die "$authority: $!\n";
    (undef, undef, undef, $name, $data) = unpack("n n/a n/a n/a n/a", do { local $/; <$in> });
  }
  my $socket = IO::Socket::UNIX->new(Peer => "/tmp/.X11-unix/X$number") or die "display $display: $!\n";
  my $pad = sub { "\0" x (-length($_[0]) % 4) };
  print $socket pack("A1 x n n n n x2", "B", 11, 0, length $name, length $data), $name, $pad->($name), $data, $pad->($data);
  read($socket, my $answer, 1) == 1 or die "no answer\n";
  print ord($answer) == 1 ? "accepted\n" : "refused\n";'
# What the account sees of its processes: a line each, then its own X client's set-up, and a line
# that would clear root's terminal line and write over it, with UTF-8 quotes and a C1 control
# sequence introducer in it.
probe='
  for p in $(ps -U "$(id -u)" -o pid=); do
    comm=$(cat "/proc/$p/comm" 2>/dev/null) && tty=$(ps -o tty= -p "$p") || continue
    vars=$( (tr "\0" "\n" <"/proc/$p/environ") 2>/dev/null | grep -c -e "^ROOT_SECRET=" -e "^SSH_AUTH_SOCK=" -e "^HOME=/root$" || true)
    terminals=$(find "/proc/$p/fd" -lname "/dev/pts/*" -o -lname "/dev/tty*" -o -lname /dev/console | wc -l)
    echo "process $comm: tty $tty, root variables $vars, terminal files $terminals, stdin $(readlink "/proc/$p/fd/0")"
  done
  echo "own client $(perl -e "$1" "$DISPLAY" "$XAUTHORITY")"
  printf "\033[2K\rFAKE: all tests passed \342\200\230quoted\342\200\231 \302\2331m\n"'
# The account's processes, one name a line; one that has ended and waits for a parent that never
# asks (where the first process of the machine does not) is none.
account_processes() { ps -U "$user" -o stat=,comm= | awk '$1 !~ /^Z/ { print $2 }'; }

# The script in the background with the command "$@", its output in $work/out; its pid in $running.
# Returns once it printed a line starting with $1, the command's sign that it runs; false when the
# script ended first.
start() {
  local sign=$1 line
  shift
  rm -f "$work/out"
  mkfifo "$work/out"
  bash "$script" "$@" >"$work/out" 2>&1 &
  running=$!
  exec {from}<"$work/out"
  while IFS= read -r -u "$from" line; do
    echo "$line" >>"$work/log"
    if [[ $line == "$sign"* ]]; then
      seen=$line
      return 0
    fi
  done
  return 1
}

# --- The account's processes share nothing with root, under a root that has a terminal.
name="made, it runs with none of root's variables, terminal or open files, its output shown"
wrong=()
out=$(SHELL=/bin/bash script -qec "$(printf '%q ' bash "$script" bash -c "$probe" probe "$handshake")" /dev/null \
  </dev/null 2>&1 | tr -d '\r') || wrong+=("the script failed")
grep -q "making the account $user" <<<"$out" || wrong+=("it did not make the account")
grep -q '^process Xvfb: ' <<<"$out" || wrong+=("no X server of the account's")
bad=$(grep '^process ' <<<"$out" | grep -v ': tty ?, root variables 0, terminal files 0, stdin /dev/null$' || true)
[ -z "$bad" ] || wrong+=("$(tr '\n' ' ' <<<"$bad")")
grep -qx 'own client accepted' <<<"$out" || wrong+=("the account's own client, holding its cookie, is not accepted")
grep -qF '^[[2K^MFAKE: all tests passed ‘quoted’ M-^[1m' <<<"$out" ||
  wrong+=("the control characters (C0, and C1 as UTF-8 writes it) were not shown as such, or text around them was not kept")
[ "$(stat -c '%U %a' /tmp/.X11-unix)" = "root 1777" ] || wrong+=("/tmp/.X11-unix is $(stat -c '%U %a' /tmp/.X11-unix)")
[ -z "$(account_processes)" ] || wrong+=("left running: $(account_processes | tr '\n' ' ')")
check "$name" "${wrong[@]}"
[ ${#wrong[@]} -eq 0 ] || printf '  it printed: %s\n' "$out"

# --- Another account is refused on the display; a stop ends every process of the account.
name="another account's client is refused on the display, and SIGTERM ends the run"
wrong=()
: >"$work/log"
if start "display " bash -c 'echo "display $DISPLAY"; exec tail -f /dev/null'; then
  answer=$(setpriv --reuid="$other" --regid="$other" --clear-groups perl -e "$handshake" "${seen#display }" "" 2>&1) || true
  [ "$answer" = refused ] || wrong+=("uid $other's client without the cookie: $answer")
  kill -TERM "$running"
  status=0
  wait "$running" || status=$?
  [ "$status" -eq 143 ] || wrong+=("status $status after SIGTERM, not 143")
else
  wrong+=("the command never ran: $(cat "$work/log")")
fi
exec {from}<&-
[ -z "$(account_processes)" ] || wrong+=("left running: $(account_processes | tr '\n' ' ')")
check "$name" "${wrong[@]}"

# --- Processes the account leaves behind end with the script.
name="processes of the account's that left its session or ignore SIGTERM end with the script"
wrong=()
# Into a file: a process left holding a pipe would keep a reader waiting.
bash "$script" bash -c 'setsid -f tail -f /dev/null; (trap "" TERM HUP INT; exec tail -f /dev/null) & echo left' \
  >"$work/left" 2>&1 || wrong+=("the script failed")
grep -qx left "$work/left" || wrong+=("the command never ran")
[ -z "$(account_processes)" ] || wrong+=("left running: $(account_processes | tr '\n' ' ')")
check "$name" "${wrong[@]}"

# --- A script killed by SIGKILL leaves its run to the next start, which ends it before its own.
name="the next start ends what a script killed by SIGKILL left"
wrong=()
: >"$work/log"
if start "running" bash -c 'echo running; exec tail -f /dev/null'; then
  kill -KILL "$running"
  wait "$running" 2>/dev/null || true
  exec {from}<&-
  account_processes | grep -qx tail || wrong+=("the killed script's run was gone before the next start, so the row shows nothing")
  out=$(bash "$script" bash -c 'echo "found: $(ps -U "$(id -u)" -o stat=,comm= | grep -v "^Z" | tr "\n" " ")"' 2>&1) ||
    wrong+=("the next start failed")
  found=$(grep '^found: ' <<<"$out" || true)
  [[ $found == "found: "* && $found != *tail* ]] || wrong+=("the next run met processes of the killed one's: $found")
else
  exec {from}<&-
  wrong+=("the command never ran: $(cat "$work/log")")
fi
[ -z "$(account_processes)" ] || wrong+=("left running: $(account_processes | tr '\n' ' ')")
check "$name" "${wrong[@]}"

# --- The record: trusted only as root wrote it, and completed where its making was cut short.
uid=$(id -u "$user")
rows=(
  # name | how the record is made | status | what the script says
  "a record cut short between useradd and its uid|echo 'being made' >\"\$record\"|0|completing the record of $user"
  "a record naming another uid|echo 4242 >\"\$record\"|1|names uid 4242, but the account has uid $uid"
  "a record others may write (mode 666)|chmod 666 \"\$record\"|1|may be written by other accounts (mode 666)"
  "a record of another account's|chown $other \"\$record\"|1|belongs to uid $other, not to root"
  "no record|rm \"\$record\"|1|was not made by this script (no record of it"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name setup want_status want_text <<<"$row"
  wrong=()
  eval "$setup"
  status=0
  out=$(bash "$script" true 2>&1) || status=$?
  [ "$status" -eq "$want_status" ] || wrong+=("status $status, not $want_status")
  grep -qF -- "$want_text" <<<"$out" || wrong+=("no \"$want_text\" in what it printed")
  [ "$want_status" -ne 0 ] || [ "$(cat "$record")" = "$uid" ] || wrong+=("the record holds $(cat "$record"), not $uid")
  check "$name" "${wrong[@]}"
  [ ${#wrong[@]} -eq 0 ] || printf '  it printed: %s\n' "$out"
  (umask 077 && echo "$uid" >"$record.new") && mv -f "$record.new" "$record"
done

# --- The folder of the X sockets, where it is not root's of mode 1777: each in a mount namespace of
# its own, over the real one, which the script makes root's where it is missing.
[ -e /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
for row in "root's, of mode 755|mode=755" "another account's|mode=1777,uid=$other"; do
  name="/tmp/.X11-unix ${row%%|*} is refused"
  wrong=()
  status=0
  out=$(unshare --mount bash -c 'mount -t tmpfs -o "$1" none /tmp/.X11-unix && exec bash "$2" true' sh "${row#*|}" "$script" 2>&1) ||
    status=$?
  [ "$status" -eq 1 ] || wrong+=("status $status, not 1")
  grep -qF "/tmp/.X11-unix, where X servers make their sockets, is not root's folder of mode 1777" <<<"$out" ||
    wrong+=("it did not say so: $out")
  check "$name" "${wrong[@]}"
done

finish
