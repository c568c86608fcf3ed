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
mkstack=$2
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
case $mkstack in /*) ;; *) mkstack=$PWD/$mkstack ;; esac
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

# killed WHAT PID...: each PID must have been killed; one that still runs a second later
# fails WHAT and is killed here.
killed() {
  local what=$1 child
  shift
  for child in "$@"; do
    for _ in $(seq 50); do running "$child" || break; sleep 0.02; done
    if running "$child"; then
      fail "$what: child $child still runs"
      kill -KILL "$child"
    fi
  done
}

# ended PID: waits up to 4 seconds for PID and sets "code" (none when it still runs,
# then killed) and "took", the milliseconds from now.
ended() {
  local start
  start=$(now)
  code=none
  for _ in $(seq 200); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      code=$?
      break
    fi
    sleep 0.02
  done
  took=$((($(now) - start) / 1000000))
  if [ "$code" = none ]; then
    kill -KILL "$1"
    wait "$1" 2>/dev/null
  fi
}

# term NAME BODY SHUTDOWN READY [DOWN [OTHER]]: runs a script whose startUp opens children,
# then does BODY, with SHUTDOWN after the line "shutDown" starts with; signals it once the
# file READY is there, once without a screen and once with one, and checks how it ended:
# the file "down" holds DOWN ("shut down" when not given). The signal OTHER, when given,
# comes before the termination signal and again once shutDown has begun.
term() {
  local name=$1 body=$2 shut=$3 ready=$4 down=${5:-shut down} other=${6:-} screen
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
    [ -n "$other" ] && kill -"$other" "$pid"
    kill -TERM "$pid"
    if [ -n "$other" ]; then
      for _ in $(seq 200); do [ -e down ] && break; sleep 0.01; done
      kill -"$other" "$pid" 2>/dev/null
    fi
    ended "$pid"
    if [ "$code" = none ]; then
      fail "$what: still running 4 seconds after the signal"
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
    killed "$what" $(cat child) $(cat stubborn) $(cat shellpid 2>/dev/null)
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
# An alarm that another program sends is caught and does nothing: not before the
# termination signal, nor while the shutDown it sent runs its time.
term alarmed "  wait 5 seconds" '  wait 200 milliseconds
  put " and done" after url "file:down"' ready "shut down and done" ALRM
# A stack made sparse to 3 GB, read as the signal comes: only the records it holds are
# read, not its tail.
"$mkstack" sparse.hx --name Sparse --card A && truncate -s 3G sparse.hx \
  || fail "can't make sparse.hx"
term sparsestack "  get the number of cards of stack \"$work/sparse.hx\"
  wait 20 seconds" "" ready

# The lines a script prints: "line N" and padding to 100 bytes with the line feed.
cat >lines.hxs <<'EOS'
on startUp
  put "ready" into url "file:ready"
  repeat with i = 1 to $LINES
    put char 1 to 99 of ("line" && i && "$PAD")
  end repeat
  put "printed" into url "file:printed"
  wait 20 seconds
end startUp
EOS
pad=$(printf '%0100d' 0)
expected() { for i in $(seq "$1"); do printf '%s\n' "$(printf 'line %d %s' "$i" "$pad" | cut -c1-99)"; done; }

# A termination signal while standard output is a pipe whose reader has not read yet: the
# engine ends within a second all the same, and each byte printed goes out at most once,
# in order.
for lines in 665 300; do
  sed "s/\$LINES/$lines/; s/\$PAD/$pad/" lines.hxs >print.hxs
  rm -f ready printed pipe got read
  mkfifo pipe
  # The reader reads once the engine has ended, however long that takes.
  (for _ in $(seq 400); do [ -e read ] && break; sleep 0.05; done; cat) <pipe >got &
  reader=$!
  "$hx" print.hxs <stdin.fifo >pipe 2>err &
  pid=$!
  for _ in $(seq 200); do [ -e ready ] && break; sleep 0.05; done
  # Time to print what fits in the pipe, or to fill it.
  if [ "$lines" = 300 ]; then
    for _ in $(seq 200); do [ -e printed ] && break; sleep 0.05; done
  else
    sleep 0.5
  fi
  kill -TERM "$pid"
  ended "$pid"
  what="a pipe that is not read, $lines lines"
  [ "$code" = none ] && fail "$what: still running 4 seconds after the signal"
  [ "$took" -le 1400 ] || fail "$what: ended $took ms after the signal"
  touch read
  wait "$reader"
  expected "$lines" >all
  size=$(wc -c <got)
  [ "$size" -le "$(wc -c <all)" ] || fail "$what: $size bytes out for $(wc -c <all) printed"
  cmp -s got <(head -c "$size" all) || fail "$what: not what was printed, in order"
  # What fits in the pipe goes out whole.
  [ "$lines" = 300 ] && ! cmp -s got all && fail "$what: $size bytes out of $(wc -c <all)"
done

# An interrupt, hangup or quit signal ends a plain script with status 1, at once: what it
# printed into a file goes out, and a child it opened is killed.
cat >child.hxs <<'EOS'
on startUp
  open process "sleep 30" for read
  put the openProcessIds into url "file:child"
  put "started"
  put "ready" into url "file:ready"
  wait 20 seconds
end startUp
EOS
for sig in INT HUP QUIT; do
  rm -f ready child out
  "$hx" child.hxs <stdin.fifo >out 2>err &
  pid=$!
  for _ in $(seq 200); do [ -e ready ] && break; sleep 0.05; done
  kill -"$sig" "$pid"
  ended "$pid"
  what="SIG$sig"
  [ "$code" = 1 ] || fail "$what: exit status $code, expected 1"
  [ "$took" -le 1400 ] || fail "$what: ended $took ms after the signal"
  [ "$(cat out)" = started ] || fail "$what: standard output lost: $(cat out)"
  killed "$what" $(cat child)
done

# Each of them, and a termination signal, while `kill process` waits for a child that
# ignores the TERM it sent: the child is killed all the same, by the end the signal brings.
# The child sends the signal itself once it has that TERM, so that it comes in the wait.
cat >stubborn.sh <<'EOS'
trap 'kill $!; trap "" TERM; kill -'"$1"' $PPID; exec sleep 30' TERM
sleep 30 &
echo $$ > stubborn
wait
EOS
cat >killing.hxs <<'EOS'
on startUp
  open process "sh stubborn.sh" && $SIG for read
  repeat 500 times
    if there is a file "stubborn" then exit repeat
    wait 20 milliseconds
  end repeat
  kill process line 1 of the openProcesses
  put "the wait went on" into url "file:killed"
  wait 20 seconds
end startUp
EOS
for sig in INT HUP QUIT ABRT TERM; do
  for screen in "" idle.events; do
    what="SIG$sig while kill process waits${screen:+ (screen)}"
    rm -f stubborn killed
    SIG=$sig HXEVENTS=$screen "$hx" killing.hxs <stdin.fifo >out 2>err &
    pid=$!
    for _ in $(seq 500); do [ -s stubborn ] && break; sleep 0.02; done
    ended "$pid"
    want=1
    [ "$sig" = TERM ] && want=255
    [ "$code" = "$want" ] || fail "$what: exit status $code, expected $want"
    [ -e killed ] && fail "$what: the signal did not end the engine in the wait"
    if [ -s stubborn ]; then
      killed "$what" $(cat stubborn)
    else
      fail "$what: the child did not start"
    fi
  done
done

# The same signals while standard output is a pipe that nobody reads and the script's
# printing waits for room in it: the engine ends all the same, and its child is killed.
cat >full.hxs <<EOS
on startUp
  open process "sleep 30" for read
  put the openProcessIds into url "file:child"
  put "ready" into url "file:ready"
  repeat 2000 times
    put char 1 to 99 of ("line" && "$pad")
  end repeat
  wait 20 seconds
end startUp
EOS
mkfifo full.fifo || exit 1
exec 4<>full.fifo
# Whether the process waits in a write to a pipe.
writing() { case $(cat "/proc/$1/wchan" 2>/dev/null) in *pipe_write) true ;; *) false ;; esac; }
for sig in INT HUP QUIT ABRT; do
  rm -f ready child
  "$hx" full.hxs <stdin.fifo >full.fifo 2>err &
  pid=$!
  for _ in $(seq 200); do [ -e ready ] && writing "$pid" && break; sleep 0.02; done
  kill -"$sig" "$pid"
  ended "$pid"
  what="SIG$sig, standard output full"
  [ "$code" = 1 ] || fail "$what: exit status $code, expected 1"
  [ "$took" -le 1400 ] || fail "$what: ended $took ms after the signal"
  killed "$what" $(cat child)
done
exec 4<&-

# An alarm that another program sends cuts no read of standard input and no write of
# standard error: a read that waits for input goes on and gets it, in startUp and in the
# shutDown of a termination signal, and every line written to a full standard error
# goes out. Each alarm comes while the engine waits in the read or the write.
reading() { case $(cat "/proc/$1/wchan" 2>/dev/null) in *pipe_read) true ;; *) false ;; esac; }
# alarms PID STATE: three alarms, each once PID is in STATE.
alarms() {
  for _ in 1 2 3; do
    for _ in $(seq 500); do "$2" "$1" && break; sleep 0.01; done
    kill -ALRM "$1" 2>/dev/null
  done
}
cat >readin.hxs <<'EOS'
on startUp
  read from stdin until eof
  put it & "|" & the result into url "file:got"
end startUp
EOS
cat >readdown.hxs <<'EOS'
on startUp
  put "ready" into url "file:ready"
  wait 20 seconds
end startUp
on shutDown
  read from stdin until eof
  put it & "|" & the result into url "file:got"
end shutDown
EOS
for name in readin readdown; do
  what="an alarm while $name reads standard input"
  rm -f ready got in.fifo
  mkfifo in.fifo || exit 1
  exec 5<>in.fifo
  "$hx" "$name.hxs" <in.fifo 5>&- >out 2>err &
  pid=$!
  if [ "$name" = readdown ]; then
    for _ in $(seq 500); do [ -e ready ] && break; sleep 0.02; done
    kill -TERM "$pid"
  fi
  alarms "$pid" reading
  printf abc >&5
  exec 5>&-
  ended "$pid"
  # The termination signal's time limit may end the read first on a loaded machine.
  if [ "$name" = readin ] || [ -e got ]; then
    [ "$(cat got 2>/dev/null)" = "abc|eof" ] || fail "$what: it read [$(cat got 2>/dev/null)]"
  fi
done
cat >errlines.hxs <<'EOS'
on startUp
  put format("%0990d", 0) into pad
  repeat with i = 1 to 200
    write "line" && i && pad & return to stderr
  end repeat
end startUp
EOS
what="alarms while standard error is full"
rm -f err.fifo
mkfifo err.fifo || exit 1
exec 5<>err.fifo
"$hx" errlines.hxs <stdin.fifo 5>&- >out 2>err.fifo &
pid=$!
alarms "$pid" writing
# A reader before the last end that reads goes: a pipe with none is broken.
exec 6<err.fifo 5>&-
cat <&6 >errgot &
reader=$!
exec 6<&-
ended "$pid"
[ "$code" = 0 ] || fail "$what: exit status $code"
wait "$reader"
[ "$(cut -d ' ' -f 1-2 errgot)" = "$(seq -f 'line %g' 200)" ] \
  || fail "$what: $(grep -c '^line' errgot) lines of 200 went out whole"

# The same signals while a script starts processes one after another, whenever they come:
# no child that the engine kills at its end outlives it, the one being started included,
# and a process opened for neither goes on. A child that outlived the engine holds the
# run's mark in its environment; a shell that finds its reader gone sleeps on.
run="$$.$RANDOM"
strays() {
  local p left
  left=$(grep -lsxzF "HXSIGNALSRUN=$run" /proc/[0-9]*/environ | cut -d/ -f3)
  [ -n "$left" ] || return 0
  # The children the engine killed may take a moment to go.
  sleep 0.3
  for p in $left; do grep -qsxzF "HXSIGNALSRUN=$run" "/proc/$p/environ" && echo "$p"; done
}
starting() {
  cat >"$1.hxs" <<EOS
on startUp
  open process "env -u HXSIGNALSRUN sh -c " & quote & "echo \$\$ > neither; exec sleep 30" & quote for neither
$2
  wait 20 seconds
end startUp
EOS
}
starting spawning '  repeat with i = 1 to 600
    open process "sleep" && (30 + i / 1000) for read
    if i = 10 then put "ready" into url "file:ready"
  end repeat'
