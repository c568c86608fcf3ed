// The rows the factories are made of: a keyword code and the maker of its node.
//
// A factory's rows stand in strictly ascending order of code, which the binary search of
// HXN_make_from needs; each table asserts it where it is compiled, so a new row is one line
// in its place.
#ifndef HX_FACTORYTABLE_H
#define HX_FACTORYTABLE_H

#include <cstddef>

#include "system/HXDefs.h"

template <class Node> struct HXN_maker {
    int2 code;
    Node *(*make)();
};

template <class Node, size_t N> constexpr bool HXN_sorted(const HXN_maker<Node> (&rows)[N])
{
    for (size_t i = 1; i < N; i++)
        if (rows[i - 1].code >= rows[i].code)
            return false;
    return true;
}

// A new node for code: its row's, or the plain Node when no row has the code.
template <class Node, size_t N> Node *HXN_make_from(const HXN_maker<Node> (&rows)[N], int2 code)
{
    size_t low = 0, high = N;
    while (low < high) {
        size_t mid = low + (high - low) / 2;
        if (rows[mid].code < code)
            low = mid + 1;
        else
            high = mid;
    }
    return low < N && rows[low].code == code ? rows[low].make() : new Node;
}

#endif
