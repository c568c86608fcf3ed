// The execution point: the register through which every script value passes.
//
// It holds one value as text, as a number, as both (then the text is the formatted number,
// or the number read from the text) or as an array, and carries the settings of the running
// handler (number format, delimiters, convertOctals...) and its context (object, handler
// list, handler). The text value is a view: it may point into the owned buffer or anywhere
// else, so whatever it points at must outlive its use. The buffer only grows, in multiples
// of 256 bytes, and is reused across values; it comes from HXU_grow (malloc), which holds
// every value within HX_MAX_VALUE. The operations that grow the text return false when
// they cannot (execution error EE_VALUE_TOOLONG added) and then leave the value alone.
#ifndef HX_EXECPOINT_H
#define HX_EXECPOINT_H

#include <cassert>

#include "system/HXDefs.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXString.h"
#include "foundation/HXUtil.h"

class HXObject;
class HXHandlerlist;
class HXHandler;
class HXVariable;

// What the value holds.
enum Value_format {
    VF_UNDEFINED,   // nothing yet
    VF_STRING,      // text only
    VF_NUMBER,      // number only
    VF_BOTH,        // text and number, equal
    VF_ARRAY        // the array field
};

// Separator byte written by concat when first is false.
enum Ep_concat {
    EC_NONE,        // nothing
    EC_SPACE,       // " "
    EC_COMMA,       // ","
    EC_NULL,        // a NUL byte
    EC_RETURN       // a line feed
};

class HXExecPoint {
    HXObject *curobj;
    HXHandlerlist *curhlist;
    HXHandler *curhandler;
    HXVariable *array;
    char *buffer;
    const char *curobjname;
    uint4 size;
    HXString svalue;
    real8 nvalue;
    uint1 format;
    uint2 nffw;
    uint2 nftrailing;
    uint2 nfforce;
    uint2 cutoff;
    Boolean convertoctals;
    Boolean casesensitive;
    Boolean wholematches;
    Boolean usesystemdate;
    Boolean deletearray;
    char itemdel;
    char columndel;
    char linedel;

    // The settings every handler starts with. Inline, with the constructors: every call of
    // a handler makes an execution point.
    void init() {
        curobj = nullptr;
        curhlist = nullptr;
        curhandler = nullptr;
        array = nullptr;
        buffer = nullptr;
        curobjname = nullptr;
        size = 0;
        svalue.set(nullptr, 0);
        nvalue = 0.0;
        format = VF_UNDEFINED;
        nffw = 8;
        nftrailing = 6;
        nfforce = 0;
        cutoff = 35;
        convertoctals = false;
        casesensitive = false;
        wholematches = false;
        usesystemdate = false;
        deletearray = false;
        itemdel = ',';
        columndel = '\t';
        linedel = '\n';
    }
    void deleteownedarray();
    // Puts the current text at the buffer's start with room for newlength bytes
    // (concat, pad, fill). A grown buffer is freed only after the text was copied.
    bool growtext(uint64_t newlength);

public:
    HXExecPoint() { init(); }
    HXExecPoint(HXObject *op, HXHandlerlist *hlp, HXHandler *hp) {
        init();
        curobj = op;
        curhlist = hlp;
        curhandler = hp;
    }
    // Copies every field but owns nothing: no buffer, no array. The copy's text still points
    // at the source's text until it changes, so the source must outlive that use. Inline,
    // with the destructor: every operator with two operands makes one.
    HXExecPoint(const HXExecPoint &ep)
        : curobj(ep.curobj), curhlist(ep.curhlist), curhandler(ep.curhandler), array(nullptr),
          buffer(nullptr), curobjname(ep.curobjname), size(0),
          // Field by field: the text was mostly just set that way, and one wide load of
          // the view would wait for both of those stores.
          svalue(ep.svalue.getstring(), ep.svalue.getlength()),
          nvalue(ep.nvalue), format(ep.format), nffw(ep.nffw), nftrailing(ep.nftrailing),
          nfforce(ep.nfforce), cutoff(ep.cutoff), convertoctals(ep.convertoctals),
          casesensitive(ep.casesensitive), wholematches(ep.wholematches),
          usesystemdate(ep.usesystemdate), deletearray(false), itemdel(ep.itemdel),
          columndel(ep.columndel), linedel(ep.linedel)
    {
        // The array stays with the source: the copy holds the empty text instead of an
        // array it could not reach.
        if (format == VF_ARRAY) {
            svalue.set(nullptr, 0);
            format = VF_STRING;
        }
    }
    HXExecPoint &operator=(const HXExecPoint &) = delete;
    ~HXExecPoint() {
        if (deletearray)
            deleteownedarray();
        if (buffer != nullptr)
            HXU_freetext(buffer);
    }

    // Context and settings.
    HXObject *getobj() const { return curobj; }
    HXHandlerlist *gethlist() const { return curhlist; }
    HXHandler *gethandler() const { return curhandler; }
    HXVariable *getarray() const { return array; }
    void setobjname(const char *name) { curobjname = name; }
    const char *getcurobjname() const { return curobjname; }
    uint2 getnffw() const { return nffw; }
    uint2 getnftrailing() const { return nftrailing; }
    uint2 getnfforce() const { return nfforce; }
    uint2 getcutoff() const { return cutoff; }
    Boolean getconvertoctals() const { return convertoctals; }
    Boolean getcasesensitive() const { return casesensitive; }
    Boolean getwholematches() const { return wholematches; }
    Boolean getusesystemdate() const { return usesystemdate; }
    char getitemdel() const { return itemdel; }
    char getcolumndel() const { return columndel; }
    char getlinedel() const { return linedel; }
    Value_format getformat() const { return (Value_format)format; }

