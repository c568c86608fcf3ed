// Whole files: read and written in one piece, the size checked against what was read.
#include "platform/host/HXS_files.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXString.h"
#include "foundation/HXUtilText.h"
#include "platform/host/HXSystem.h"

namespace {

const char *cantopenstring = "can't open file";
const char *readerrorstring = "error reading file";
const char *writeerrorstring = "error writing file";
const char *notfoundstring = "file not found";

void setresult(const char *message)
{
    HXU_setresult(message);
}

// The path with "~" forms expanded; none when it cannot be resolved or holds a NUL byte.
char *resolve(const HXString &path)
{
    return HXS_resolvetext(path);
}

// Fails with "file not found" when nothing is at the path, else with the message.
void noresourcefork(const HXString &path, const char *message)
{
    if (HXnofiles) {
        setresult(cantopenstring);
        return;
    }
    char *resolved = resolve(path);
    struct stat st;
    bool exists = resolved != nullptr && stat(resolved, &st) == 0;
    delete[] resolved;
    setresult(exists ? message : notfoundstring);
}

} // namespace

void HXS_loadfile(HXExecPoint &ep, bool binary)
{
    HXString path = ep.getsvalue();
    char *resolved = HXnofiles ? nullptr : resolve(path);
    ep.clear();
    FILE *f = resolved != nullptr ? fopen(resolved, "rb") : nullptr;
    delete[] resolved;
    struct stat st;
    if (f == nullptr || fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        if (f != nullptr)
            fclose(f);
        setresult(cantopenstring);
        return;
    }
    // Read to the end whatever size the system reports: pipes, devices and /proc files
    // report none.
    IO_header stream(f, 0, 0, nullptr, nullptr, 0, 0);
    IO_stat stat = IO_read_to_eof(&stream, ep);
    fclose(f);
    if (stat != IO_NORMAL) {
        ep.clear();
        setresult(readerrorstring);
        return;
    }
    if (!binary)
        ep.texttobinary();
    setresult(nullptr);
}

void HXS_loadresfile(HXExecPoint &ep)
{
    HXString path = ep.getsvalue();
    char *copy = path.clone();
    ep.clear();
    noresourcefork(HXString(copy), cantopenstring);
    delete[] copy;
}

void HXS_savefile(const HXString &path, HXExecPoint &ep, bool)
{
    char *resolved = HXnofiles ? nullptr : resolve(path);
    FILE *f = resolved != nullptr ? fopen(resolved, "wb") : nullptr;
    delete[] resolved;
    if (f == nullptr) {
        setresult(cantopenstring);
        return;
    }
    if (ep.getformat() == VF_NUMBER)
        ep.tos();
    const HXString &data = ep.getformat() == VF_ARRAY ? HXString() : ep.getsvalue();
    size_t put = data.getlength() != 0 ? fwrite(data.getstring(), 1, data.getlength(), f) : 0;
    bool closed = fclose(f) == 0;
    if (put != data.getlength() || !closed) {
        setresult(writeerrorstring);
        return;
    }
    setresult(nullptr);
}

void HXS_saveresfile(const HXString &path, const HXString &)
{
    noresourcefork(path, cantopenstring);
}

IO_header *HXS_fakeopen(const HXString &s)
{
    return new IO_header(nullptr, 0, 0, nullptr, const_cast<char *>(s.getstring()),
                         s.getlength(), IOF_BORROWED);
}
