#!/usr/bin/env bash
# The engine's command line: each option error prints its message and exits with 255, "-h"
# prints the usage text only before the first stack name, and arguments that pass the
# option table end in the dispatcher's start-up (no stack loads in an empty folder).
# Usage: options.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac

# An empty folder and home, so no stack file of the machine is found.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
cd "$work" || exit 1
export HOME=$work/home
unset HXPATH HXNOFILES

failures=0

# check STATUS EXPECTED-STDERR ARG...: runs hx with the arguments and compares standard
# error exactly with the expected text and a final line feed.
check() {
  local status=$1 expected=$2
  shift 2
  "$hx" "$@" >"$work/out" 2>"$work/err" </dev/null
  local code=$?
  printf '%s\n' "$expected" >"$work/expected"
  if [ "$code" -ne "$status" ] || ! cmp -s "$work/expected" "$work/err" || [ -s "$work/out" ]; then
    if [ $# -le 12 ]; then
      echo "FAILED: hx $(printf '[%s] ' "$@")"
    else
      echo "FAILED: hx with $# arguments, the last [${!#}]"
    fi
    echo "  exit status $code, expected $status"
    echo "  standard error:"
    sed 's/^/    | /' "$work/err"
    echo "  expected:"
    sed 's/^/    | /' "$work/expected"
    [ -s "$work/out" ] && { echo "  unexpected standard output:"; sed 's/^/    | /' "$work/out"; }
    failures=$((failures + 1))
  fi
}

home="$hx: Can't load stack or script hxhome.hx"
cant() { printf "%s: Can't load stack or script %s" "$hx" "$1"; }

# Option errors.
check 255 "$hx: bad display name" -d
check 255 "$hx: bad display name" -display
check 255 "$hx: bad display name" -display -n
check 255 "$hx: bad geometry" -g
check 255 "$hx: bad geometry" nosuch.hx -geometry
check 255 "$hx: missing input file descriptor/name" -i
check 255 "$hx: missing input file descriptor/name" -input -3
check 255 "$hx: bad input file descriptor/name $work/no/pipe" -i "$work/no/pipe"
check 255 "$hx: bad visual id" -v
check 255 "$hx: bad visual id" -visualed -1
check 255 "$hx: bad visual id" -v 12a
check 255 "$hx: bad visual id" -v x
check 255 "$hx: bad window id" -w
check 255 "$hx: bad window id" -windowid 3.5
check 255 "$hx: bad window id" -w -2
# Past 32 bits an id would wrap round to another window.
check 255 "$hx: bad window id" -w 4294967296
check 255 "$hx: bad window id" -w 4294967303
check 255 "$hx: bad window id" -windowid 99999999999999999999
# The first error wins; nothing after it is read.
check 255 "$hx: bad visual id" -f -v q -d

# Options that take their value, alone and mixed with arguments.
check 255 "$home" -d :0 -f -m -n -p -s +s -u
check 255 "$home" -display :0 -files -mmap -nopixmaps -pointerfocus -sharedoff +sharedon -ui
check 255 "$home" -g +10+20 -v 12 -i 3
check 255 "$home" -geometry -10-20 -visualed 12 -input 0
check 255 "$home" -w 7
check 255 "$home" -windowid 7
check 255 "$home" -w 4294967295
check 255 "$home" -i /dev/null
# "-g" takes any next argument, even one that looks like an option.
check 255 "$home" -g -h

# Skipped arguments: "-psn..." and empty ones name no stack.
check 255 "$home" -psn_0_1234567
check 255 "$home" -psn
check 255 "$home" ""
check 255 "$(cant second.hx)" "" -psn_0_99 second.hx

# Not options: they become the first stack name.
check 255 "$(cant -gx)" -gx
check 255 "$(cant -x)" -x
check 255 "$(cant -displayx)" -displayx
check 255 "$(cant -D)" -D
check 255 "$(cant first.hx)" first.hx -h
check 255 "$(cant first.hx)" -u first.hx -f second.hx -h

# Usage text.
usage="Halvorix engine version 2.4.3
          Usage: $hx [-d[isplay] displayname] 
          [-f[iles] (disable access to files and processes)
          [-g[eometry] ={+-}<xoffset>{+-}<yoffset>]
          [-i[nput] fd] read commands from fd (0 is stdin) or named pipe
          [-m[map]] (don't memory map files)
          [-n[opixmaps]] (draw direct to screen)
          [-p[ointerfocus]] (use active focus)
          [-s[haredoff]] (don't use shared memory server extension)
          [+s[haredon]] (use shared memory server extension)
          [-u[i]] (don't create graphical user interface)
          [-v[isualid] n] (use visual id n as listed from xdpyinfo)
          [-w[indowid] n] (watch window id n for commands)
          [stackname(s) | argument(s)]"
check 255 "$usage" -h
check 255 "$usage" -f -h first.hx
check 255 "$usage" "" -psn_1 -h

# More arguments than a 16-bit counter holds.
many=()
for ((n = 0; n < 40000; n++)); do many+=(""); done
check 255 "$(cant last.hx)" "${many[@]}" last.hx

# 80,000 arguments, each a global and a stack name, are read in well under a second; the
# arrays that hold them used to grow one slot at a time.
names=()
for ((n = 0; n < 80000; n++)); do names+=("a$n"); done
SECONDS=0
check 255 "$(cant a0)" "${names[@]}"
if [ "$SECONDS" -gt 5 ]; then
  echo "FAILED: 80,000 arguments took $SECONDS s"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
exit 0
