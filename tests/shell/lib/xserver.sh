# Sourced by the tests that drive a real window. It makes the scratch folder $dir and, at
# exit, removes it and stops the X server and the engine ($xpid, $hxpid) when they still
# run. needtools checks for the programs a test uses; startxserver starts Xvfb on the first
# free display and points DISPLAY at it; openwindow runs the engine ($hx) there on a stack.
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
export LSAN_OPTIONS="suppressions=$here/../lsan-display.supp"

needtools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh --test installs it)"; exit 1; }
  done
}

startxserver() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xpid=$!
  for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
  [ -s "$dir/display" ] || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
  export DISPLAY=":$(cat "$dir/display")"
}

# Runs the engine on stack $1 in the X server, with its marks in $dir/mark, and waits for its
# window and for $dir/mark.ready, which the stack writes once the main loop first waits:
# input sent earlier could come before the window takes it on a loaded machine.
openwindow() {
  HXMARK="$dir/mark" timeout 60 "$hx" "$1" >"$dir/hx.log" 2>&1 &
  hxpid=$!
  timeout 20 xdotool search --sync --name Halvorix >/dev/null || { echo "no window"; cat "$dir/hx.log"; exit 1; }
  for _ in $(seq 200); do [ -s "$dir/mark.ready" ] && break; sleep 0.1; done
  [ -s "$dir/mark.ready" ] || { echo "the engine never waited"; cat "$dir/hx.log"; exit 1; }
  sleep 0.3
}
