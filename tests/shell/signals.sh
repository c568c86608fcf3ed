#!/usr/bin/env bash
# Signals end the engine through its own shutdown: a termination signal during a wait,
# a shell command or a loop that never waits sends "shutDown", kills the children the
# engine reads or writes (and one that ignored the signal that kill sent it), and exits
# with -1 and one line on standard error, within a second whatever "shutDown" does. A
# handler that the signal stopped reports no error. Each case runs without a screen and
# with the headless one, whose waits are their own.
# Usage: signals.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
# A screen with nothing to feed it for as long as a case lasts.
echo "after 60 move 1 1" >idle.events
# Standard input that stays open and never brings anything.
mkfifo stdin.fifo || exit 1
exec 3<>stdin.fifo

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

now() { date +%s%N; }

# Whether a process runs: a child the engine killed and could not wait for, as it ended at
# once, stays a zombie where the init process does not reap.
running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${state#Z}" = "$state" ]
}

# term NAME BODY SHUTDOWN READY [DOWN]: runs a script whose startUp opens children, then
# does BODY, with SHUTDOWN after the line "shutDown" starts with; signals it once the file
# READY is there, once without a screen and once with one, and checks how it ended: the
# file "down" holds DOWN ("shut down" when not given).
term() {
  local name=$1 body=$2 shut=$3 ready=$4 down=${5:-shut down} screen
  cat >"$name.hxs" <<EOS
on startUp
  open process "sleep 30" for read
  put the openProcessIds into url "file:child"
  open process "sh -c " & quote & "trap '' TERM; echo \$\$ > stubborn; exec sleep 30" & quote for neither
  repeat 200 times
    if there is a file "stubborn" then exit repeat
    wait 20 milliseconds
  end repeat
  kill process line 2 of the openProcesses
  put the result into url "file:killed"
  put "started"
  put "ready" into url "file:ready"
$body
  put "not ended" into url "file:down"
end startUp
on shutDown
  put "shut down" into url "file:down"
$shut
end shutDown
on errorDialog e
  put e into url "file:errordialog"
end errorDialog
EOS
  for screen in "" idle.events; do
    local what="$name${screen:+ (screen)}"
    rm -f ready down child stubborn out err errordialog shellpid
    HXEVENTS=$screen "$hx" "$name.hxs" <stdin.fifo >out 2>err &
    local pid=$!
    for _ in $(seq 200); do [ -e "$ready" ] && break; sleep 0.05; done
    [ -e "$ready" ] || { fail "$what: the script did not start"; kill -KILL "$pid"; continue; }
    local start
    start=$(now)
    kill -TERM "$pid"
    local code=none
    for _ in $(seq 200); do
      if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        code=$?
        break
      fi
      sleep 0.02
    done
    local took=$((($(now) - start) / 1000000))
    if [ "$code" = none ]; then
      fail "$what: still running 4 seconds after the signal"
      kill -KILL "$pid"
      continue
    fi
    # A second, and a little for the polling and a loaded machine.
    [ "$took" -le 1400 ] || fail "$what: ended $took ms after the signal"
    [ "$code" = 255 ] || fail "$what: exit status $code, expected 255"
    [ "$(cat out)" = started ] || fail "$what: standard output lost: $(cat out)"
    [ "$(cat down 2>/dev/null)" = "$down" ] || fail "$what: shutDown did not run: $(cat down 2>/dev/null)"
    [ "$(grep -c "exiting on signal 15" err)" = 1 ] || fail "$what: not one line on standard error: $(cat err)"
    grep -q "error" err && fail "$what: an error on standard error: $(cat err)"
    [ -e errordialog ] && fail "$what: an error was reported: $(cat errordialog)"
    [ "$(cat killed)" = "process didn't die" ] || fail "$what: kill answered $(cat killed)"
    for child in $(cat child) $(cat stubborn) $(cat shellpid 2>/dev/null); do
      if running "$child"; then
        fail "$what: child $child still runs"
        kill -KILL "$child"
      fi
    done
  done
}

forever="  repeat forever
    add 1 to n
  end repeat"
term waiting "  wait 20 seconds" "" ready
term busy "$forever" "" ready
term shell '  get shell("echo $$ > shellpid; exec sleep 5")' "" shellpid
# A shutDown that takes less than its time ends as it would have.
term briefshutdown "  wait 5 seconds" '  wait 100 milliseconds
  put " and done" after url "file:down"' ready "shut down and done"
term waitingshutdown "  wait 5 seconds" "  wait 10 seconds" ready
term busyshutdown "  wait 5 seconds" "$forever" ready
term shellshutdown "$forever" '  get shell("sleep 10")' ready
# A read that no wait of the engine's ends: only the signal's own time limit does.
term readshutdown "  wait 5 seconds" "  read from stdin until return" ready
# A stack made sparse to 3 GB, read as the signal comes: only the records it holds are
# read, not its tail.
"$(dirname "$hx")/hxmkstack" sparse.hx --name Sparse --card A && truncate -s 3G sparse.hx \
  || fail "can't make sparse.hx"
term sparsestack "  get the number of cards of stack \"$work/sparse.hx\"
  wait 20 seconds" "" ready

[ "$failures" -eq 0 ] || exit 1
exit 0
