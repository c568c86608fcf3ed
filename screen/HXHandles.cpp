// Checked handles. The low 20 bits are the slot index plus one, the bits above the slot's
// generation, which grows each time the slot is reused (so the same number comes back only
// after 4096 reuses of one slot).
#include "screen/HXHandles.h"

namespace {
constexpr uint4 INDEX_BITS = 20;
constexpr uint4 INDEX_MASK = (1u << INDEX_BITS) - 1;
constexpr uint2 GENERATION_MASK = 0xFFF;
} // namespace

uint4 HXHandletable::add(void *object)
{
    uint4 index;
    if (!freeslots.empty()) {
        index = freeslots.back();
        freeslots.pop_back();
        slots[index].object = object;
    } else {
        if (slots.size() >= INDEX_MASK)
            return 0;
        index = (uint4)slots.size();
        slots.push_back({object, 1});
    }
    uint4 handle = (uint4)slots[index].generation << INDEX_BITS | (index + 1);
    byobject[object] = handle;
    return handle;
}

bool HXHandletable::remove(const void *object)
{
    auto it = byobject.find(object);
    if (it == byobject.end())
        return false;
    uint4 index = (it->second & INDEX_MASK) - 1;
    slots[index].object = nullptr;
    slots[index].generation = (uint2)((slots[index].generation % GENERATION_MASK) + 1);
    freeslots.push_back(index);
    byobject.erase(it);
    return true;
}

void *HXHandletable::find(uint4 handle) const
{
    uint4 index = handle & INDEX_MASK;
    if (index == 0 || index > slots.size())
        return nullptr;
    const Slot &s = slots[index - 1];
    if (s.object == nullptr || s.generation != handle >> INDEX_BITS)
        return nullptr;
    return s.object;
}

uint4 HXHandletable::handleof(const void *object) const
{
    if (object == nullptr)
        return 0;
    auto it = byobject.find(object);
    return it == byobject.end() ? 0 : it->second;
}

std::vector<void *> HXHandletable::objects() const
{
    std::vector<void *> result;
    result.reserve(byobject.size());
    for (const auto &entry : byobject)
        result.push_back(const_cast<void *>(entry.first));
    return result;
}
