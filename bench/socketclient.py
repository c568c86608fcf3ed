# The client of bench/sockets.sh, the same for both servers. "line": ROUNDS round trips of
# one line each, every answer checked. "bulk": MEGABYTES of every byte value sent in 64 KB
# writes while a second thread reads the echo back, which must match. Prints the seconds
# from the connection to the last byte back.
#   python3 socketclient.py line|bulk PORT ROUNDS|MEGABYTES
import socket
import sys
import threading
import time
import zlib

mode, port, amount = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
t0 = time.perf_counter()
c = socket.create_connection(("127.0.0.1", port))
if mode == "line":
    f = c.makefile("rb")
    for i in range(amount):
        line = b"line %d of the round trips\n" % i
        c.sendall(line)
        if f.readline() != line:
            sys.exit("wrong answer at round %d" % i)
else:
    block = bytes(range(256)) * 256
    total = amount << 20
    got = [0, 0]

    def reader():
        crc = 0
        while got[0] < total:
            data = c.recv(1 << 20)
            if not data:
                break
            got[0] += len(data)
            crc = zlib.crc32(data, crc)
        got[1] = crc

    t = threading.Thread(target=reader)
    t.start()
    crc = 0
    for sent in range(0, total, len(block)):
        c.sendall(block)
        crc = zlib.crc32(block, crc)
    t.join()
    if got != [total, crc]:
        sys.exit("wrong echo: %d bytes back of %d" % (got[0], total))
c.close()
print("%.4f" % (time.perf_counter() - t0))
