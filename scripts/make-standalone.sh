#!/usr/bin/env bash
# Makes a standalone engine: a copy of the engine, without its debugging information, with a
# stack file appended, which the copy runs at start-up instead of a stack named on its
# command line.
#   scripts/make-standalone.sh ENGINE STACKFILE OUT
# The dialog stacks beside the engine (answer_dialog.hx and the rest) travel inside: they
# become substacks of the appended stack, unless it has substacks of those names itself, so
# the copy shows its dialogs wherever it is put.
# The engine holds a marker of eight characters followed by "X"; the copy gets the offset of
# the appended stack in decimal after the marker instead, so it knows where its stack begins.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 ENGINE STACKFILE OUT" >&2; exit 2; }
engine=$1 stack=$2 out=$3
marker=ZYZYZYZY
matches=$(grep -obUa "${marker}X" "$engine" | cut -d: -f1)
count=$(printf '%s\n' "$matches" | grep -c . || true)
if [ "$count" -ne 1 ]; then
  echo "$0: $engine holds the standalone marker $count times, not once" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dialogs=""
for d in answer_dialog ask_dialog color_chooser file_selector page_setup; do
  f=$(cd "$(dirname "$engine")" && pwd)/$d.hx
  if [ -f "$f" ]; then
    dialogs="$dialogs$f"$'\n'
  else
    echo "$0: warning: no $d.hx beside $engine; the standalone goes without it" >&2
  fi
done
# A file that is no stack (a plain script, or /dev/null) goes as it is.
merged=$stack
if [ -n "$dialogs" ] && head -c 255 "$stack" | grep -qa "# Halvorix "; then
  cat >"$work/merge.hxs" <<'SCRIPT'
on startUp
  put the short name of stack $HXSTACKFILE into mainName
  repeat for each line f in $HXDIALOGFILES
    put the short name of stack f into d
    if d is not among the lines of the subStacks of stack mainName then
      set the mainStack of stack f to mainName
    end if
  end repeat
  save stack mainName as $HXMERGEDFILE
  quit 0
end startUp
SCRIPT
  merged=$work/merged.hx
  HXSTACKFILE=$(cd "$(dirname "$stack")" && pwd)/$(basename "$stack") HXMERGEDFILE=$merged \
    HXDIALOGFILES=$dialogs "$engine" -u "$work/merge.hxs" ||
    { echo "$0: could not add the dialog stacks to $stack" >&2; exit 1; }
  [ -s "$merged" ] || { echo "$0: could not add the dialog stacks to $stack" >&2; exit 1; }
fi

strip -o "$out" "$engine"
size=$(stat -c %s "$out")
matches=$(grep -obUa "${marker}X" "$out" | cut -d: -f1)
# The digits and a NUL replace the "X"; the marker's slot is 32 bytes, zero-filled.
printf '%s\0' "$size" | dd of="$out" bs=1 seek=$((matches + ${#marker})) conv=notrunc status=none
cat "$merged" >> "$out"
chmod +x "$out"
