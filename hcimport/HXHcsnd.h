// A HyperCard sound: a 'snd ' resource of 8-bit samples, read for an audio clip.
//
// Only sounds with a standard sound header are converted; the sample count and the start
// of the samples come from the resource and are held to its bytes, so a lying count gives
// the samples that are there.
#ifndef HX_HCSND_H
#define HX_HCSND_H

#include <vector>

#include "foundation/HXDLlist.h"
#include "hcimport/HXHcbytes.h"

class HXAudioClip;

class HXHcsnd : public HXDLlist {
public:
    char *name = nullptr;           // owned
    std::vector<uint1> samples;     // signed 8-bit, one channel
    uint2 rate = 0;                 // samples per second, corrected for the base note
    uint2 id = 0;

    HXHcsnd() = default;
    HXHcsnd(const HXHcsnd &) = delete;
    HXHcsnd &operator=(const HXHcsnd &) = delete;
    ~HXHcsnd() override;

    // Fills the record from a 'snd ' resource and takes name (new[], or none); false when
    // the sound is in a form that is not converted.
    bool import(uint4 rid, char *rname, HXHcbytes data);
    // A new audio clip that takes the record's name and samples.
    HXAudioClip *build();

    HXHcsnd *next() const { return static_cast<HXHcsnd *>(HXDLlist::next()); }
};

#endif
