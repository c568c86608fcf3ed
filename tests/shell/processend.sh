#!/usr/bin/env bash
# Which children outlive the engine's end, by quit or by a signal sent to the engine alone:
# the processes it reads or writes (opened for read, write or update, their streams still
# open) and one that did not die when `kill process` asked are killed; a process opened
# for neither, one that close process closed and a launched program go on running.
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
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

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
  open process "sh -c " & quote & "trap '' TERM; echo $$ > stubborn; exec sleep 35" & quote for neither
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
  if $END is "quit" then quit
  wait 20 seconds
end startUp
EOS
# Each end in a folder of its own, all at once.
ends=(quit INT HUP TERM)
statuses=(0 1 1 255)
engines=()
for k in "${!ends[@]}"; do
  mkdir "${ends[k]}" || exit 1
  (cd "${ends[k]}" && END=${ends[k]} exec timeout 30 "$hx" ../end.hxs </dev/null >out 2>err) &
  engines+=($!)
done
for k in "${!ends[@]}"; do
  end=${ends[k]}
  if [ "$end" != quit ]; then
    for _ in $(seq 1000); do [ -s "$end/ids" ] && break; sleep 0.02; done
    # The engine's own id: the subshell execs timeout, which runs it as its child.
    engine=$(pgrep -P "${engines[k]}" -x hx)
    [ -n "$engine" ] && kill -"$end" "$engine"
  fi
  wait "${engines[k]}"
  status=$?
  [ "$status" = "${statuses[k]}" ] \
    || fail "$end: the script ended with $status: $(cat "$end/err")"
done

# id NAME: the process id the engine gave for NAME.
id() { awk -F '\t' -v n="$1" '$1 == n { print $2; exit }' "$end/ids"; }
for end in "${ends[@]}"; do
  [ "$(cat "$end/killed" 2>/dev/null)" = "process didn't die" ] \
    || fail "$end: the stubborn child was not left to the end: [$(cat "$end/killed" 2>/dev/null)]"
  for row in "sleep 30:killed" "sleep 31:killed" "sleep 32:killed" "sleep 33:running" \
             "sleep 34:running" "stubborn:killed" "/bin/sleep:running"; do
    name=${row%%:*} want=${row##*:}
    if [ "$name" = stubborn ]; then p=$(cat "$end/stubborn" 2>/dev/null); else p=$(id "$name"); fi
    if [ -z "$p" ] || [ "$p" = 0 ]; then
      fail "$end: $name: no process id"
      continue
    fi
    pids+=("$p")
    # A killed child may take a moment to go.
    if [ "$want" = killed ]; then
      for _ in $(seq 100); do running "$p" || break; sleep 0.02; done
    fi
    if running "$p"; then
      [ "$want" = running ] || fail "$end: $name outlived the engine"
    else
      [ "$want" = killed ] || fail "$end: $name was killed at the end"
    fi
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "processend: all cases passed"