    // The buffer.
    // At least newsize bytes; old bytes are not kept. None when they cannot be had, after
    // adding the execution error: every caller checks.
    [[nodiscard]] char *getbuffer(uint4 newsize);
    uint4 getbuffersize() const { return size; }
    // Adopts b (size bytes, from HXU_grow); the old buffer is not freed: the caller took it
    // first.
    void setbuffer(char *b, uint4 s) {
        buffer = b;
        size = s;
    }
    // Adopts b (size bytes, from HXU_grow) holding the value's l bytes, freeing the old
    // buffer (which may have held the text that b was made from).
    void takebuffer(char *b, uint4 s, uint4 l) {
        HXU_freetext(buffer);
        setbuffer(b, s);
        setlength(l);
    }
    // The value's text moved to the start of the own buffer, where it may be changed in
    // place; l receives its length.
    char *ownedtext(uint4 &l) {
        if (!grabsvalue()) {
            l = 0;
            return nullptr;
        }
        l = svalue.getlength();
        return buffer;
    }

    // Setting the value.
    void clear();
    void setarray(HXVariable *v, Boolean owned);
    void setsvalue(const HXString &s) {
        svalue = s;
        format = VF_STRING;
    }
    // s must not lie inside this execution point's buffer.
    bool copysvalue(const char *s, uint4 l);
    void setstrlen();
    void setlength(uint4 l) {
        svalue.set(buffer, l);
        format = VF_STRING;
    }
    void setnvalue(real8 n) {
        nvalue = n;
        format = VF_NUMBER;
    }
    void setnvalue(int4 n) { setnvalue((real8)n); }
    void setnvalue(uint4 n) { setnvalue((real8)n); }
    void setnvalue(int2 n) { setnvalue((real8)n); }
    void setnvalue(uint2 n) { setnvalue((real8)n); }
    void setboth(const HXString &s, real8 n) {
        svalue = s;
        nvalue = n;
        format = VF_BOTH;
    }
    void setint(int4 i);
    void setr8(real8 n, uint2 fw, uint2 trailing, uint2 force);

    // Conversions. tos and ntos fail only for the not-a-number mark HX_MAXREAL8;
    // ston fails when the text is not a number (the format is then unchanged).
    bool tos() { return format == VF_NUMBER ? ntos() : true; }
    bool ton() { return format == VF_STRING ? ston() : true; }
    bool ntos();
    bool ston();
    const HXString &getsvalue() {
        if (format == VF_NUMBER)
            ntos();
        return svalue;
    }
    real8 getnvalue() const { return nvalue; }
    // The stored number without reading the text (the caller has run ton()).
    uint4 getuint4() const;
    int4 getint4() const;
    uint2 getuint2() const;

    // Number readers for commands: when the text is not a number they add execution errors
    // 619 and then code at (line, pos) with the text as token, and return false.
    // Integers round half away from zero.
    [[nodiscard]] bool getreal8(real8 &d, uint2 line, uint2 pos, Exec_errors code);
    [[nodiscard]] bool getuint2(uint2 &d, uint2 line, uint2 pos, Exec_errors code);
    [[nodiscard]] bool getint4(int4 &d, uint2 line, uint2 pos, Exec_errors code);
    [[nodiscard]] bool getuint4(uint4 &d, uint2 line, uint2 pos, Exec_errors code);
    // "true" or "false" in any case; anything else adds error code with the text as token.
    [[nodiscard]] bool getboolean(Boolean &d, uint2 line, uint2 pos, Exec_errors code);

    // Settings from the value; on a bad value they add their error and change nothing.
    [[nodiscard]] bool setitemdel(uint2 line, uint2 pos);
    [[nodiscard]] bool setcolumndel(uint2 line, uint2 pos);
    [[nodiscard]] bool setlinedel(uint2 line, uint2 pos);
    [[nodiscard]] bool setcutoff(uint2 line, uint2 pos);
    [[nodiscard]] bool setconvertoctals(uint2 line, uint2 pos);
    [[nodiscard]] bool setcasesensitive(uint2 line, uint2 pos);
    [[nodiscard]] bool setwholematches(uint2 line, uint2 pos);
    [[nodiscard]] bool setusesystemdate(uint2 line, uint2 pos);
    void setnumberformat();

    // Text operations.
    // Moves the text into the buffer when it is elsewhere, before changing it in place.
    bool grabsvalue();
    bool usingbuffer() const {
        return buffer != nullptr && svalue.getstring() >= buffer
            && svalue.getstring() < buffer + size;
    }
    bool changed() const { return buffer != nullptr && svalue.getstring() == buffer; }
    // Appends s, preceded by the separator unless first.
    bool concat(const HXString &s, Ep_concat sep, Boolean first);
    bool concat(uint2 n, Ep_concat sep, Boolean first);
    // Replaces bytes [start, end) of the text by s (s may point anywhere, even here).
    bool insert(const HXString &s, uint4 start, uint4 end);
    // Appends n copies of c; returns the first of them (none when the text cannot grow).
    // The format is kept.
    char *pad(char c, uint4 n);
    // Inserts n copies of c at offset at. The format is kept.
    bool fill(uint4 at, char c, uint4 n);
    void substring(uint4 start, uint4 end) {
        assert(start <= end && end <= svalue.getlength());
        svalue.set(svalue.getstring() + start, end - start);
        format = VF_STRING;
    }
    void tail(uint4 n) {
        assert(n <= svalue.getlength());
        svalue.set(svalue.getstring() + n, svalue.getlength() - n);
        format = VF_STRING;
    }
    bool lower();
    bool upper();
    // CR LF -> LF, other CR -> LF, NUL -> space.
    bool texttobinary();
    // LF -> CR.
    bool binarytotext();
};

#endif
