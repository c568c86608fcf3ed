// hx_mkstack: writes a small stack file for the tests through the engine's own writer.
//
//   hx_mkstack OUT NAME SCRIPTFILE [X Y WIDTH HEIGHT]
//
// The stack is a main stack called NAME whose script is the text of SCRIPTFILE, with its
// window at the rectangle given (100,100 300 by 200 without one).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "script/HXVariable.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"

int main(int argc, char *argv[])
{
    if (argc != 4 && argc != 8) {
        fprintf(stderr, "usage: hx_mkstack OUT NAME SCRIPTFILE [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) {
        fprintf(stderr, "hx_mkstack: can't read %s\n", argv[3]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    HXRectangle rect = {100, 100, 300, 200};
    if (argc == 8)
        rect = {(int2)atoi(argv[4]), (int2)atoi(argv[5]), (uint2)atoi(argv[6]),
                (uint2)atoi(argv[7])};

    HXcmd = "hx_mkstack";
    // The records are big-endian whatever the host is.
    const uint2 probe = 1;
    HXswapped = *reinterpret_cast<const uint1 *>(&probe) == 1;
    HXperror = new HXError;
    HXeerror = new HXError;
    HXresult = new HXVariable(HXString("HXresult"));
    HXdispatcher = new HXDispatch;
    HXStack *stack = new HXStack;
    stack->setname(strclone(argv[2]));
    stack->setparent(HXdispatcher);
    stack->setrect(rect);
    HXdispatcher->appendstack(stack);
    int status = 0;
    if (!stack->setscript(strclone(text.str().c_str()))) {
        fprintf(stderr, "hx_mkstack: the script of %s does not parse\n", argv[3]);
        status = 1;
    } else if (HXdispatcher->savestack(stack, HXString(argv[1])) != IO_NORMAL) {
        fprintf(stderr, "hx_mkstack: can't write %s\n", argv[1]);
        status = 1;
    }
    delete HXdispatcher;
    delete HXresult;
    delete HXperror;
    delete HXeerror;
    return status;
}
