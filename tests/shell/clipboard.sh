#!/usr/bin/env bash
# The system clipboard of a real display (Xvfb, started here): text the engine copies is
# read back by another program (xclip) as UTF-8 or Latin-1 lines, and text another program
# puts there is what the engine's clipboard function and paste see, in Mac Roman with its
# lines.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xclip

cat > "$dir/clip.hxs" <<'SCRIPT'
on openStack
  send "runClip" to me in 1 tick
end openStack
on runClip
  put "before:" && the clipboard into URL ("file:" & $HXMARK & ".before")
  create field "f"
  set the lockText of fld "f" to false
  -- an e acute in Mac Roman is byte 142
  put "line one" & return & "caf" & numToChar(142) && "two" into fld "f"
  select text of fld "f"
  copy
  put the clipboard into URL ("file:" & $HXMARK & ".copied")
  repeat 2400 times
    if there is a file ($HXMARK & ".given") then exit repeat
    wait 50 milliseconds with messages
  end repeat
  -- The display told the engine that xclip took the clipboard before xclip could serve
  -- it, but the wait that saw the file may have ended before the engine read that.
  wait 1 tick with messages
  put the clipboard into URL ("file:" & $HXMARK & ".kind")
  put empty into fld "f"
  select after text of fld "f"
  paste
  put fld "f" into URL ("file:" & $HXMARK & ".pasted")
  quit
end runClip
SCRIPT
"$mkstack" "$dir/clip.hx" --name Clip --script "$dir/clip.hxs" --card One || exit 1

startxserver
HXMARK="$dir/mark" timeout 300 "$hx" "$dir/clip.hx" >"$dir/hx.log" 2>&1 &
hxpid=$!
await 60 test -s "$dir/mark.copied" || { echo "the engine never copied"; cat "$dir/hx.log"; exit 1; }
[ "$(cat "$dir/mark.before")" = "before: empty" ] || { echo "before: $(cat "$dir/mark.before")"; exit 1; }
[ "$(cat "$dir/mark.copied")" = "text" ] || { echo "copied: $(cat "$dir/mark.copied")"; exit 1; }

# What another program reads: UTF-8, a line feed between the lines.
got=$(timeout 30 xclip -o -selection clipboard | od -An -c | tr -s ' ')
want=$(printf 'line one\ncaf\xc3\xa9 two' | od -An -c | tr -s ' ')
[ "$got" = "$want" ] || { echo "xclip read: $got"; echo "expected:   $want"; exit 1; }
# Or Latin-1, for a program that asks for STRING.
got=$(timeout 30 xclip -o -selection clipboard -t STRING | od -An -c | tr -s ' ')
want=$(printf 'line one\ncaf\xe9 two' | od -An -c | tr -s ' ')
[ "$got" = "$want" ] || { echo "xclip read STRING: $got"; echo "expected:   $want"; exit 1; }

# What another program puts there, lines ended with returns and line feeds.
printf 'from X\r\nna\xc3\xafve' >"$dir/given.txt"
timeout 60 xclip -quiet -i -selection clipboard "$dir/given.txt" &
clippid=$!
clipholds "$dir/given.txt"
touch "$dir/mark.given"
wait "$hxpid"
status=$?
hxpid=""
kill "$clippid" 2>/dev/null
[ "$status" -eq 0 ] || { echo "the engine ended with $status"; cat "$dir/hx.log"; exit 1; }
[ "$(cat "$dir/mark.kind")" = "text" ] || { echo "kind: $(cat "$dir/mark.kind")"; exit 1; }
# The field holds Mac Roman: an i diaeresis is byte 149.
got=$(od -An -c <"$dir/mark.pasted" | tr -s ' ')
want=$(printf 'from X\nna\225ve' | od -An -c | tr -s ' ')
[ "$got" = "$want" ] || { echo "pasted: $got"; echo "expected: $want"; exit 1; }
exit 0
