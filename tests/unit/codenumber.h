// The number a code has in its list's text, to compare with the numbers a test reads back
// from the list.
#ifndef HX_TEST_CODENUMBER_H
#define HX_TEST_CODENUMBER_H

#include "foundation/HXErrorCodes.h"

inline int number(Parse_errors code)
{
    return static_cast<int>(code);
}

inline int number(Exec_errors code)
{
    return static_cast<int>(code);
}

#endif
