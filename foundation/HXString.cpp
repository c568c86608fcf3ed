// Text views: equality without case and copying out.
#include "foundation/HXString.h"

#include "foundation/HXUtil.h"

bool HXString::equalbytes(const HXString &other) const
{
    return HXU_strncasecmp(sptr, other.sptr, length) == 0;
}

char *HXString::clone() const
{
    char *copy = new char[length + 1];
    if (length != 0)
        memcpy(copy, sptr, length);
    copy[length] = '\0';
    return copy;
}
