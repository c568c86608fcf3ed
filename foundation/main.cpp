// The engine program: start, run until the engine quits, shut down.
#include <cstdlib>

#include "foundation/HXInit.h"

int main(int argc, char *argv[], char *envp[])
{
    if (!X_init(argc, argv, envp, nullptr))
        exit(-1);
    X_main_loop();
    exit(X_close());
}
