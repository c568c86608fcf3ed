// Text transforms of script values, file paths and colour text.
#include "foundation/HXErrorCodes.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtilText.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"
#include "foundation/HXIO.h"
#include "system/HXS_resources.h"
#include "system/HXSystem.h"
#include "script/HXVariable.h"

namespace {

// HXU_base64encode compares its line length for equality after steps of 4, so another value that
// is not a multiple of 4 would never match and no line would end.
const uint4 BASE64LINE = 72;    // characters in a line of base64, a multiple of 4

const char hexdigits[] = "0123456789ABCDEF";

// A digit of a "%" escape; what is no hexadecimal digit counts as 0.
uint1 hexbits(char c)
{
    int v = HXU_hexvalue(c);
    return v < 0 ? 0 : (uint1)v;
}

} // namespace

bool HXU_base64encode(HXExecPoint &ep)
{
    const HXString &s = ep.getsvalue();
    const uint1 *in = (const uint1 *)s.getstring();
    uint4 n = s.getlength();
    // Each started group of 3 bytes gives 4 characters, plus one line feed per full line: 55 bytes
    // make 19 groups, 76 characters and 1 line feed, so 77. The 64-bit arithmetic keeps a huge
    // length from wrapping before HXU_grow checks it.
    uint64_t chars = ((uint64_t)n + 2) / 3 * 4;
    uint64_t want = chars + chars / BASE64LINE;
    char *out = nullptr;
    uint4 size = 0;
    if (!HXU_grow(out, size, want, want, 0))
        return false;
    char *d = out;
    uint4 linelength = 0;
    for (uint4 i = 0; i < n; i += 3) {
        // The bytes still unread, this one included. Missing bytes of the last group stay as zero
        // bits and their digits become "=": the single byte 0x41 gives bits 0x410000 and the text
        // "QQ==".
        uint4 left = n - i;
        uint4 bits = (uint4)in[i] << 16;
        if (left > 1)
            bits |= (uint4)in[i + 1] << 8;
        if (left > 2)
            bits |= in[i + 2];
        *d++ = lav((uint1)(bits >> 18));
        *d++ = lav((uint1)((bits >> 12) & 0x3F));
        *d++ = left > 1 ? lav((uint1)((bits >> 6) & 0x3F)) : '=';
        *d++ = left > 2 ? lav((uint1)(bits & 0x3F)) : '=';
        linelength += 4;
        if (linelength == BASE64LINE) {
            *d++ = '\n';
            linelength = 0;
        }
    }
    // The input is read from ep's old value up to this point, so the new buffer goes in only after
    // the loop. From here on ep owns it.
    ep.takebuffer(out, size, (uint4)(d - out));
    return true;
}

bool HXU_base64decode(HXExecPoint &ep)
{
    uint4 n;
    char *s = ep.ownedtext(n);
    // A null buffer with length 0 may just be an empty value; only when the value does have a
    // length does it mean that no buffer could be had.
    if (s == nullptr && n == 0 && ep.getsvalue().getlength() != 0)
        return false;
    uint4 w = 0;
    uint4 r = 0;
    bool done = false;
    // Four bytes read give at most three written, so the output never overtakes the input.
    while (!done) {
        uint4 bits = 0;
        uint4 got = 0;
        while (got < 4) {
            // The end test comes first, so s is never read when it is null. The "=" is not
            // consumed, and whatever follows it is ignored.
            if (r == n || s[r] == '=' || s[r] == '\0') {
                done = true;
                break;
            }
            char c = s[r++];
            if (!isvalid(c))
                continue;
            bits = bits << 6 | val(c);
            got++;
        }
        // Moves a short group up to where a full one would lie, so the writes below can use the
        // same shifts. "QQ" leaves 0x410, which becomes 0x410000 and gives the one byte 0x41.
        if (got < 4)
            bits <<= 6 * (4 - got);
        // n digits hold n - 1 whole bytes, so a single leftover digit, with only 6 bits, writes
        // nothing.
        uint4 bytes = got == 4 ? 3 : got == 0 ? 0 : got - 1;
        if (bytes > 0)
            s[w++] = (char)(bits >> 16);
        if (bytes > 1)
            s[w++] = (char)(bits >> 8);
        if (bytes > 2)
            s[w++] = (char)bits;
    }
    ep.setlength(w);
    return true;
}

