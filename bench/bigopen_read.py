# The raw read beside bigopen.hxs: the stack file's bytes read whole into a fresh buffer,
# timed inside the process as the engine times its open; prints the milliseconds and the
# bytes read.
import sys
import time

t0 = time.perf_counter()
with open(sys.argv[1], "rb") as f:
    data = f.read()
print("%.3f %d" % ((time.perf_counter() - t0) * 1000, len(data)))
