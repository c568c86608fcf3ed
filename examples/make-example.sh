#!/usr/bin/env bash
# Writes the example stack: examples/make-example.sh HXMKSTACK OUT
# The stack "Hello" has the script examples/hello-stack.hxs and three cards under a
# background with Back and Next buttons: one that greets through the answer and ask
# dialogs and shows a picture (examples/sun.png), one that counts, one with a field to
# type in.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 HXMKSTACK OUT" >&2; exit 2; }
here=$(dirname "$0")
"$1" "$2" --name Hello --script "$here/hello-stack.hxs" \
  --card Welcome \
    --field Intro --field-rect 16,16,224,96 --field-text "$here/welcome.txt" --field-flags 40000 \
      --field-unset 2000 \
    --button "Say hello" --button-rect 60,128,136,28 \
    --image Sun --image-rect 200,124,40,40 --image-kept "$here/sun.png" \
  --card Counter \
    --field Total --field-rect 88,24,80,32 --field-text "$here/zero.txt" --field-flags 40000 \
      --field-unset 2000 \
    --button "Add one" --button-rect 60,72,136,28 --button-flags 80000 \
    --button "By ten" --button-rect 60,112,136,24 --button-style checkbox \
  --card Notes \
    --field Notes --field-rect 16,16,224,156 --field-text "$here/notes.txt" \
  --background Navigation \
    --button Back --button-rect 16,196,96,28 \
    --button Next --button-rect 144,196,96,28
