#!/usr/bin/env bash
# The shared EPS files imported into a stack that is saved, opened again and saved again:
# the two stack files are the same bytes, and the PostScript written back out is the file
# as it was, the PostScript section of a file with a binary header (cut by its own offsets,
# read here with Python), and a file with an interchange preview without that preview.
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3

eps=""
dir=$here
for _ in 1 2 3 4 5 6; do
  dir=$(dirname "$dir")
  if [ -d "$dir/shared/testdata/eps" ]; then
    eps=$dir/shared/testdata/eps
    break
  fi
done
[ -n "$eps" ] || { echo "FAILED: no shared/testdata/eps above $here"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME=$work
unset HXPATH HXNOFILES
files="logo.eps pwrdLogo.eps made-pages-atend.eps logo-tiff-preview.eps pwrdLogo-interchange-preview.eps"
for f in $files; do cp "$eps/$f" .; done

cat >make.hxs <<SCRIPT
on startUp
  create stack "Kept"
  set the defaultStack to "Kept"
  repeat for each word f in "$files"
    import eps from file f
  end repeat
  save stack "Kept" as "kept.hx"
  quit
end startUp
SCRIPT
cat >again.hxs <<'SCRIPT'
on startUp
  go stack "kept.hx"
  put the number of epss
  repeat with i = 1 to the number of epss
    put the postScript of eps i into URL ("binfile:back-" & the short name of eps i)
  end repeat
  save stack "Kept" as "again.hx"
  quit
end startUp
SCRIPT
timeout 60 "$hx" make.hxs >make.out 2>&1 || { echo "FAILED: the import"; cat make.out; exit 1; }
timeout 60 "$hx" again.hxs >again.out 2>&1 || { echo "FAILED: the reopening"; cat again.out; exit 1; }
[ "$(cat again.out)" = 5 ] || { echo "FAILED: EPS objects read again: $(cat again.out)"; exit 1; }
cmp kept.hx again.hx || { echo "FAILED: the stack saved again differs"; exit 1; }

$py - <<'PY'
import struct, sys
failed = []
def check(name, want):
    got = open('back-' + name, 'rb').read()
    if got != want:
        failed.append('%s: %d bytes back, %d expected' % (name, len(got), len(want)))
for name in ('logo.eps', 'pwrdLogo.eps', 'made-pages-atend.eps'):
    check(name, open(name, 'rb').read())
# The binary header: magic, then the PostScript section's offset and length, little-endian.
data = open('logo-tiff-preview.eps', 'rb').read()
magic, offset, length = struct.unpack('<III', data[:12])
if magic != 0xC6D3D0C5:
    failed.append('logo-tiff-preview.eps has no binary header')
check('logo-tiff-preview.eps', data[offset:offset + length])
# The interchange preview: from the line feed before its start through its end comment.
data = open('pwrdLogo-interchange-preview.eps', 'rb').read()
start = data.find(b'\n%%BeginPreview:')
end = data.find(b'\n%%EndPreview') + len(b'\n%%EndPreview')
check('pwrdLogo-interchange-preview.eps', data[:start] + data[end:])
if failed:
    sys.exit('FAILED: ' + '; '.join(failed))
PY
