#!/usr/bin/env bash
# A serial port through a pseudo-terminal pair: open driver sets the port up from the
# serial control string (checked with stty, which reads the settings back itself; a
# pseudo-terminal keeps eight data bits and no parity whatever it is told, so those are
# left to the unit test of the control string) and bytes written at one end are read at
# the other, both ways, without the line editing of a terminal.
# Usage: serial.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
command -v socat >/dev/null || { echo "FAILED: socat is not installed"; exit 1; }
work=$(mktemp -d)
pair=
trap '[ -n "$pair" ] && kill "$pair" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1

socat pty,raw,echo=0,link="$work/a" pty,raw,echo=0,link="$work/b" 2>/dev/null &
pair=$!
for _ in $(seq 100); do [ -e "$work/a" ] && [ -e "$work/b" ] && break; sleep 0.05; done
[ -e "$work/a" ] || { echo "FAILED: socat made no terminals"; exit 1; }
# The port starts as a terminal does, cooked, waiting for a carrier: open must change that.
stty -F "$work/a" sane -clocal

cat >port.hxs <<EOS
on startUp
  put "$work/a" into a
  put "$work/b" into b
  set the serialControlString to "baud=19200 parity=E data=7 stop=2"
  open driver a for update
  open driver b for binary update
  put shell("stty -F " & a & " -a") into s
  repeat for each word w in "19200 cstopb cread clocal -icanon -echo -isig -opost"
    put w is among the words of s & " " after checks
  end repeat
  put checks
  write "ping" & return & "x" to driver a
  read from driver b for 6 chars in 2 seconds
  put (it = "ping" & return & "x") & "|" & the result
  write "pong" & numToChar(13) to driver b
  read from driver a until return in 2 seconds
  put "[" & it & "]" & the result
  read from driver a for 1 char in 10 ticks
  put "[" & it & "]" & the result
  close driver a
  close driver b
  put "[" & the result & "]"
  open driver "$work/none" for read
  put the result
end startUp
EOS
got=$(timeout 20 "$hx" port.hxs 2>&1 </dev/null)
expected=$'truetruetruetruetruetruetruetrue\ntrue|\n[pong\n]\n[]timed out\n[]\ncan\'t open that file'
if [ "$got" != "$expected" ]; then
  echo "FAILED: got"
  printf '%s\n' "$got"
  echo "expected"
  printf '%s\n' "$expected"
  exit 1
fi
exit 0
