// Locale-aware text comparison over the C library's collation.
#include "platform/host/HXS_text.h"

#include <cstring>

// strcoll needs NUL-terminated texts: short keys are copied onto the stack, longer ones
// onto the heap.
int HXS_international_compare(const char *a, uint4 alength, const char *b, uint4 blength)
{
    char abuf[256];
    char bbuf[256];
    char *ac = alength < sizeof abuf ? abuf : new char[alength + 1];
    char *bc = blength < sizeof bbuf ? bbuf : new char[blength + 1];
    if (alength != 0)
        memcpy(ac, a, alength);
    ac[alength] = '\0';
    if (blength != 0)
        memcpy(bc, b, blength);
    bc[blength] = '\0';
    int result = strcoll(ac, bc);
    if (ac != abuf)
        delete[] ac;
    if (bc != bbuf)
        delete[] bc;
    return result;
}