// Builds the coded text in a separate buffer, since one byte may become six, and replaces ep's
// value only when all of it is written. On failure ep keeps its old value.
bool HXU_urlencode(HXExecPoint &ep)
{
    const HXString &s = ep.getsvalue();
    const uint1 *in = (const uint1 *)s.getstring();
    uint4 n = s.getlength();
    // Most texts grow little; a byte writes at most 6, so 7 free bytes always suffice.
    char *out = nullptr;
    uint4 size = 0;
    uint64_t first = (uint64_t)n + 1 + ((uint64_t)n + 1) / 4;
    if (!HXU_grow(out, size, first < 7 ? 7 : first, first, 0))
        return false;
    uint4 l = 0;
    for (uint4 i = 0; i < n; i++) {
        // The l bytes written so far must survive the growth. Asking for a quarter more each time
        // keeps regrowths few on texts with many escapes. The buffer may move, so positions are
        // kept as the index l and not as a pointer.
        if (size - l < 7
            && !HXU_grow(out, size, (uint64_t)l + 7, (uint64_t)size + size / 4 + 7, l)) {
            // A failed HXU_grow leaves the old buffer in place, and ep has not taken it yet, so it
            // is freed here.
            HXU_freetext(out);
            return false;
        }
        uint1 c = in[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '*' || c == '-' || c == '.' || c == '_')
            out[l++] = (char)c;
        else if (c == ' ')
            out[l++] = '+';
        else if (c == '\n') {
            memcpy(out + l, "%0D%0A", 6);
            l += 6;
        } else {
            out[l++] = '%';
            out[l++] = hexdigits[c >> 4];
            out[l++] = hexdigits[c & 0xF];
        }
    }
    ep.takebuffer(out, size, l);
    return true;
}

// Each step reads at least one byte and writes at most one, so w never passes r and the text can
// be decoded over itself.
bool HXU_urldecode(HXExecPoint &ep)
{
    uint4 n;
    char *s = ep.ownedtext(n);
    if (s == nullptr && n == 0 && ep.getsvalue().getlength() != 0)
        return false;
    uint4 w = 0;
    uint4 r = 0;
    while (r < n) {
        char c = s[r];
        // Needs two bytes after the "%" within the text. "%41" gives 4 << 4 | 1, the byte 0x41,
        // while a final "%4" falls through to the last branch and is copied as it stands.
        if (c == '%' && n - r > 2) {
            char b = (char)(hexbits(s[r + 1]) << 4 | hexbits(s[r + 2]));
            r += 3;
            // Dropping the decoded carriage return turns the "%0D%0A" written by HXU_urlencode
            // back into one line feed.
            if (b != '\r')
                s[w++] = b;
        } else if (c == '+') {
            s[w++] = ' ';
            r++;
        } else if (c == '\r') {
            s[w++] = '\n';
            r++;
            if (r < n && s[r] == '\n')
                r++;
        } else {
            s[w++] = c;
            r++;
        }
    }
    ep.setlength(w);
    return true;
}

// The path only ever gets shorter, so the caller's buffer is always large enough. l follows the
// length, and each memmove counts one byte more to carry the NUL along.
void HXU_fix_path(char *path)
{
    uint4 l = (uint4)strlen(path);
    uint4 p = 0;
    // Every removal re-examines the same position, since what slid there may fold too.
    while (p < l) {
        char *s = path + p;
        if (strncmp(s, "/../", 4) == 0) {
            // Nothing lies above the root, so "/../x" becomes "/x".
            if (p == 0) {
                memmove(path, path + 3, l - 3 + 1);
                l -= 3;
                continue;
            }
            uint4 q = p;    // the start of the previous component
            while (q > 0 && path[q - 1] != '/')
                q--;
            if (p - q == 2 && path[q] == '.' && path[q + 1] == '.') {
                // Only a relative path can lead with "..": it has nothing to fold.
                p++;
                continue;
            }
            if (q == 0) {
                // A relative path's first component: a lone "." goes by itself, any
                // other component goes with its "/../".
                uint4 cut = p == 1 && path[0] == '.' ? 2 : p + 4;
                // "./../x" loses 2 bytes and becomes "../x"; "a/../x" loses 5 and becomes "x". The
                // text before p has gone with the cut, so the scan starts again at 0.
                memmove(path, path + cut, l - cut + 1);
                l -= cut;
                p = 0;
                continue;
            }
            q--;    // its "/"
            // In "/a/b/../c" p is 4 and q is now 2: "/c" slides to position 2, 5 bytes go and
            // "/a/c" is left. The scan goes back to q, where a further "/../" may now stand.
            memmove(path + q, s + 3, l - (p + 3) + 1);
            l -= p + 3 - q;
            p = q;
        } else if (s[0] == '/' && s[1] == '.' && s[2] == '/') {
            memmove(s, s + 2, l - (p + 2) + 1);
            l -= 2;
        } else if (s[0] == '/' && s[1] == '/') {
            memmove(s, s + 1, l - (p + 1) + 1);
            l -= 1;
        } else
            p++;
    }
}

