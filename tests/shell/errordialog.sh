#!/usr/bin/env bash
# Errors in the handlers of a stack shown on the headless screen: with no handler for
# "errorDialog" (or "scriptParsingError") the failure leaves the line the engine prints
# without an interface on standard error, once per error; a stack that handles them
# prints nothing.
set -u
hx=$1
mkstack=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

printf 'on mouseUp\n  put 1 into x\n      add "abc" to x\nend mouseUp\n' > "$dir/fails.hxs"
printf 'on mouseUp\n  put 1 by 2\nend mouseUp\n' > "$dir/badscript.hxs"
cat > "$dir/handles.hxs" <<'SCRIPT'
on errorDialog e
  log "errorDialog" && item 2 to 3 of line 1 of e
end errorDialog
on scriptParsingError e
  log "scriptParsingError" && item 2 to 3 of line 1 of e
end scriptParsingError
on log what
  put what & return after URL ("file:" & $HXLOG)
end log
SCRIPT
printf 'on idle\n  put 0 into z\n  divide x by z\nend idle\n' > "$dir/idle.hxs"
buttons=(--card One
         --button Fails --button-rect 20,20,100,24 --button-script "$dir/fails.hxs"
         --button Bad --button-rect 20,60,100,24 --button-script "$dir/badscript.hxs")
"$mkstack" "$dir/plain.hx" --name Plain "${buttons[@]}" || exit 1
"$mkstack" "$dir/handled.hx" --name Handled --script "$dir/handles.hxs" "${buttons[@]}" || exit 1
"$mkstack" "$dir/idle.hx" --name Idler --script "$dir/idle.hxs" --card One || exit 1

# The stack shows at 0,22: each button twice.
cat > "$dir/click.events" <<EVENTS
after 0.3 click 70 54
after 0.8 click 70 54
after 0.8 click 70 94
after 0.8 click 70 94
after 0.3 quit-when-idle
EVENTS
# run NAME EVENTS: the stack opened directly, as a user opens it; its standard error.
run() {
  HXLOG="$dir/$1.log" HXEVENTS="$dir/$2" timeout 60 "$hx" "$dir/$1.hx" >"$dir/$1.out" 2>"$dir/$1.err" \
    || { echo "the run of $1 failed:"; cat "$dir/$1.err"; exit 1; }
  sed "s|^$hx:|hx:|" "$dir/$1.err"
}
failures=0
check() {
  [ "$2" = "$3" ] && return
  echo "FAILED: $1:"
  echo "$2"
  echo "expected:"
  echo "$3"
  failures=$((failures + 1))
}

check "unhandled errors" "$(run plain click.events)" \
'hx: Script execution error at line 3, column 7
hx: Script execution error at line 3, column 7
hx: Script parsing error at line 2, column 7'
check "handled errors" "$(run handled click.events)" ""
check "what the handlers saw" "$(cat "$dir/handled.log" 2>/dev/null)" \
'errorDialog 3,7
errorDialog 3,7
scriptParsingError 2,7'

# A failing idle handler of the stack is reported once, and its tick stops.
printf 'after 1.0 quit\n' > "$dir/wait.events"
check "failing idle" "$(run idle wait.events)" 'hx: Script execution error at line 3, column 3'

# Many errors in one pass: each unhandled one prints its line once, and a handler gets
# every one of them; the records of a first hundred, cancelled, print nothing.
cat > "$dir/many.hxs" <<'SCRIPT'
on openStack
  repeat 100 times
    send "boom" to me in 0 seconds
  end repeat
  send "cancelall" to me in 0 seconds
end openStack
on cancelall
  repeat for each line l in the pendingMessages
    if item 3 of l is "errorDialog" then cancel item 1 of l
  end repeat
  repeat 200 times
    send "boom" to me in 0 seconds
  end repeat
end cancelall
on boom
  put 0 into z
  put 1 into x
  divide x by z
end boom
SCRIPT
cat "$dir/many.hxs" "$dir/handles.hxs" > "$dir/manyhandled.hxs"
"$mkstack" "$dir/many.hx" --name Many --script "$dir/many.hxs" --card One || exit 1
"$mkstack" "$dir/manyhandled.hx" --name ManyHandled --script "$dir/manyhandled.hxs" --card One || exit 1
printf 'after 0.3 quit-when-idle\n' > "$dir/idle.events"
check "200 unhandled errors" "$(run many idle.events | uniq -c | sed 's/^ *//')" \
'200 hx: Script execution error at line 18, column 3'
check "200 handled errors" "$(run manyhandled idle.events)" ""
check "what the handler saw of 200" "$(uniq -c "$dir/manyhandled.log" 2>/dev/null | sed 's/^ *//')" \
'200 errorDialog 18,3'

[ "$failures" -eq 0 ] || exit 1
echo "error dialog test passed"
