#!/usr/bin/env bash
# HyperCard stacks open as converted stacks through "go stack", "start using" and the
# command line, plain and wrapped by encoders that are not the engine's: macutils' BinHex
# (its own wording of the BinHex line), and hfsutils' MacBinary II and BinHex of the same
# file copied into an HFS volume. Every wrapped form must import as its plain file does;
# Home's resource fork, which only the wrapped forms carry, shows in the import log.
# Usage: hcimport.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
here=$(cd "$(dirname "$0")" && pwd)

# The shared stacks: shared/testdata/hcstacks in the nearest folder above the sources.
stacks=""
dir=$here
for _ in 1 2 3 4 5 6; do
  dir=$(dirname "$dir")
  if [ -f "$dir/shared/testdata/hcstacks/Home.stack" ]; then
    stacks=$dir/shared/testdata/hcstacks
    break
  fi
done
if [ -z "$stacks" ]; then
  echo "FAILED: no shared/testdata/hcstacks above $here"
  exit 1
fi
for tool in binhex hformat hmount hcopy humount; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/install-deps.sh --test)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME=$work
unset HXPATH HXNOFILES

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# dump FILE OUT: what the engine makes of FILE.
dump() {
  HCSTACK=$1 timeout 20 "$hx" -u "$here/hcdump.hxs" >"$2" 2>"$2.err" </dev/null
  local code=$?
  [ $code -eq 0 ] || fail "$1: exit status $code: $(head -3 "$2.err")"
  grep -v "Script parsing error" "$2.err" | grep . && fail "$1 wrote to standard error"
}

# The stack as an HFS file of type STAK; its BinHex by macutils and by hfsutils, its
# MacBinary II by hfsutils. The BinHex line of macutils is put in hfsutils' words for
# hfsutils to read it in.
wrap() {
  local name=$1 data=$2 rsrc=$3
  mkdir -p "forks/$name"
  cp "$data" "forks/$name/stack.data"
  if [ -n "$rsrc" ]; then cp "$rsrc" "forks/$name/stack.rsrc"; else : >"forks/$name/stack.rsrc"; fi
  /usr/bin/python3 - "forks/$name" "$name" <<'PY'
import os, struct, sys
folder, name = sys.argv[1], sys.argv[2].encode('mac_roman')
header = bytearray(128)
header[1] = len(name)
header[2:2 + len(name)] = name
header[65:73] = b'STAKWILD'
header[83:87] = struct.pack('>I', os.path.getsize(folder + '/stack.data'))
header[87:91] = struct.pack('>I', os.path.getsize(folder + '/stack.rsrc'))
open(folder + '/stack.info', 'wb').write(header)
PY
  binhex "forks/$name/stack.info" >"$name.macutils.hqx" || fail "binhex $name"
  sed '1s/.*/(This file must be converted with BinHex 4.0)/' "$name.macutils.hqx" >std.hqx
  dd if=/dev/zero of=volume.hfs bs=1k count=4096 2>/dev/null
  hformat -l Test volume.hfs >/dev/null && hmount volume.hfs >/dev/null \
    && hcopy -b std.hqx : && hcopy -m ":$name" "$name.hfsutils.bin" \
    && hcopy -b ":$name" "$name.hfsutils.hqx" || fail "hfsutils $name"
  humount >/dev/null 2>&1
}

for file in "$stacks"/*.stack; do
  name=$(basename "$file")
  rsrc=""
  [ -f "${file%.stack}.rsrc" ] && rsrc=${file%.stack}.rsrc
  wrap "$name" "$file" "$rsrc"
  dump "$file" "$name.out"
  grep -q "^stack $name 0,0,512,342 true true true" "$name.out" || fail "$name: $(head -2 "$name.out")"
  grep -q "^card 1 " "$name.out" || fail "$name has no card"
  grep -q "^log 0$" "$name.out" || fail "$name logged: $(grep -A5 '^log' "$name.out")"
  for form in macutils.hqx hfsutils.bin hfsutils.hqx; do
    dump "$name.$form" "$name.$form.out"
    if [ -n "$rsrc" ]; then
      # The icons of the resource fork stand for themselves instead of for the built-in
      # ones, and the resources that are not converted are named in the log; the rest is
      # the same.
      expected=$(printf '%s\n' 'log 4' 'Not converting XFCN id   500 "FontExists"' \
        'Not converting ftag id     0 ""' 'Not converting vers id     1 ""' \
        'Not converting vers id     2 ""')
      [ "$(sed -n '/^log /,$p' "$name.$form.out")" = "$expected" ] \
        || fail "$name.$form log: $(sed -n '/^log /,$p' "$name.$form.out")"
      # The icons are images of a group of their own, a background on no card.
      grep -qE '^bkgnd [0-9]+ HC Icons [0-9]+ false false \[\]$' "$name.$form.out" \
        || fail "$name.$form has no HC Icons group"
      noicons() { sed -e '/^log /,$d' -e '/^bkgnd [0-9]* HC Icons /d' -E -e 's/^(.* button .* show [a-z]+ [a-z]+ [a-z]+ [a-z]+) [0-9]+ font/\1 font/' "$1"; }
      diff <(noicons "$name.out") <(noicons "$name.$form.out") >/dev/null \
        || fail "$name.$form differs: $(diff <(noicons "$name.out") <(noicons "$name.$form.out") | head -5)"
      icons=$(sed -nE 's/^.* button .* show [a-z]+ [a-z]+ [a-z]+ [a-z]+ ([0-9]+) font.*/\1/p' "$name.$form.out" \
        | sort -nu | grep -xE '3000|3001|6134|7024|11316|12659|28226|28867|30504' | tr '\n' ' ')
      [ "$icons" = "3001 6134 7024 11316 12659 28226 28867 30504 " ] || fail "$name.$form icons: $icons"
    else
      cmp -s "$name.out" "$name.$form.out" \
        || fail "$name.$form differs: $(diff "$name.out" "$name.$form.out" | head -5)"
    fi
  done
