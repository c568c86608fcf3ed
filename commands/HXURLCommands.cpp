// load, unload, post, launch and rename.
#include "commands/HXURLCommands.h"

#include "commands/HXOpenCommands.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXUtilText.h"
#include "objects/HXObject.h"
#include "system/HXProcess.h"
#include "system/HXS_stackfiles.h"
#include "system/HXSystem.h"
#include "script/HXControlStructures.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

namespace {

bool evaltext(HXExpression *e, HXExecPoint &ep)
{
    return e->eval(ep) == ES_NORMAL && ep.getformat() != VF_ARRAY && ep.tos();
}

// The word "url" before a URL names nothing more: left, it would make the URL a container
// and fetch it.
void skipurl(HXScriptPoint &sp)
{
    sp.skip_optional(SP_FACTOR, TT_CHUNK, CT_URL);
}

// Sends a URL message to the object whose handler runs, as a script would; what its
// handler does is its own affair.
void sendurl(HXExecPoint &ep, const char *message, HXParameter *params)
{
    HXObject *optr = ep.getobj();
    if (optr != nullptr)
        (void)optr->message(message, params, false, true);
}

} // namespace

// load

HXLoad::HXLoad() : url(nullptr), message(nullptr) {}

HXLoad::~HXLoad()
{
    delete url;
    delete message;
}

Parse_stat HXLoad::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    skipurl(sp);
    if (sp.parseexp(false, true, &url) != PS_NORMAL) {
        HXperror->add(PE_LOAD_BADURL, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) == PS_NORMAL) {
        sp.skip_optional(SP_OPTION, TT_CHUNK);
        if (sp.parseexp(false, true, &message) != PS_NORMAL) {
            HXperror->add(PE_LOAD_BADMESSAGE, sp);
            return PS_ERROR;
        }
    }
    return PS_NORMAL;
}

Exec_stat HXLoad::exec(HXExecPoint &ep)
{
    HXParameter msg;
    HXExecPoint msgep(ep);
    if (message != nullptr) {
        if (!evaltext(message, msgep)) {
            HXeerror->add(EE_LOAD_BADMESSAGEEXP, line, pos);
            return ES_ERROR;
        }
        msg.sets(msgep.getsvalue());
    }
    if (!evaltext(url, ep)) {
        HXeerror->add(EE_LOAD_BADURLEXP, line, pos);
        return ES_ERROR;
    }
    HXParameter where(ep.getsvalue());
    where.setnext(&msg);
    sendurl(ep, HXloadurlstring, &where);
    where.setnext(nullptr);
    return ES_NORMAL;
}

// unload

HXUnload::HXUnload() : url(nullptr) {}

HXUnload::~HXUnload()
{
    delete url;
}

Parse_stat HXUnload::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    skipurl(sp);
    if (sp.parseexp(false, true, &url) != PS_NORMAL) {
        HXperror->add(PE_UNLOAD_BADURL, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXUnload::exec(HXExecPoint &ep)
{
    if (!evaltext(url, ep)) {
        HXeerror->add(EE_UNLOAD_BADURLEXP, line, pos);
        return ES_ERROR;
    }
    HXParameter where(ep.getsvalue());
    sendurl(ep, HXunloadurlstring, &where);
    return ES_NORMAL;
}

// post

HXPost::HXPost() : data(nullptr), url(nullptr), it(nullptr) {}

HXPost::~HXPost()
{
    delete data;
    delete url;
    delete it;
}

Parse_stat HXPost::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.parseexp(false, true, &data) != PS_NORMAL) {
        HXperror->add(PE_POST_BADDATA, sp);
        return PS_ERROR;
    }
    Symbol_type type;
    const LT *te;
    if (sp.next(type) != PS_NORMAL || sp.lookup(SP_FACTOR, te) != PS_NORMAL
        || te->type != TT_TO) {
        HXperror->add(PE_POST_NOTO, sp);
        return PS_ERROR;
    }
    skipurl(sp);
    if (sp.parseexp(false, true, &url) != PS_NORMAL) {
        HXperror->add(PE_POST_BADURL, sp);
        return PS_ERROR;
    }
    return getit(sp, it);
}

