#!/usr/bin/env bash
# Signals end the engine through its own shutdown: a termination signal during a wait or
# during a loop that never waits sends "shutDown", kills the children the engine reads or
# writes (and one that ignored the signal that kill sent it), and exits with -1 and a line
# on standard error.
# Usage: signals.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# term NAME BODY: runs a script whose startUp opens children, then does BODY; signals it
# once it is ready and checks how it ended.
term() {
  local name=$1 body=$2
  rm -f ready down child stubborn err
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
  put "ready" into url "file:ready"
$body
  put "not ended" into url "file:down"
end startUp
on shutDown
  put "shut down" into url "file:down"
end shutDown
EOS
  "$hx" "$name.hxs" </dev/null >/dev/null 2>err &
  local pid=$!
  for _ in $(seq 200); do [ -e ready ] && break; sleep 0.05; done
  [ -e ready ] || { fail "$name: the script did not start"; kill -KILL "$pid"; return; }
  kill -TERM "$pid"
  local code=none
  for _ in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      code=$?
      break
    fi
    sleep 0.05
  done
  if [ "$code" = none ]; then
    fail "$name: still running 5 seconds after the signal"
    kill -KILL "$pid"
    return
  fi
  [ "$code" = 255 ] || fail "$name: exit status $code, expected 255"
  [ "$(cat down 2>/dev/null)" = "shut down" ] || fail "$name: shutDown did not run: $(cat down 2>/dev/null)"
  grep -q "exiting on signal 15" err || fail "$name: no line on standard error: $(cat err)"
  [ "$(cat killed)" = "process didn't die" ] || fail "$name: kill answered $(cat killed)"
  for child in $(cat child) $(cat stubborn); do
    if kill -0 "$child" 2>/dev/null; then
      fail "$name: child $child still runs"
      kill -KILL "$child"
    fi
  done
}

term waiting "  wait 20 seconds"
term busy "  repeat forever
    add 1 to n
  end repeat"

[ "$failures" -eq 0 ] || exit 1
exit 0
