// The standard dialogs as modal stacks, and the running of a dialog stack that the answer
// and ask commands share with them.
#include "commands/HXStandardDialogs.h"

#include <cstring>
#include <string>

#include "foundation/HXColors.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "script/HXDebug.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace {

// Runs the standard dialogs as modal stacks. The file, folder, printer and colour functions build
// a request of NUL-separated fields and pass it to HXA_rundialog, which stores it in HXdialogdata,
// opens the dialog stack and reads the reply from the same variable. The callers then set the
// result, and all but the printer dialog put the chosen value into ep. The folder kept here
// outlasts the calls and goes into each file and folder request.
std::string folder;
// True exactly when folder is not empty, so that HXA_getfolder can return null for no folder.
bool hasfolder = false;

std::string text(const HXString &s)
{
    // Copied by length, so NUL bytes inside the text survive.
    return std::string(s.getstring() != nullptr ? s.getstring() : "", s.getlength());
}

// The file dialogs: the request, the stack's reply in ep; "Cancel" for none.
void filedialog(const char *kind, const char *prompt, const std::string &filter,
                const std::string &name, HXExecPoint &ep)
{
    std::string p = prompt != nullptr ? prompt : "";
    // The fields are told apart by position, so unused ones are sent empty and not left out. The
    // prompt fills two of them.
    std::string data = HXA_request({kind, p, p, filter, name, hasfolder ? folder : ""});
    HXExecPoint reply(ep);
    if (!HXA_rundialog(ep, "File Selector", HXString(data.data(), (uint4)data.size()),
                       HXString(), reply)) {
        HXA_result("can't open the file dialog");
        ep.clear();
        return;
    }
    reply.tos();
    const HXString &chosen = reply.getsvalue();
    // A reply of one NUL byte counts as no choice, just like an empty one.
    if (chosen.getlength() == 0 || (chosen.getlength() == 1 && chosen.getstring()[0] == '\0')) {
        HXA_result("Cancel");
        ep.clear();
        return;
    }
    ep.copysvalue(reply.getsvalue().getstring(), reply.getsvalue().getlength());
    HXA_result(nullptr);
}

} // namespace

// Separators go between the fields but not after the last, so "answer printer" with three empty
// fields makes 14 + 3 = 17 bytes. Users must pass the length along, since a C string would end at
// the first NUL.
std::string HXA_request(std::initializer_list<std::string> fields)
{
    std::string out;
    bool first = true;
    for (const std::string &f : fields) {
        if (!first)
            out += '\0';
        out += f;
        first = false;
    }
    return out;
}

void HXA_result(const char *t)
{
    if (HXresult == nullptr)
        return;
    if (t == nullptr)
        HXresult->clear(false);
    else
        HXresult->sets(HXString(t));
}

const char *HXA_getfolder()
{
    // The pointer leads into the stored string and holds only until the folder is set again.
    return hasfolder ? folder.c_str() : nullptr;
}

void HXA_setfolder(const HXString &f)
{
    folder = text(f);
    hasfolder = !folder.empty();
}

// Returns false only when the dialog stack is not found, and reply then holds the request itself.
// In all other cases it returns true, even when the request could not be stored, which leaves an
// empty reply.
bool HXA_rundialog(HXExecPoint &ep, const char *stackname, const HXString &data,
                   const HXString &headless, HXExecPoint &reply)
{
    HXObject *running = ep.getobj();
    // The dialog is looked up from the stack of the running object, or from the default stack when
    // no object is running.
    HXStack *from = running != nullptr ? running->getstack() : HXdefaultstackptr;
    HXStack *dialog = nullptr;
    if (from != nullptr) {
        HXScoped quiet(HXerrorlock, HXerrorlock + 1);
        dialog = from->findstackname(HXString(stackname));
    }
    if (dialog == nullptr) {
        reply.copysvalue(data.getstring(), data.getlength());
        return false;
    }
    HXExecPoint request(ep);
    request.copysvalue(data.getstring(), data.getlength());
    if (HXdialogdata == nullptr || !HXdialogdata->set(request, HXString(), false, false, false)) {
        reply.clear();
        return true;
    }
    {
        HXScoped trace(HXtrace, false);
        // Saved without a new value, so that whatever the dialog makes the default stack is undone
        // at the end of the block.
        HXScoped defaultstack(HXdefaultstackptr);
        HXStack *placer = HXdefaultstackptr;
        // The dialog is placed by the default stack if that is open, else by the top stack, and
        // with neither by its own rectangle.
        if ((placer == nullptr || placer->getopened() == 0) && HXtopstackptr != nullptr)
            placer = HXtopstackptr;
        HXRectangle r = placer != nullptr ? placer->getrect() : dialog->getrect();
        (void)dialog->openrect(r, WM_MODAL);
    }
    if (dialog->getopened() != 0 && (HXscreen == nullptr || HXscreen->windowscreen() == nullptr)) {
        // Without windows nobody can answer a dialog that waits for its user: it closes
        // and its default stands for the reply.
        dialog->close();
        reply.copysvalue(headless.getstring(), headless.getlength());
        return true;
    }
    HXExecPoint stored(ep);
    HXdialogdata->eval(stored, false);
    stored.tos();
    reply.copysvalue(stored.getsvalue().getstring(), stored.getsvalue().getlength());
    return true;
}

