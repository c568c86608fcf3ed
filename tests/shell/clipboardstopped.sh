#!/usr/bin/env bash
# Pasting in a real window (Xvfb, started here) while the program that holds the clipboard
# is stopped (SIGSTOP) and cannot answer: Ctrl+V and the paste command each wait for it at
# most once, the bounded 2 seconds, not once for each thing they ask of it (what it holds,
# its text as UTF-8, as STRING). Once the program runs again Ctrl+V pastes its text. A
# middle click waits as long for a stopped program that holds the primary selection. The
# times are the engine's own, from Ctrl+V's commandKeyDown or a key pressed just before
# the click to a key pressed just after, and around the paste command, measured under
# whatever load the machine has.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool xclip

cat > "$dir/stopped.hxs" <<'SCRIPT'
global gStart
on commandKeyDown k
  if k is "v" and gStart is empty then put the milliseconds into gStart
  pass commandKeyDown
end commandKeyDown
on functionKey n
  if n is 7 then
    put the milliseconds into gStart
    exit functionKey
  end if
  if n is 6 then
    put the milliseconds into gStart
    paste
  end if
  put "[" & field "Text" & "]" && (the milliseconds - gStart) into URL ("file:" & $HXMARK)
  put empty into gStart
end functionKey
on openStack
  send "ready" to me in 1 tick
end openStack
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
end ready
SCRIPT
printf 'x\n' >"$dir/text.txt"
"$mkstack" "$dir/stopped.hx" --name Stopped --script "$dir/stopped.hxs" --card One \
  --field Text --field-rect 20,20,600,80 --field-text "$dir/text.txt" || exit 1

startxserver
openwindow "$dir/stopped.hx"
xdotool mousemove 200 55 click 1
sleep 0.3

# Whether a reader of selection $1 gets $2.
reads() { [ "$(timeout 5 xclip -o -selection "$1" 2>/dev/null)" = "$2" ]; }
# Waits until another program reading selection $1 gets $2: the program that holds it
# answers requests in order, so it has answered every earlier one then.
holds() { await 60 reads "$1" "$2" || { echo "no program gives $2 as the $1 selection"; exit 1; }; }

# The other program holds the clipboard, in the foreground so that it can be stopped.
printf 'OTHER' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
xclippid=$!
trap 'kill -CONT "$xclippid" 2>/dev/null; kill "$xclippid" 2>/dev/null; cleanup' EXIT
holds clipboard OTHER
kill -STOP "$xclippid"

# Key $1 then F5; the field's text and the milliseconds from Ctrl+V to F5, or those the
# paste command of F6 took.
paste() {
  rm -f "$dir/mark"
  if [ "$1" = F6 ]; then xdotool key F6; else xdotool key "$1" F5; fi
  await 60 test -s "$dir/mark"
  cat "$dir/mark" 2>/dev/null
}
# Within 3.5 s: the one wait of 2 s and room for load, but not two waits.
within() {
  local got=$2 ms
  ms=${got##* }
  case "$ms" in ''|*[!0-9]*) echo "$1: $got"; cat "$dir/hx.log"; exit 1;; esac
  [ "${got% *}" = "$3" ] || { echo "$1 pasted: $got, expected $3"; exit 1; }
  [ "$ms" -lt 3500 ] || { echo "$1 took $ms ms"; exit 1; }
}

within "Ctrl+V with the owner stopped" "$(paste ctrl+v)" "[x]"
within "the paste command with the owner stopped" "$(paste F6)" "[x]"
within "Ctrl+V again with the owner still stopped" "$(paste ctrl+v)" "[x]"

# Another stopped program holds the primary selection: a middle click pastes nothing.
printf 'PRIMARY' | xclip -quiet -selection primary >/dev/null 2>&1 &
primarypid=$!
trap 'kill -CONT "$xclippid" "$primarypid" 2>/dev/null; kill "$xclippid" "$primarypid" 2>/dev/null; cleanup' EXIT
holds primary PRIMARY
kill -STOP "$primarypid"
rm -f "$dir/mark"
xdotool mousemove 200 55 key F7 click 2 key F5
await 60 test -s "$dir/mark"
within "a middle click with the primary selection's owner stopped" "$(cat "$dir/mark" 2>/dev/null)" "[x]"

kill -CONT "$xclippid"
holds clipboard OTHER
got=$(paste ctrl+v)
[ "${got% *}" = "[xOTHER]" ] || { echo "Ctrl+V once the owner runs again pasted: $got"; exit 1; }
echo "paste while the clipboard's owner is stopped passed"
