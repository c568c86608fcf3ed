# The same file work as fileio.hxs.
import os


def main():
    f = "/tmp/hxbench-fileio-%d" % os.getpid()
    line = "0123456789" * 9 + "abcdefghi\n"
    block = (line * 10000).encode()
    with open(f, "wb") as h:
        for _ in range(100):
            h.write(block)
    with open(f, "rb") as h:
        print(len(h.read()))
    with open(f, "rb") as h:
        total = 0
        for _ in range(100000):
            total += len(h.readline())
        print(total)
        h.seek(50000005)
        print(h.read(10).decode())
        h.seek(0)
        total = 0
        while True:
            chunk = h.read(1000000)
            if not chunk:
                break
            total += len(chunk)
        print(total)
    os.remove(f)


main()
