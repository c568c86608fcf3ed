#!/usr/bin/env bash
# The engine's test-only settings ($HXTEST_MAXVALUE, $HXTEST_REWRITE and the setters the
# unit tests call) are compiled in only where the tests are built (-DHX_TESTS=ON): the
# engine of a plain configure, of any build type, has none, so nothing in a user's
# environment lowers its limits or rewrites its files. Only the configure runs, which
# writes the compile line of every source; a configure with the tests is the control that
# shows the switch is seen where it is on.
# Usage: testhooks.sh path/to/hx
set -u
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# hooked NAME ARGS...: configures a build with ARGS and prints "H of N": of the N engine
# sources, H are compiled with the test-only settings.
hooked() {
  local name=$1
  shift
  if ! cmake -S "$src" -B "$work/$name" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" \
    >"$work/$name.log" 2>&1; then
    echo "configure failed: $(tail -5 "$work/$name.log")"
    return
  fi
  python3 - "$work/$name/compile_commands.json" "$src" <<'PY'
import json, os, shlex, sys
src = sys.argv[2]
engine = [c for c in json.load(open(sys.argv[1]))
          if os.path.relpath(c['file'], src).split(os.sep)[0] not in ('tests', 'bench')]
hooked = [c for c in engine if '-DHX_TEST_HOOKS' in shlex.split(c['command'])]
print('%d of %d' % (len(hooked), len(engine)))
PY
}

# The configures run side by side: each takes a few seconds.
declare -A args=([default]="" [debug]="-DCMAKE_BUILD_TYPE=Debug"
  [release]="-DCMAKE_BUILD_TYPE=Release" [tests]="-DHX_TESTS=ON")
for name in "${!args[@]}"; do
  # shellcheck disable=SC2086
  hooked "$name" ${args[$name]} >"$work/$name.result" &
done
wait

for name in default debug release; do
  result=$(cat "$work/$name.result")
  case $result in
  "0 of "[1-9]*) ;;
  *) fail "a $name configure compiles the test-only settings into the engine: $result" ;;
  esac
done
result=$(cat "$work/tests.result")
read -r hooks _ total <<<"$result"
[ -n "$total" ] && [ "$hooks" = "$total" ] && [ "$total" -gt 0 ] 2>/dev/null \
  || fail "a configure with the tests has the test-only settings in $result engine sources"

[ "$failures" -eq 0 ] || exit 1
echo "test hooks test passed"
