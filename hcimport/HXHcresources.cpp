// Walking a resource fork in memory.
#include "hcimport/HXHcresources.h"

#include <cstring>

namespace {

// The map's fields: its type list and name list offsets, relative to the map.
const uint4 MAP_TYPELIST = 24;
const uint4 MAP_NAMELIST = 26;
const uint4 MAP_SIZE = 30;
const uint4 TYPE_ENTRY = 8;
const uint4 REFERENCE_ENTRY = 12;

} // namespace

bool hc_resources(HXHcbytes fork, std::vector<HXHcresource> &resources)
{
    uint4 dataoffset = fork.u32(0);
    uint4 mapoffset = fork.u32(4);
    if (!fork.has(mapoffset, MAP_SIZE))
        return false;
    HXHcbytes map = fork.sub(mapoffset, fork.size);
    HXHcbytes data = fork.sub(dataoffset, fork.size);
    uint4 typelist = map.u16(MAP_TYPELIST);
    uint4 namelist = map.u16(MAP_NAMELIST);
    uint4 ntypes = (uint4)map.u16(typelist) + 1;
    // Each reference and each resource's bytes have room of their own in a fork: lists or
    // data shared between entries would let a small fork name its bytes over and over.
    size_t maxrefs = map.size / REFERENCE_ENTRY;
    uint64_t databytes = 0;
    for (uint4 t = 0; t < ntypes; t++) {
        uint4 entry = typelist + 2 + t * TYPE_ENTRY;
        if (!map.has(entry, TYPE_ENTRY))
            break;
        uint4 count = (uint4)map.u16(entry + 4) + 1;
        uint4 refs = typelist + map.u16(entry + 6);
        for (uint4 r = 0; r < count; r++) {
            uint4 ref = refs + r * REFERENCE_ENTRY;
            if (!map.has(ref, REFERENCE_ENTRY) || resources.size() >= maxrefs)
                return true;
            HXHcresource res;
            memcpy(res.type, map.data + entry, 4);
            res.id = map.u16(ref);
            uint4 nameoffset = map.u16(ref + 2);
            if (nameoffset != 0xFFFF) {
                HXHcbytes name = map.sub(namelist + nameoffset, 256);
                HXHcbytes chars = name.sub(1, name.u8(0));
                res.named = true;
                res.name.assign((const char *)chars.data, chars.size);
            }
            uint4 at = map.u32(ref + 4) & 0xFFFFFF;
            res.data = data.sub(at + 4, data.u32(at));
            databytes += res.data.size;
            if (databytes > data.size)
                return true;
            resources.push_back(res);
        }
    }
    return true;
}
