#!/usr/bin/env bash
# Which children outlive the engine's end by quit: the processes it reads or writes (opened
# for read, write or update, their streams still open) and one that did not die when
# `kill process` asked are killed; a process opened for neither, one that close process
# closed and a launched program go on running.
# Usage: processend.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
failures=0

# Whether a process runs: one the engine killed may stay a zombie where nobody reaps.
running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${state#Z}" = "$state" ]
}

cat >end.hxs <<'EOS'
on startUp
  open process "sleep 30" for read
  open process "sleep 31" for write
  open process "sleep 32" for update
  open process "sleep 33" for neither
  open process "sleep 34" for read
  close process "sleep 34"
  open process "sh -c " & quote & "trap '' TERM; echo \$\$ > stubborn; exec sleep 35" & quote for neither
  repeat 200 times
    if there is a file "stubborn" then exit repeat
    wait 20 milliseconds
  end repeat
  kill process line 6 of the openProcesses
  put the result into url "file:killed"
  launch "36" with "/bin/sleep"
  repeat with i = 1 to the number of lines of the openProcesses
    put line i of the openProcesses & tab & line i of the openProcessIds & return after ids
  end repeat
  put ids into url "file:ids"
  quit
end startUp
EOS
timeout 30 "$hx" end.hxs </dev/null >out 2>err
status=$?
[ "$status" = 0 ] || { echo "FAILED: the script ended with $status: $(cat err)"; failures=$((failures + 1)); }
[ "$(cat killed 2>/dev/null)" = "process didn't die" ] \
  || { echo "FAILED: the stubborn child was not left to the end: [$(cat killed 2>/dev/null)]"; failures=$((failures + 1)); }

# id NAME: the process id the engine gave for NAME.
id() { awk -F '\t' -v n="$1" '$1 == n { print $2; exit }' ids; }
sleep 0.2
for row in "sleep 30:killed" "sleep 31:killed" "sleep 32:killed" "sleep 33:running" \
           "sleep 34:running" "stubborn:killed" "/bin/sleep:running"; do
  name=${row%%:*} want=${row##*:}
  if [ "$name" = stubborn ]; then p=$(cat stubborn 2>/dev/null); else p=$(id "$name"); fi
  if [ -z "$p" ] || [ "$p" = 0 ]; then
    echo "FAILED: $name: no process id"
    failures=$((failures + 1))
    continue
  fi
  pids+=("$p")
  if running "$p"; then
    [ "$want" = running ] || { echo "FAILED: $name outlived the engine"; failures=$((failures + 1)); }
  else
    [ "$want" = killed ] || { echo "FAILED: $name was killed at the end"; failures=$((failures + 1)); }
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "processend: all cases passed"
