#!/usr/bin/env bash
# Hostile input under resource limits: event scripts that never end, stack names that are
# pipes nobody writes to, a save past the file-size limit and a field's text past the
# memory limit. Each run must end in time with its answer and exit status (0, or 255 where
# the input is refused before anything runs), and no sanitizer report. Memory is limited by the sanitizer's allocation cap in a sanitizer build
# (which cannot run under ulimit -v) and by ulimit -v in any other.
# Usage: hostile.sh path/to/hx (hxmkstack is built beside it)
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
mkstack=$(dirname "$hx")/hxmkstack

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME=$work
unset HXPATH HXNOFILES HXEVENTS

sanitized=false
ldd "$hx" 2>/dev/null | grep -q libasan && sanitized=true
# Without the sanitizer the limit is the engine's own size at start plus the allowance.
base=0
if ! $sanitized; then
  printf '%s\n' 'on startUp' \
    '  put "file:/proc/self/status" into f' \
    '  put word 2 of line (lineOffset("VmPeak", url f)) of url f' 'end startUp' >size.hxs
  base=$("$hx" size.hxs 2>/dev/null)
  case $base in '' | *[!0-9]*) echo "can't read the engine's size: [$base]"; exit 1 ;; esac
fi

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# limited MB CMD...: runs CMD for at most 20 seconds with no allocation past MB megabytes
# (sanitizer), or no more than three times MB megabytes past its size at start (ulimit).
limited() {
  local mb=$1
  shift
  if $sanitized; then
    ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=$mb timeout 20 "$@"
  else
    (ulimit -v $((base + 3 * mb * 1024)); exec timeout 20 "$@")
  fi
}

# check NAME EXPECTED ERRPATTERN [STATUS]: compares out.txt, the status in code (0 when
# STATUS is not given) and err.txt.
check() {
  if [ "$code" -ne "${4:-0}" ]; then
    fail "$1: exit status $code"
  fi
  local got
  got=$(cat out.txt)
  if [ "$got" != "$2" ]; then
    fail "$1: got [$got], expected [$2]"
  fi
  if [ -n "$3" ] && ! grep -E -q "$3" err.txt; then
    fail "$1: standard error does not match [$3]:"
    cat err.txt
  fi
  if grep -q 'ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error' err.txt; then
    fail "$1: sanitizer report:"
    cat err.txt
  fi
}

# Event scripts without a line break or an end: the reading stops with a message, and the
# script is refused.
cat >ran.hxs <<'SCRIPT'
on startUp
  put "ran"
end startUp
SCRIPT
for source in /dev/zero /dev/urandom; do
  HXEVENTS=$source limited 64 "$hx" ran.hxs >out.txt 2>err.txt </dev/null
  code=$?
  check "events from $source" "" "^$source:[0-9]+: (event line longer|too many lines)" 255
done

# Stack names that are pipes nobody writes to: no stack, at once.
mkfifo pipe
cat >pipe.hxs <<'SCRIPT'
on startUp
  put the defaultFolder & "/pipe" into p
  try
    put the number of cards of stack p
  catch e
    put "number" && item 1 of e
  end try
  go stack p
  put "go" && the result
  try
    start using stack p
  catch e
    put "using" && item 1 of e
  end try
end startUp
SCRIPT
limited 64 "$hx" pipe.hxs >out.txt 2>err.txt </dev/null
code=$?
check "pipes" "$(printf '%s\n' "number 91" "go no such card" "using 567")" ""

# A save past the file-size limit: the old file stays, no temporary file is left.
"$mkstack" small.hx --name Small --card A || fail "can't write small.hx"
cp small.hx before.hx
cat >save.hxs <<'SCRIPT'
on startUp
  put the defaultFolder & "/small.hx" into s
  put "x" into v
  repeat 17
    put v after v
  end repeat
  set the script of stack s to "-- " & v
  save stack s
  put the result
end startUp
SCRIPT
(ulimit -f 64; exec timeout 20 "$hx" save.hxs >out.txt 2>err.txt </dev/null)
code=$?
check "save past the file-size limit" "Error writing stack (disk full?)" ""
cmp -s small.hx before.hx || fail "the stack file changed"
leftover=$(ls -A | grep '^small\.hx.' || true)
[ -z "$leftover" ] || fail "left beside the stack: $leftover"

# A field of 12 MB read past a memory limit of 8: the catchable error 650.
head -c 12582912 /dev/zero | tr '\0' x | fold -w 1023 >big.txt
"$mkstack" big.hx --name Big --card A --field Text --field-text big.txt \
  || fail "can't write big.hx"
cat >big.hxs <<'SCRIPT'
on startUp
  put the number of fields of card 1 of stack (the defaultFolder & "/big.hx")
  try
    get field "Text" of card 1 of stack "Big"
    put length(it)
  catch e
    put item 1 of line 1 of e
  end try
  try
    get line 2 of field "Text" of card 1 of stack "Big"
    put length(it)
  catch e
    put item 1 of line 1 of e
  end try
  put "still running"
end startUp
SCRIPT
limited 8 "$hx" big.hxs >out.txt 2>err.txt </dev/null
code=$?
check "a field past the memory limit" "$(printf '%s\n' 1 650 650 "still running")" ""

# A stack and a picture made sparse to 3 GB, far past the largest file read whole: the stack
# opens from the records it holds, without its tail read, and the picture is refused before
# its bytes are read (error 262), each in a few seconds and with little memory.
"$mkstack" sparse.hx --name Sparse --card A || fail "can't write sparse.hx"
printf 'P6\n64 64\n255\n' >sparse.ppm
truncate -s 3G sparse.hx sparse.ppm || fail "can't make the sparse files"
cat >sparse.hxs <<'SCRIPT'
on startUp
  put the defaultFolder & "/" into d
  go stack (d & "sparse.hx")
  put the result && the short name of this stack
  try
    import paint from file (d & "sparse.ppm")
    put "imported"
  catch e
    put "error" && item 1 of e
  end try
  put url "file:/proc/self/status" into s
  put word 2 of line (lineOffset("VmHWM", s)) of s into url "file:most"
  quit
end startUp
SCRIPT
start=$(date +%s%N)
limited 64 "$hx" sparse.hxs >out.txt 2>err.txt </dev/null
code=$?
took=$((($(date +%s%N) - start) / 1000000))
check "files sparse to 3 GB" "$(printf '%s\n' " Sparse" "error 262")" ""
[ "$took" -le 5000 ] || fail "files sparse to 3 GB: $took ms"
most=$(cat most 2>/dev/null)
[ -n "$most" ] && [ "$most" -le 400000 ] || fail "files sparse to 3 GB: $most kB at most"

[ "$failures" -eq 0 ] || exit 1
exit 0
