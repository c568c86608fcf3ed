// Chunk expressions: a container or an object named in script text (word 2 of line 3 of
// field 1, the second button, url tPath, me).
//
// Only what expressions and command target lists need so far is declared here: the parser
// and the resolver arrive with the chunk levels. Until then no chunk parses, and none
// resolves to an object.
#ifndef HX_CHUNK_H
#define HX_CHUNK_H

#include "foundation/HXDefs.h"
#include "script/HXExpression.h"

class HXObject;

class HXChunk : public HXExpression {
    Boolean destination;
    HXChunk *next;      // the next chunk of a command's target list; not owned

public:
    explicit HXChunk(bool dest) : destination(dest), next(nullptr) {}
    // Fails, adding nothing: the caller reports the chunk it could not read.
    Parse_stat parse(HXScriptPoint &, Boolean) override { return PS_ERROR; }
    // The object the chunk names and the id of the card it is seen on (0: the current
    // card); false with object none when nothing is found.
    bool getobj(HXExecPoint &, HXObject *&object, uint4 &part, bool)
    {
        object = nullptr;
        part = 0;
        return false;
    }
    HXChunk *getnext() const { return next; }
    void setnext(HXChunk *c) { next = c; }
};

#endif
