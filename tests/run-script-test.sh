#!/usr/bin/env bash
# Runs one script test: `hx NAME.hxs` in the script's folder, with NAME.args appended when present.
# NAME.env, when present, holds one VAR=value a line (blank lines and lines starting with "#"
# skipped), set for that run only: a test that depends on the time zone or the locale pins
# them there (TZ=UTC, LC_ALL=C) instead of inheriting whatever ctest was started with.
# Standard output must equal NAME.out exactly; standard error must match the extended regular
# expression in NAME.err when present and be empty when it is not, so that a diagnostic no
# test expects fails the test; the exit status must equal NAME.code (0 when absent).
# Each run gets an empty scratch folder of its own in $HXTEST_TMP for the files it writes.
# NAME.stack, when present, holds arguments of the test stack writer (hxmkstack, beside hx):
# the script then runs as the script of the first stack of a file written with them into the
# scratch folder, and the engine opens that file without a user interface. NAME.stackfile,
# when present, holds hxmkstack arguments for a stack file written to $HXTEST_TMP/NAME.hx
# before the run, which the script, run as it is, opens itself (with an event script in
# NAME.env, in windows). A run may take 60 seconds, or the seconds NAME.timeout holds: a
# test of heavy work gives a bound far above what it takes on a loaded machine, so that
# only a runaway cost (a parse gone exponential) passes it.
set -u
hx=$1
script=$2
dir=$(dirname "$script")
name=$(basename "$script" .hxs)
cd "$dir" || exit 1

args=()
if [ -f "$name.args" ]; then
  read -r -a args < "$name.args"
fi
envs=()
if [ -f "$name.env" ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in ''|'#'*) continue ;; esac
    envs+=("$line")
  done < "$name.env"
fi
expected_code=0
[ -f "$name.code" ] && expected_code=$(tr -d '[:space:]' < "$name.code")

out=$(mktemp) err=$(mktemp) scratch=$(mktemp -d)
trap 'rm -rf "$out" "$err" "$scratch"' EXIT
run=("$name.hxs")
if [ -f "$name.stackfile" ]; then
  read -r -a fileargs < "$name.stackfile"
  if ! "$(dirname "$hx")/hxmkstack" "$scratch/$name.hx" "${fileargs[@]}"; then
    echo "can't write the stack of $name.stackfile"
    exit 1
  fi
fi
if [ -f "$name.stack" ]; then
  read -r -a stackargs < "$name.stack"
  if ! "$(dirname "$hx")/hxmkstack" "$scratch/$name.hx" --script "$name.hxs" "${stackargs[@]}"; then
    echo "can't write the stack of $name.stack"
    exit 1
  fi
  run=(-u "$scratch/$name.hx")
fi
limit=60
[ -f "$name.timeout" ] && limit=$(tr -d '[:space:]' < "$name.timeout")
timeout "$limit" env HXTEST_TMP="$scratch" "${envs[@]}" "$hx" "${run[@]}" "${args[@]}" >"$out" 2>"$err" </dev/null
code=$?
[ "$code" -eq 124 ] && echo "the run was stopped after $limit seconds"

failed=0
if [ -f "$name.out" ]; then
  if ! diff -u "$name.out" "$out" >/dev/null; then
    echo "standard output differs from $name.out:"
    diff -u --label expected --label actual "$name.out" "$out"
    failed=1
  fi
elif [ -s "$out" ]; then
  echo "unexpected standard output (no $name.out):"
  cat "$out"
  failed=1
fi
if [ -f "$name.err" ]; then
  if ! grep -E -q -f "$name.err" "$err"; then
    echo "standard error does not match $name.err:"
    cat "$err"
    failed=1
  fi
elif [ -s "$err" ]; then
  echo "unexpected standard error (no $name.err):"
  cat "$err"
  failed=1
fi
if [ "$code" -ne "$expected_code" ]; then
  echo "exit status $code, expected $expected_code"
  failed=1
fi
exit $failed
