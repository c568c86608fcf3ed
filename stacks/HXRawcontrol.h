// A control of a kind the engine does not build as an object yet (images, scrollbars,
// graphics, players, EPS objects, colour palettes, magnifiers), kept as the record it was
// read from so that a stack holding one saves without loss.
//
// The record is read twice: its common object record into the object part, so that the
// control has its id, name, rectangle, script and custom properties, takes part in lookups
// and counts by its kind and runs its handlers; and whole as a raw record, which is what is
// written back. Scripts cannot change the object part, since the change would not reach the
// record: setting a property fails with "can't set property". Of what the engine itself
// changes, the id (a copy given a new one) and the rectangle (a group moving its children)
// are written into the record on saving.
//
// HXControl::newcontrol makes these for every control tag without a kind of its own, so a
// kind that joins the control kinds there stops being kept raw. Code must not take one of
// these for an object of its kind: cast by kind only to a kind that is in that table.
#ifndef HX_RAWCONTROL_H
#define HX_RAWCONTROL_H

#include "objects/HXControl.h"

class HXRawrecord;

class HXRawcontrol : public HXControl {
    uint1 tag;
    HXRawrecord *record;    // none until loaded

public:
    explicit HXRawcontrol(uint1 t);
    HXRawcontrol(const HXRawcontrol &source);
    ~HXRawcontrol() override;
    HXRawcontrol &operator=(const HXRawcontrol &) = delete;

    // Whether a record tag is one that these keep.
    static bool keeps(uint1 t);

    Chunk_term gettype() const override;
    const char *gettypestring() override;
    // Adds "can't set property" (360) and fails.
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override;
    // Nothing shows until the kind exists.
    void draw(HXDC *dc, const HXRectangle &dirty) override;
    // The record after its tag; its end is found by the layout of the kind.
    IO_stat load(IO_header *stream, const char *version) override;
    // The tag and the record, with the current id and rectangle.
    IO_stat save(IO_header *stream) override;
    HXControl *clone(Boolean attach, Object_pos where) override;
};

#endif
