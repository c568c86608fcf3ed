# Sourced by the tests that drive a real window. It makes the scratch folder $dir and, at
# exit, removes it and stops the X server and the engine ($xpid, $hxpid) when they still
# run. needtools checks for the programs a test uses; startxserver starts Xvfb on the first
# free display and points DISPLAY at it; mapkeys gives characters keys of their own there;
# openwindow runs the engine ($hx) there on a stack; await waits for a condition.
# A loaded machine can be slow at any step: a test waits for what it needs to see, with a
# generous time, and never acts twice for one step.
here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)
dir=$(mktemp -d)
xpid=""
hxpid=""
cleanup() {
  [ -n "$hxpid" ] && kill "$hxpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
# The leak check does not scan thread-local storage here: a library that a display library
# opens late can leave a thread's dynamic TLS table unreadable to it, and it then fails.
export LSAN_OPTIONS="suppressions=$here/../lsan-display.supp:use_tls=0"

needtools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh --test installs it)"; exit 1; }
  done
}

# Runs its arguments as a command until it succeeds or $1 seconds have passed.
await() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -le "$end" ] || return 1
    sleep 0.05
  done
}

# The server keeps its state, a key map among it, when its last client goes, and repeats
# no key however long it is down: on a loaded machine xdotool can be held up between a
# press and its release.
startxserver() {
  Xvfb -displayfd 3 -noreset -r -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xpid=$!
  await 30 test -s "$dir/display" || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
  export DISPLAY=":$(cat "$dir/display")"
}

# Puts each keysym named on a key of its own, one the X server's map leaves empty: called
# before the engine starts, so that it reads the map once. xdotool types a keysym its map
# lacks on a spare key that it takes back at once, and a program that reads that key after
# it was taken back gets no character.
mapkeys() {
  local free sym args=()
  read -r -a free <<<"$(xmodmap -pke | awk 'NF == 3 { printf "%s ", $2 }')"
  for sym in "$@"; do
    [ "${#free[@]}" -gt 0 ] || { echo "no free key for $sym"; exit 1; }
    args+=(-e "keycode ${free[0]} = $sym")
    free=("${free[@]:1}")
  done
  xmodmap "${args[@]}" || { echo "xmodmap could not map $*"; exit 1; }
  local map
  map=$(xmodmap -pke)
  for sym in "$@"; do
    grep -qE "= $sym( |$)" <<<"$map" || { echo "the key map lacks $sym"; exit 1; }
  done
}

# Whether a reader of the clipboard gets the bytes of file $1, as target $2 if given.
clipreads() {
  timeout 10 xclip -o -selection clipboard ${2:+-t "$2"} 2>/dev/null | cmp -s - "$1"
}

# Waits until the clipboard holds what file $1 holds (as target $2 if given): xclip returns,
# or starts serving, before the display has made it the clipboard's holder.
clipholds() {
  await 60 clipreads "$@" || { echo "the clipboard never held what $1 holds"; exit 1; }
}

# Runs the engine on stack $1 in the X server, with its marks in $dir/mark, and waits for its
# window to show and for $dir/mark.ready, which the stack writes once the main loop first
# waits: input sent earlier could come before the window takes it on a loaded machine.
openwindow() {
  HXMARK="$dir/mark" timeout 300 "$hx" "$1" >"$dir/hx.log" 2>&1 &
  hxpid=$!
  timeout 60 xdotool search --sync --onlyvisible --name Halvorix >/dev/null \
    || { echo "no window"; cat "$dir/hx.log"; exit 1; }
  await 60 test -s "$dir/mark.ready" || { echo "the engine never waited"; cat "$dir/hx.log"; exit 1; }
}