void HXU_get_color(HXExecPoint &ep, const char *name, const HXColor &colour)
{
    if (name != nullptr) {
        ep.copysvalue(name, (uint4)strlen(name));
        return;
    }
    // Three high bytes take at most 11 characters and a NUL, as in "255,255,255".
    char text[24];
    int l = snprintf(text, sizeof text, "%d,%d,%d", colour.red >> 8, colour.green >> 8,
                     colour.blue >> 8);
    ep.copysvalue(text, (uint4)l);
}

bool HXU_change_color(HXColor &colour, char *&name, HXExecPoint &ep, uint2 line, uint2 pos)
{
    // The work is done on copies of the value and the colour, so a text that does not parse leaves
    // ep, colour and name untouched.
    HXExecPoint text(ep);
    HXColor newcolour = colour;
    char *newname = nullptr;
    // The order matters: the array and screen tests must pass before parsecolor is called.
    if (!text.tos() || text.getformat() == VF_ARRAY
        || HXscreen == nullptr || !HXscreen->parsecolor(text.getsvalue(), &newcolour, &newname)) {
        HXeerror->add(EE_PROPERTY_BADCOLOR, line, pos,
                      text.getformat() == VF_ARRAY ? HXString() : text.getsvalue());
        return false;
    }
    // The old colour is released only once the new one has parsed, since there is no way back
    // after this.
    HXscreen->freecolor(colour);
    HXscreen->alloccolor(newcolour, false);
    colour = newcolour;
    // name is a new[] string owned by the caller's field. The new one takes its place, or null
    // when parsecolor set none.
    delete[] name;
    name = newname;
    return true;
}

namespace {

enum Url_scheme { URL_OTHER, URL_FILE, URL_BINFILE, URL_RESFILE };

// The scheme of a URL text and the length of its prefix.
Url_scheme urlscheme(const HXString &url, uint4 &prefix)
{
    static const struct {
        const char *name;
        Url_scheme scheme;
    } schemes[] = {{"file:", URL_FILE}, {"binfile:", URL_BINFILE}, {"resfile:", URL_RESFILE}};
    for (const auto &s : schemes) {
        uint4 l = (uint4)strlen(s.name);
        // The prefix alone names no file.
        if (url.getlength() > l && HXU_strncasecmp(url.getstring(), s.name, l) == 0) {
            prefix = l;
            return s.scheme;
        }
    }
    prefix = 0;
    return URL_OTHER;
}

// Whether a URL goes to the scripts: a scheme longer than one letter (c:foo is a path).
bool scriptedurl(const HXString &url)
{
    // The length test guards the read of the second byte. Apart from that byte a colon may stand
    // anywhere, so "note: x" also counts as having a scheme.
    return url.getlength() > 1 && url.getstring()[1] != ':'
        && memchr(url.getstring(), ':', url.getlength()) != nullptr;
}

} // namespace

void HXU_setresult(const char *text)
{
    if (HXresult == nullptr)
        return;
    // Inline: every read and many commands clear the result.
    if (text == nullptr)
        HXresult->clear();
    else
        HXresult->copysvalue(HXString(text));
}

void HXU_loadfile(HXExecPoint &ep, bool binary)
{
    // path refers to ep's own value, so it must be resolved before ep is cleared. When HXnofiles
    // is set nothing is resolved, and the call ends in the same "can't open file" as a failed
    // open.
    const HXString &path = ep.getsvalue();
    char *resolved = HXnofiles ? nullptr : HXS_resolvetext(path.getstring(), path.getlength());
    ep.clear();
    IO_header *stream = resolved != nullptr && !HXS_exists(resolved, false)
        ? HXS_open(resolved, "rb", false, false, 0) : nullptr;
    delete[] resolved;
    if (stream == nullptr) {
        HXU_setresult("can't open file");
        return;
    }
    // Read to the end whatever size the system reports: pipes, devices and /proc files
    // report none.
    IO_stat stat = IO_read_to_eof(stream, ep);
    (void)HXS_close(stream);   // read only: nothing to lose
    // The content read before the error is thrown away, so a script never takes part of a file for
    // the whole.
    if (stat != IO_NORMAL) {
        ep.clear();
        HXU_setresult("error reading file");
        return;
    }
    // Converting after the whole read means a CR LF pair cannot be split between two reads.
    if (!binary)
        ep.texttobinary();
    HXU_setresult(nullptr);
}

