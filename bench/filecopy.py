# The same copy as filecopy.hxs.
import os


def main():
    f = os.environ["HXBENCH_FILE"]
    g = "%s.copy.%d" % (f, os.getpid())
    with open(f, "rb") as h:
        data = h.read()
    with open(g, "wb") as h:
        h.write(data)
    print(len(data))
    os.remove(g)


main()
