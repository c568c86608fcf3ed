# The same reading as procread.hxs: the child's pipe read line by line.
import subprocess


def main():
    p = subprocess.Popen(["seq", "1000000"], stdout=subprocess.PIPE)
    n = 0
    last = b""
    while True:
        line = p.stdout.readline()
        if not line:
            break
        n += 1
        last = line
    p.stdout.close()
    p.wait()
    print(n, last.decode().rstrip("\n"))


main()
