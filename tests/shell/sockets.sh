#!/usr/bin/env bash
# Sockets between engines and independent peers on loopback: a line server in one engine
# and its client in another, socat and netcat as clients, a datagram from netcat, a server
# that vanishes while its client reads, a flood of connections that leaves no descriptor
# open, an echo server that ends by itself once its peer has closed, and peers holding more
# connections than the engine has descriptors. Every listener takes a free port (port 0)
# and reports it in a file.
# Usage: sockets.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
export HOME=$work
failures=0

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

check() {   # NAME GOT EXPECTED
  [ "$2" == "$3" ] || fail "$1: got [$2], expected [$3]"
}

# waitfile FILE: waits up to 20 s for FILE to hold a line.
waitfile() {
  for ((i = 0; i < 400; i++)); do
    [ -s "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# The server: echoes each line as "echo:" and the line; "quit" closes everything, which
# ends the engine; "count" answers the number of open sockets; "tick" is answered "tock" a
# second later.
cat >server.hxs <<'HXS'
on startUp
  accept connections on port 0 with message "newClient"
  put the openSockets into url ("file:" & $HXTEST_WORK & "/port")
end startUp
on newClient s
  read from socket s until return with message "gotLine"
end newClient
on gotLine s, data
  if data is empty then exit gotLine
  if data is "quit" & return then
    write "bye" & return to socket s
    put the openSockets into all
    repeat for each line x in all
      close socket x
    end repeat
    exit gotLine
  end if
  if data is "count" & return then
    write the number of lines of the openSockets & return to socket s
  else if data is "vanish" & return then
    write "par" to socket s
  else if data is "tick" & return then
    send "tock s" to me in 1 second
  else
    write "echo:" & data to socket s
  end if
  read from socket s until return with message "gotLine"
end gotLine
on tock s
  write "tock" & return to socket s
end tock
on socketClosed s
  if s contains "|" then close socket s
end socketClosed
HXS

export HXTEST_WORK=$work
start_server() {   # NAME: starts a server engine, its port in $port, its id in $server
  rm -f port
  "$hx" server.hxs >"$1.out" 2>&1 &
  server=$!
  pids+=("$server")
  waitfile port || { fail "$1: the server reported no port"; return 1; }
  port=$(cat port)
}

# Two engines: the client reads and writes synchronously.
cat >client.hxs <<'HXS'
on startUp
  put url ("file:" & $HXTEST_WORK & "/port") into port
  put "127.0.0.1:" & port into s
  open socket to s
  write "hello" & return to socket s
  put "[" & the result & "]"
  read from socket s until return
  put it & the result
  write "quit" & return to socket s
  read from socket s for 1 line
  put it
  read from socket s until return
  put "[" & it & "]" & the result
  close socket s
end startUp
HXS
if start_server twoengines; then
  got=$(timeout 20 "$hx" client.hxs 2>&1)
  # The last read meets the server's close: nothing more, with eof.
  check "two engines: the client" "$got" $'[]\necho:hello\nbye\n[]eof'
  wait "$server"
  check "two engines: the server ends once its sockets are closed" "$?" 0
fi

# socat and netcat as clients.
if start_server peers; then
  got=$(printf 'one\ntwo\n' | timeout 10 socat -t 2 - "TCP:127.0.0.1:$port")
  check "socat" "$got" $'echo:one\necho:two'
  got=$(printf 'three\n' | timeout 10 nc -q 1 127.0.0.1 "$port")
  check "netcat" "$got" "echo:three"
  # A server killed while its client waits for the rest of a line: the client gets what
  # had come, with eof.
  cat >vanish.hxs <<'HXS'
on startUp
  put url ("file:" & $HXTEST_WORK & "/port") into port
  put "127.0.0.1:" & port into s
  open socket to s
  write "vanish" & return to socket s
  put "x" into url ("file:" & $HXTEST_WORK & "/reading")
  read from socket s until return
  put it & "|" & the result
  close socket s
end startUp
HXS
  rm -f reading
  "$hx" vanish.hxs >vanish.out 2>&1 &
  client=$!
  pids+=("$client")
  waitfile reading || fail "vanish: the client did not read"
  sleep 0.2
  kill -9 "$server"
  wait "$client"
  check "vanish: the client's exit status" "$?" 0
  check "vanish: what the client read" "$(cat vanish.out)" "par|eof"
fi

# A datagram from netcat is answered from the listener's port.
cat >udp.hxs <<'HXS'
on startUp
  accept datagrams on port 0 with message "gotDatagram"
  put the openSockets into url ("file:" & $HXTEST_WORK & "/port")
end startUp
on gotDatagram sender, data, listener
  write "pong:" & data to socket sender
  wait 0.5 seconds with messages
  close socket listener
end gotDatagram
HXS
rm -f port
"$hx" udp.hxs >udp.out 2>&1 &
udp=$!
pids+=("$udp")
if waitfile port; then
  got=$(printf 'ping' | timeout 10 nc -u -w 1 127.0.0.1 "$(cat port)")
  check "udp: netcat's answer" "$got" "pong:ping"
  wait "$udp"
  check "udp: the engine's exit status" "$?" 0
else
  fail "udp: no port"
fi

# A flood of connections, in batches, each closed by the server: afterwards the engine
# holds the descriptors it held before.
if start_server flood; then
  before=$(ls /proc/"$server"/fd | wc -l)
  python3 - "$port" <<'PY' || fail "flood: the client failed"
import socket, sys
port = int(sys.argv[1])
total, batch = 10000, 250
for first in range(0, total, batch):
    open_ = []
    for i in range(batch):
        c = socket.create_connection(("127.0.0.1", port), timeout=10)
        open_.append(c)
    for c in open_:
        c.close()
c = socket.create_connection(("127.0.0.1", port), timeout=10)
c.sendall(b"count\n")
got = c.makefile().readline()
c.close()
# The listener and this connection are all that is left.
if got.strip() != "2":
    print("open sockets after the flood:", got.strip())
    sys.exit(1)
PY
  after=-1
  for ((i = 0; i < 100; i++)); do
    after=$(ls /proc/"$server"/fd | wc -l)
    [ "$after" -eq "$before" ] && break
    sleep 0.05
  done
  check "flood: descriptors held" "$after" "$before"
  printf 'quit\n' | timeout 10 nc -q 1 127.0.0.1 "$port" >/dev/null
  wait "$server"
fi

# The echo server of the tutorials, whose handler writes back and reads again: once its
# peer has closed, the read then pending gets no message, only socketClosed comes, a read
# made then finds nothing more to come and sends none ("socket closed"), and the engine,
# with its listener closed, ends by itself. Its handler's log, cut short, is printed by
# shutDown.
cat >echo.hxs <<'HXS'
global gLog, gCount
on startUp
  accept connections on port 0 with message "newClient"
  put the openSockets into url ("file:" & $HXTEST_WORK & "/port")
end startUp
on newClient s, listener
  close socket listener
  read from socket s with message "gotEcho"
end newClient
on gotEcho s, data
  write data to socket s
  read from socket s with message "gotEcho"
  add 1 to gCount
  if gCount <= 6 then put "got [" & data & "] [" & the result & "]" & return after gLog
end gotEcho
on socketClosed s
  if s contains "|" then
    read from socket s with message "gotEcho"
    put "closed [" & the result & "]" & return after gLog
  end if
end socketClosed
on shutDown
  put gLog & gCount
end shutDown
HXS
rm -f port
"$hx" echo.hxs >echo.out 2>&1 &
echo=$!
pids+=("$echo")
if waitfile port; then
  python3 - "$(cat port)" <<'PY' || fail "echo: the peer failed"
import socket, sys
c = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=10)
for word in (b"hello", b"world"):
    c.sendall(word)
    got = b""
    while len(got) < len(word):
        got += c.recv(100)
    if got != word:
        print("echoed:", got)
        sys.exit(1)
c.close()
PY
  # The engine ends well within the socket time-out interval (10 s) that a socket left
  # open for answers would wait.
  ended=0
  for ((i = 0; i < 80; i++)); do
    kill -0 "$echo" 2>/dev/null || { ended=1; break; }
    sleep 0.05
  done
  [ "$ended" -eq 1 ] || { fail "echo: the engine did not end by itself"; kill "$echo"; }
  wait "$echo"
  check "echo: the engine's exit status" "$?" 0
  check "echo: what the handlers saw" "$(cat echo.out)" \
    $'got [hello] []\ngot [world] []\nclosed [socket closed]\n2'
else
  fail "echo: no port"
fi

# Peers holding more connections than the engine has descriptors (ulimit -n 256): while
# the listener cannot take the rest, the engine sleeps, a timer comes on time and the
# connections already taken are served; once peers leave, the waiting ones are taken.
rm -f port
(ulimit -n 256 && exec "$hx" server.hxs >limit.out 2>&1) &
limit=$!
pids+=("$limit")
if waitfile port; then
  python3 - "$(cat port)" "$limit" <<'PY' || fail "descriptor limit: see above"
import os, socket, sys, time
port, pid = int(sys.argv[1]), int(sys.argv[2])
failed = False

def fail(what):
    global failed
    print("descriptor limit:", what)
    failed = True

def cpu():
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

def connect():
    return socket.create_connection(("127.0.0.1", port), timeout=20)

def ask(c, line):
    c.sendall(line)
    got = b""
    while not got.endswith(b"\n"):
        more = c.recv(100)
        if not more:
            break
        got += more
    return got

# What the engine does once its descriptors are gone it first does with some left: a
# sanitizer build checks each kind of call the first time it meets it, through a pipe.
first = connect()
if ask(first, b"hi\n") != b"echo:hi\n" or ask(first, b"tick\n") != b"tock\n":
    fail("the first peer was not answered")
c = connect()
ask(c, b"one\n")
c.close()
peers = [connect() for i in range(400)]
deadline = time.time() + 20
while len(os.listdir("/proc/%d/fd" % pid)) < 256 and time.time() < deadline:
    time.sleep(0.05)
if len(os.listdir("/proc/%d/fd" % pid)) < 256:
    fail("the engine did not run out of descriptors")
before = cpu()
time.sleep(2)
used = cpu() - before
# Spinning on the listener took the whole 2 seconds.
if used > 0.5:
    fail("%.2f s of processor time in 2 s" % used)
start = time.time()
got = ask(first, b"tick\n")
took = time.time() - start
if got != b"tock\n" or took > 4:
    fail("a timer of 1 second: %r after %.1f s" % (got, took))
if ask(first, b"again\n") != b"echo:again\n":
    fail("a connection already taken was not served")
for p in peers[:300]:
    p.close()
late = [ask(p, b"late\n") for p in peers[300:]]
if late != [b"echo:late\n"] * 100:
    fail("%d of the 100 waiting connections were answered" % late.count(b"echo:late\n"))
sys.exit(1 if failed else 0)
PY
  kill "$limit" 2>/dev/null
  wait "$limit"
  grep -q "runtime error\|ERROR: AddressSanitizer" limit.out && fail "descriptor limit: $(cat limit.out)"
else
  fail "descriptor limit: no port"
fi

[ "$failures" -eq 0 ] || exit 1
exit 0
