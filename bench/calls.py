# The same calls as calls.hxs.
def add3(a, b, c):
    return a + b + c


def main():
    s = 0
    for i in range(1, 1000001):
        s = add3(s, i, 1) % 1000033
    print(s)


main()
