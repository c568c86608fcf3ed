#!/usr/bin/env bash
# A standalone made by scripts/make-standalone.sh and copied to a folder of its own, away
# from the dialog stacks beside the engine, still has its answer and ask dialogs (run
# without a user interface, each dialog's default stands for the reply), keeps its own
# substack of a dialog's name, carries no debugging information, and keeps its first
# stack's window when that stack closes.
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
mkstack=$2
case $mkstack in /*) ;; *) mkstack=$PWD/$mkstack ;; esac
make=$(cd "$(dirname "$0")/../.." && pwd)/scripts/make-standalone.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
unset HXPATH
export HOME=$work
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

cat >asking.hxs <<'SCRIPT'
on startUp
  answer "Go on?" with "Yes" or "No"
  put it & return into url "file:reply.txt"
  ask "Name?" with "Bob"
  put it & return & the subStacks of me after url "file:reply.txt"
  quit
end startUp
SCRIPT
"$mkstack" asking.hx --name Asking --script asking.hxs --card One || exit 1
"$make" "$hx" asking.hx asking >make.log 2>&1 || { fail "make-standalone: $(cat make.log)"; }
mkdir far
mv asking far/
(cd far && PATH=/usr/bin:/bin timeout 30 ./asking -u >out.txt 2>&1)
[ "$(cat far/reply.txt 2>/dev/null)" = $'No\nBob\nAnswer Dialog\nAsk Dialog\nColor Chooser\nFile Selector\nPage Setup' ] \
  || fail "the standalone's dialogs replied [$(cat far/reply.txt 2>/dev/null)] $(cat far/out.txt)"
if command -v readelf >/dev/null; then
  [ "$(readelf -S far/asking | grep -c '\.debug_')" -eq 0 ] || fail "the standalone has debugging sections"
  [ "$(readelf -S far/asking | grep -c '\.symtab')" -eq 0 ] || fail "the standalone has a symbol table"
fi

# A substack of a dialog's name is the stack's own: it stays, and the dialog stack is not added.
cat >own.hxs <<'SCRIPT'
on startUp
  put the subStacks of me into url "file:subs.txt"
  quit
end startUp
SCRIPT
cat >makeown.hxs <<'SCRIPT'
on startUp
  create stack "Answer Dialog"
  set the mainStack of stack "Answer Dialog" to "Own"
  save stack "Own" as "own2.hx"
  quit
end startUp
SCRIPT
"$mkstack" own.hx --name Own --script own.hxs --card One || exit 1
"$hx" -u makeown.hxs >/dev/null 2>&1
if [ -s own2.hx ]; then
  "$make" "$hx" own2.hx own >/dev/null 2>&1 || fail "make-standalone of a stack with its own dialog"
  timeout 30 ./own -u >/dev/null 2>&1
  [ "$(head -1 subs.txt 2>/dev/null)" = "Answer Dialog" ] && [ "$(grep -c 'Answer Dialog' subs.txt)" -eq 1 ] \
    || fail "the stack's own substacks became [$(cat subs.txt 2>/dev/null)]"
else
  fail "could not write a stack with a substack"
fi
# The standalone runs in its first stack's window to the end: set to destroyWindow, that
# stack keeps its window through a close and opens in it again, where the engine running
# the same stack from its file makes it a new one. An event script gives the windows ids
# of their own.
cat >window.hxs <<'SCRIPT'
on startUp
  create stack "Other"
  toplevel stack "Other"
  toplevel me
  put the windowID of me into was
  set the destroyWindow of me to true
  close me
  put (the windowID of me is was) into gone
  toplevel me
  put (was > 0) && gone && (the windowID of me is was) & return into url "file:ids.txt"
  quit
end startUp
SCRIPT
printf 'after 60 quit\n' >window.events
"$mkstack" window.hx --name Windowed --script window.hxs --card One || exit 1
"$make" "$hx" window.hx windowed >/dev/null 2>&1 || fail "make-standalone of a stack that closes its window"
rm -f ids.txt
HXEVENTS=window.events timeout 120 ./windowed >/dev/null 2>&1
[ "$(cat ids.txt 2>/dev/null)" = "true true true" ] \
  || fail "the standalone's first stack kept its window [$(cat ids.txt 2>/dev/null)], not [true true true]"
rm -f ids.txt
HXEVENTS=window.events timeout 120 "$hx" window.hx >/dev/null 2>&1
[ "$(cat ids.txt 2>/dev/null)" = "true false false" ] \
  || fail "the engine's first stack kept its window [$(cat ids.txt 2>/dev/null)], not [true false false]"
[ "$failures" -eq 0 ] && echo "standalone test passed"
[ "$failures" -eq 0 ]