# A large environment, which each start copies, makes that start a large part of a turn.
starting shells "  put char 1 to 100000 of format(\"%0100000d\", 0) into big
  repeat with k = 1 to 15
    do \"put big into \$HXBIG\" & k
  end repeat
  repeat with i = 1 to 300
    get shell(\"trap '' PIPE; printf '%0100000d' 0 || exec sleep 30\")
    if i = 5 then put \"ready\" into url \"file:ready\"
  end repeat"
# The start of a child is a small part of each turn, the smaller for a shell: enough
# rounds of the four signals that one comes then.
for rounds in spawning:2 shells:4; do
  name=${rounds%:*}
  for sig in $(for _ in $(seq "${rounds#*:}"); do echo INT HUP QUIT ABRT; done); do
    rm -f ready neither
    HXSIGNALSRUN=$run "$hx" "$name.hxs" <stdin.fifo >out 2>err &
    pid=$!
    for _ in $(seq 1000); do [ -e ready ] && [ -s neither ] && break; sleep 0.01; done
    kill -"$sig" "$pid"
    ended "$pid"
    what="SIG$sig while $name"
    [ -e ready ] || fail "$what: the script did not start"
    [ "$code" = 1 ] || fail "$what: exit status $code, expected 1"
    left=$(strays)
    if [ -n "$left" ]; then
      fail "$what: children outlived the engine:" $left
      kill -KILL $left
    fi
    neither=$(cat neither 2>/dev/null)
    if [ -n "$neither" ] && running "$neither"; then
      kill -KILL "$neither"
    else
      fail "$what: the process opened for neither did not go on"
    fi
  done
done

# The same signals whenever they come while a script saves a stack again and again:
# nothing the save made stays beside the stack, and the stack is whole. The moment is a
# small part of a save: forty runs, four at a time.
cat >saving.hxs <<'EOS'
on startUp
  save me as (the defaultFolder & "/whole.hx")
  repeat 5000 times
    save me as (the defaultFolder & "/small.hx")
    if there is not a file "ready" then put "ready" into url "file:ready"
  end repeat
  put "not cut" into url "file:done"
end startUp
EOS
signals=(INT HUP QUIT ABRT)
for round in $(seq 10); do
  savers=()
  for k in 0 1 2 3; do
    rm -rf "saves$k" && mkdir "saves$k" || exit 1
    (cd "saves$k" && exec "$hx" ../saving.hxs) <stdin.fifo >out 2>err &
    savers+=($!)
  done
  for k in 0 1 2 3; do
    for _ in $(seq 1000); do [ -e "saves$k/ready" ] && break; sleep 0.01; done
    kill -"${signals[k]}" "${savers[k]}"
  done
  for k in 0 1 2 3; do
    what="SIG${signals[k]} while saving, round $round"
    ended "${savers[k]}"
    [ "$code" = 1 ] || fail "$what: exit status $code, expected 1"
    [ -e "saves$k/done" ] && fail "$what: the signal came after the saves"
    leftover=$(ls -A "saves$k" | grep '^small\.hx.' || true)
    [ -z "$leftover" ] || fail "$what: left beside the stack: $leftover"
    cmp -s "saves$k/small.hx" "saves$k/whole.hx" || fail "$what: the stack is not whole"
  done
done

# Standard output's reader gone ends the engine, as it does a program in a pipeline: at
# once, killed by SIGPIPE, its child killed too.
cat >loop.hxs <<'EOS'
on startUp
  open process "sleep 30" for read
  put the openProcessIds into url "file:child"
  repeat forever
    add 1 to n
    put n
  end repeat
end startUp
EOS
rm -f child
start=$(now)
got=$(timeout 20 "$hx" loop.hxs <stdin.fifo 2>err | head -n 2; echo "${PIPESTATUS[0]}")
took=$((($(now) - start) / 1000000))
[ "$got" = "$(printf '1\n2\n141')" ] || fail "a reader gone: printed and ended with $got, expected 1, 2 and 141"
[ "$took" -le 5000 ] || fail "a reader gone: ended after $took ms"
killed "a reader gone" $(cat child)

# A plain script runs on one thread: what ends the engine after a signal costs nothing
# until one comes.
cat >idle.hxs <<'EOS'
on startUp
  put "ready" into url "file:ready"
  wait 20 seconds
end startUp
EOS
rm -f ready
"$hx" idle.hxs <stdin.fifo >out 2>err &
pid=$!
for _ in $(seq 200); do [ -e ready ] && break; sleep 0.05; done
threads=$(awk '$1 == "Threads:" { print $2 }' "/proc/$pid/status")
[ "$threads" = 1 ] || fail "waiting, the engine runs $threads threads"
kill -TERM "$pid"
ended "$pid"
[ "$code" = 255 ] || fail "one thread: exit status $code after the signal, expected 255"
[ "$took" -le 1400 ] || fail "one thread: ended $took ms after the signal"

# Nothing of the script runs after shutDown: not the call or loop turn at which the signal
# is seen, nor startUp when the signal comes while the script is read.
cat >calls.hxs <<'EOS'
on startUp
  put "ready" into url "file:ready"
  repeat forever
    step
  end repeat
end startUp
on step
  put "step" & return after url "file:trace"
end step
on shutDown
  put "shutDown" & return after url "file:trace"
end shutDown
EOS
{
  cat <<'EOS'
on startUp
  put "startUp" & return after url "file:trace"
end startUp
on shutDown
  put "shutDown" & return after url "file:trace"
end shutDown
EOS
  # Long enough to read that the signal comes meanwhile (0.05 s here), short enough that
  # a machine three times as slow still reads it and runs shutDown within the signal's
  # time limit.
  for i in $(seq 2000); do printf 'on h%d\n  put %d into x\nend h%d\n' "$i" "$i" "$i"; done
} >starting.hxs
# Whether the engine's handler of SIGTERM is in place.
caught() {
  local mask
  mask=$(awk '$1 == "SigCgt:" { print $2 }' "/proc/$1/status" 2>/dev/null) && [ -n "$mask" ] \
    && (((0x$mask >> 14) & 1))
}
for screen in "" idle.events; do
  for name in calls starting; do
    what="$name${screen:+ (screen)}"
    rm -f ready trace
    HXEVENTS=$screen "$hx" "$name.hxs" <stdin.fifo >out 2>err &
    pid=$!
    if [ "$name" = calls ]; then
      for _ in $(seq 200); do [ -e ready ] && break; sleep 0.05; done
      sleep 0.2
    else
      for _ in $(seq 2000); do caught "$pid" && break; sleep 0.005; done
    fi
    kill -TERM "$pid"
    ended "$pid"
    [ "$code" = 255 ] || fail "$what: exit status $code, expected 255"
    [ "$(tail -n 1 trace 2>/dev/null)" = shutDown ] \
      || fail "$what: after shutDown: $(sed -n '/shutDown/,$p' trace 2>/dev/null | tr '\n' ' ')"
  done
done

# A save that shutDown starts and the signal's time limit cuts, as on a machine so loaded
# that the engine gets no processor for a second: the old file stays as it was, and
# nothing the save made stays beside it.
seq 2000000 >lines.txt
"$mkstack" big.hx --name Big --card A --field Text --field-text lines.txt || fail "can't write big.hx"
rm -f lines.txt
cp big.hx before.hx
cat >save.hxs <<'EOS'
on startUp
  get the number of fields of card 1 of stack (the defaultFolder & "/big.hx")
  put "ready" into url "file:ready"
  wait 20 seconds
end startUp
on shutDown
  set the cantDelete of stack "Big" to true
  save stack "Big"
  put the result into url "file:saved"
end shutDown
EOS
rm -f ready saved
"$hx" save.hxs <stdin.fifo >out 2>err &
pid=$!
for _ in $(seq 600); do [ -e ready ] && break; sleep 0.05; done
kill -TERM "$pid"
sleep 0.1
kill -STOP "$pid"
sleep 1
kill -CONT "$pid"
ended "$pid"
what="a save cut"
[ "$code" = 255 ] || fail "$what: exit status $code, expected 255"
[ "$took" -le 1000 ] || fail "$what: ended $took ms after it could run again"
[ -e saved ] && fail "$what: the save was not cut: $(cat saved)"
cmp -s big.hx before.hx || fail "$what: the stack file changed"
leftover=$(ls -A | grep '^big\.hx.' || true)
[ -z "$leftover" ] || fail "$what: left beside the stack: $leftover"
rm -f big.hx before.hx

[ "$failures" -eq 0 ] || exit 1
exit 0
