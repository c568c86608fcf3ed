#!/usr/bin/env bash
# The arrow keys change the cards of the HyperCard Home stack, headless through an event
# script: its locked fields, locked themselves or by their shared text, take no keyboard
# focus that would keep the keys from the card.
# Usage: hcarrows.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
here=$(cd "$(dirname "$0")" && pwd)

stacks=""
dir=$here
for _ in 1 2 3 4 5 6; do
  dir=$(dirname "$dir")
  if [ -f "$dir/shared/testdata/hcstacks/Home.stack" ]; then
    stacks=$dir/shared/testdata/hcstacks
    break
  fi
done
[ -n "$stacks" ] || { echo "FAILED: no shared/testdata/hcstacks above $here"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME=$work
unset HXPATH HXNOFILES

# Home opens on its first card without running its own handlers; the keys then go to it
# as they would from the keyboard.
cat >arrows.hxs <<SCRIPT
on startUp
  lock messages
  go stack "$stacks/Home.stack"
  unlock messages
  put the number of this card && (word 1 of the name of the focusedObject)
  send "report" to me in 1.5 seconds
end startUp
on report
  put the number of this card of stack "Home.stack"
  quit
end report
SCRIPT
printf 'after 0.3 key right\nafter 0.2 key right\nafter 0.2 key left\nafter 0.2 key right\nafter 0.2 key right\n' >arrows.events
got=$(HXEVENTS=$work/arrows.events timeout 30 "$hx" arrows.hxs 2>/dev/null </dev/null)
expected=$(printf '1 card\n4')
[ "$got" = "$expected" ] || { echo "FAILED: the arrow keys gave: $got"; exit 1; }
exit 0
