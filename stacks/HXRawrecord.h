// Records of a stack file kept as they were read, for kinds the engine does not build as
// objects: a control's (with everything nested in it: an EPS object's image) or a clip's
// record. Cards, groups, buttons and fields are read by their objects, which hand the
// records of the other kinds in them to HXRawcontrol.
//
// A record is walked field by field with the layout of its kind, so that its end is found
// and nothing past it is taken. The fields that older versions lay out otherwise are kept
// in the layout of this version, which the writer writes: a font named in the record
// becomes an entry of the stack's font table, a graphic's dashes and arrow size and an
// EPS object's pages take their later forms. Its fields are kept in file order: numbers and blobs as the bytes read, strings as the text the stream layer
// gives (deciphered, in Mac Roman). Saving writes the numbers back unchanged and every
// string through the current stack key, so a record survives a save under another password
// and a file read as ISO 8859-1 is written in Mac Roman like the rest of the stack. The
// array blobs of custom properties are kept as stored, cipher included.
#ifndef HX_RAWRECORD_H
#define HX_RAWRECORD_H

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"

#include "foundation/HXGeometry.h"

class HXStack;
class IO_header;

class HXRawrecord : public HXDLlist {
public:
    // A field of the record: bytes written as they are, or a string record with a length
    // field of 1, 2 or 4 bytes (length counts the stored NUL; none is length 0).
    enum Item_kind : uint1 { RI_BYTES, RI_STRING1, RI_STRING2, RI_STRING4 };
    struct Item {
        Item_kind kind;
        uint4 length;   // bytes of data; a string's stored length
        char *data;     // owned; none for a string of length 0
    };

private:
    uint1 tag;
    Item *items;
    uint4 nitems;
    uint4 capacity;
    uint4 rectitem;     // the first of the four items of the rectangle

    static constexpr uint4 NO_ITEM = 0xFFFFFFFF;

    friend class HXRawreader;
    void append(Item_kind kind, uint4 length, char *data);
    // Overwrites a number item of size bytes with a value, big-endian.
    void setbytes(uint4 index, uint4 value, uint4 size);
    // Drops the items from index from on.
    void truncate(uint4 from);

public:
    explicit HXRawrecord(uint1 t);
    ~HXRawrecord() override;
    HXRawrecord(const HXRawrecord &) = delete;
    HXRawrecord &operator=(const HXRawrecord &) = delete;

    // Reads the record of a kind after its tag byte, to its end: the first byte that does
    // not belong to it is left in the stream. IO_NORMAL with the new record, else the
    // status of the read that failed (IO_ERROR for a kind this reader does not know or a
    // nesting too deep) and no record.
    // Fonts named by records of older versions join stack's font table (none: index 0).
    static IO_stat load(IO_header *stream, const char *version, uint1 tag, HXRawrecord *&record,
                        HXStack *stack);
    // A record with copies of the same fields.
    HXRawrecord *clone() const;
    // Writes the tag and the fields; the status of the first write that fails.
    IO_stat save(IO_header *stream) const;

    uint1 gettag() const { return tag; }
    // The id and the name of the common object record that opens every kind kept here.
    uint4 getid() const;
    // The name as the record holds it (none when unnamed); owned by the record.
    const char *getname() const;
    // The flags word of the common object record.
    uint4 getflags() const;
    // What the engine changes of a control kept as its record, written into its common
    // object record: its id and its rectangle.
    void setid(uint4 id);
    void setrect(const HXRectangle &r);
    HXRawrecord *next() const { return static_cast<HXRawrecord *>(HXDLlist::next()); }
};

// Whether a tag opens a record that a stack or group holds as a control.
bool HX_is_control_tag(uint1 tag);

#endif
