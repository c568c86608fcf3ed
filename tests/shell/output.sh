#!/usr/bin/env bash
# What a script prints is seen when it is printed, not only as the engine ends: each line
# of "put" on a terminal, and "write" to standard output on a file or pipe as well.
# Usage: output.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

cat >tty.hxs <<'EOS'
on startUp
  put "first"
  put "second"
  wait 20 seconds
end startUp
EOS
# seen SCRIPT: runs the engine on a terminal and prints what came out before it ended.
seen() {
  python3 - "$hx" "$1" <<'EOS'
import os, pty, select, signal, sys, time
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], [sys.argv[1], sys.argv[2]])
got = b""
end = time.monotonic() + 10
while b"second" not in got and time.monotonic() < end:
    ready, _, _ = select.select([fd], [], [], 0.1)
    if ready:
        try:
            got += os.read(fd, 4096)
        except OSError:
            break
alive = os.waitpid(pid, os.WNOHANG) == (0, 0)
os.kill(pid, signal.SIGKILL)
os.waitpid(pid, 0)
sys.stdout.write(got.decode("latin-1").replace("\r", "") + ("waiting\n" if alive else "ended\n"))
EOS
}
got=$(seen tty.hxs)
[ "$got" = "$(printf 'first\nsecond\nwaiting')" ] || fail "a terminal: $got"

cat >prompt.hxs <<'EOS'
on startUp
  write "name? " to stdout
  wait 20 seconds
end startUp
EOS
"$hx" prompt.hxs </dev/null >out 2>err &
pid=$!
for _ in $(seq 200); do [ -s out ] && break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null || fail "write: the engine ended"
[ "$(cat out)" = "name? " ] || fail "write: [$(cat out)] before the engine ended"
kill -KILL "$pid"
wait "$pid" 2>/dev/null

[ "$failures" -eq 0 ] || exit 1
exit 0
