#!/usr/bin/env bash
# Start-up from stack files: the messages a stack's script receives with and without a user
# interface, the home stack found along the search path, the tools stack, the start-up
# diagnostics with their exit status, and a standalone copy of the engine that runs the
# stack appended to it and refuses to save into itself.
# Usage: startup.sh path/to/hx (hxmkstack is built beside it)
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
mkstack=$(dirname "$hx")/hxmkstack
standalone=$(cd "$(dirname "$0")/../.." && pwd)/scripts/make-standalone.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/path"
cd "$work" || exit 1
export HOME=$work/home
unset HXPATH HXNOFILES HXEVENTS
# The screen with windows is the headless one, unless a case names a display.
unset DISPLAY
# The leak checker's list of the suppressions it used is no output of the engine's.
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# A script whose handlers append their message names to log.txt in the current folder.
cat >logger.hxs <<'SCRIPT'
on startUp
  log "startUp" && the short name of me
end startUp
on preOpenStack
  log "preOpenStack"
end preOpenStack
on preOpenCard
  log "preOpenCard"
end preOpenCard
on openStack
  log "openStack"
end openStack
on openCard
  log "openCard"
  quit
end openCard
on shutDown
  log "shutDown"
end shutDown
on log m
  put m & return after url "file:log.txt"
end log
SCRIPT

# expect STATUS LOG STDERR ARG...: runs hx and compares the exit status, log.txt and the
# standard error (a pattern) with what is expected.
expect() {
  local status=$1 log=$2 err=$3
  shift 3
  rm -f log.txt
  timeout 20 "$hx" "$@" >out.txt 2>err.txt </dev/null
  local code=$?
  local got=""
  [ -f log.txt ] && got=$(cat log.txt)
  [ "$code" -eq "$status" ] || fail "hx $* exited $code, not $status: $(cat err.txt)"
  [ "$got" = "$log" ] || fail "hx $*: log was [$got], not [$log]"
  if [ -n "$err" ]; then
    grep -qE "$err" err.txt || fail "hx $*: standard error [$(cat err.txt)] does not match [$err]"
  elif [ -s err.txt ]; then
    fail "hx $*: unexpected standard error [$(cat err.txt)]"
  fi
}

"$mkstack" named.hx --name Named --script logger.hxs --card One || exit 1

# With a user interface: "startUp", then the stack opens; without one only "startUp", and
# the engine ends with "shutDown" since no stack is open.
expect 0 $'startUp Named\npreOpenStack\npreOpenCard\nopenStack\nopenCard\nshutDown' "" named.hx
expect 0 $'startUp Named\nshutDown' "" -u named.hx

# The messages go to the first card and along its message path: the card, the background
# groups it places, the stack. The stack opens on its first card; a click in the close box
# closes it, and with no stack open the engine ends.
cat >path.hxs <<'SCRIPT'
on startUp
  log "stack startUp" && the short name of the target
end startUp
on preOpenStack
  log "stack preOpenStack" && the short name of the target
end preOpenStack
on preOpenBackground bgid
  log "stack preOpenBackground" && bgid
end preOpenBackground
on preOpenCard
  log "stack preOpenCard"
end preOpenCard
on openStack
  log "stack openStack"
end openStack
on openBackground
  log "stack openBackground"
end openBackground
on openCard
  log "stack openCard" && the short name of the target
end openCard
on closeCard
  log "stack closeCard"
end closeCard
on closeBackground
  log "stack closeBackground"
end closeBackground
on closeStack
  log "stack closeStack" && the short name of the target
end closeStack
on shutDown
  log "stack shutDown"
end shutDown
on log m
  put m & return after url "file:log.txt"
end log
SCRIPT
cat >card.hxs <<'SCRIPT'
on preOpenCard
  log "card preOpenCard"
  pass preOpenCard
end preOpenCard
on openCard
  log "card openCard"
  pass openCard
end openCard
on closeStack
  log "card closeStack"
  pass closeStack
end closeStack
SCRIPT
cat >background.hxs <<'SCRIPT'
on startUp
  log "background startUp"
  pass startUp
end startUp
on preOpenBackground bgid
  log "background preOpenBackground" && (bgid is the id of me)
  pass preOpenBackground
end preOpenBackground
on openCard
  log "background openCard"
  pass openCard
end openCard
on closeBackground
  log "background closeBackground"
end closeBackground
SCRIPT
"$mkstack" path.hx --name Path --script path.hxs --card First --card-script card.hxs \
  --card Second --background Bg --background-script background.hxs || exit 1
