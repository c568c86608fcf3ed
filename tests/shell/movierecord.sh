#!/usr/bin/env bash
# Recording sound from SDL's disk driver's input into a movie file and a WAVE file, each
# read back by ffmpeg.
# Usage: movierecord.sh path/to/hx
set -u
hx=$1
for tool in ffmpeg ffprobe /usr/bin/python3; do
  command -v $tool >/dev/null || { echo "FAILED: no $tool"; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Recording from the disk driver's input into a movie and a WAVE file: both hold the
# input's samples, one run of them, as ffmpeg decodes them.
# The input is read in the recorder's form, 16-bit big-endian.
ffmpeg -v error -f lavfi -i sine=frequency=300:sample_rate=22050:duration=3 -f s16be -ac 1 "$tmp/in.raw"
for format in movie wave; do
  cat >"$tmp/record.hxs" <<SCRIPT
on startUp
  set the recordFormat to "$format"
  set the recordRate to 22.05
  set the recordSampleSize to 16
  set the recordChannels to 1
  record sound file "$tmp/rec.$format"
  put "[" & the result & "]"
  wait 0.6 seconds
  stop recording
  put "[" & the result & "]"
end startUp
SCRIPT
  (cd "$tmp" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN="$tmp/in.raw" SDL_DISKAUDIOFILE=/dev/null \
    timeout 20 "$hx" "$tmp/record.hxs" >"$tmp/record.txt" 2>"$tmp/record.err") || fail "record $format: exit status"
  [ "$(cat "$tmp/record.txt")" = "$(printf '[]\n[]')" ] || fail "record $format: $(cat "$tmp/record.txt" "$tmp/record.err")"
  ffmpeg -v error -y -i "$tmp/rec.$format" -f s16be -acodec pcm_s16be -ac 1 -ar 22050 "$tmp/rec.raw" || fail "record $format: unreadable"
  /usr/bin/python3 - "$tmp/rec.raw" "$tmp/in.raw" <<'PY' || fail "record $format: samples"
import sys
got = open(sys.argv[1], 'rb').read()
want = open(sys.argv[2], 'rb').read()
# The capture may start a little into the input; what it took is one run of it.
if len(got) < 11025 or want.find(got[2:]) < 0:
    sys.exit('%d bytes recorded, not a run of the input' % len(got))
PY
done
case $(ffprobe -v error -show_entries format=format_name -of csv=p=0 "$tmp/rec.movie") in
  *mov,*) ;;
  *) fail "record: not a movie" ;;
esac

[ $failures -eq 0 ] || exit 1
echo "movierecord: all passed"
