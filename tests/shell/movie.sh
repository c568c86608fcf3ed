#!/usr/bin/env bash
# Players over a movie made here by ffmpeg (a test pattern at 10 frames a second with a
# sine tone, 2 s): the picture at a time compared with the frame ffmpeg itself extracts at
# that time, the controller bar, the messages of playing, pausing, seeking, the callbacks
# and the end, the sound through SDL's disk driver against ffmpeg's own decoding, rates
# of 0 and out of range, controller ids that name no movie, clicks on the bar, and a movie
# of sound alone started by start player.
# Usage: movie.sh path/to/hx
set -u
hx=$1
for tool in ffmpeg /usr/bin/python3; do
  command -v $tool >/dev/null || { echo "FAILED: no $tool"; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
[ -n "${KEEP:-}" ] && trap - EXIT && echo "$tmp"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=10:duration=2 \
  -f lavfi -i sine=frequency=440:sample_rate=22050:duration=2 \
  -c:v mpeg4 -q:v 2 -g 5 -c:a pcm_s16le -shortest "$tmp/m.mov" || { echo "FAILED: ffmpeg"; exit 1; }
ffmpeg -v error -ss 1.0 -i "$tmp/m.mov" -frames:v 1 "$tmp/ref.png" || { echo "FAILED: ffmpeg frame"; exit 1; }
ffmpeg -v error -i "$tmp/m.mov" -f s16le -acodec pcm_s16le "$tmp/expected.raw" || { echo "FAILED: ffmpeg sound"; exit 1; }

# Runs a script with an event script under the disk driver; what it puts goes to NAME.txt.
run() {
  local name=$1
  rm -f "$tmp/out.raw"
  (cd "$tmp" && HXEVENTS="$tmp/$name.events" SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$tmp/out.raw" timeout 20 "$hx" "$tmp/$name.hxs" \
    >"$tmp/$name.txt" 2>"$tmp/$name.err") || fail "$name: exit status $(cat "$tmp/$name.err")"
  [ -s "$tmp/$name.err" ] && fail "$name: $(cat "$tmp/$name.err")"
}

# 1. The picture at 1 s and the bar, paused there. The stack window shows at 0,22.
cat >"$tmp/picture.hxs" <<'SCRIPT'
on startUp
  toplevel "script"
  create player "P"
  set the showBorder of player "P" to false
  set the showController of player "P" to true
  set the rect of player "P" to 20,30,180,165
  set the fileName of player "P" to "m.mov"
  put the rect of player "P" && the formattedWidth of player "P" && the formattedHeight of player "P"
  set the currentTime of player "P" to 1000
  put the currentTime of player "P" && the paused of player "P"
end startUp
SCRIPT
printf 'after 0.5 snap %s\nquit-when-idle\n' "$tmp/picture.png" >"$tmp/picture.events"
run picture
grep -qx "20,30,180,165 160 120" "$tmp/picture.txt" || fail "picture: $(cat "$tmp/picture.txt")"
grep -qx "1000 true" "$tmp/picture.txt" || fail "picture time: $(cat "$tmp/picture.txt")"
/usr/bin/python3 - "$tmp/picture.png" "$tmp/ref.png" <<'PY' || fail "picture: pixels"
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert('RGB')
ref = Image.open(sys.argv[2]).convert('RGB')
assert ref.size == (160, 120), ref.size
# The player's picture at 20,30 of the card, the card at 0,22 of the screen.
left, top = 20, 30 + 22
got = shot.crop((left, top, left + 160, top + 120))
diff = sum(abs(a - b) for p, q in zip(got.getdata(), ref.getdata()) for a, b in zip(p, q))
mean = diff / (160 * 120 * 3)
if mean > 6:
    sys.exit('mean difference %.1f from the frame at 1 s' % mean)
# The bar under it: grey, with the thumb at the middle of its track.
bar = top + 120
y = bar + 7
px = lambda x: shot.getpixel((x, y))
track_left, track_right = left + 20, left + 160 - 4
thumb = track_left + (track_right - track_left - 5) * 1000 // 2000
if px(thumb + 2) != (0, 0, 0):
    sys.exit('no thumb at %d: %s' % (thumb + 2, px(thumb + 2)))
if px(thumb + 12) != (255, 255, 255):
    sys.exit('track not white after the thumb: %s' % (px(thumb + 12),))
if shot.getpixel((left + 2, bar + 2)) == (0, 0, 0) or shot.getpixel((left + 2, bar + 2)) == (255, 255, 255):
    sys.exit('the bar is not grey: %s' % (shot.getpixel((left + 2, bar + 2)),))
PY
# The frame ffmpeg gives for 0.5 s differs from the one at 1 s: the check above can fail.
ffmpeg -v error -ss 0.5 -i "$tmp/m.mov" -frames:v 1 "$tmp/half.png"
/usr/bin/python3 - "$tmp/half.png" "$tmp/ref.png" <<'PY' || fail "the test frames do not differ"
import sys
from PIL import Image
a, b = (Image.open(p).convert('RGB') for p in sys.argv[1:])
diff = sum(abs(x - y) for p, q in zip(a.getdata(), b.getdata()) for x, y in zip(p, q))
assert diff / (160 * 120 * 3) > 6
PY

# 2. Playing: the messages in order, the callbacks at their times, a pause and a resume,
# a seek, the end; the sound the device got.
cat >"$tmp/play.hxs" <<'SCRIPT'
on startUp
  toplevel "script"
  create player "P"
  set the fileName of player "P" to "m.mov"
  put the duration of player "P" && the timeScale of player "P" && the mediaTypes of player "P"
  set the callbacks of player "P" to "300,early" & return & "1200,late now" & return & "1800,nearly"
  play player "P"
end startUp
on playStarted
  put "playStarted" && the paused of the target
end playStarted
on playPaused
  put "playPaused" && (the currentTime of the target >= 300)
  set the currentTime of the target to 1000
  put "seek" && the currentTime of the target
  set the paused of the target to false
end playPaused
on early t
  put "early" && t
  set the paused of player "P" to true
end early
on late t
  put "late" && t && (the currentTime of player "P" >= 1200)
end late
on nearly t
  put "nearly" && t
end nearly
on playStopped
  put "playStopped" && the currentTime of the target && the paused of the target
  quit
end playStopped
SCRIPT
printf 'after 10 quit\n' >"$tmp/play.events"
run play
cat >"$tmp/play.expected" <<'OUT'
2000 1000 video,audio
playStarted false
early 300
playPaused true
seek 1000
playStarted false
late now true
nearly 1800
playStopped 2000 true
OUT
diff -u "$tmp/play.expected" "$tmp/play.txt" >/dev/null || fail "play: $(diff -u "$tmp/play.expected" "$tmp/play.txt")"

# 3. The sound of a whole pass from the start, byte for byte as ffmpeg decodes it.
cat >"$tmp/sound.hxs" <<'SCRIPT'
on startUp
  toplevel "script"
  create player "P"
  set the fileName of player "P" to "m.mov"
  play player "P"
end startUp
on playStopped
  put "stopped"
  quit
end playStopped
SCRIPT
printf 'after 10 quit\n' >"$tmp/sound.events"
run sound
grep -qx stopped "$tmp/sound.txt" || fail "sound: $(cat "$tmp/sound.txt")"
/usr/bin/python3 - "$tmp/out.raw" "$tmp/expected.raw" <<'PY' || fail "sound: played bytes"
import sys
out = open(sys.argv[1], 'rb').read()
exp = open(sys.argv[2], 'rb').read()
# Silence may come before; a second of the tone from its start must come whole.
start = next((i for i in range(0, len(out) - 1, 2) if out[i:i + 2] != b'\0\0'), None)
if start is None:
    sys.exit('nothing played')
# The sine starts at 0: the first sample is silent, so look for the tone's start.
want = exp[:44100]
i = out.find(want)
if i < 0:
    sys.exit('the first second of the tone is not in the %d bytes played' % len(out))
PY

# 4. Rates: 0 stops a playing movie instead of dividing by it, one far out of range plays
# at the fastest rate; controller ids: only a live movie's is taken.
cat >"$tmp/rates.hxs" <<'SCRIPT'
on startUp
  toplevel "script"
  create player "P"
  set the fileName of player "P" to "m.mov"
  create player "Q"
  put the movieControllerId of player "Q"
  set the movieControllerId of player "Q" to the movieControllerId of player "P"
  put the fileName of player "Q" && (the movieControllerId of player "Q" > the movieControllerId of player "P")
  repeat for each item n in "0,abc,99999,-3"
    try
      set the movieControllerId of player "Q" to n
      put n && "taken"
    catch e
      put n && item 1 of e
    end try
  end repeat
  set the playRate of player "P" to 1
  play player "P"
end startUp
on playStarted
  put "playStarted" && the playRate of the target
  if the playRate of the target is 1 then set the playRate of the target to 0
end playStarted
on playPaused
  put "playPaused" && the paused of the target
  set the playRate of the target to 1e12
  set the paused of the target to false
  put the ticks into field "t" of card 1 of me
  put the ticks into started
  set the cTicks of player "P" to the ticks
end playPaused
on playStopped
  put "playStopped" && the currentTime of the target && (the ticks - the cTicks of the target < 60)
  quit
end playStopped
SCRIPT
sed -i '/put the ticks into field/d; /put the ticks into started/d' "$tmp/rates.hxs"
printf 'after 10 quit\n' >"$tmp/rates.events"
run rates
cat >"$tmp/rates.expected" <<'OUT'
0
m.mov true
0 353
abc 353
99999 353
-3 353
playStarted 1
playPaused true
playStarted 1000000000000
playStopped 2000 true
OUT
diff -u "$tmp/rates.expected" "$tmp/rates.txt" >/dev/null || fail "rates: $(diff -u "$tmp/rates.expected" "$tmp/rates.txt")"

# 5. The mouse: a click on the picture is the script's, a click on the bar's track moves the
# movie there and one on its button plays it.
cat >"$tmp/mouse.hxs" <<'SCRIPT'
on startUp
  toplevel "script"
  create player "P"
  set the showBorder of player "P" to false
  set the showController of player "P" to true
  set the rect of player "P" to 20,30,180,165
  set the fileName of player "P" to "m.mov"
end startUp
on mouseDown b
  put "mouseDown" && b && the short name of the target
end mouseDown
on mouseUp b
  put "mouseUp" && b
end mouseUp
-- The first change is the click's; moves over a playing player report its time again.
on currentTimeChanged t
  global seen
  if seen is empty then put "currentTimeChanged" && (t > 1300 and t < 1700)
  put true into seen
end currentTimeChanged
on playStarted
  put "playStarted"
end playStarted
on playStopped
  put "playStopped" && the currentTime of the target
  quit
end playStopped
SCRIPT
# The bar spans 150..165 of the card (172..187 of the screen); its track 40..176 of x.
printf 'after 0.3 click 100 100\nafter 0.3 click 141 180\nafter 0.3 click 28 180\nafter 10 quit\n' >"$tmp/mouse.events"
run mouse
cat >"$tmp/mouse.expected" <<'OUT'
mouseDown 1 P
mouseUp 1
currentTimeChanged true
playStarted
playStopped 2000
OUT
diff -u "$tmp/mouse.expected" "$tmp/mouse.txt" >/dev/null || fail "mouse: $(diff -u "$tmp/mouse.expected" "$tmp/mouse.txt")"

# 6. A movie played by the play command shows on the current card without being on it:
# deleting that card or closing its stack while it plays stops it at once, and nothing it
# had pending reaches the card that went. Left alone it plays to the end and its card hears.
cat >"$tmp/gone.hxs" <<'SCRIPT'
on startUp
  toplevel "script"
  create card "Two"
  create stack "Other"
  go stack "Other"
  play videoClip "m.mov"
  put "playing" && the movie
  send "zap" to stack "script" in 20 ticks
end startUp
on zap
  close stack "Other"
  put "closed" && the movie
  delete stack "Other"
  go card 1
  play videoClip "m.mov"
  send "zapcard" to me in 20 ticks
end zap
on zapcard
  delete card 1
  put "deleted" && the number of cards && the movie
  play videoClip "m.mov"
end zapcard
on playStopped n
  put "playStopped" && n && the number of cards
  send "done" to me in 30 ticks
end playStopped
on done
  put "done" && the movie
  quit
end done
SCRIPT
printf 'after 15 quit\n' >"$tmp/gone.events"
run gone
cat >"$tmp/gone.expected" <<'OUT'
playing player "m.mov"
closed done
deleted 1 done
playStopped m.mov 1
done done
OUT
diff -u "$tmp/gone.expected" "$tmp/gone.txt" >/dev/null || fail "gone: $(diff -u "$tmp/gone.expected" "$tmp/gone.txt")"

# 7. A movie of sound alone: the player becomes the bar, as wide as it was and where it was,
# with its border around the bar; preparing it again keeps that. start player plays it.
ffmpeg -v error -f lavfi -i sine=frequency=440:sample_rate=22050:duration=0.5 \
  -c:a pcm_s16le "$tmp/s.mov" || fail "ffmpeg sound movie"
cat >"$tmp/start.hxs" <<'SCRIPT'
on startUp
  toplevel "script"
  create player "S"
  set the showBorder of player "S" to true
  set the borderWidth of player "S" to 2
  set the rect of player "S" to 10,300,210,340
  set the fileName of player "S" to "s.mov"
  put the rect of player "S" && the formattedHeight of player "S"
  set the fileName of player "S" to empty
  set the fileName of player "S" to "s.mov"
  put the rect of player "S"
  set the showBorder of player "S" to false
  set the fileName of player "S" to empty
  set the rect of player "S" to 10,300,210,340
  set the fileName of player "S" to "s.mov"
  put the rect of player "S"
  start player "S"
end startUp
on playStarted
  put "playStarted" && the short name of the target && the paused of the target
end playStarted
on playStopped
  put "playStopped" && the currentTime of the target
  quit
end playStopped
SCRIPT
printf 'after 10 quit\n' >"$tmp/start.events"
run start
cat >"$tmp/start.expected" <<'OUT'
8,298,212,317 0
8,298,212,317
10,300,210,315
playStarted S false
playStopped 500
OUT
diff -u "$tmp/start.expected" "$tmp/start.txt" >/dev/null || fail "start: $(diff -u "$tmp/start.expected" "$tmp/start.txt")"

[ $failures -eq 0 ] || exit 1
echo "movie: all passed"
