#!/usr/bin/env bash
# Files named on the command line after a plain script: another stack of the engine's and a
# HyperCard stack open, and a file that is neither is only looked at, whatever its size: a
# large data file costs the run no memory worth the name, and an endless device (whose
# zeros once looked like a MacBinary header) ends nothing. Memory is the peak resident size
# of the engine's process, as the system counts it.
# Usage: arguments.sh path/to/hx path/to/hxmkstack
set -u
hx=$1
mkstack=$2
case $mkstack in /*) ;; *) mkstack=$PWD/$mkstack ;; esac
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
# The shared stacks: shared/testdata/hcstacks in the nearest folder above the sources.
hcstacks=""
dir=$(cd "$(dirname "$0")" && pwd)
for _ in 1 2 3 4 5 6; do
  dir=$(dirname "$dir")
  [ -f "$dir/shared/testdata/hcstacks/TestContents.stack" ] && { hcstacks=$dir/shared/testdata/hcstacks; break; }
done
[ -n "$hcstacks" ] || { echo "FAILED: no shared/testdata/hcstacks above the sources"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The script says what it got and, once the engine has opened the other arguments, which
# stacks are open.
cat >args.hxs <<'SCRIPT'
on startUp
  put "arguments:" && $1 && $2 && $3
  send "opened" to me in 1 tick
end startUp
on opened
  put "open:" && the openStacks
  quit
end opened
SCRIPT
"$mkstack" other.hx --name Other --card One || exit 1
cp "$hcstacks/TestContents.stack" hc.stack || exit 1
printf 'not a stack\n' >small.txt
out=$(timeout 60 "$hx" args.hxs other.hx small.txt hc.stack 2>err.txt)
[ "$out" = $'arguments: other.hx small.txt hc.stack\nopen: hc.stack\nOther' ] \
  || fail "the stacks after the script: [$out] [$(cat err.txt)]"

# peak FILE...: the engine's peak resident memory in KB running the script that only
# quits, with the files as arguments; its standard output in peak.out.
printf 'on startUp\n  put "quit"\n  quit\nend startUp\n' >quit.hxs
peak() {
  python3 - "$hx" "$@" <<'PY'
import resource, subprocess, sys
with open('peak.out', 'wb') as out:
    subprocess.run(['timeout', '60', sys.argv[1], 'quit.hxs'] + sys.argv[2:], stdout=out,
                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}
base=$(peak)
# 256 MB of zeros, sparse on the disk.
truncate -s 256M data.bin
for arg in data.bin /dev/zero; do
  kb=$(peak "$arg")
  [ "$(cat peak.out)" = quit ] || fail "hx quit.hxs $arg printed [$(cat peak.out)]"
  [ $((kb - base)) -lt 32768 ] || fail "hx quit.hxs $arg took $((kb - base)) KB more than without it"
done

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
