// libFuzzer's entropic schedule weighs every edge of every run against its rare ones: for a
// target whose runs each cover thousands of edges that weighing takes most of the time. A
// target that includes this turns it off unless the command line sets it.
#ifndef HX_FUZZ_ENTROPIC_H
#define HX_FUZZ_ENTROPIC_H

#include <cstring>
#include <vector>

namespace fuzz {

inline void entropicoff(int *argc, char ***argv)
{
    for (int i = 1; i < *argc; i++)
        if (strncmp((*argv)[i], "-entropic=", 10) == 0)
            return;
    static std::vector<char *> args;
    static char off[] = "-entropic=0";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, off);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
}

} // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::entropicoff(argc, argv);
    return 0;
}

#endif
