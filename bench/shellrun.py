# The same commands as shellrun.hxs, through the shell, output and error together.
import subprocess


def main():
    total = 0
    for _ in range(1000):
        r = subprocess.run("echo hi", shell=True, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
        total += len(r.stdout)
    print(total)


main()
