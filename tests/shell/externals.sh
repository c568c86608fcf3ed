#!/usr/bin/env bash
# Externals: the sample external of tests/externals, built beside the engine, run through
# every callback (externals.hxs, compared with externals.out); a name without a folder is
# looked for in the current folder only, never in the system's library folders; secure
# mode loads none.
# Usage: externals.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
here=$(cd "$(dirname "$0")/../externals" && pwd)
libs=$(dirname "$hx")/externals
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# run NAME SCRIPT [VAR=value...]: runs the script in the scratch folder; standard error
# must stay empty.
run() {
  local name=$1 script=$2
  shift 2
  (cd "$work" && timeout -k 5 60 env HXEXTERNALS="$libs" HOME="$work" "$@" "$hx" "$script" \
     >"$work/$name.out" 2>"$work/$name.err" </dev/null)
  local code=$?
  [ $code -eq 0 ] || fail "$name: exit status $code"
  [ -s "$work/$name.err" ] && fail "$name: standard error: $(head -5 "$work/$name.err")"
}

[ -f "$libs/libhxsample.so" ] || { echo "no sample external in $libs"; exit 1; }

run sample "$here/externals.hxs"
if ! diff -u --label expected --label actual "$here/externals.out" "$work/sample.out"; then
  fail "the sample external's output differs"
fi

# Names without a folder: one in the current folder loads, one the system's loader would
# find in its own folders (the C library) does not. A pipe and a folder are no libraries:
# the loader never opens them (a pipe nobody writes to would hold it for good).
cp "$libs/libhxsample.so" "$work/local.so"
mkfifo "$work/pipe.so"
mkdir "$work/folder.so"
cat >"$work/names.hxs" <<'HXS'
on startUp
  create stack "ext"
  put "libc.so.6,pipe.so,folder.so,local.so,missing.so" into names
  replace comma with return in names
  set the externals of stack "ext" to names
  set the destroyWindow of stack "ext" to true
  close stack "ext"
  go stack "ext"
  put the externalPackages of stack "ext"
  start using stack "ext"
  put xUpper("loaded from here")
  quit
end startUp
HXS
run names "$work/names.hxs"
printf 'local.so\nLOADED FROM HERE\n' | diff -u --label expected --label actual - "$work/names.out" \
  || fail "names without a folder"

# Secure mode: nothing is loaded, so the external's name is no handler at all.
cat >"$work/secure.hxs" <<'HXS'
on startUp
  create stack "ext"
  set the externals of stack "ext" to $HXEXTERNALS & "/libhxsample.so"
  set the destroyWindow of stack "ext" to true
  close stack "ext"
  go stack "ext"
  put "[" & the externalPackages of stack "ext" & "]"
  start using stack "ext"
  try
    put xUpper("x")
  catch e
    put "refused"
  end try
  quit
end startUp
HXS
run secure "$work/secure.hxs" HXNOFILES=1
printf '[]\nrefused\n' | diff -u --label expected --label actual - "$work/secure.out" \
  || fail "secure mode"

# The idle function an external installs runs with the stack's idle ticks, which need a
# stack with the focus: a screen of windows, driven by an event script.
cat >"$work/idle.hxs" <<'HXS'
on startUp
  create stack "ext"
  set the externals of stack "ext" to $HXEXTERNALS & "/libhxsample.so"
  set the destroyWindow of stack "ext" to true
  close stack "ext"
  go stack "ext"
  start using stack "ext"
  put xTicks()
  xIdle
  repeat 100 times
    wait 20 milliseconds with messages
    if xTicks() is "ticked" then exit repeat
  end repeat
  put xTicks()
  quit
end startUp
HXS
echo "after 30 quit" >"$work/idle.events"
run idle "$work/idle.hxs" HXEVENTS="$work/idle.events"
printf 'never ticked\nticked\n' | diff -u --label expected --label actual - "$work/idle.out" \
  || fail "the idle function"

[ $failures -eq 0 ] || exit 1
echo "externals: all passed"
