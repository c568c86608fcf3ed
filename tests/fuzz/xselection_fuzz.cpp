// libFuzzer target for what the X selection layer reads from other programs: the first
// byte picks an INCR transfer and the text form, the second the size limit; then come
// properties as an owner would set them (a format code, a length, the bytes), the first
// the answer, the rest the pieces. The value must stay within the limit, a failed or
// finished transfer must take nothing more, target lists must be cut and give only known
// flavours, and text must come back as the engine's, its own form again when sent out.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "screen/HXXTransfer.h"

namespace {

// A property as Xlib hands it over: bytes, shorts or longs by format.
struct Prop {
    int format;
    std::vector<unsigned char> buffer;
    size_t nitems;
};

Prop prop(uint8_t code, const uint8_t *data, size_t size)
{
    static const int formats[4] = {8, 16, 32, 7};
    Prop p;
    p.format = formats[code & 3];
    size_t each = p.format == 8 ? 1 : p.format == 16 ? sizeof(short) : sizeof(long);
    p.nitems = p.format == 7 ? 0 : size / each;
    p.buffer.assign(data, data + size);
    p.buffer.resize(p.nitems * each + 1);
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    bool incr = (data[0] & 1) != 0, latin1 = (data[0] & 2) != 0;
    size_t limit = ((size_t)data[1] + 1) * 16;
    HXXReceive in(limit);
    size_t at = 2;
    bool first = true;
    HXXReceive::State before = HXXReceive::MORE;
    while (at + 2 <= size) {
        size_t n = std::min((size_t)data[at + 1], size - at - 2);
        Prop p = prop(data[at], data + at + 2, n);
        at += 2 + n;
        HXXReceive::State s = first ? in.first(incr, p.format, p.buffer.data(), p.nitems)
                                    : in.piece(p.format, p.buffer.data(), p.nitems);
        first = false;
        if (in.value().size() > limit || (before != HXXReceive::MORE && s != HXXReceive::FAILED))
            __builtin_trap();
        before = s;
    }

    Prop list = prop(2, data, size);
    std::vector<unsigned long> atoms = HXX_atoms(32, list.buffer.data(), list.nitems);
    if (atoms.size() != std::min(list.nitems, HX_XSEL_MAXTARGETS))
        __builtin_trap();
    std::vector<HXXTarget> known = {{atoms.empty() ? 1 : atoms[0], "PNG"}, {31, "TEXT"}};
    std::vector<std::string> flavours = HXX_flavours(atoms, known);
    if (flavours.size() > 2 || (flavours.size() == 2 && flavours[0] == flavours[1]))
        __builtin_trap();
    for (const std::string &f : flavours)
        if (f != "PNG" && f != "TEXT")
            __builtin_trap();

    std::string text = HXX_enginetext(std::string((const char *)data, size), latin1);
    if (text.find('\n') != std::string::npos || text.find('\0') != std::string::npos)
        __builtin_trap();
    if (HXX_enginetext(HXX_utf8text(text), false) != text
        || HXX_latin1text(text).size() != HXX_enginetext(HXX_latin1text(text), true).size())
        __builtin_trap();
    return 0;
}
