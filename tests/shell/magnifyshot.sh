#!/usr/bin/env bash
# Magnify mode seen on the screen, headless through an event script: a 48 by 48 picture is
# magnified, three pixels are painted with the pencil in the magnifier and one on the card,
# and the screen is snapped. The magnifier must show the magnified part of the picture, the
# painted pixels in it, each pixel 8 by 8, as the reference PNG kept in tests/data/snapshots
# has it; on the card the part is framed by 8 striped rings. The references are drawn by
# PIL from the picture PIL reads (magnifyshot.py), never from the engine's output.
set -u
hx=$1
mkstack=$2
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
"$py" -c "import PIL" 2>/dev/null || { echo "missing Python's PIL (scripts/install-deps.sh --test installs it)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
kept="$here/../data/snapshots/magnify.png"

"$py" "$here/magnifyshot.py" fixture "$dir/picture.png" || exit 1
"$py" "$here/magnifyshot.py" reference "$dir/picture.png" "$dir/reference.png" || exit 1
"$py" "$here/magnifyshot.py" same "$kept" "$dir/reference.png" \
  || { echo "the kept reference is not what PIL draws from the picture"; exit 1; }

cat >"$dir/magnify.hxs" <<'SCRIPT'
on startUp
  toplevel me
  create image "Canvas"
  set the rect of image "Canvas" to 20,20,68,68
  set the text of image "Canvas" to URL ("binfile:" & $HXTEST_TMP & "/picture.png")
  set the pencolor to "255,0,0"
  choose pencil tool
  set the magnify of image "Canvas" to true
  set the topleft of stack "Magnify" to 300,100
end startUp
SCRIPT
"$mkstack" "$dir/magnify.hx" --script "$dir/magnify.hxs" --name Main --card One \
  --substack Magnify --size 256,256 --card Lens --magnifier Lens || exit 1

# The magnified part is the picture's (8,8) to (40,40); the magnifier is at 300,100 and the
# picture at 20,42 on the screen. Each click paints one pixel: (8,8), (13,12) and (30,25)
# in the magnifier, (20,30) on the card.
cat >"$dir/magnify.events" <<EVENTS
after 0.6 click 303 103
after 0.2 click 343 135
after 0.2 click 479 239
after 0.2 click 40 72
after 0.5 snap $dir/shot.png
after 0.1 quit-when-idle
EVENTS
HXTEST_TMP="$dir" HXEVENTS="$dir/magnify.events" timeout 40 "$hx" -u "$dir/magnify.hx" \
  || { echo "the run failed"; exit 1; }
"$py" "$here/magnifyshot.py" compare "$dir/shot.png" "$kept" "$dir/picture.png" || exit 1
echo "magnify snapshot test passed"
