// import and export: the files, the new objects and the errors; the formats are the
// readers' and writers'.
#include "commands/HXImportExport.h"

#include <algorithm>
#include <string>

#include "controls/HXAudioClip.h"
#include "controls/HXEPS.h"
#include "controls/HXVideoClip.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUtil.h"
#include "hcimport/HXHcimport.h"
#include "images/HXImage.h"
#include "objects/HXCard.h"
#include "objects/HXGroup.h"
#include "objects/HXSellist.h"
#include "system/HXS_stackfiles.h"
#include "system/HXStream.h"
#include "system/HXSysState.h"
#include "system/HXSystem.h"
#include "script/HXChunk.h"
#include "script/HXControlStructures.h"
#include "script/HXEnums.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "stacks/HXStack.h"

namespace {

// The word that follows, when it is a row of the import and export formats.
bool formatword(HXScriptPoint &sp, uint1 &format)
{
    Symbol_type type;
    const LT *te;
    if (sp.next(type) != PS_NORMAL)
        return false;
    // A word that is not in the table is put back with backup, and format keeps its old value. The
    // callers take false as a parse error and add their own code.
    if (sp.lookup(SP_EXPORT, te) != PS_NORMAL) {
        sp.backup();
        return false;
    }
    format = (uint1)te->code;
    return true;
}

// Evaluates an expression into a text of its own.
bool evaltext(HXExpression *e, HXExecPoint &ep, std::string &text)
{
    // The expression is evaluated in a second exec point, not in ep, so the caller's ep is not the
    // one that receives the value. The bytes are then copied into text, because value is gone when
    // this returns.
    HXExecPoint value(ep);
    // An array is refused because it has no single text. Failure adds no error here and leaves
    // text as it was; the callers add the error code that fits their clause.
    if (e->eval(value) != ES_NORMAL || value.getformat() == VF_ARRAY || !value.tos())
        return false;
    text.assign(value.getsvalue().getstring(), value.getsvalue().getlength());
    return true;
}

// A script's path as the file's, or none (a NUL in it).
char *resolve(const std::string &text)
{
    // The caller owns the result and frees it with delete[]. It must be ready for nullptr, on
    // which import falls back to the text as written and export fails as if the file could not be
    // opened.
    return HXS_resolvetext(text.data(), (uint4)text.size());
}

} // namespace

// import

HXImport::~HXImport()
{
    // An expression that was not parsed is still nullptr, and deleting nullptr does nothing, so a
    // statement whose parse stopped half way can be destroyed like a complete one.
    delete fname;
    delete mname;
    delete dname;
    delete container;
}

