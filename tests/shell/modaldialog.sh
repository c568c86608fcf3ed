#!/usr/bin/env bash
# An answer or ask dialog and a modal stack in a real window on an X server (Xvfb, started
# here), read back with xwd and PIL. The keys typed while one is open go to it: Up and Down
# leave the stack behind on its card and the dialog in view over it. An interrupt signal,
# or Command-period typed in the dialog, leaves the dialog open, and once it is answered the
# handler that opened it stops with one error line. However the signal falls against the
# dialog's opening, or among keys typed into it, it stops one handler that ran, with one
# error line, or comes before the handler runs and does nothing; it never leaves a dialog
# open or the engine spinning.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool xwd xwdtopnm
py=/usr/bin/python3
$py -c 'import PIL' 2>/dev/null || { echo "missing PIL (scripts/install-deps.sh --test)"; exit 1; }

# F2 asks with answer, F3 opens the modal stack Box, F4 asks with ask; F5 answers; a user
# signal writes the open stacks and the card of Main.
cat > "$dir/main.hxs" <<'SCRIPT'
on openStack
  if the short name of this stack is not "Main" then exit openStack
  set the rect of me to 256,200,768,600
  set the backColor of card "One" to "255,0,0"
  set the backColor of card "Two" to "0,0,255"
  go card "Two"
  go card "One"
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
  if n is 2 then answer "Go on?" with "No" or "Yes"
  if n is 3 then modal stack "Box"
  if n is 4 then ask "Name?"
  put "went on" into URL ("file:" & $HXMARK & ".after")
end functionKey
on signal
  put the openStacks & return & the short name of this card of stack "Main" \
      into URL ("file:" & $HXMARK & ".state")
end signal
SCRIPT
printf 'on escapeKey\n  close this stack\nend escapeKey\n' > "$dir/box.hxs"
"$mkstack" "$dir/main.hx" --name Main --script "$dir/main.hxs" --card One --card Two \
  --substack Box --size 200,120 --script "$dir/box.hxs" --card B || exit 1

fail() { echo "$*"; cat "$dir/hx.log"; exit 1; }
cputicks() { awk '{ print $14 + $15 }' "/proc/$engine/stat"; }
idles() {
  local before after
  before=$(cputicks)
  sleep 1
  after=$(cputicks)
  [ $((after - before)) -le $(($(getconf CLK_TCK) / 4)) ] \
    || fail "$1: the engine used $((after - before)) ticks in a second of idling"
}
errors() { grep -c "Script execution error" "$dir/hx.log"; }
# The open stacks and Main's card, one a line, as the engine tells them now.
state() {
  rm -f "$dir/mark.state"
  kill -USR1 "$engine"
  await 60 test -s "$dir/mark.state" || fail "no state written"
  cat "$dir/mark.state"
}
isopen() { state | grep -qx "$1"; }
answers() {
  rm -f "$dir/mark.alive"
  xdotool key F5
  await 60 test -s "$dir/mark.alive" || fail "$1: the window answers no key"
}
start() {
  rm -f "$dir/mark.started" "$dir/mark.after"
  xdotool key "$1"
  await 60 test -s "$dir/mark.started" || fail "$1 did not start its handler"
}
# The colours of the screen at the points given as X,Y, one "R,G,B" a line.
pixels() {
  xwd -root -silent | xwdtopnm 2>/dev/null > "$dir/shot.ppm" || fail "no screenshot"
  $py - "$dir/shot.ppm" "$@" <<'PY'
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
for point in sys.argv[2:]:
    print("%d,%d,%d" % shot.getpixel(tuple(int(v) for v in point.split(","))))
PY
}
# What shows at a corner of Main's card (red for card One, blue for Two) and in its middle,
# where every dialog here is centred: "corner middle".
shows() { pixels 266,210 512,400 | tr '\n' ' ' | sed 's/ $//'; }
# A dialog over Main on card One.
dialogshown() {
  local seen
  seen=$(shows)
  [ "${seen% *}" = 255,0,0 ] && [ "${seen#* }" != 255,0,0 ]
}
alone() { [ "$(shows)" = "255,0,0 255,0,0" ]; }
morethan() { [ "$(errors)" -gt "$1" ]; }
ended() { [ -e "$dir/mark.after" ] || morethan "$had"; }
settled() { ended || dialogshown; }

startxserver
openwindow "$dir/main.hx"
engine=$(pgrep -P "$hxpid" -x hx) || fail "no engine under $hxpid"

