// The video clip: the bytes of a movie file kept whole inside a stack, with an optional
// frame rate, a scale and the "dontRefresh" flag. It never shows itself: the play command
// writes its bytes to a temporary file and gives that to a disposable player.
#ifndef HX_VIDEOCLIP_H
#define HX_VIDEOCLIP_H

#include "objects/HXObject.h"

// The flags word bits of a video clip.
#define VC_FRAME_RATE 0x4000        // a frame rate is set
#define VC_SCALE 0x8000             // a scale is set (the record stores it)
#define VC_DONT_REFRESH 0x10000

class HXVideoClip : public HXObject {
    friend struct HXVideoClipProps;

    real8 scale = 1.0;
    uint2 framerate = 0;
    uint1 *data = nullptr;          // owned
    uint4 size = 0;

public:
    HXVideoClip() = default;
    HXVideoClip(const HXVideoClip &source);
    ~HXVideoClip() override;
    HXVideoClip &operator=(const HXVideoClip &) = delete;
    HXVideoClip *clone() const { return new HXVideoClip(*this); }

    Chunk_term gettype() const override;
    const char *gettypestring() override;
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override;
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override;
    Boolean cut(Boolean home) override;
    Boolean copy(Boolean home) override;
    Boolean del() override;
    void paste(HXObject *&pasted) override;

    // Reads the whole open file, named by the last component of path; true when read.
    Boolean import(const char *path, IO_header *stream);
    // A new temporary file holding the data, the caller's to delete (new[] path); none
    // without data or when it cannot be written.
    char *getfile();
    real8 getscale() const { return scale; }
    uint4 getsize() const { return size; }

    // The record after its tag (21).
    IO_stat save(IO_header *stream);
    IO_stat load(IO_header *stream, const char *version);

    HXVideoClip *next() const { return static_cast<HXVideoClip *>(HXDLlist::next()); }
};

// A new empty temporary file for writing, its path (new[]) in path; none when none can be
// made. The engine's movies and recordings go there.
IO_header *HX_opentempfile(char *&path);

#endif
