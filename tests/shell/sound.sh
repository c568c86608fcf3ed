#!/usr/bin/env bash
# Sound through SDL's disk audio driver: the bytes the engine plays land in a file, which
# is compared with what sox (or Python's audioop) decodes from the shared sound files in
# the form the device is given. Also the beep, looping, loudness, the messages and the
# fallback without a device.
# Usage: sound.sh path/to/hx
set -u
hx=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
sounds=""
for up in .. ../.. ../../..; do
  [ -f "$root/$up/shared/testdata/sounds/pluck-pcm8.au" ] && sounds=$(cd "$root/$up/shared/testdata/sounds" && pwd) && break
done
[ -n "$sounds" ] || { echo "FAILED: no shared sound files"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Plays a file (and optionally more script) under the disk driver; the played bytes go to
# $tmp/out.raw, what the script puts to $tmp/out.txt.
play() {
  local file=$1 extra=${2:-}
  cat >"$tmp/p.hxs" <<SCRIPT
on startUp
  $extra
  play "$file"
  wait until the sound is "done" with messages
end startUp
on playStopped n
  put "stopped" && n
end playStopped
SCRIPT
  rm -f "$tmp/out.raw"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/out.raw" SDL_DISKAUDIODELAY=1 \
    "$hx" "$tmp/p.hxs" >"$tmp/out.txt" 2>"$tmp/err.txt" || fail "$file: exit status"
  [ -s "$tmp/err.txt" ] && fail "$file: $(cat "$tmp/err.txt")"
}

# Checks that out.raw holds expected.raw count times, and silence around it.
check() {
  local name=$1 count=${2:-1} silence=${3:-0}
  python3 - "$tmp/out.raw" "$tmp/expected.raw" "$count" "$silence" <<'PY' || fail "$name: played bytes"
import sys
out = open(sys.argv[1], 'rb').read()
exp = open(sys.argv[2], 'rb').read()
count, silence = int(sys.argv[3]), int(sys.argv[4])
at, found = 0, 0
rest = bytearray()
while True:
    i = out.find(exp, at)
    if i < 0:
        break
    rest += out[at:i]
    at = i + len(exp)
    found += 1
rest += out[at:]
if found != count or len(exp) == 0:
    sys.exit("%d copies of %d bytes in %d" % (found, len(exp), len(out)))
if any(b != silence for b in rest):
    sys.exit("sound outside the copies")
PY
}

# file, sox's form of what the device gets, silence byte
while read -r file form silence; do
  play "$sounds/$file"
  sox "$sounds/$file" -t raw ${form//@/ } "$tmp/expected.raw" 2>/dev/null
  check "$file" 1 "$silence"
  grep -qx "stopped $file" "$tmp/out.txt" || fail "$file: no playStopped: $(cat "$tmp/out.txt")"
done <<'LIST'
pluck-pcm8.aiff -e@unsigned@-b@8 128
pluck-pcm8.wav -e@unsigned@-b@8 128
pluck-pcm16.wav -e@signed@-b@16@-B 0
pluck-pcm16.au -e@signed@-b@16@-B 0
pluck-pcm24.aiff -e@signed@-b@32@-B 0
pluck-pcm24.wav -e@signed@-b@32@-L 0
pluck-pcm32.au -e@signed@-b@32@-B 0
made-44100-s16.aiff -e@signed@-b@16@-B 0
LIST

# Mu-law plays as the high bytes of its 16-bit expansion, offset to unsigned.
play "$sounds/pluck-ulaw.au"
python3 -W ignore - "$sounds/pluck-ulaw.au" "$tmp/expected.raw" <<'PY'
import sys, struct, audioop
d = open(sys.argv[1], 'rb').read()
codes = d[struct.unpack('>I', d[4:8])[0]:]
linear = audioop.ulaw2lin(codes, 2)
open(sys.argv[2], 'wb').write(bytes(((linear[2*i+1] + 128) & 0xFF) for i in range(len(codes))))
PY
check pluck-ulaw.au 1 128

# A clip fetched through a URL plays from bytes the stream keeps, not the fetch's.
play "binfile:$sounds/pluck-pcm8.wav"
sox "$sounds/pluck-pcm8.wav" -t raw -e unsigned -b 8 "$tmp/expected.raw" 2>/dev/null
check "binfile: URL" 1 128

# Played twice, a clip sounds the same both times (its form changed after the first).
cat >"$tmp/twice.hxs" <<SCRIPT
on startUp
  repeat 2
    play "$sounds/pluck-pcm16.wav"
    wait until the sound is "done" with messages
  end repeat
  put the playLoudness
end startUp
SCRIPT
rm -f "$tmp/out.raw"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/out.raw" SDL_DISKAUDIODELAY=1 "$hx" "$tmp/twice.hxs" >"$tmp/out.txt"
sox "$sounds/pluck-pcm16.wav" -t raw -e signed -b 16 -B "$tmp/expected.raw" 2>/dev/null
check "played twice" 2 0
[ "$(cat "$tmp/out.txt")" = 100 ] || fail "playLoudness: $(cat "$tmp/out.txt")"

# At a loudness of 50 every sample is scaled by 127/255 toward zero.
play "$sounds/pluck-pcm16.au" "set the playLoudness to 50"
python3 - "$tmp/out.raw" "$sounds/pluck-pcm16.au" <<'PY' || fail "loudness 50"
import sys, struct
d = open(sys.argv[2], 'rb').read()
s = d[struct.unpack('>I', d[4:8])[0]:]
v = struct.unpack('>%dh' % (len(s) // 2), s)
exp = struct.pack('>%dh' % len(v), *[int(x * 127 / 255) for x in v])
if open(sys.argv[1], 'rb').read().find(exp) < 0:
    sys.exit("scaled samples not found")
PY

# Looping: passes follow each other until play stop, and no playStopped comes before.
cat >"$tmp/loop.hxs" <<SCRIPT
on startUp
  play "$sounds/pluck-pcm16.wav" looping
  wait 700 milliseconds with messages
  put the sound
  play stop
  put the sound
end startUp
on playStopped n
  put "stopped" && n
end playStopped
SCRIPT
rm -f "$tmp/out.raw"
# In real time: a pass lasts 0.3 s, far longer than the poll that queues the next one.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/out.raw" "$hx" "$tmp/loop.hxs" >"$tmp/out.txt"
[ "$(tr '\n' '|' <"$tmp/out.txt")" = "pluck-pcm16.wav|stopped pluck-pcm16.wav|done|" ] ||
  fail "looping: $(cat "$tmp/out.txt")"
python3 - "$tmp/out.raw" "$tmp/expected.raw" <<'PY' || fail "looping passes"
import sys
out, exp = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
if out.find(exp + exp) < 0:
    sys.exit("no two passes back to back in %d bytes" % len(out))
PY

# Without a device the sound is silent and playStopped comes when it would have ended.
cat >"$tmp/none.hxs" <<SCRIPT
on startUp
  put the milliseconds into t
  play "$sounds/pluck-pcm16.wav"
  wait 1 second with messages
end startUp
on playStopped n
  put "stopped" && n
end playStopped
SCRIPT
SDL_AUDIODRIVER=nosuchdriver "$hx" "$tmp/none.hxs" >"$tmp/out.txt" 2>&1
[ "$(cat "$tmp/out.txt")" = "stopped pluck-pcm16.wav" ] || fail "no device: $(cat "$tmp/out.txt")"

# beep 3: three tones of the beep's length and pitch, half a second apart.
cat >"$tmp/beep.hxs" <<'SCRIPT'
on startUp
  beep 3
end startUp
SCRIPT
rm -f "$tmp/out.raw"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/out.raw" "$hx" "$tmp/beep.hxs"
python3 - "$tmp/out.raw" <<'PY' || fail "beep 3"
import sys, struct
d = open(sys.argv[1], 'rb').read()
v = struct.unpack('>%dh' % (len(d) // 2), d[:len(d) // 2 * 2])
runs, start = [], None
for i, x in enumerate(v + (0,) * 200):
    if x != 0 and start is None:
        start = i
    if start is not None and x == 0 and all(y == 0 for y in v[i:i + 100]):
        runs.append((start, i))
        start = None
# Each beep lasts as long as the half second after it, so the tones may join: 500 ms each
# at 22050 a second, and 1440 Hz crosses zero 2880 times a second.
length = sum(b - a for a, b in runs)
crossings = sum(1 for a, b in runs for i in range(a + 1, b) if (v[i - 1] < 0) != (v[i] < 0))
if abs(length - 3 * 11025) > 90 or abs(crossings - 3 * 1440) > 30:
    sys.exit("%d tone samples, %d crossings" % (length, crossings))
PY

[ "$failures" -eq 0 ] || exit 1
echo "sound: all passed"
