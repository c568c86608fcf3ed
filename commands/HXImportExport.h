// The import and export commands.
//
// import reads a file into a new object of the default stack (an image, an audio clip, a
// video clip), converts a HyperCard stack into a new stack, or takes a screen snapshot into
// a new image; export writes an image as an image file or into a container, with its mask
// as a PBM file when asked. The formats belong to the image, clip and HyperCard readers and
// writers: these commands open the files, make and place the objects and report failures
// as execution errors.
#ifndef HX_IMPORTEXPORT_H
#define HX_IMPORTEXPORT_H

#include "script/HXStatement.h"

class HXChunk;
class IO_header;

// import <format> from file <path> [with mask <path>] [in <group or card>]
// import snapshot [from [rect <rect>] [of] [stack <window id>] [of] [display <display>]]
class HXImport : public HXStatement {
    uint1 format = 0;
    // A snapshot's rectangle, window id and display; for a file its path and mask path.
    HXExpression *fname = nullptr;
    HXExpression *mname = nullptr;
    HXExpression *dname = nullptr;
    HXChunk *container = nullptr;

    Exec_stat execsnapshot(HXExecPoint &ep);
    Exec_stat execfile(HXExecPoint &ep, const char *path);
    Exec_stat execimage(HXExecPoint &ep, const char *path, IO_header *stream);

public:
    ~HXImport() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// export [<format> | <image>] to file <path> [with mask <path>] [as <format>]
// export [<format> | <image>] to <container> [with mask <path>] [as <format>]
class HXExport : public HXStatement {
    uint1 format = 0;
    HXExpression *fname = nullptr;
    HXExpression *mname = nullptr;
    HXChunk *image = nullptr;
    HXChunk *dest = nullptr;

public:
    ~HXExport() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