// The last parameter has no name because text and binary data are written alike.
void HXU_savefile(const HXString &path, HXExecPoint &ep, bool)
{
    char *resolved = HXnofiles ? nullptr : HXS_resolvetext(path.getstring(), path.getlength());
    // Mode "wb" empties an existing file at once, so a write that fails later does not bring the
    // old content back.
    IO_header *stream = resolved != nullptr ? HXS_open(resolved, "wb", false, false, 0) : nullptr;
    delete[] resolved;
    if (stream == nullptr) {
        HXU_setresult("can't open file");
        return;
    }
    if (ep.getformat() == VF_NUMBER)
        ep.tos();
    // An array has no text and is saved as an empty file. The conditional makes a temporary
    // HXString, which the reference keeps alive to the end of the function.
    const HXString &data = ep.getformat() == VF_ARRAY ? HXString() : ep.getsvalue();
    IO_stat put = HXS_write(data.getstring(), 1, data.getlength(), stream);
    // Buffered bytes may fail to reach the file only at the close, so its status counts as much as
    // that of the write.
    IO_stat closed = HXS_close(stream);
    HXU_setresult(put != IO_NORMAL || closed != IO_NORMAL ? "error writing file" : nullptr);
}

void HXU_geturl(HXExecPoint &url)
{
    if (url.getformat() == VF_NUMBER || url.getformat() == VF_ARRAY)
        return;
    uint4 prefix;
    Url_scheme scheme = urlscheme(url.getsvalue(), prefix);
    if (scheme != URL_OTHER) {
        const HXString &text = url.getsvalue();
        url.setsvalue(HXString(text.getstring() + prefix, text.getlength() - prefix));
        if (scheme == URL_RESFILE) {
            // For a resfile the result is whatever HXS_loadresfile answers, and url is left empty.
            HXU_setresult(HXS_loadresfile(url.getsvalue().getstring(),
                                          url.getsvalue().getlength()));
            url.clear();
        } else
            HXU_loadfile(url, scheme == URL_BINFILE);
        return;
    }
    HXObject *optr = url.getobj();
    // Without a scheme, or without an object to send the message from, url keeps its text as the
    // value.
    if (!scriptedurl(url.getsvalue()) || optr == nullptr)
        return;
    {
        HXScoped unlocked(HXlockmessages, false);
        // The handler answers through HXurlresult; its errors are reported by the message
        // path.
        (void)optr->message("getURL", HXString(url.getsvalue()));
    }
    // Replaces the URL text by the handler's answer. This stands outside the block, after the
    // scoped change of HXlockmessages has ended.
    if (HXurlresult != nullptr)
        HXurlresult->eval(url, false);
}

void HXU_puturl(HXExecPoint &url, HXExecPoint &data)
{
    if (url.getformat() == VF_ARRAY)
        return;
    // Unlike HXU_geturl, which leaves a number alone, this turns it into text and goes on.
    url.tos();
    uint4 prefix;
    Url_scheme scheme = urlscheme(url.getsvalue(), prefix);
    if (scheme != URL_OTHER) {
        const HXString &text = url.getsvalue();
        HXString path(text.getstring() + prefix, text.getlength() - prefix);
        // A resfile does not use data: only the path goes to HXS_saveresfile, and its answer
        // becomes the result.
        if (scheme == URL_RESFILE)
            HXU_setresult(HXS_saveresfile(path.getstring(), path.getlength()));
        else
            HXU_savefile(path, data, scheme == URL_BINFILE);
        return;
    }
    HXObject *optr = url.getobj();
    if (optr == nullptr)
        return;
    // Converts the caller's data in place. An array stays one and is sent as an empty text; the
    // message carries the data first and the URL second.
    data.tos();
    HXScoped unlocked(HXlockmessages, false);
    // Its errors are reported by the message path.
    (void)optr->message("putURL",
                  data.getformat() == VF_ARRAY ? HXString() : HXString(data.getsvalue()),
                  HXString(url.getsvalue()));
}
