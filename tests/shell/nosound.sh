#!/usr/bin/env bash
# A machine without a sound card, as SDL finds one by its own choice of driver: no sound
# server to reach and ALSA with no card, told by a configuration without one and, where
# this machine has none, by ALSA's own. A beep is silent and beep 3 still waits half a
# second between its beeps, a sound plays silently to its end, and standard error holds the
# engine's own lines only, none of the sound library's. Where ALSA opens a device (a file
# here) the beep goes to it, and what ALSA writes while it plays still comes.
# Usage: nosound.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# SDL opens its sound libraries late, and they start threads: the leak check at the
# engine's exit leaves out thread-local storage, which such a late open can leave
# unreadable to it (as xserver.sh does), and so what the libraries hold there.
export LSAN_OPTIONS="suppressions=$here/../lsan-sound.supp:use_tls=0:print_suppressions=0"

mkdir run
: >empty.conf
# An 8-bit AU file of eight samples.
printf '.snd\0\0\0\030\0\0\0\010\0\0\0\002\0\0\037\100\0\0\0\001\020\040\060\100\060\040\020\0' >tone.au
cat >beeps.hxs <<'SCRIPT'
on startUp
  put the milliseconds into t
  beep
  beep 3
  put the milliseconds - t >= 900
  play "tone.au"
  wait until the sound is "done" with messages
  put the sound
  put 1 + "x"
end startUp
SCRIPT
# Runs the script with the user's settings but for ALSA's configuration ("" for its own).
run() {
  local config=$1
  env -u SDL_AUDIODRIVER -u AUDIODEV HOME="$tmp" XDG_RUNTIME_DIR="$tmp/run" \
    PULSE_SERVER="unix:$tmp/run/none" ${config:+ALSA_CONFIG_PATH="$config"} \
    timeout 60 "$hx" beeps.hxs >out.txt 2>err.txt </dev/null
}

configs=("$tmp/empty.conf")
[ -e /dev/snd ] || configs+=("")
for config in "${configs[@]}"; do
  what=${config:-"ALSA's own configuration"}
  run "$config"
  code=$?
  [ "$code" -eq 1 ] || fail "$what: exit status $code"
  [ "$(cat out.txt)" = "$(printf 'true\ndone')" ] || fail "$what: output [$(cat out.txt)]"
  expected="$hx: Script execution error at line 9, column 7"
  [ "$(cat err.txt)" = "$expected" ] || fail "$what: standard error [$(head -c 600 err.txt)]"
done

# ALSA with a device: a file the beep is written to, then one in no folder, whose failing
# writes ALSA reports as the sound plays.
for target in "$tmp/out.raw" "$tmp/no/such/folder/out.raw"; do
  printf 'pcm.null {\n  type null\n}\npcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n}\n' \
    "$target" >file.conf
  rm -f out.raw
  run "$tmp/file.conf"
  [ "$(head -1 out.txt)" = true ] || fail "$target: output [$(cat out.txt)]"
  if [ "$target" = "$tmp/out.raw" ]; then
    [ -s out.raw ] || fail "the beep did not reach ALSA's file"
    grep -v "Script execution error" err.txt | grep . && fail "a device that opens: standard error"
  else
    grep -q "^ALSA lib .*write failed" err.txt || fail "ALSA's report of its writes: [$(head -c 600 err.txt)]"
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "nosound: all passed"