// The format word is read first and picks one of two grammars. A snapshot has optional clauses and
// returns early; the file formats need "from", a word of the open table and a path. Both store
// into the same fname and mname, so exec must look at format before it uses them.
Parse_stat HXImport::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_IMPORT_NOTYPE, sp);
        return PS_ERROR;
    }
    const LT *te;
    if (sp.lookup(SP_EXPORT, te) != PS_NORMAL) {
        HXperror->add(PE_IMPORT_BADTYPE, sp);
        return PS_ERROR;
    }
    format = (uint1)te->code;
    // Without "from" the three expressions stay nullptr, and execsnapshot then passes on its
    // defaults.
    if (format == EX_SNAPSHOT) {
        if (sp.skip_token(SP_FACTOR, TT_FROM) != PS_NORMAL)
            return PS_NORMAL;
        // The && runs parseexp once the keyword has been eaten, so a missing clause is fine but a
        // keyword with no expression after it is an error. The two clauses below work the same
        // way.
        if (sp.skip_token(SP_FACTOR, TT_PROPERTY, P_RECTANGLE) == PS_NORMAL
            && sp.parseexp(false, true, &fname) != PS_NORMAL) {
            HXperror->add(PE_IMPORT_BADFILENAME, sp);
            return PS_ERROR;
        }
        sp.skip_optional(SP_FACTOR, TT_OF);
        if (sp.skip_token(SP_FACTOR, TT_CHUNK, CT_STACK) == PS_NORMAL
            && sp.parseexp(false, true, &mname) != PS_NORMAL) {
            HXperror->add(PE_IMPORT_BADFILENAME, sp);
            return PS_ERROR;
        }
        sp.skip_optional(SP_FACTOR, TT_OF);
        if (sp.skip_token(SP_EXPORT, TT_UNDEFINED, EX_DISPLAY) == PS_NORMAL
            && sp.parseexp(false, true, &dname) != PS_NORMAL) {
            HXperror->add(PE_IMPORT_BADFILENAME, sp);
            return PS_ERROR;
        }
        return PS_NORMAL;
    }
    if (sp.skip_token(SP_FACTOR, TT_FROM) != PS_NORMAL) {
        HXperror->add(PE_IMPORT_NOFROM, sp);
        return PS_ERROR;
    }
    // The word has to be in the open table, but which row it matched is not kept.
    if (sp.next(type) != PS_NORMAL || sp.lookup(SP_OPEN, te) != PS_NORMAL) {
        HXperror->add(PE_IMPORT_NOFILE, sp);
        return PS_ERROR;
    }
    if (sp.parseexp(false, true, &fname) != PS_NORMAL) {
        HXperror->add(PE_IMPORT_BADFILENAME, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) == PS_NORMAL) {
        // The word has to be a known format for the parse to go on, but its code is dropped:
        // execimage opens the mask in one way and hands it to the image's import.
        uint1 maskformat;
        if (!formatword(sp, maskformat)) {
            HXperror->add(PE_IMPORT_NOMASK, sp);
            return PS_ERROR;
        }
        if (sp.parseexp(false, true, &mname) != PS_NORMAL) {
            HXperror->add(PE_IMPORT_BADMASKNAME, sp);
            return PS_ERROR;
        }
    }
    if (sp.skip_token(SP_FACTOR, TT_IN) == PS_NORMAL
        || sp.skip_token(SP_FACTOR, TT_PREP) == PS_NORMAL) {
        // The chunk is stored in the member before it is parsed, so that the destructor frees it
        // when the parse fails.
        container = new HXChunk(false);
        if (container->parse(sp, false) != PS_NORMAL) {
            HXperror->add(PE_CREATE_BADBGORCARD, sp);
            return PS_ERROR;
        }
    }
    return PS_NORMAL;
}

Exec_stat HXImport::exec(HXExecPoint &ep)
{
    if (HXnofiles) {
        HXeerror->add(EE_IMPORT_CANTOPEN, line, pos);
        return ES_ERROR;
    }
    // Importing a stack makes a new stack and puts nothing into the default one, so a missing or
    // locked default stack does not stop it. For the other formats this test also guarantees the
    // HXdefaultstackptr that execfile uses without a check.
    if (format != EX_STACK && (HXdefaultstackptr == nullptr || HXdefaultstackptr->islocked())) {
        HXeerror->add(EE_IMPORT_LOCKED, line, pos);
        return ES_ERROR;
    }
    if (ep.getobj() != nullptr)
        HXU_watchcursor(ep.getobj()->getstack(), false);
    // This must come before fname is evaluated as a path: for a snapshot it is a rectangle, or
    // nullptr when no rectangle was given.
    if (format == EX_SNAPSHOT)
        return execsnapshot(ep);

    std::string text;
    if (!evaltext(fname, ep, text)) {
        HXeerror->add(EE_IMPORT_BADNAME, line, pos);
        return ES_ERROR;
    }
    // When the text does not resolve, it is tried as written. The path has to outlive execfile,
    // which also puts it into its error messages, so it is freed after the call.
    char *path = resolve(text);
    Exec_stat stat = execfile(ep, path != nullptr ? path : text.c_str());
    delete[] path;
    return stat;
}

