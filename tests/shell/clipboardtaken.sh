#!/usr/bin/env bash
# A paste in a real window (Xvfb, started here) right after another program took the
# clipboard from the engine: Ctrl+C in a field puts the engine's copy there, xclip puts
# another text there, and Ctrl+V within 0.3 s of the display making xclip the holder pastes
# xclip's text, not the engine's earlier copy.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool xclip

# F2 fills the field and selects its text, F3 empties it with the caret in it; each keyUp
# writes the field's text out.
cat > "$dir/taken.hxs" <<'SCRIPT'
on functionKey n
  if n is 2 then
    put "ENGINE" into fld "Text"
    select text of fld "Text"
  else if n is 3 then
    put empty into fld "Text"
    select after text of fld "Text"
  end if
  put n into URL ("file:" & $HXMARK & ".key")
end functionKey
on keyUp
  put field "Text" into URL ("binfile:" & $HXMARK & ".text")
  pass keyUp
end keyUp
on openStack
  send "ready" to me in 1 tick
end openStack
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
end ready
SCRIPT
: >"$dir/empty.txt"
"$mkstack" "$dir/taken.hx" --name Taken --script "$dir/taken.hxs" --card One \
  --field Text --field-rect 20,20,600,80 --field-text "$dir/empty.txt" || exit 1

startxserver
openwindow "$dir/taken.hx"
xdotool mousemove 100 55 click 1

# Presses key $1 and waits for its handler's mark.
press() {
  rm -f "$dir/mark.key"
  xdotool key "$1"
  await 60 test -s "$dir/mark.key" || { echo "$1 did not reach the stack"; cat "$dir/hx.log"; exit 1; }
}

n=0
for delay in 0.3 0.3 0.1 0.1 0 0; do
  n=$((n + 1))
  press F2
  xdotool key ctrl+c
  printf ENGINE >"$dir/engine.txt"
  await 60 clipreads "$dir/engine.txt" || { echo "trial $n: Ctrl+C did not copy"; exit 1; }
  press F3
  # The engine waits with nothing to do when the other program takes the clipboard.
  sleep 0.5
  printf 'OTHER%s' "$n" >"$dir/other.txt"
  timeout 30 xclip -i -selection clipboard "$dir/other.txt"
  clipholds "$dir/other.txt"
  sleep "$delay"
  rm -f "$dir/mark.text"
  xdotool key ctrl+v
  await 60 test -s "$dir/mark.text"
  [ "$(cat "$dir/mark.text" 2>/dev/null)" = "OTHER$n" ] || {
    echo "trial $n, Ctrl+V $delay s after xclip took the clipboard pasted: $(cat "$dir/mark.text" 2>/dev/null)"
    exit 1; }
done
echo "paste after another program took the clipboard passed"
