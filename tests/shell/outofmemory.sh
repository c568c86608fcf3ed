#!/usr/bin/env bash
# Running out of memory is a catchable execution error, never the end of the process. Under
# the sanitizers no allocation may pass 8 MB (and the allocator answers a failure with none,
# as malloc does when memory runs out); in other builds with the tests the lowered value
# limit stops the same growths, and a build without them (the release engine) runs in 300 MB
# of address space, so that memory itself runs out. Every way outofmemory.hxs prints the
# same lines and the engine exits 0.
# The sanitizer's warnings about the refused allocations are expected on standard error;
# a report of an error there is not.
# Usage: outofmemory.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# Elsewhere the limit sits below the format's width too, which no allocation cap refuses.
maxvalue=16000000
grep -q __asan_init "$hx" && maxvalue=64000000
# The sanitizers reserve far more address space than any limit would leave them.
grep -q __asan_init "$hx" || grep -q HXTEST_MAXVALUE "$hx" || ulimit -v 300000
HXTEST_MAXVALUE=$maxvalue ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=8 \
  "$hx" "$here/outofmemory.hxs" >out 2>err </dev/null
code=$?
printf '%s\n' "650 true" "650 true" "650" "still running" >expected
failed=0
if [ "$code" -ne 0 ]; then
  echo "exit status $code, expected 0"
  failed=1
fi
if ! cmp -s expected out; then
  diff -u --label expected --label actual expected out
  failed=1
fi
if grep -q 'ERROR: AddressSanitizer\|runtime error' err; then
  cat err
  failed=1
fi
exit $failed
