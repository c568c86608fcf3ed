// A small external of the engine's own, loaded by the externals test: its commands and
// functions call back into the engine through every kind of callback.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "stacks/HXExternalTable.h"

namespace {

// The engine's callback table, indexed by the HXX_ slot numbers. It is null until getXtable stores
// it, so no handler that reaches call may run before that.
const HXExternalCallback *engine = nullptr;
HXExternalFree enginefree = nullptr;
// Counts the calls of idle and is never reset. Its address also goes out through getXtable as the
// value pointer.
int idleticks = 0;

// Copies size() + 1 bytes to take the closing NUL along, so an empty string still yields a
// one-byte block. The block comes from malloc because xfree releases it with free.
char *dup(const std::string &s)
{
    char *c = static_cast<char *>(malloc(s.size() + 1));
    memcpy(c, s.data(), s.size() + 1);
    return c;
}

// Handed out by getXtable, so that text made by dup goes back to the allocator of this library.
void xfree(char *text)
{
    free(text);
}

// A callback's text, or "<none>" when it gave none, with its status.
std::string call(int slot, const char *a1, const char *a2, const char *a3, int &status)
{
    // A callback that leaves the status alone shows as -1 in the output, distinct from one that
    // stored 0.
    status = -1;
    char *r = engine[slot](a1, a2, a3, &status);
    if (r == nullptr)
        return "<none>";
    std::string s = r;
    // The text came from the engine's side, so it goes back through enginefree, not xfree, and
    // only after s holds its own copy.
    enginefree(r);
    return s;
}

std::string call(int slot, const char *a1, const char *a2 = nullptr, const char *a3 = nullptr)
{
    int status;
    std::string s = call(slot, a1, a2, a3, status);
    return s + "/" + std::to_string(status);
}

// The common successful end of a handler: a fresh copy of the text, not passed on, no error. xpass
// and xfail set the three outputs themselves because they need other flags.
void done(char **ret, int *pass, int *error, const std::string &text)
{
    *ret = dup(text);
    *pass = 0;
    *error = 0;
}

void xgreet(char *args[], int n, char **ret, int *pass, int *error)
{
    // With the parameters Ann and Bob this gives "hello Ann (2)"; with none, "hello nobody (0)".
    done(ret, pass, error, std::string("hello ") + (n > 0 ? args[0] : "nobody") + " ("
                               + std::to_string(n) + ")");
}

void xupper(char *args[], int n, char **ret, int *pass, int *error)
{
    std::string s = n > 0 ? args[0] : "";
    // Only the ASCII letters a to z change; other bytes, such as those of accented letters, stay
    // as they are.
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    done(ret, pass, error, s);
}

// Shares the name xBoth with xbothfunction in the table; the differing texts show which of the two
// entries was run.
void xbothcommand(char *[], int, char **ret, int *pass, int *error)
{
    done(ret, pass, error, "the command");
}

void xbothfunction(char *[], int, char **ret, int *pass, int *error)
{
    done(ret, pass, error, "the function");
}

// Gives no text and raises pass, where the other handlers clear it.
void xpass(char *[], int, char **ret, int *pass, int *error)
{
    *ret = nullptr;
    *pass = 1;
    *error = 0;
}

void xfail(char *[], int, char **ret, int *pass, int *error)
{
    *ret = dup("it failed");
    *pass = 0;
    *error = 1;
}

// Variables, globals and expressions of the calling handler.
void xvars(char *[], int, char **ret, int *pass, int *error)
{
    std::string out = "a=" + call(HXX_GET_VARIABLE, "a");
    out += " missing=" + call(HXX_GET_VARIABLE, "nosuchvariable");
    out += " b:" + call(HXX_SET_VARIABLE, "b", "set by the external");
    // Must follow the setting of b, whose new text has 19 characters: with a at 5 and the set
    // successful, the expression comes to 5 * 2 + 19 = 29.
    out += " eval=" + call(HXX_EVAL_EXPR, "a * 2 + the number of chars of b");
    out += " bad=" + call(HXX_EVAL_EXPR, "1 +");
    out += " gNew:" + call(HXX_SET_GLOBAL, "gNew", "made");
    // Reads the global just made under another letter case, so the output shows whether the two
    // spellings reach the same one.
    out += " gNew=" + call(HXX_GET_GLOBAL, "GNEW");
    out += " gNone=" + call(HXX_GET_GLOBAL, "gNoSuchGlobal");
    done(ret, pass, error, out);
}

// Fields of the current card: args are a name and the new text.
void xfield(char *args[], int n, char **ret, int *pass, int *error)
{
    // args[0] and args[1] are both used below, so a shorter call ends here before any callback is
    // made.
    if (n < 2) {
        done(ret, pass, error, "two parameters");
        return;
    }
    std::string out = "byname=" + call(HXX_GET_FIELD_BY_NAME, args[0], "true");
    out += " bynum=" + call(HXX_GET_FIELD_BY_NUM, "1", "");
    out += " bg=" + call(HXX_GET_FIELD_BY_NAME, args[0], "false");
    out += " missing=" + call(HXX_GET_FIELD_BY_NAME, "no such field", "");
    // Comes after the reads, so the texts reported above are those from before the change.
    out += " set:" + call(HXX_SET_FIELD_BY_NAME, args[0], "", args[1]);
    out += " setmissing:" + call(HXX_SET_FIELD_BY_ID, "99999", "", "x");
    out += " image:" + call(HXX_SHOW_IMAGE_BY_NAME, "no such image", "");
    done(ret, pass, error, out);
}

// Bytes with NUL through the _ex forms: reads v and v["k"], writes "a", NUL, "b" to w
// and "e" to w2["key"].
void xbinary(char *[], int, char **ret, int *pass, int *error)
{
    HXExternalString s = {nullptr, 0};
    int status;
    std::string out;
    // The callback's parameters are all char pointers, so the address of s travels as one and the
    // answer is read from s; the returned text is ignored.
    call(HXX_GET_VARIABLE_EX, "v", "", reinterpret_cast<const char *>(&s), status);
    out += "v=" + std::to_string(s.length) + "/" + std::to_string(status);
    // Byte 1 is shown as a number because a NUL put into the output would end the C string that
    // the caller gets. It is read only on status 0, and v must then hold at least two bytes.
    if (status == 0)
        out += std::string(" byte1=") + std::to_string((unsigned char)s.data[1]);
    // Cleared so that a failing second read cannot show the data of the first.
    s = {nullptr, 0};
    call(HXX_GET_VARIABLE_EX, "v2", "k", reinterpret_cast<const char *>(&s), status);
    out += " v2[k]=" + std::string(s.data != nullptr ? s.data : "", s.length) + "/"
           + std::to_string(status);
    // The length is given outright, since counting up to the first NUL would make it 1 instead of
    // 3.
    HXExternalString w = {"a\0b", 3};
    call(HXX_SET_VARIABLE_EX, "w", "", reinterpret_cast<const char *>(&w), status);
    out += " w:" + std::to_string(status);
    HXExternalString e = {"e", 1};
    call(HXX_SET_VARIABLE_EX, "w2", "key", reinterpret_cast<const char *>(&e), status);
    out += " w2:" + std::to_string(status);
    done(ret, pass, error, out);
}

// Arrays: counts the elements of arr, reads them all, and makes made from three values
// without keys.
void xarray(char *[], int, char **ret, int *pass, int *error)
{
    HXExternalArray a = {0, nullptr, nullptr};
    int status;
    // With values and keys null this call serves to learn the count; the second call, given arrays
    // of that size, fetches the elements.
    call(HXX_GET_ARRAY, "arr", "", reinterpret_cast<const char *>(&a), status);
    std::string out = "count=" + std::to_string(a.count) + "/" + std::to_string(status);
    size_t n = a.count;
    // One entry more than the count, so that an empty array still gets room for one.
    HXExternalString *values = new HXExternalString[n + 1];
    char **keys = new char *[n + 1];
    a.values = values;
    a.keys = keys;
    call(HXX_GET_ARRAY, "arr", "", reinterpret_cast<const char *>(&a), status);
    // The keys come in the table's order: list them sorted.
    std::string pairs[64];
    // pairs has 64 places, so an array of 100 elements reports count=100 but lists only 64 of
    // them.
    size_t m = a.count < 64 ? a.count : 64;
    for (size_t i = 0; i < m; i++)
        pairs[i] = std::string(keys[i]) + "=" + std::string(values[i].data, values[i].length);
    // An insertion sort on the whole "key=value" text, compared byte by byte: "10=x" comes before
    // "2=y".
    for (size_t i = 1; i < m; i++)
        for (size_t j = i; j > 0 && pairs[j] < pairs[j - 1]; j--)
            pairs[j].swap(pairs[j - 1]);
    for (size_t i = 0; i < m; i++)
        out += " " + pairs[i];
    // Frees just the two arrays made here; the keys and data they point to are not released by
    // this handler.
    delete[] values;
    delete[] keys;
    HXExternalArray plain = {0, nullptr, nullptr};
    call(HXX_GET_ARRAY, "notanarray", "", reinterpret_cast<const char *>(&plain), status);
    out += " plain=" + std::to_string(plain.count) + "/" + std::to_string(status);
    HXExternalString made[3] = {{"one", 3}, {"two", 3}, {"three", 5}};
    HXExternalArray m3 = {3, made, nullptr};
    call(HXX_SET_ARRAY, "made", "", reinterpret_cast<const char *>(&m3), status);
    out += " made:" + std::to_string(status);
    done(ret, pass, error, out);
}

// Runs its parameter as a command line of the current card.
void xmessage(char *args[], int n, char **ret, int *pass, int *error)
{
    int status;
    // The callback's text is dropped and only its status reported; without a parameter an empty
    // command line is sent.
    call(HXX_CARD_MESSAGE, n > 0 ? args[0] : "", nullptr, nullptr, status);
    done(ret, pass, error, "status " + std::to_string(status));
}

void idle()
{
    idleticks++;
}

void xidle(char *[], int, char **ret, int *pass, int *error)
{
    int status;
    // The number 20 itself is carried in the pointer argument; it is not the address of anything
    // and must not be dereferenced.
    call(HXX_SET_IDLE_RATE, reinterpret_cast<const char *>((intptr_t)20), nullptr, nullptr,
         status);
    // Passes the address of code in this library, which is valid only while the library stays
    // loaded.
    call(HXX_SET_IDLE_FUNC, reinterpret_cast<const char *>(&idle), nullptr, nullptr, status);
    done(ret, pass, error, "installed");
}

// Tells only whether idle has run, not how often, so the answer does not vary with timing.
void xticks(char *[], int, char **ret, int *pass, int *error)
{
    done(ret, pass, error, idleticks > 0 ? "ticked" : "never ticked");
}

// Its parameter, run as a command line, may unload this very library: the text it
// returns afterwards comes from code that must still be there.
void xunload(char *args[], int n, char **ret, int *pass, int *error)
{
    int status;
    call(HXX_CARD_MESSAGE, n > 0 ? args[0] : "", nullptr, nullptr, status);
    done(ret, pass, error, "still here after status " + std::to_string(status));
}

// Each entry pairs a name and a kind letter with its handler. No count goes out with the table, so
// the entry with the empty name must stay last to mark the end. xOdd carries a letter that is
// neither C nor F.
const HXExternalEntry table[] = {
    {"xGreet", "C", nullptr, xgreet, nullptr},
    {"xUpper", "F", nullptr, xupper, nullptr},
    {"xBoth", "F", nullptr, xbothfunction, nullptr},
    {"xBoth", "C", nullptr, xbothcommand, nullptr},
    {"xPass", "C", nullptr, xpass, nullptr},
    {"xFail", "C", nullptr, xfail, nullptr},
    {"xVars", "C", nullptr, xvars, nullptr},
    {"xField", "C", nullptr, xfield, nullptr},
    {"xBinary", "C", nullptr, xbinary, nullptr},
    {"xArray", "C", nullptr, xarray, nullptr},
    {"xMessage", "C", nullptr, xmessage, nullptr},
    {"xIdle", "C", nullptr, xidle, nullptr},
    {"xTicks", "F", nullptr, xticks, nullptr},
    {"xUnload", "C", nullptr, xunload, nullptr},
    {"xOdd", "X", nullptr, xgreet, nullptr},
    {"", nullptr, nullptr, nullptr, nullptr},
};

} // namespace

// The entry point, with C linkage and default visibility so that it can be found under its plain
// name. It takes in the engine's callbacks and free function and gives back the table and xfree,
// so it has to run before any handler.
extern "C" __attribute__((visibility("default"))) void
getXtable(const HXExternalCallback *callbacks, HXExternalFree free, void **value,
          const HXExternalEntry **entries, HXExternalFree *xfreeslot)
{
    engine = callbacks;
    enginefree = free;
    *value = &idleticks;
    *entries = table;
    *xfreeslot = xfree;
}
