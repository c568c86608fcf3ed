// The in-process clipboard.
#include "screen/HXSysClipboard.h"

// Keeps the clipboard as a list of flavour and data pairs in memory, searched by the flavour's
// text, with at most one entry per flavour.
const char HXtextflavour[] = "TEXT";
const char HXpictureflavour[] = "PNG";

std::vector<std::string> HXMemoryClipboard::flavours()
{
    std::vector<std::string> out;
    for (const auto &item : items)
        out.push_back(item.first);
    return out;
}

bool HXMemoryClipboard::get(const char *flavour, std::string &data)
{
    for (const auto &item : items)
        if (item.first == flavour) {
            data = item.second;
            return true;
        }
    // On a miss, data keeps what the caller had in it.
    return false;
}

bool HXMemoryClipboard::put(const char *flavour, const std::string &data)
{
    for (auto &item : items)
        if (item.first == flavour) {
            // Replacing in place keeps the order: TEXT, PNG, then TEXT again still lists TEXT
            // first.
            item.second = data;
            return true;
        }
    items.emplace_back(flavour, data);
    return true;
}

bool HXMemoryClipboard::clear()
{
    items.clear();
    return true;
}