bool HXA_interrupted(uint2 line, uint2 pos)
{
    if (HXscreen == nullptr || !HXscreen->abortkey())
        return false;
    // The error is already added when this returns true, so the caller has only to stop.
    HXeerror->add(EE_STATEMENT_ABORT, line, pos);
    return true;
}

void HXA_file(const char *prompt, const char *, HXExecPoint &ep)
{
    // Here ep and the result stay as they were, whereas HXA_ask_file reports "Cancel" in the same
    // case.
    if (HXdontusens)
        return;
    // The types: four characters each, at most four.
    ep.tos();
    std::string types = text(ep.getsvalue());
    // Incomplete types are cut off first: 10 characters become 8, and 21 become 20 and then 16.
    types.resize(std::min<size_t>(types.size() / 4 * 4, 16));
    filedialog("answer file", prompt, types, "", ep);
}

void HXA_folder(const char *prompt, HXExecPoint &ep)
{
    if (HXdontusens)
        return;
    filedialog("answer folder", prompt, "", "", ep);
}

void HXA_ask_file(const char *prompt, const char *defaultname, HXExecPoint &ep)
{
    if (HXdontusens) {
        HXA_result("Cancel");
        ep.clear();
        return;
    }
    filedialog("ask file", prompt, "", defaultname != nullptr ? defaultname : "", ep);
}

void HXA_printer(HXExecPoint &ep)
{
    std::string data = HXA_request({"answer printer", "", "", ""});
    HXExecPoint reply(ep);
    if (!HXA_rundialog(ep, "Page Setup", HXString(data.data(), (uint4)data.size()),
                       HXString("OK"), reply)) {
        HXA_result("can't open printer dialog");
        return;
    }
    reply.tos();
    // Any reply that is not empty counts as accepted, including the "OK" that stands in when there
    // are no windows.
    HXA_result(reply.getsvalue().getlength() == 0 ? "Cancel" : nullptr);
}

void HXA_color(HXExecPoint &ep)
{
    // The start colour: the one given, else the engine's pen colour.
    ep.tos();
    std::string start = text(ep.getsvalue());
    if (start.empty()) {
        char rgb[32];
        // The shift by 8 brings a component down to the range of 0 to 255: 65535 becomes 255 and
        // 32768 becomes 128.
        snprintf(rgb, sizeof rgb, "%d,%d,%d", HXpencolor.red >> 8, HXpencolor.green >> 8,
                 HXpencolor.blue >> 8);
        start = rgb;
    }
    std::string data = HXA_request({"answer color", "", "Choose a color:", start});
    HXExecPoint reply(ep);
    if (!HXA_rundialog(ep, "Color Chooser", HXString(data.data(), (uint4)data.size()),
                       HXString(start.data(), (uint4)start.size()), reply)) {
        HXA_result("Cancel");
        ep.clear();
        return;
    }
    reply.tos();
    HXColor c = {};
    char *name = nullptr;
    // An empty reply, a missing screen or a text that is no colour all end as "Cancel".
    Boolean parsed = reply.getsvalue().getlength() != 0 && HXscreen != nullptr
                     && HXscreen->parsecolor(reply.getsvalue(), &c, &name);
    // parsecolor may hand back an allocated name, which is not needed and is freed whether or not
    // the parse succeeded.
    delete[] name;
    if (!parsed) {
        HXA_result("Cancel");
        ep.clear();
        return;
    }
    char rgb[32];
    int l = snprintf(rgb, sizeof rgb, "%d,%d,%d", c.red >> 8, c.green >> 8, c.blue >> 8);
    ep.copysvalue(rgb, (uint4)l);
    HXA_result(nullptr);
}
