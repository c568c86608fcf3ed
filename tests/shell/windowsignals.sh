#!/usr/bin/env bash
# An engine in a real window on an X server (Xvfb, started here) and what the terminal it
# was started from and the window manager's close box ask of it. An interrupt, hangup,
# quit or abort signal stops a handler that runs, in a loop, a wait or a shell command,
# as Command-period does: one error line, the shell command killed, and the window then
# answers keys again with the engine idle, not spinning; with nothing running the signal
# does nothing, however it falls among handlers that start and end. Closing the window
# (WM_DELETE_WINDOW) ends the engine at once after one "shutDown", whatever its handler
# does (a loop, a wait, a shell command, which is killed, an answer, ask or ask file
# dialog, a snapshot's wait for its area or its drag), with status 0; so do another
# program's destroying the window and the loss of the X connection, with status 255 and a
# line that says so, where Xlib's would end the engine with no shutDown.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool
py=/usr/bin/python3

# F2 to F4 and F7 to F10 start a handler that runs until stopped (F7 to F9 a dialog, F10 a
# snapshot of an area the user drags out); F5 answers; F6 is a short handler.
cat > "$dir/sig.hxs" <<'SCRIPT'
on openStack
  send "ready" to me in 1 tick
end openStack
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
end ready
on functionKey n
  if n is 5 then
    put "alive" into URL ("file:" & $HXMARK & ".alive")
    exit functionKey
  end if
  put n into URL ("file:" & $HXMARK & ".started")
  switch n
  case 2
    repeat forever
      add 1 to x
    end repeat
    break
  case 3
    wait 100 seconds
    break
  case 4
    get shell("echo $$ > " & $HXMARK & ".shell; sleep 100; echo done")
    break
  case 6
    repeat 3000 times
      add 1 to x
    end repeat
    break
  case 7
    send "indialog" to me in 1 tick
    answer "Go on?" with "No" or "Yes"
    break
  case 8
    send "indialog" to me in 1 tick
    ask "Name?"
    break
  case 9
    send "indialog" to me in 1 tick
    ask file "Save as:"
    break
  case 10
    import snapshot from rect 0,0,0,0
    break
  end switch
  put "went on" into URL ("file:" & $HXMARK & ".after")
end functionKey
on indialog
  put "dialog" into URL ("file:" & $HXMARK & ".dialog")
end indialog
on shutDown
  put "shutDown" & return after URL ("file:" & $HXMARK & ".down")
end shutDown
SCRIPT
"$mkstack" "$dir/sig.hx" --name Signals --script "$dir/sig.hxs" --card One || exit 1

fail() { echo "$*"; cat "$dir/hx.log"; exit 1; }
# The processor time the engine has used, in clock ticks.
cputicks() { awk '{ print $14 + $15 }' "/proc/$engine/stat"; }
# The engine idles: over a second it uses a small part of one.
idles() {
  local before after
  before=$(cputicks)
  sleep 1
  after=$(cputicks)
  [ $((after - before)) -le $(($(getconf CLK_TCK) / 4)) ] \
    || fail "$1: the engine used $((after - before)) ticks in a second of idling"
}
errors() { grep -c "Script execution error" "$dir/hx.log"; }
morethan() { [ "$(errors)" -gt "$1" ]; }
# The window takes a key and its handler answers.
answers() {
  rm -f "$dir/mark.alive"
  xdotool key F5
  await 60 test -s "$dir/mark.alive" || fail "$1: the window answers no key"
}
# Whether a process runs (not a zombie).
running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${state#Z}" = "$state" ]
}
# Whether a shell command has ended with all its process group.
gone() {
  local p
  for p in $(pgrep -g "$1") "$1"; do
    running "$p" && return 1
  done
  return 0
}
# The pointer the X server shows is the cross of a snapshot's wait for its area.
crossshows() {
  [ "$("$py" "$here/cursorimage.py" 2>/dev/null | head -1)" = "hot 5,5" ]
}
# Starts the handler of key $1 and waits until it runs (a shell command: until it started;
# a dialog: until it waits for its user; a snapshot: until it waits for the press).
start() {
  rm -f "$dir/mark.started" "$dir/mark.after" "$dir/mark.shell" "$dir/mark.dialog"
  xdotool key "$1"
  await 60 test -s "$dir/mark.started" || fail "$1 did not start its handler"
  case $1 in
  F4) await 60 test -s "$dir/mark.shell" || fail "the shell command did not start" ;;
  F7 | F8 | F9) await 60 test -s "$dir/mark.dialog" || fail "the dialog of $1 did not open" ;;
  F10) await 60 crossshows || fail "the snapshot shows no cross" ;;
  esac
}

# The engine itself, which openwindow runs under timeout.
enginepid() {
  engine=$(pgrep -P "$hxpid" -x hx) || fail "no engine under $hxpid"
}

