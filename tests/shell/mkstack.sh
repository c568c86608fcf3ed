#!/usr/bin/env bash
# The test stack writer itself: a field line longer than a paragraph holds is written in the
# paragraphs the engine makes of it when a script puts it into a field, so that the engine
# opens the stack with every character and the same text; and its usage, printed without
# arguments, names every option its parser takes.
# Usage: mkstack.sh path/to/hx path/to/hxmkstack
set -u
hx=$1
mkstack=$2
case $mkstack in /*) ;; *) mkstack=$PWD/$mkstack ;; esac
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
source=$(cd "$(dirname "$0")/../stackbuilder" && pwd)/hxmkstack.cpp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Every field but the last, "Put", against the same text put into "Put" by script: its
# length, its number of lines and whether the two are the same.
cat >long.hxs <<'SCRIPT'
on startUp
  set the caseSensitive to true
  repeat with i = 1 to the number of fields - 1
    put url ("file:" & the short name of field i & ".txt") into s
    put s into field "Put"
    put the short name of field i && length(field i) && the number of lines of field i \
        && (field i = field "Put")
  end repeat
end startUp
SCRIPT

# chars N: N characters of a run whose period (61) shares nothing with a paragraph's size,
# so a line cut at another place reads differently.
chars() {
  yes 'abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXY' | tr -d '\n' | head -c "$1"
}

# A paragraph holds 65502 characters; the engine goes on with a longer line in the next
# paragraph, which reads as a line of its own. Each length as a field's only line and
# among others, after an empty one.
for n in 65502 65533 65534 65535 65536 70000 131004 200000; do
  chars "$n" >line.txt
  { printf 'first\n\n'; chars "$n"; printf '\nlast'; } >among.txt
  if ! "$mkstack" long.hx --name Long --script long.hxs --card One --field line \
       --field-text line.txt --field among --field-text among.txt --field Put 2>err.txt; then
    fail "$n: the writer refused the line: $(cat err.txt)"
    continue
  fi
  timeout 60 "$hx" -u long.hx >out.txt 2>err.txt </dev/null
  code=$?
  pieces=$(( (n + 65501) / 65502 ))
  expected=$(printf '%s\n' "line $((n + pieces - 1)) $pieces true" \
                           "among $((n + pieces - 1 + 12)) $((pieces + 3)) true")
  [ "$code" -eq 0 ] || fail "$n: exit status $code"
  [ -s err.txt ] && fail "$n: standard error: $(head -c 300 err.txt)"
  [ "$(cat out.txt)" = "$expected" ] || fail "$n: read [$(cat out.txt)], expected [$expected]"
done

# Without arguments the writer prints its usage and fails; the usage names every option
# that its parser compares an argument with.
"$mkstack" >out.txt 2>usage.txt
code=$?
[ "$code" -ne 0 ] || fail "the usage exited 0"
[ -s out.txt ] && fail "the usage went to standard output"
options=$(grep -o '== "--[a-z-]*"' "$source" | grep -o -- '--[a-z-]*' | sort -u)
[ -n "$options" ] || fail "no options found in $source"
for option in $options; do
  grep -q -E -- "(^|[^a-z-])$option([^a-z-]|\$)" usage.txt || fail "the usage leaves out $option"
done

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
