# The same reading as fileread.hxs.
import os


def main():
    with open(os.environ["HXBENCH_FILE"], "rb") as h:
        data = h.read()
    print(len(data))


main()