Exec_stat HXImport::execsnapshot(HXExecPoint &ep)
{
    // The display names the screen the snapshot is of; this engine has the one.
    std::string display;
    if (dname != nullptr && !evaltext(dname, ep, display)) {
        HXeerror->add(EE_IMPORT_BADNAME, line, pos);
        return ES_ERROR;
    }
    // These values go to snapshot when the script gives no rectangle, just as window 0 and a null
    // display do for the other clauses.
    HXRectangle r = {-1, -1, 0, 0};
    if (fname != nullptr) {
        std::string text;
        int2 left, top, right, bottom;
        if (!evaltext(fname, ep, text)
            || !HXU_stoi2x4(HXString(text.data(), (uint4)text.size()), left, top, right, bottom)) {
            HXeerror->add(EE_IMPORT_BADNAME, line, pos);
            return ES_ERROR;
        }
        // The script gives edges, the rectangle holds a size: "10,20,110,70" becomes x 10, y 20,
        // width 100, height 50. Edges in the wrong order are clamped to 0, since a difference of
        // -5 would wrap to 65531 in a uint2.
        r = {left, top, (uint2)std::max(right - left, 0), (uint2)std::max(bottom - top, 0)};
    }
    uint4 window = 0;
    if (mname != nullptr) {
        std::string text;
        if (!evaltext(mname, ep, text)
            || !HXU_stoui4(HXString(text.data(), (uint4)text.size()), window)) {
            HXeerror->add(EE_IMPORT_BADNAME, line, pos);
            return ES_ERROR;
        }
    }
    // The new image is a copy of the template image. It is attached when the snapshot succeeds and
    // deleted otherwise; a snapshot that was not taken leaves no object and is not reported as an
    // error.
    HXImage *image = static_cast<HXImage *>(HXtemplateimage->clone(false, OP_NONE));
    if (image->snapshot(r, window, dname != nullptr ? display.c_str() : nullptr))
        image->attach(OP_CENTER);
    else
        delete image;
    return ES_NORMAL;
}

// Opens the file, lets the reader for the format fill a new object, and closes the stream on every
// way out. Clips, stacks and EPS share the error at the end; images go through execimage, which
// adds its own.
Exec_stat HXImport::execfile(HXExecPoint &ep, const char *path)
{
    IO_header *stream = HXS_open(path, "rb", false, false, 0, true);
    if (stream == nullptr) {
        HXeerror->add(EE_IMPORT_CANTOPEN, line, pos, path);
        return ES_ERROR;
    }
    Exec_stat stat = ES_NORMAL;
    switch (format) {
    case EX_AUDIO_CLIP: {
        // The clip goes to the default stack once its import has worked. Until then nothing else
        // holds it, so a failed import has to delete it here. The video clip and EPS cases follow
        // the same pattern.
        HXAudioClip *clip = new HXAudioClip;
        if (clip->import(path, stream))
            HXdefaultstackptr->appendaclip(clip);
        else {
            delete clip;
            stat = ES_ERROR;
        }
        break;
    }
    case EX_VIDEO_CLIP: {
        HXVideoClip *clip = new HXVideoClip;
        if (clip->import(path, stream))
            HXdefaultstackptr->appendvclip(clip);
        else {
            delete clip;
            stat = ES_ERROR;
        }
        break;
    }
    case EX_STACK: {
        HXStack *stack = nullptr;
        if (hc_import(path, stream, stack) != IO_NORMAL || stack == nullptr)
            stat = ES_ERROR;
        else if (!stack->openrect(stack->getrect(), WM_STACK_STYLE)) {
            (void)HXS_close(stream);
            // The file was read and it is the new stack that did not open, so this returns at once
            // and does not reach the "cannot read" error below.
            return ES_ERROR;
        }
        break;
    }
    case EX_EPS: {
        // There may be no EPS template, in which case a plain object is made.
        HXEPS *eps = HXtemplateeps != nullptr
                         ? static_cast<HXEPS *>(HXtemplateeps->clone(false, OP_NONE))
                         : new HXEPS;
        if (eps->import(path, stream))
            eps->attach(OP_CENTER);
        else {
            delete eps;
            stat = ES_ERROR;
        }
        break;
    }
    default:
        // The image formats report their own failures.
        stat = execimage(ep, path, stream);
        (void)HXS_close(stream);
        return stat;
    }
    (void)HXS_close(stream);
    if (stat != ES_NORMAL)
        HXeerror->add(EE_IMPORT_CANTREAD, line, pos, path);
    return stat;
}

