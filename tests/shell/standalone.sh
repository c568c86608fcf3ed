#!/usr/bin/env bash
# A standalone made by scripts/make-standalone.sh and copied to a folder of its own, away
# from the dialog stacks beside the engine, still has its answer and ask dialogs (run
# without a user interface, each dialog's default stands for the reply), keeps its own
# substack of a dialog's name, and carries no debugging information.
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
[ "$failures" -eq 0 ] && echo "standalone test passed"
[ "$failures" -eq 0 ]