Exec_stat HXPost::exec(HXExecPoint &ep)
{
    if (!evaltext(data, ep)) {
        HXeerror->add(EE_POST_BADSOURCEEXP, line, pos);
        return ES_ERROR;
    }
    HXExecPoint where(ep);
    if (!evaltext(url, where)) {
        HXeerror->add(EE_POST_BADDESTEXP, line, pos);
        return ES_ERROR;
    }
    HXParameter what(ep.getsvalue());
    HXParameter to(where.getsvalue());
    what.setnext(&to);
    sendurl(ep, HXposturlstring, &what);
    what.setnext(nullptr);
    if (HXurlresult != nullptr)
        HXurlresult->eval(ep, false);
    else
        ep.clear();
    return it->set(ep, false);
}

// launch

HXLaunch::HXLaunch() : document(nullptr), application(nullptr) {}

HXLaunch::~HXLaunch()
{
    delete document;
    delete application;
}

Parse_stat HXLaunch::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.parseexp(false, true, &application) != PS_NORMAL) {
        HXperror->add(PE_LAUNCH_BADEXP, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) == PS_NORMAL) {
        document = application;
        application = nullptr;
        if (sp.parseexp(false, true, &application) != PS_NORMAL) {
            HXperror->add(PE_LAUNCH_BADEXP, sp);
            return PS_ERROR;
        }
    }
    return PS_NORMAL;
}

Exec_stat HXLaunch::exec(HXExecPoint &ep)
{
    if (HXnofiles) {
        HXeerror->add(EE_OPEN_NOPERM, line, pos);
        return ES_ERROR;
    }
    if (!evaltext(application, ep)) {
        HXeerror->add(EE_LAUNCH_BADAPPEXP, line, pos);
        return ES_ERROR;
    }
    char *program = ep.getsvalue().clone();
    uint2 index;
    if (IO_findprocess(program, index)) {
        delete[] program;
        HXU_setresult("process is already open");
        return ES_NORMAL;
    }
    char *doc = nullptr;
    if (document != nullptr) {
        if (!evaltext(document, ep)) {
            delete[] program;
            HXeerror->add(EE_LAUNCH_BADAPPEXP, line, pos);
            return ES_ERROR;
        }
        doc = ep.getsvalue().clone();
    }
    HXU_setresult(HXS_startprocess(program, doc, HXS_MODE_NEITHER, 0, false));
    delete[] program;
    delete[] doc;
    return ES_NORMAL;
}

// rename

HXRename::HXRename() : source(nullptr), dest(nullptr) {}

HXRename::~HXRename()
{
    delete source;
    delete dest;
}

Parse_stat HXRename::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    sp.skip_optional(SP_OPEN, TT_UNDEFINED, FK_FILE);
    sp.skip_optional(SP_OPEN, TT_UNDEFINED, FK_DIRECTORY);
    if (sp.parseexp(false, true, &source) != PS_NORMAL) {
        HXperror->add(PE_RENAME_BADEXP, sp);
        return PS_ERROR;
    }
    sp.skip_optional(SP_FACTOR, TT_TO, PT_TO);
    if (sp.parseexp(false, true, &dest) != PS_NORMAL) {
        HXperror->add(PE_RENAME_BADEXP, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXRename::exec(HXExecPoint &ep)
{
    if (!evaltext(source, ep)) {
        HXeerror->add(EE_RENAME_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    HXExecPoint to(ep);
    if (!evaltext(dest, to)) {
        HXeerror->add(EE_RENAME_BADDEST, line, pos);
        return ES_ERROR;
    }
    // The names themselves are renamed: a symbolic link, not what it leads to.
    char *from = HXnofiles ? nullptr : HXS_expandtext(ep.getsvalue());
    char *into = HXnofiles ? nullptr : HXS_expandtext(to.getsvalue());
    bool done = from != nullptr && into != nullptr && HXS_rename(from, into);
    delete[] from;
    delete[] into;
    HXU_setresult(done ? nullptr : "can't rename file");
    return ES_NORMAL;
}