// The container and the mask are settled before the image is cloned, so their errors leave no
// object to undo. The mask is opened and closed here; stream belongs to execfile, which closes it
// after this returns.
Exec_stat HXImport::execimage(HXExecPoint &ep, const char *path, IO_header *stream)
{
    HXObject *parent = nullptr;
    if (container != nullptr) {
        uint4 part;
        if (!container->getobj(ep, parent, part, true) || parent == nullptr
            || (parent->gettype() != CT_GROUP && parent->gettype() != CT_CARD)) {
            HXeerror->add(EE_CREATE_BADBGORCARD, line, pos);
            return ES_ERROR;
        }
    }
    IO_header *mask = nullptr;
    if (mname != nullptr) {
        std::string text;
        // A null maskpath means that the name did not evaluate or did not resolve. Both then count
        // as a mask that cannot be opened, and the message falls back to the text.
        char *maskpath = evaltext(mname, ep, text) ? resolve(text) : nullptr;
        mask = maskpath != nullptr ? HXS_open(maskpath, "rb", false, false, 0, true) : nullptr;
        if (mask == nullptr) {
            HXeerror->add(EE_IMPORT_CANTOPEN, line, pos, maskpath != nullptr ? maskpath : text.c_str());
            delete[] maskpath;
            return ES_ERROR;
        }
        delete[] maskpath;
    }
    // The template is given the container as parent just while it is cloned, then gets its old
    // parent back, so that later imports do not inherit this one's container.
    HXObject *oldparent = HXtemplateimage->getparent();
    if (parent != nullptr)
        HXtemplateimage->setparent(parent);
    HXImage *image = static_cast<HXImage *>(HXtemplateimage->clone(false, OP_NONE));
    HXtemplateimage->setparent(oldparent);
    image->setflag(true, IF_ALWAYS_BUFFER);
    bool ok = image->import(path, stream, mask) == IO_NORMAL;
    // The mask is closed before the result is looked at, so that success and failure both close
    // it.
    if (mask != nullptr)
        (void)HXS_close(mask);
    if (!ok) {
        delete image;
        HXeerror->add(EE_IMPORT_CANTREAD, line, pos, path);
        return ES_ERROR;
    }
    image->attach(OP_CENTER);
    return ES_NORMAL;
}

// export

HXExport::~HXExport()
{
    delete fname;
    delete mname;
    delete image;
    delete dest;
}

