// The resources of a Mac resource fork held in memory.
//
// The fork is read through the offsets it stores: its data area and map, the map's type
// list and name list, each type's reference list. Every offset is held to the fork: data
// or a name outside it reads as empty, and the walk ends at the first entry outside it, or
// once the references or their bytes would take more room than the fork has.
#ifndef HX_HCRESOURCES_H
#define HX_HCRESOURCES_H

#include <string>
#include <vector>

#include "hcimport/HXHcbytes.h"

struct HXHcresource {
    char type[5] = {0, 0, 0, 0, 0};
    uint2 id = 0;
    bool named = false;
    std::string name;
    HXHcbytes data;     // the resource's bytes, inside the fork
};

// The fork's resources in map order; false when it holds no map.
bool hc_resources(HXHcbytes fork, std::vector<HXHcresource> &resources);

#endif