printf 'after 0.3 click 13 10\n' >close.events
HXEVENTS=close.events expect 0 "$(printf '%s\n' "background startUp" "stack startUp First" \
  "stack preOpenStack First" "background preOpenBackground true" \
  "stack preOpenBackground 1004" "card preOpenCard" "stack preOpenCard" \
  "stack openStack" "stack openBackground" "card openCard" "background openCard" \
  "stack openCard First" "stack closeCard" "background closeBackground" \
  "card closeStack" "stack closeStack First" "stack shutDown")" "" path.hx
# Without a user interface "startUp" goes to the stack itself, which never opens.
expect 0 $'stack startUp Path\nstack shutDown' "" -u path.hx

# The home stack: found along HXPATH (an empty entry is the root folder), then in the home
# folder's "stacks". With a user interface a home stack needs the tools stack.
"$mkstack" path/hxhome.hx --home --name Home --script logger.hxs || exit 1
HXPATH=":$work/nowhere:$work/path" expect 0 $'startUp Home\nshutDown' "" -u
HXPATH="$work/path" expect 255 "" "Can't load stack hxtools\\.hx" 
"$mkstack" path/hxtools.hx --name hxtools.hx --script logger.hxs || exit 1
HXPATH="$work/path" expect 0 $'startUp Home\npreOpenStack\npreOpenCard\nopenStack\nopenCard\nshutDown' ""
rm path/hxhome.hx path/hxtools.hx
mkdir -p home/stacks
"$mkstack" home/stacks/hxhome.hx --home --name HomeInHome --script logger.hxs || exit 1
expect 0 $'startUp HomeInHome\nshutDown' "" -u
rm home/stacks/hxhome.hx

# A named stack that is nowhere, and a folder with no home stack.
expect 255 "" "^$hx: Can't load stack or script nothere\\.hx$" nothere.hx
expect 255 "" "Can't load stack or script hxhome\\.hx$" -u
# A damaged stack is reported and not run.
head -c 300 named.hx >cut.hx
expect 255 "" "Can't load stack or script cut\\.hx" -u cut.hx

# An event script with a line it cannot read, or one that cannot be read at all, is refused
# before anything runs, whatever it would feed: windows, a stack run with -u, a plain script.
printf 'after 0.2 move 10 10\nafter 0.5\nafter 0.2 quit\n' >bad.events
for args in named.hx "-u named.hx" logger.hxs; do
  # shellcheck disable=SC2086
  HXEVENTS=bad.events expect 255 "" "^bad\\.events:2: can't read event line: after 0\\.5$" $args
done
HXEVENTS=missing.events expect 255 "" "^$hx: can't read event script missing\\.events$" named.hx

# A display that cannot be opened ends the engine before anything runs, with one line that
# names it; without windows (-u, a plain script) no display is needed. The display is one
# that nothing serves: no socket, no lock, no port.
nodisplay=""
for n in $(seq 150 250); do
  if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] \
    || grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null \
    || (exec 3<>"/dev/tcp/127.0.0.1/$((6000 + n))") 2>/dev/null; then
    continue
  fi
  nodisplay=:$n
  break
done
if [ -z "$nodisplay" ]; then
  fail "no free display number between 150 and 250"
else
  DISPLAY=$nodisplay expect 255 "" "^$hx: Can't open display $nodisplay$" named.hx
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "a display that cannot be opened printed: $(cat err.txt)"
  DISPLAY=$nodisplay expect 0 $'startUp Named\nshutDown' "" -u named.hx
  DISPLAY=$nodisplay expect 0 $'startUp script\nshutDown' "" logger.hxs
fi

# A standalone copy runs its own stack and cannot save into itself.
cat >alone.hxs <<'SCRIPT'
on startUp
  put "standalone" && the short name of me & return after url "file:log.txt"
  save me
  put the result & return after url "file:log.txt"
end startUp
SCRIPT
"$mkstack" alone.hx --name Alone --script alone.hxs || exit 1
"$standalone" "$hx" alone.hx path/alonecopy || exit 1
cd path || exit 1
rm -f log.txt
timeout 20 ./alonecopy -u >/dev/null 2>err.txt </dev/null
code=$?
[ "$code" -eq 0 ] || fail "the standalone exited $code: $(cat err.txt)"
[ "$(cat log.txt 2>/dev/null)" = $'standalone Alone\ncan\'t save into standalone' ] \
  || fail "the standalone logged [$(cat log.txt 2>/dev/null)]"
# Started by bare name, it finds its own file along PATH.
cd "$work" || exit 1
rm -f log.txt
PATH="$work/path:$PATH" timeout 20 alonecopy -u >/dev/null 2>err.txt </dev/null
[ "$(head -1 log.txt 2>/dev/null)" = "standalone Alone" ] \
  || fail "the standalone by bare name logged [$(cat log.txt 2>/dev/null)] [$(cat err.txt)]"
# The plain engine is no standalone: its marker names no stack.
"$standalone" "$hx" /dev/null copy2 >/dev/null || fail "a second copy could not be made"

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