Parse_stat HXExport::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_EXPORT_NOTYPE, sp);
        return PS_ERROR;
    }
    const LT *te;
    // The first word is tried as a format, then as "to", and is otherwise taken as the start of an
    // image chunk. In the last two cases it is put back, because the "to" test below or the chunk
    // parser has to read it again. Format stays 0 unless a format word is given here or after
    // "as".
    if (sp.lookup(SP_EXPORT, te) == PS_NORMAL)
        format = (uint1)te->code;
    else if (sp.lookup(SP_FACTOR, te) == PS_NORMAL && te->type == TT_TO)
        // Neither: the selected image or the card's last.
        sp.backup();
    else {
        sp.backup();
        image = new HXChunk(false);
        if (image->parse(sp, false) != PS_NORMAL) {
            HXperror->add(PE_EXPORT_BADTYPE, sp);
            return PS_ERROR;
        }
    }
    if (sp.skip_token(SP_FACTOR, TT_TO) != PS_NORMAL) {
        HXperror->add(PE_EXPORT_NOTO, sp);
        return PS_ERROR;
    }
    // A word of the open table means a file, and anything else is put back and parsed as a
    // container. So a successful parse sets exactly one of fname and dest, and exec relies on that
    // to know where the data goes.
    if (sp.next(type) == PS_NORMAL && sp.lookup(SP_OPEN, te) == PS_NORMAL) {
        if (sp.parseexp(false, true, &fname) != PS_NORMAL) {
            HXperror->add(PE_EXPORT_BADFILENAME, sp);
            return PS_ERROR;
        }
    } else {
        sp.backup();
        dest = new HXChunk(true);
        if (dest->parse(sp, false) != PS_NORMAL) {
            HXperror->add(PE_EXPORT_BADCONTAINER, sp);
            return PS_ERROR;
        }
    }
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) == PS_NORMAL) {
        uint1 maskformat;
        if (!formatword(sp, maskformat)) {
            HXperror->add(PE_EXPORT_NOMASK, sp);
            return PS_ERROR;
        }
        if (sp.parseexp(false, true, &mname) != PS_NORMAL) {
            HXperror->add(PE_EXPORT_BADMASKNAME, sp);
            return PS_ERROR;
        }
    }
    // A format after "as" replaces one given at the start, because both are stored in the same
    // field.
    if (sp.skip_token(SP_FACTOR, TT_PREP, PT_AS) == PS_NORMAL && !formatword(sp, format)) {
        HXperror->add(PE_EXPORT_BADTYPE, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// The image is found first, then the files are opened, then the data is written, and the container
// is set last. An error about the image therefore comes before any file has been created or
// emptied.
Exec_stat HXExport::exec(HXExecPoint &ep)
{
    HXObject *optr = nullptr;
    if (image != nullptr) {
        uint4 part;
        if (!image->getobj(ep, optr, part, true))
            optr = nullptr;
    } else {
        // The selection wins over the card's last image. A selected object that is not an image is
        // therefore an error below, and the card is not searched instead.
        optr = HXselected->getfirst();
        if (optr == nullptr && HXdefaultstackptr != nullptr) {
            HXCard *card = HXdefaultstackptr->getcurcard();
            HXControl *last = card != nullptr ? card->getchild(CT_LAST, HXString(), CT_IMAGE, CT_UNDEFINED)
                                              : nullptr;
            if (last != nullptr && last->getopened() != 0)
                optr = last;
        }
    }
    if (optr == nullptr) {
        HXeerror->add(EE_EXPORT_NOSELECTED, line, pos);
        return ES_ERROR;
    }
    if (optr->gettype() != CT_IMAGE) {
        HXeerror->add(EE_EXPORT_NOTANIMAGE, line, pos);
        return ES_ERROR;
    }
    HXImage *iptr = static_cast<HXImage *>(optr);

    std::string filetext, masktext;
    char *path = nullptr, *maskpath = nullptr;
    IO_header *stream = nullptr, *mask = nullptr;
    // The image stream is left out on purpose: its close has a result that matters, and it must be
    // checked and closed before path is freed.
    auto cleanup = [&]() {
        if (mask != nullptr)
            (void)HXS_close(mask);
        delete[] path;
        delete[] maskpath;
    };
    if (fname != nullptr) {
        if (!evaltext(fname, ep, filetext)) {
            HXeerror->add(EE_EXPORT_BADNAME, line, pos);
            return ES_ERROR;
        }
        path = resolve(filetext);
        // Opening with "wb" creates the file or empties an existing one. When files are forbidden
        // by HXnofiles the open is not tried and counts as failed.
        stream = path != nullptr && !HXnofiles ? HXS_open(path, "wb", false, false, 0) : nullptr;
        if (stream == nullptr) {
            HXeerror->add(EE_EXPORT_CANTOPEN, line, pos, filetext.c_str());
            cleanup();
            return ES_ERROR;
        }
    }
    if (mname != nullptr) {
        bool named = evaltext(mname, ep, masktext);
        maskpath = named ? resolve(masktext) : nullptr;
        mask = maskpath != nullptr && !HXnofiles ? HXS_open(maskpath, "wb", false, false, 0) : nullptr;
        if (mask == nullptr) {
            // The image file is already open by now, so a mask that fails must undo it.
            // HXS_isopenfile compares the path with the open stream, so it is asked before the
            // close, and the unlink follows the close.
            if (stream != nullptr) {
                // The image file was made for this export alone.
                bool ours = HXS_isopenfile(path, stream);
                (void)HXS_close(stream);
                if (ours)
                    (void)HXS_unlink(path);
            }
            HXeerror->add(named ? EE_EXPORT_CANTOPEN : EE_EXPORT_BADNAME, line, pos,
                          named ? masktext.c_str() : nullptr);
            cleanup();
            return ES_ERROR;
        }
    }
    // With a container as destination stream is nullptr, and the exported bytes are taken from
    // this exec point instead of a file.
    HXExecPoint data(ep);
    bool ok = iptr->exportimage(stream, mask, data, format) == IO_NORMAL;
    if (stream != nullptr) {
        // A failed export takes away the file it wrote, and only that: the path may name
        // a device or a pipe, which must stay.
        bool ours = HXS_isopenfile(path, stream);
        // The close stands first in the && so that it runs even after a failed export. Its result
        // counts too, because buffered data may fail to reach the disk until then.
        ok = HXS_close(stream) == IO_NORMAL && ok;
        if (!ok && ours)
            (void)HXS_unlink(path);
    }
    // The container is set after a successful export, so a failed one leaves its old contents
    // alone.
    if (ok && dest != nullptr)
        ok = dest->set(data, PT_INTO);
    cleanup();
    if (!ok) {
        HXeerror->add(EE_EXPORT_CANTWRITE, line, pos, filetext.c_str());
        return ES_ERROR;
    }
    return ES_NORMAL;
}