await 60 alone || fail "Main does not show its card One: $(shows)"

# Up in the answer dialog: Main stays on its card, and shows it once the dialog is answered
# (the keys are handled in order).
start F2
await 60 dialogshown || fail "the answer dialog did not show: $(shows)"
xdotool key Up
xdotool key Return
await 60 test -s "$dir/mark.after" || fail "Return did not answer the dialog"
[ "$(state | tail -1)" = One ] || fail "Up in the dialog took Main to card $(state | tail -1)"
await 60 alone || fail "Main shows $(shows) after Up in the dialog"
# Up and Down in the modal stack Box, then F5, which Box passes to Main once the arrows are
# handled: Box still shows over Main on its card.
start F3
await 60 dialogshown || fail "Box did not show: $(shows)"
rm -f "$dir/mark.alive"
xdotool key Up Down F5
await 60 test -s "$dir/mark.alive" || fail "F5 did not reach Main through Box"
dialogshown || fail "the arrows in Box left $(shows) on the screen"
xdotool key Escape
await 60 test -s "$dir/mark.after" || fail "Escape did not close Box"
[ "$(state | tail -1)" = One ] || fail "the arrows in Box took Main to card $(state | tail -1)"
[ "$(errors)" = 0 ] || fail "an error without an interrupt"

# An interrupt while a dialog is open: it stays, and once answered the handler stops.
for how in INT HUP period; do
  for key in F2 F3; do
    what="$how with the dialog of $key open"
    had=$(errors)
    start "$key"
    dialog=$([ "$key" = F2 ] && echo "Answer Dialog" || echo Box)
    await 60 dialogshown || fail "$what: the dialog did not show: $(shows)"
    if [ "$how" = period ]; then
      xdotool key ctrl+period
    else
      kill -"$how" "$engine"
    fi
    sleep 0.5
    dialogshown || fail "$what: the dialog went: $(shows)"
    [ "$(errors)" = "$had" ] || fail "$what: an error while the dialog is open"
    [ -e "$dir/mark.after" ] && fail "$what: the handler went on before the answer"
    if [ "$key" = F2 ]; then xdotool key Return; else xdotool key Escape; fi
    await 60 morethan "$had" || fail "$what: the handler went on"
    answers "$what"
    [ "$(errors)" = $((had + 1)) ] || fail "$what: $(($(errors) - had)) error lines"
    [ -e "$dir/mark.after" ] && fail "$what: the handler went on"
    isopen "$dialog" && fail "$what: the dialog is still open"
    idles "$what"
  done
done

# The signal against the dialog's opening: before the handler runs it does nothing, else it
# stops the handler once, after the dialog that opens is answered.
for i in $(seq 30); do
  what="a signal $i against the dialog's opening"
  had=$(errors)
  rm -f "$dir/mark.after"
  xdotool key F2
  sleep "0.$((RANDOM % 3))$((RANDOM % 10))"
  kill -INT "$engine"
  # The handler stopped, or its dialog waits for its answer.
  await 60 settled || fail "$what: no dialog and no end"
  ended || xdotool key Return
  await 60 ended || fail "$what: the handler neither ended nor stopped"
  answers "$what"
  n=$(($(errors) - had))
  if [ -e "$dir/mark.after" ]; then
    [ "$n" = 0 ] || fail "$what: the handler went on after $n error lines"
  else
    [ "$n" = 1 ] || fail "$what: $n error lines"
  fi
  isopen "Answer Dialog" && fail "$what: the dialog is still open"
done
idles "signals against the dialog's opening"

# The signal while keys are typed into the ask dialog: it stops the handler that opened it
# once the dialog is answered, or the dialog's own key handler that it comes to, with one
# error line from a handler that ran.
for i in $(seq 10); do
  what="a signal $i while keys are typed in the ask dialog"
  had=$(errors)
  start F4
  await 60 isopen "Ask Dialog" || fail "$what: the dialog did not open"
  xdotool type --delay 10 "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz" &
  typer=$!
  sleep "0.$((RANDOM % 10))"
  kill -INT "$engine"
  wait "$typer"
  xdotool key Return
  await 60 ended || fail "$what: the handler neither ended nor stopped"
  answers "$what"
  [ "$(errors)" = $((had + 1)) ] || fail "$what: $(($(errors) - had)) error lines"
  grep -q "at line 0, column 0" "$dir/hx.log" && fail "$what: an error where no handler ran"
done
idles "signals while keys are typed"
echo "modal dialog test passed"