startxserver
openwindow "$dir/sig.hx"
enginepid
for sig in INT HUP QUIT ABRT; do
  # Idle: nothing changes.
  had=$(errors)
  kill -"$sig" "$engine"
  answers "SIG$sig while idle"
  [ "$(errors)" = "$had" ] || fail "SIG$sig while idle reported an error"
  idles "SIG$sig while idle"
  # A handler that runs stops with one error line, and the engine goes on idle.
  for key in F2 F3 F4; do
    what="SIG$sig while the handler of $key runs"
    had=$(errors)
    start "$key"
    kill -"$sig" "$engine"
    await 60 morethan "$had" || fail "$what: no error reported"
    answers "$what"
    [ "$(errors)" = $((had + 1)) ] || fail "$what: $(($(errors) - had)) error lines"
    [ -e "$dir/mark.after" ] && fail "$what: the handler went on"
    if [ "$key" = F4 ]; then
      shell=$(cat "$dir/mark.shell")
      await 60 gone "$shell" || fail "$what: the shell command or its children still run"
    fi
    idles "$what"
  done
done

# Signals among handlers that start and end: each stops at most the one that runs.
for i in $(seq 20); do
  xdotool key F6
  sleep "0.0$((RANDOM % 10))"
  kill -"$( ((i % 2)) && echo INT || echo HUP)" "$engine"
done
answers "signals among short handlers"
idles "signals among short handlers"
[ -e "$dir/mark.down" ] && fail "a signal sent shutDown"
# A termination signal after them all ends the engine as ever, through shutDown.
kill -TERM "$engine"
wait "$hxpid"
status=$?
hxpid=""
[ "$status" = 255 ] || fail "SIGTERM after the others: exit status $status"
[ "$(cat "$dir/mark.down" 2>/dev/null)" = shutDown ] || fail "SIGTERM after the others: no shutDown"

# The window's end: closed (its close box), destroyed by another program (xdotool
# windowclose) or its connection killed (xdotool windowkill), idle or while a handler loops,
# waits, waits for a shell command, a dialog or a snapshot's area (F10 drag: the press
# came, and the close comes during the drag). The engine ends at once after one shutDown,
# with the status and line of the end, the shell command killed, no X error.
ended() { ! kill -0 "$hxpid" 2>/dev/null; }
endwindow() {
  case $1 in
  close) "$py" "$here/lib/wmclose.py" Halvorix ;;
  destroy) xdotool search --onlyvisible --name Halvorix windowclose ;;
  kill) xdotool search --onlyvisible --name Halvorix windowkill ;;
  esac
}
cases="close:none close:F2 close:F3 close:F4 close:F7 close:F8 close:F9 close:F10 close:F10drag
destroy:none destroy:F2 destroy:F4 destroy:F7 destroy:F10
kill:none kill:F3 kill:F4 kill:F8 kill:F10drag"
for c in $cases; do
  end=${c%%:*}
  key=${c#*:}
  what="$end while ${key/none/idle}"
  rm -f "$dir"/mark*
  openwindow "$dir/sig.hx"
  case $key in
  none) ;;
  F10drag)
    start F10
    xdotool mousemove 100 100 mousedown 1 mousemove 300 300
    ;;
  *) start "$key" ;;
  esac
  endwindow "$end" || fail "$what: no window to end"
  await 30 ended || fail "$what: the engine did not end"
  wait "$hxpid"
  status=$?
  hxpid=""
  xdotool mouseup 1 2>/dev/null
  case $end in
  close) want=0 line="" ;;
  destroy) want=255 line="The window on display $DISPLAY was destroyed" ;;
  kill) want=255 line="Lost the connection to display $DISPLAY" ;;
  esac
  [ "$status" = "$want" ] || fail "$what: exit status $status"
  [ "$(cat "$dir/mark.down" 2>/dev/null)" = shutDown ] \
    || fail "$what: shutDown ran: $(cat "$dir/mark.down" 2>/dev/null)"
  [ -e "$dir/mark.after" ] && fail "$what: the handler went on"
  [ "$(errors)" = 0 ] || fail "$what: an error reported"
  grep -q "X Error\|XIO" "$dir/hx.log" && fail "$what: Xlib's error"
  if [ -n "$line" ]; then
    [ "$(grep -c "^$hx: " "$dir/hx.log")" = 1 ] && grep -qxF "$hx: $line" "$dir/hx.log" \
      || fail "$what: not the one line \"$line\""
  fi
  if [ "$key" = F4 ]; then
    shell=$(cat "$dir/mark.shell")
    await 60 gone "$shell" || fail "$what: the shell command or its children still run"
  fi
done
# Each end at a random moment among short handlers that start and end: one shutDown, the
# end's status, no X error.
for i in $(seq 9); do
  end=$(echo close destroy kill | cut -d' ' -f$((i % 3 + 1)))
  rm -f "$dir"/mark*
  openwindow "$dir/sig.hx"
  for k in 1 2 3; do
    xdotool key F6
    sleep "0.0$((RANDOM % 10))"
  done
  endwindow "$end" || fail "$end among short handlers: no window to end"
  await 30 ended || fail "$end among short handlers: the engine did not end"
  wait "$hxpid"
  status=$?
  hxpid=""
  [ "$status" = "$([ "$end" = close ] && echo 0 || echo 255)" ] \
    || fail "$end among short handlers: exit status $status"
  [ "$(cat "$dir/mark.down" 2>/dev/null)" = shutDown ] \
    || fail "$end among short handlers: shutDown ran: $(cat "$dir/mark.down" 2>/dev/null)"
  grep -q "X Error\|XIO" "$dir/hx.log" && fail "$end among short handlers: Xlib's error"
done
echo "window signals test passed"