done

# What the stacks hold, in the dump's words.
expect_line() {
  grep -qxF -- "$2" "$1" || fail "$1 lacks: $2"
}
expect_line TestCardProperties.stack.out 'card 1 card id 2876 2876 false true false []'
expect_line TestCardProperties.stack.out 'card 3 card id 4042 4042 false false true []'
expect_line TestCardProperties.stack.out 'card 4 some card name 4151 false false false []'
expect_line TestCardProperties.stack.out 'card 5 card id 4410 4410 false false false [-- card script]'
expect_line TestBackgroundProperties.stack.out 'bkgnd 1 group id 2563 2563 true false []'
expect_line TestBackgroundProperties.stack.out 'bkgnd 3 group id 4130 4130 false true []'
expect_line TestBackgroundProperties.stack.out 'bkgnd 4 some background name 4698 false false []'
expect_line TestBackgroundProperties.stack.out 'bkgnd 5 group id 5335 5335 false false [-- background script]'
expect_line TestBackgroundProperties.stack.out '  background some background name 4698'
expect_line TestContents.stack.out '  card field 1 card field id 3779 3779 1 53,241,254,327 style rectangle false false true font helvetica 12 plain left text 12 [card content]'
expect_line TestContents.stack.out '  bkgnd field 1 bkgnd field id 3781 3781 1 52,33,253,119 style rectangle false false true font helvetica 12 plain left text 24 [card content in bg field]'
expect_line TestContents.stack.out '  bkgnd field 2 bkgnd field id 3782 3782 2 284,31,485,117 style rectangle true true true font helvetica 12 plain left text 14 [shared content]'
expect_line TestContents.stack.out '  card button 1 New Button 3780 2 338,268,434,291 style roundrect true true 0 show true false true true 0 font helvetica 12 plain center text []'
expect_line TestContents.stack.out '  bkgnd button 1 New Button 3783 3 110,184,206,207 style roundrect false false 0 show true false true true 0 font helvetica 12 plain center text []'
expect_line TestStackScript.stack.out 'stack script 2 -- script of stack'
expect_line Home.stack.out 'card 1 Welcome to... 3916 false true false []'
expect_line Home.stack.out '  bkgnd field 4 Card Position 19970 178 476,282,504,300 style rectangle false false false font helvetica 12 plain left text 1 [1]'
expect_line Home.stack.out '  card button 12 Color Tools are OFF 19902 285 198,56,293,105 style rectangle false true 0 show true true true true 330 font helvetica 9 plain center text []'
# The button is stored as 35,307 to 118,328: both of those edges are its own.
expect_line Home.stack.out '  bkgnd button 1 Welcome to... 19960 68 35,307,119,329 style rectangle true false 0 show true false true true 0 font helvetica 10 plain center text []'

# The command line opens a HyperCard stack too: the stack script of a copy of a small
# stack (at its place in the STAK block) says what opened.
cp "$stacks/TestStackScript.stack" startup.stack
chmod u+w startup.stack
printf 'on startUp\r  put the short name of this stack && the number of cards && the hcStack of this stack\rend startUp\0' \
  | dd of=startup.stack bs=1 seek=1536 conv=notrunc 2>/dev/null
got=$(timeout 20 "$hx" -u startup.stack 2>&1 </dev/null)
[ "$got" = "startup.stack 1 true" ] || fail "hx startup.stack: $got"
# A library: "start using" converts the stack it names.
cat >using.hxs <<SCRIPT
on startUp
  start using stack "$stacks/TestStackScript.stack"
  put the result & "/" & the stacksInUse & "/" & the hcStack of stack "TestStackScript.stack"
end startUp
SCRIPT
got=$(timeout 20 "$hx" -u using.hxs 2>&1 </dev/null)
[ "$got" = "/TestStackScript.stack/true" ] || fail "start using: $got"
# A text that only names BinHex is still a script.
printf 'on startUp\n  put "(BinHex 4.0: not a stack)"\nend startUp\n' >binhex.hxs
got=$(timeout 20 "$hx" -u binhex.hxs 2>&1 </dev/null)
[ "$got" = "(BinHex 4.0: not a stack)" ] || fail "hx binhex.hxs: $got"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
exit 0
