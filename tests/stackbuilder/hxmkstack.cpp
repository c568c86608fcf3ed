// hxmkstack: writes a stack file from the command line, for the examples and the tests.
//
//   hxmkstack OUT [--home] STACK [--substack STACK]...
//   STACK: [--name NAME] [--script FILE] [--card NAME [--card-script FILE]]...
//          [--background NAME [--background-script FILE]]... [--controls]
//          [--field NAME X,Y,W,H FILE [--field-flags HEX]]...
//
// --script takes the stack's script from a file; --card adds a card, --card-script gives
// the card before it a script; --background adds a group with background behaviour that
// every card of the stack places, --background-script gives it a script; --controls adds
// one record of every control and clip kind, placed on no card; --field adds a field with
// the lines of FILE as its shared text, placed on the card before it, and --field-flags
// adds flag bits to it (0x40000 lockText, 0x200000 listBehavior, ...).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/stackbuilder/HXStackBuilder.h"

namespace {

// A card or a background: its name and script.
struct Part {
    std::string name, script;
    uint32_t id;
    std::vector<uint32_t> controls;
};

// A field to write: its place, its text and its extra flags.
struct Fieldpart {
    std::string name, text;
    uint32_t id;
    int x, y, w, h;
    uint32_t flags;
};

struct Built {
    hxbuild::Stack stack;
    std::string name, script, controls, clips;
    std::vector<Part> cards, backgrounds;
    std::vector<Fieldpart> fields;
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

const char *orempty(const std::string &s)
{
    return s.empty() ? nullptr : s.c_str();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUT [--home] [--name N] [--script FILE] [--card N "
                        "[--card-script FILE]]... [--background N [--background-script FILE]]"
                        "... [--controls] [--substack N ...]...\n", argv[0]);
        return 2;
    }
    bool home = false;
    std::vector<Built> stacks(1);
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        Built &cur = stacks.back();
        bool hasvalue = i + 1 < argc;
        std::string *scriptof = nullptr;
        if (a == "--script")
            scriptof = &cur.script;
        else if (a == "--card-script" && !cur.cards.empty())
            scriptof = &cur.cards.back().script;
        else if (a == "--background-script" && !cur.backgrounds.empty())
            scriptof = &cur.backgrounds.back().script;
        if (scriptof != nullptr && hasvalue) {
            if (!readfile(argv[++i], *scriptof)) {
                fprintf(stderr, "%s: can't read %s\n", argv[0], argv[i]);
                return 1;
            }
        } else if (a == "--home")
            home = true;
        else if (a == "--name" && hasvalue)
            cur.name = argv[++i];
        else if (a == "--card" && hasvalue)
            cur.cards.push_back({argv[++i], "", cur.nextid++, {}});
        else if (a == "--background" && hasvalue)
            cur.backgrounds.push_back({argv[++i], "", cur.nextid++, {}});
        else if (a == "--field" && i + 3 < argc && !cur.cards.empty()) {
            Fieldpart f;
            f.name = argv[++i];
            if (sscanf(argv[++i], "%d,%d,%d,%d", &f.x, &f.y, &f.w, &f.h) != 4) {
                fprintf(stderr, "%s: bad rectangle %s\n", argv[0], argv[i]);
                return 2;
            }
            if (!readfile(argv[++i], f.text)) {
                fprintf(stderr, "%s: can't read %s\n", argv[0], argv[i]);
                return 1;
            }
            while (!f.text.empty() && f.text.back() == '\n')
                f.text.pop_back();
            f.id = cur.nextid++;
            f.flags = 0;
            cur.fields.push_back(f);
            cur.cards.back().controls.push_back(f.id);
        } else if (a == "--field-flags" && hasvalue && !cur.fields.empty())
            cur.fields.back().flags |= (uint32_t)strtoul(argv[++i], nullptr, 16);
        else if (a == "--controls") {
            cur.controls += hxbuild::button(cur.nextid, "Button", "Label");
            cur.controls += hxbuild::field(cur.nextid + 1, "Field");
            cur.controls += hxbuild::group(cur.nextid + 2, "Group");
            cur.controls += hxbuild::others(cur.nextid + 6);
            cur.clips += hxbuild::clips(cur.nextid + 13);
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
        b.stack.obj.name = orempty(b.name);
        b.stack.obj.flags = 0x1000800;
        b.stack.obj.width = b.stack.obj.height = 256;
        b.stack.obj.script = orempty(b.script);
        // In the order the engine writes them: cards, controls, clips.
        std::vector<uint32_t> placed;
        for (const Part &bg : b.backgrounds)
            placed.push_back(bg.id);
        for (const Part &c : b.cards) {
            std::vector<uint32_t> refs = placed;
            refs.insert(refs.end(), c.controls.begin(), c.controls.end());
            b.stack.records += hxbuild::card(c.id, c.name.c_str(), refs, orempty(c.script));
        }
        for (const Part &bg : b.backgrounds)
            b.stack.records += hxbuild::background(bg.id, bg.name.c_str(), orempty(bg.script));
        for (const Fieldpart &f : b.fields)
            b.stack.records += hxbuild::textfield(f.id, f.name.c_str(), (int16_t)f.x,
                                                  (int16_t)f.y, (uint16_t)f.w, (uint16_t)f.h,
                                                  f.text, f.flags);
        b.stack.records += b.controls + b.clips;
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
