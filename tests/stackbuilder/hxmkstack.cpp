// hxmkstack: writes a stack file from the command line, for the examples and the tests.
//
//   hxmkstack OUT [--home] STACK [--substack STACK]...
//   STACK: [--name NAME] [--script FILE] [--card NAME]... [--controls]
//
// --script takes the stack's script from a file; --card adds a card; --controls adds one
// record of every control and clip kind, kept by the engine as read.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/stackbuilder/HXStackBuilder.h"

namespace {

struct Built {
    hxbuild::Stack stack;
    std::string name, script, records;
    uint32_t nextid = 1002;
};

bool readfile(const char *path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUT [--home] [--name N] [--script FILE] [--card N]... "
                        "[--controls] [--substack N ...]...\n", argv[0]);
        return 2;
    }
    bool home = false;
    std::vector<Built> stacks(1);
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        Built &cur = stacks.back();
        bool hasvalue = i + 1 < argc;
        if (a == "--home")
            home = true;
        else if (a == "--name" && hasvalue)
            cur.name = argv[++i];
        else if (a == "--script" && hasvalue) {
            if (!readfile(argv[++i], cur.script)) {
                fprintf(stderr, "%s: can't read %s\n", argv[0], argv[i]);
                return 1;
            }
        } else if (a == "--card" && hasvalue)
            cur.records += hxbuild::card(cur.nextid++, argv[++i], {});
        else if (a == "--controls") {
            cur.records += hxbuild::button(cur.nextid, "Button", "Label");
            cur.records += hxbuild::field(cur.nextid + 1, "Field");
            cur.records += hxbuild::group(cur.nextid + 2, "Group");
            cur.records += hxbuild::others(cur.nextid + 6);
            cur.records += hxbuild::clips(cur.nextid + 13);
            cur.nextid += 15;
        } else if (a == "--substack" && hasvalue) {
            stacks.emplace_back();
            stacks.back().name = argv[++i];
        } else {
            fprintf(stderr, "%s: bad argument %s\n", argv[0], a.c_str());
            return 2;
        }
    }
    std::vector<hxbuild::Stack> built;
    for (Built &b : stacks) {
        b.stack.obj.id = b.nextid;
        b.stack.obj.name = b.name.empty() ? nullptr : b.name.c_str();
        b.stack.obj.flags = 0x1000800;
        b.stack.obj.width = b.stack.obj.height = 256;
        b.stack.obj.script = b.script.empty() ? nullptr : b.script.c_str();
        b.stack.records = b.records;
        built.push_back(b.stack);
    }
    hxbuild::Stack main = built[0];
    main.substacks.assign(built.begin() + 1, built.end());
    std::string bytes = hxbuild::stackfile(main, "2.4", 1, home);
    FILE *out = fopen(argv[1], "wb");
    if (out == nullptr || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()
        || fclose(out) != 0) {
        fprintf(stderr, "%s: can't write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
