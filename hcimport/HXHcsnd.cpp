// The 'snd ' resources of a HyperCard stack.
#include "hcimport/HXHcsnd.h"

#include <cmath>

#include <cstring>

#include "hcimport/HXHcaccess.h"
#include "hcimport/HXHcimport.h"

HXHcsnd::~HXHcsnd()
{
    delete[] name;
}

bool HXHcsnd::import(uint4 rid, char *rname, HXHcbytes data)
{
    id = (uint2)rid;
    delete[] name;
    name = rname;
    hc_raiseid(rid);
    // Format 1 keeps its sound header after one data format and one command; format 2
    // names the header's offset in its one command.
    uint4 h = data.u16(0) == 1 ? 20 : data.u32(10) & 0xFFFF;
    uint4 start = data.u16(0) == 1 ? (data.u32(16) & 0xFFFF) + 22 : h + 22;
    // A standard sound header, whole inside the resource.
    if (!data.has(h, 22) || data.u8(h + 20) != 0)
        return false;
    uint4 rawrate = data.u16(h + 8);
    int4 basenote = data.s8(h + 21);
    uint4 count = data.u32(h + 4);

    // The samples play at the base note: a sound recorded an octave up plays at half rate.
    double corrected = rawrate / pow(1.05946309434, basenote - 60);
    rate = corrected >= 65535.0 ? 65535 : (uint2)corrected;

    HXHcbytes bytes = data.sub(start, count);
    samples.assign(bytes.data, bytes.data + bytes.size);
    for (uint1 &s : samples)
        s = (uint1)(s - 128);
    return true;
}

HXAudioClip *HXHcsnd::build()
{
    HXAudioClip *clip = new HXAudioClip;
    clip->setname(name);
    name = nullptr;
    uint1 *bytes = new uint1[samples.size() > 0 ? samples.size() : 1];
    if (!samples.empty())
        memcpy(bytes, samples.data(), samples.size());
    HXHcaccess::setsound(clip, bytes, (uint4)samples.size(), rate);
    samples.clear();
    return clip;
}
