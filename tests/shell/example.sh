#!/usr/bin/env bash
# The shipped example stack: written by examples/make-example.sh, it runs headless as
# scripts/run.sh runs it, and in windows (from an event script) its buttons move between
# the cards, count, take typing in the field and greet through the ask and answer dialogs.
set -u
hx=$1
mkstack=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$root/examples/make-example.sh" "$mkstack" "$dir/hello.hx" || { echo "make-example.sh failed"; exit 1; }

expected='Hello from the stack "Hello"
Its cards: Welcome, Counter, Notes
Card 1: Back, Next, Say hello
Card 2: Back, Next, Add one, By ten
Card 3: Back, Next'
got=$(timeout 30 "$hx" -u "$dir/hello.hx" 2>&1) || { echo "headless run failed: $got"; exit 1; }
[ "$got" = "$expected" ] || { echo "headless output:"; echo "$got"; exit 1; }

# The stack shows at 0,22. Next, Add one, By ten, Add one, Next, "ok" typed at the end of
# the notes, Back twice, Say hello: "Ann" over the default, then Return for Thanks.
cat > "$dir/click.events" <<EVENTS
after 0.5 snap $dir/welcome.png
after 0.1 click 192 232
after 0.3 click 128 108
after 0.3 click 80 146
after 0.3 click 128 108
after 0.3 click 192 232
after 0.3 click 230 182
after 0.2 key o
after 0.1 key k
after 0.3 click 64 232
after 0.3 click 64 232
after 0.3 click 128 164
after 1.0 key A shift
after 0.1 key n
after 0.1 key n
after 0.2 key return
after 1.0 key return
after 0.5 key f9
EVENTS
# The script below is a backscript: F9, which the example leaves alone, reaches it and
# reports. The last reply of a dialog stays in the dialogData.
cat > "$dir/click.hxs" <<'SCRIPT'
on startUp
  insert the script of me into back
  toplevel stack $EXAMPLE
end startUp
on functionKey n
  if n is not 9 then pass functionKey
  put "card:" && the short name of this card of stack "Hello"
  put "total:" && field "Total" of card "Counter" of stack "Hello"
  put "notes:" && field "Notes" of card "Notes" of stack "Hello"
  put "last reply:" && the dialogData
  quit
end functionKey
SCRIPT
expected='card: Welcome
total: 11
notes: Type here: this field takes the keyboard.ok
last reply: Thanks'
got=$(cd "$dir" && EXAMPLE="$dir/hello.hx" HXEVENTS=click.events timeout 60 "$hx" click.hxs 2>&1) \
  || { echo "windowed run failed: $got"; exit 1; }
[ "$got" = "$expected" ] || { echo "windowed output:"; echo "$got"; exit 1; }

# The counter's total is locked and takes no focus (its button does): on that card the
# arrow keys go on moving between the cards. Next, then the left arrow back to the first.
cat > "$dir/arrows.events" <<EVENTS
after 0.5 click 192 232
after 0.3 key f8
after 0.2 key left
after 0.3 key f9
EVENTS
cat > "$dir/arrows.hxs" <<'SCRIPT'
on startUp
  insert the script of me into back
  toplevel stack $EXAMPLE
end startUp
on functionKey n
  if n is 8 then
    put "on" && the short name of this card of stack "Hello" & ", focus on a" && word 1 of the focusedObject
  else if n is 9 then
    put "then on" && the short name of this card of stack "Hello"
    quit
  else
    pass functionKey
  end if
end functionKey
SCRIPT
expected='on Counter, focus on a button
then on Welcome'
got=$(cd "$dir" && EXAMPLE="$dir/hello.hx" HXEVENTS=arrows.events timeout 60 "$hx" arrows.hxs 2>&1) \
  || { echo "arrows run failed: $got"; exit 1; }
[ "$got" = "$expected" ] || { echo "arrows output:"; echo "$got"; exit 1; }

# The picture of the first card, read back with netpbm: the sun's middle at 220,166 on the
# screen, the sky at its corner.
if command -v pngtopnm >/dev/null; then
  at() { pngtopnm "$dir/welcome.png" | pamcut -left "$1" -top "$2" -width 1 -height 1 | pamtable | tr -s ' ' | sed 's/^ //'; }
  [ "$(at 220 166)" = "255 200 40" ] || { echo "the sun shows $(at 220 166)"; exit 1; }
  [ "$(at 201 147)" = "$(pngtopnm "$root/examples/sun.png" | pamcut -left 1 -top 1 -width 1 -height 1 | pamtable | tr -s ' ' | sed 's/^ //')" ] \
    || { echo "the sky shows $(at 201 147)"; exit 1; }
fi
echo "example test passed"
