// The import and export commands below the script level: the parse errors of each form,
// as a table, and the forms that parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HXError.h"
#include "tests/unit/commands/commandtest.h"

namespace {

class ImportExport : public CommandTest {
};

} // namespace

// Each case: a statement and the code its command adds, the last of the list; codes of
// an expression or chunk that does not parse come before it.
TEST_F(ImportExport, ParseErrors)
{
    const struct {
        const char *body;
        int code;
    } cases[] = {
        {"import", 196},                            // nothing follows
        {"import picture from file x", 192},        // not a format word
        {"import gif file x", 194},                 // no "from"
        {"import gif from x", 193},                 // not a file-kind word
        {"import gif from file", 190},              // no path
        {"import gif from file x with", 195},       // "with" without a format word
        {"import gif from file x with nothing y", 195},
        {"import gif from file x with mask", 191},  // no mask path
        {"import gif from file x into", 65},        // no destination
        {"import gif from file x in (", 65},
        {"import snapshot from rect", 190},         // no rectangle
        {"import snapshot from rect 1,2,3,4 of stack", 190},
        {"import snapshot from display", 190},
        {"export", 108},                            // nothing follows
        {"export image 1 file x", 107},             // no "to"
        {"export image 1 to file", 102},            // no path
        {"export image 1 to file x with", 106},     // "with" without a format word
        {"export image 1 to file x with mask", 103},
        {"export image 1 to file x as picture", 104},
        {"export image 1 to file x as", 104},
        {"export (", 104},                          // neither a format nor an image
        {"export image 1 to (", 105},               // the container does not parse
    };
    for (const auto &c : cases) {
        std::vector<int> got = statementcodes(&obj, c.body);
        EXPECT_TRUE(!got.empty() && got.back() == c.code)
            << c.body << ": " << text(HXperror->getsvalue());
    }
    for (const char *good :
         {"import snapshot", "import snapshot from rect 1,2,3,4",
          "import snapshot from rect r of stack 7 of display 0",
          "import snapshot from stack w", "import paint from file x",
          "import gif from file x with mask y in group 1", "import audioclip from file x",
          "import videoclip from file x", "import stack from file x",
          "import paint from file x into card 2", "export paint to file x",
          "export image 1 to file x as gif", "export image \"a\" to v as png",
          "export to file x with mask y as jpeg", "export to v", "export paint to file x with mask y"})
        EXPECT_TRUE(statementcodes(&obj, good).empty())
            << good << ": " << text(HXperror->getsvalue());
}
