#!/usr/bin/env bash
# Editing a field in a real window on an X server (Xvfb, started here): a click given
# through the X server puts the insertion point at the end of the field's first line, keys
# typed there insert, delete, split the line and undo, control-K cuts to the end of a line
# and tab leaves the field, with the focus messages in order; the cut text pastes into the
# next field. The same keys from the headless event script leave the same text and messages;
# in the window Control is the command key (Super too), so the line is cut there by
# selecting to its end and Control-X.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool

# The card shows at 0,22 on the screen: field "Notes" at 20,20 in it has its first line's
# middle at y 55 on the screen; the second field lies below it.
cat > "$dir/edit.hxs" <<'SCRIPT'
global gLog
on openField
  put "openField" && the short name of the target & return after gLog
end openField
on closeField
  put "closeField" && the short name of the target & return after gLog
end closeField
on exitField
  put "exitField" && the short name of the target & return after gLog
end exitField
on openStack
  send "ready" to me in 1 tick
end openStack
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
end ready
on functionKey n
  put gLog & "[" & field "Notes" & "][" & field "Other" & "]" into URL ("file:" & $HXMARK)
end functionKey
SCRIPT
printf 'hello world\nsecond line\n' >"$dir/notes.txt"
printf 'other\n' >"$dir/other.txt"
"$mkstack" "$dir/edit.hx" --name Editing --script "$dir/edit.hxs" --card One \
  --field Notes --field-rect 20,20,200,80 --field-text "$dir/notes.txt" \
  --field Other --field-rect 20,120,200,60 --field-text "$dir/other.txt" || exit 1

# After the click: type "ab", delete the "b", type "c" and undo it; return splits the line;
# on the new line control-K cuts "second line"; tab moves to field "Other", where
# command-V pastes it at the start.
expected='openField Notes
closeField Notes
openField Other
[hello worlda

][second lineother]'

# Headless: the same keys from an event script.
cat > "$dir/edit.events" <<EVENTS
after 0.3 click 210 55
after 0.1 key a
after 0.05 key b
after 0.05 key backspace
after 0.05 key c
after 0.05 key z command
after 0.05 key return
after 0.05 key down
after 0.05 key home
after 0.05 key k control
after 0.05 key tab
after 0.05 key v command
after 0.05 key f5
after 0.3 quit
EVENTS
HXMARK="$dir/mark" HXEVENTS="$dir/edit.events" timeout 30 "$hx" "$dir/edit.hx" \
  >"$dir/headless.log" 2>&1 || { echo "headless run failed"; cat "$dir/headless.log"; exit 1; }
headless=$(cat "$dir/mark" 2>/dev/null)
[ "$headless" = "$expected" ] || { echo "headless: $headless"; exit 1; }
rm -f "$dir/mark" "$dir/mark.ready"

# The X server, on the first free display.
startxserver

openwindow "$dir/edit.hx"
xdotool mousemove 210 55 click 1
sleep 0.2
for k in a b BackSpace c super+z Return Down Home shift+End ctrl+x Tab ctrl+v F5; do
  xdotool key "$k"
  sleep 0.1
done
await 60 test -s "$dir/mark"
window=$(cat "$dir/mark" 2>/dev/null)
[ "$window" = "$expected" ] || { echo "in the window: $window"; cat "$dir/hx.log"; exit 1; }
echo "field window test passed"
