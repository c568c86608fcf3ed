// What the record fuzz targets share: a run of records read from bytes, each after its tag,
// the same written again with a tag of no record after them, and the round trip that reads
// back what was written and writes it once more.
#ifndef HX_RECORDFUZZ_H
#define HX_RECORDFUZZ_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/HXIO.h"
#include "tests/fuzz/fuzzsupport.h"

namespace fuzz {

const char *const recordversion = "2.4";

// Hands each tag read from bytes, with the stream after it, to one until it says no more.
template <class Read>
void readtags(const std::string &bytes, Read one)
{
    IO_header stream(nullptr, 0, 0, nullptr, const_cast<char *>(bytes.data()),
                     (uint4)bytes.size(), IOF_BORROWED);
    uint1 tag;
    while (IO_read_uint1(&tag, &stream) == IO_NORMAL && one(tag, &stream)) {
    }
}

// The bytes that write puts on a stream. A record ends at the next tag, as in a stack file,
// so the run ends with one that no record has.
template <class Write>
std::string writeout(Write write)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    IO_header stream(file, 0, 0, nullptr, nullptr, 0, 0);
    write(&stream);
    (void)IO_write_uint1(0, &stream);
    fclose(file);
    std::string out(buffer, size);
    free(buffer);
    return out;
}

// The records of kind T at the start of bytes; a record that fails ends the run, destroyed.
template <class T>
std::vector<T *> readrecords(const std::string &bytes, uint1 tag)
{
    std::vector<T *> out;
    readtags(bytes, [&](uint1 t, IO_header *stream) {
        if (t != tag)
            return false;
        T *o = new T;
        if (o->load(stream, recordversion) != IO_NORMAL) {
            delete o;
            return false;
        }
        out.push_back(o);
        return true;
    });
    return out;
}

template <class T>
std::string writerecords(const std::vector<T *> &objects)
{
    return writeout([&](IO_header *stream) {
        for (T *o : objects)
            if (o->save(stream) != IO_NORMAL)
                break;
    });
}

template <class T>
void freerecords(std::vector<T *> &objects)
{
    for (T *o : objects)
        delete o;
    objects.clear();
}

// Writes what was read from bytes, after exercise has used it, reads that back and writes
// it again: the two writings must be the same bytes.
template <class T, class Exercise>
void roundtrip(const std::string &bytes, uint1 tag, Exercise exercise)
{
    std::vector<T *> first = readrecords<T>(bytes, tag);
    exercise(first);
    std::string once = writerecords(first);
    freerecords(first);
    std::vector<T *> again = readrecords<T>(once, tag);
    std::string twice = writerecords(again);
    freerecords(again);
    samewritings(once, twice);
}

template <class T>
void roundtrip(const std::string &bytes, uint1 tag)
{
    roundtrip<T>(bytes, tag, [](std::vector<T *> &) {});
}

} // namespace fuzz

#endif
