// Colour names, colour texts and the colour map of an indexed display.
//
// The name table is sorted by name without regard to case, because lookups are binary
// searches: a new row must keep that order. "Gray0" stands twice (the second row is the one
// a lookup finds, by the order of the probes), so the table has 553 rows for 552 names.
// Text forms report 8-bit components: the high byte of each 16-bit one.
#include "foundation/HXColors.h"

#include <cstdio>

#include "foundation/HXExecPoint.h"
#include "foundation/HXString.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "raster/HXBitmap.h"
#include "script/HXStatement.h"

// Turns colour texts into 16-bit components and back, reads and sets the colour map of an indexed
// display, and picks colours off the screen. parsecolor is the centre: it tries a text as
// comma-separated numbers first and hands anything else to lookupcolor, which knows the # forms
// and the name table. setcolors runs it over many lines through parsecolors, while getcolors
// writes the map out again in forms that parsecolor accepts. Both share the colors and colornames
// arrays, where a name that is not null is reported in place of the cell's components. dropper
// works apart from the texts and chooses between the two paint colours below by the modifier
// state.
uint2 HXmodifierstate = 0;
// The three components and the HX_DO_RGB flag describe the colour; dropper later replaces the
// whole struct, so whatever it holds at that moment is what gets passed to freecolor.
HXColor HXpencolor = {0, 0, 0, 0, HX_DO_RGB, 0};
HXColor HXbrushcolor = {0, 0xFFFF, 0xFFFF, 0xFFFF, HX_DO_RGB, 0};

namespace {

// One row of the name table. Components are kept in 8 bits and widened when a lookup copies them
// out, so a row cannot hold a finer shade than that.
struct Colorname {
    const char *token;
    uint1 red;
    uint1 green;
    uint1 blue;
};

// Digits sort as characters, not as numbers: Gray10, Gray100 and Gray11 all stand before Gray2.
// Names are written without spaces, because a lookup strips white space from the text it is given
// but not from the row; a row with a space in its name could not be found.
const Colorname colortable[] = {
    {"AliceBlue", 239, 247, 255}, {"AntiqueWhite", 250, 235, 215},
    {"AntiqueWhite1", 255, 239, 219}, {"AntiqueWhite2", 238, 223, 204},
    {"AntiqueWhite3", 205, 192, 176}, {"AntiqueWhite4", 139, 131, 120},
    {"Aquamarine", 127, 255, 212}, {"Aquamarine1", 127, 255, 212},
    {"Aquamarine2", 118, 238, 198}, {"Aquamarine3", 102, 205, 170},
    {"Aquamarine4", 69, 139, 116}, {"Azure", 240, 255, 255}, {"Azure1", 240, 255, 255},
    {"Azure2", 224, 238, 238}, {"Azure3", 193, 205, 205}, {"Azure4", 131, 139, 139},
    {"Beige", 245, 245, 220}, {"Bisque", 255, 228, 196}, {"Bisque1", 255, 228, 196},
    {"Bisque2", 238, 213, 183}, {"Bisque3", 205, 183, 158}, {"Bisque4", 139, 125, 107},
    {"Black", 0, 0, 0}, {"BlanchedAlmond", 255, 235, 205}, {"Blue", 0, 0, 255},
    {"Blue1", 21, 53, 255}, {"Blue2", 0, 0, 238}, {"Blue3", 0, 0, 205}, {"Blue4", 0, 0, 139},
    {"BlueViolet", 138, 43, 226}, {"Brown", 165, 42, 42}, {"Brown1", 255, 64, 64},
    {"Brown2", 238, 59, 59}, {"Brown3", 205, 51, 51}, {"Brown4", 139, 35, 35},
    {"Burlywood", 222, 184, 135}, {"Burlywood1", 255, 211, 155}, {"Burlywood2", 238, 197, 145},
    {"Burlywood3", 205, 170, 125}, {"Burlywood4", 139, 115, 85}, {"CadetBlue", 95, 158, 160},
    {"CadetBlue1", 152, 245, 255}, {"CadetBlue2", 142, 229, 238},
    {"CadetBlue3", 122, 197, 205}, {"CadetBlue4", 83, 134, 139}, {"Chartreuse", 127, 255, 0},
    {"Chartreuse1", 127, 255, 0}, {"Chartreuse2", 118, 238, 0}, {"Chartreuse3", 102, 205, 0},
    {"Chartreuse4", 69, 139, 0}, {"Chocolate", 210, 105, 30}, {"Chocolate1", 255, 127, 36},
    {"Chocolate2", 238, 118, 33}, {"Chocolate3", 205, 102, 29}, {"Chocolate4", 139, 69, 19},
    {"Coral", 255, 127, 80}, {"Coral1", 255, 114, 86}, {"Coral2", 238, 106, 80},
    {"Coral3", 205, 91, 69}, {"Coral4", 139, 62, 47}, {"CornflowerBlue", 100, 149, 237},
    {"CornSilk", 255, 248, 220}, {"CornSilk1", 255, 248, 220}, {"CornSilk2", 238, 232, 205},
    {"CornSilk3", 205, 200, 177}, {"CornSilk4", 139, 136, 120}, {"Cyan", 0, 255, 255},
    {"Cyan1", 0, 255, 255}, {"Cyan2", 0, 238, 238}, {"Cyan3", 0, 205, 205},
    {"Cyan4", 0, 139, 139}, {"DarkBlue", 0, 0, 139}, {"DarkCyan", 0, 139, 139},
    {"DarkGoldenrod", 184, 134, 11}, {"DarkGoldenrod1", 255, 185, 15},
    {"DarkGoldenrod2", 238, 173, 14}, {"DarkGoldenrod3", 205, 149, 12},
    {"DarkGoldenrod4", 139, 101, 8}, {"DarkGray", 169, 169, 169}, {"DarkGreen", 0, 100, 0},
    {"DarkKhaki", 189, 183, 107}, {"DarkMagenta", 139, 0, 139},
    {"DarkOliveGreen", 85, 107, 47}, {"DarkOliveGreen1", 202, 255, 112},
    {"DarkOliveGreen2", 188, 238, 104}, {"DarkOliveGreen3", 162, 205, 90},
    {"DarkOliveGreen4", 110, 139, 61}, {"DarkOrange", 255, 140, 0},
    {"DarkOrange1", 255, 127, 0}, {"DarkOrange2", 238, 118, 0}, {"DarkOrange3", 205, 102, 0},
    {"DarkOrange4", 139, 69, 0}, {"DarkOrchid", 153, 50, 204}, {"DarkOrchid1", 191, 62, 255},
    {"DarkOrchid2", 178, 58, 238}, {"DarkOrchid3", 154, 50, 205},
    {"DarkOrchid4", 104, 34, 139}, {"DarkRed", 139, 0, 0}, {"DarkSalmon", 233, 150, 122},
    {"DarkSeaGreen", 143, 188, 143}, {"DarkSeaGreen1", 193, 255, 193},
    {"DarkSeaGreen2", 180, 238, 180}, {"DarkSeaGreen3", 155, 205, 155},
    {"DarkSeaGreen4", 105, 139, 105}, {"DarkSlateBlue", 72, 61, 139},
    {"DarkSlateGray", 47, 79, 79}, {"DarkSlateGray1", 151, 255, 255},
    {"DarkSlateGray2", 141, 238, 238}, {"DarkSlateGray3", 121, 205, 205},
    {"DarkSlateGray4", 82, 139, 139}, {"DarkTurquoise", 0, 206, 209},
    {"DarkViolet", 148, 0, 211}, {"DeepPink", 255, 20, 147}, {"DeepPink1", 255, 20, 147},
    {"DeepPink2", 238, 18, 137}, {"DeepPink3", 205, 16, 118}, {"DeepPink4", 139, 10, 80},
    {"DeepSkyBlue", 0, 191, 255}, {"DeepSkyBlue1", 0, 191, 255}, {"DeepSkyBlue2", 0, 178, 238},
    {"DeepSkyBlue3", 0, 154, 205}, {"DeepSkyBlue4", 0, 104, 139}, {"DimGray", 105, 105, 105},
    {"DodgerBlue", 30, 144, 255}, {"DodgerBlue1", 30, 144, 255}, {"DodgerBlue2", 28, 134, 238},
    {"DodgerBlue3", 24, 116, 205}, {"DodgerBlue4", 16, 78, 139}, {"Firebrick", 178, 34, 34},
    {"Firebrick1", 255, 48, 48}, {"Firebrick2", 238, 44, 44}, {"Firebrick3", 205, 38, 38},
    {"Firebrick4", 139, 26, 26}, {"FloralWhite", 255, 250, 240}, {"ForestGreen", 34, 139, 34},
    {"Gainsboro", 220, 220, 220}, {"GhostWhite", 248, 248, 255}, {"Gold", 255, 215, 0},
    {"Gold1", 255, 215, 0}, {"Gold2", 238, 201, 0}, {"Gold3", 205, 173, 0},
    {"Gold4", 139, 117, 0}, {"Goldenrod", 218, 165, 32}, {"Goldenrod1", 255, 193, 37},
    {"Goldenrod2", 238, 180, 34}, {"Goldenrod3", 205, 155, 29}, {"Goldenrod4", 139, 105, 20},
    {"Gray", 190, 190, 190}, {"Gray0", 0, 0, 0}, {"Gray0", 21, 5, 23}, {"Gray1", 3, 3, 3},
    {"Gray10", 26, 26, 26}, {"Gray100", 255, 255, 255}, {"Gray11", 28, 28, 28},
    {"Gray12", 31, 31, 31}, {"Gray13", 33, 33, 33}, {"Gray14", 36, 36, 36},
    {"Gray15", 38, 38, 38}, {"Gray16", 41, 41, 41}, {"Gray17", 43, 43, 43},
    {"Gray18", 46, 46, 46}, {"Gray19", 48, 48, 48}, {"Gray2", 5, 5, 5}, {"Gray20", 51, 51, 51},
    {"Gray21", 54, 54, 54}, {"Gray22", 56, 56, 56}, {"Gray23", 59, 59, 59},
    {"Gray24", 61, 61, 61}, {"Gray25", 64, 64, 64}, {"Gray26", 66, 66, 66},
    {"Gray27", 69, 69, 69}, {"Gray28", 71, 71, 71}, {"Gray29", 74, 74, 74}, {"Gray3", 8, 8, 8},
    {"Gray30", 77, 77, 77}, {"Gray31", 79, 79, 79}, {"Gray32", 82, 82, 82},
    {"Gray33", 84, 84, 84}, {"Gray34", 87, 87, 87}, {"Gray35", 89, 89, 89},
    {"Gray36", 92, 92, 92}, {"Gray37", 94, 94, 94}, {"Gray38", 97, 97, 97},
    {"Gray39", 99, 99, 99}, {"Gray4", 10, 10, 10}, {"Gray40", 102, 102, 102},
    {"Gray41", 105, 105, 105}, {"Gray42", 107, 107, 107}, {"Gray43", 110, 110, 110},
    {"Gray44", 112, 112, 112}, {"Gray45", 115, 115, 115}, {"Gray46", 117, 117, 117},
    {"Gray47", 120, 120, 120}, {"Gray48", 122, 122, 122}, {"Gray49", 125, 125, 125},
    {"Gray5", 13, 13, 13}, {"Gray50", 116, 113, 112}, {"Gray51", 130, 130, 130},
    {"Gray52", 133, 133, 133}, {"Gray53", 135, 135, 135}, {"Gray54", 138, 138, 138},
    {"Gray55", 140, 140, 140}, {"Gray56", 143, 143, 143}, {"Gray57", 145, 145, 145},
    {"Gray58", 148, 148, 148}, {"Gray59", 150, 150, 150}, {"Gray6", 15, 15, 15},
    {"Gray60", 153, 153, 153}, {"Gray61", 156, 156, 156}, {"Gray62", 158, 158, 158},
    {"Gray63", 161, 161, 161}, {"Gray64", 163, 163, 163}, {"Gray65", 166, 166, 166},
    {"Gray66", 168, 168, 168}, {"Gray67", 171, 171, 171}, {"Gray68", 173, 173, 173},
    {"Gray69", 176, 176, 176}, {"Gray7", 18, 18, 18}, {"Gray70", 179, 179, 179},
    {"Gray71", 181, 181, 181}, {"Gray72", 184, 184, 184}, {"Gray73", 186, 186, 186},
    {"Gray74", 189, 189, 189}, {"Gray75", 191, 191, 191}, {"Gray76", 194, 194, 194},
    {"Gray77", 196, 196, 196}, {"Gray78", 199, 199, 199}, {"Gray79", 201, 201, 201},
    {"Gray8", 20, 20, 20}, {"Gray80", 204, 204, 204}, {"Gray81", 207, 207, 207},
    {"Gray82", 209, 209, 209}, {"Gray83", 212, 212, 212}, {"Gray84", 214, 214, 214},
    {"Gray85", 217, 217, 217}, {"Gray86", 219, 219, 219}, {"Gray87", 222, 222, 222},
    {"Gray88", 224, 224, 224}, {"Gray89", 227, 227, 227}, {"Gray9", 23, 23, 23},
    {"Gray90", 230, 230, 230}, {"Gray91", 232, 232, 232}, {"Gray92", 235, 235, 235},
    {"Gray93", 237, 237, 237}, {"Gray94", 240, 240, 240}, {"Gray95", 242, 242, 242},
    {"Gray96", 245, 245, 245}, {"Gray97", 247, 247, 247}, {"Gray98", 250, 250, 250},
    {"Gray99", 252, 252, 252}, {"Green", 0, 255, 0}, {"Green1", 0, 255, 0},
    {"Green2", 0, 238, 0}, {"Green3", 0, 205, 0}, {"Green4", 0, 139, 0},
    {"GreenYellow", 173, 255, 47}, {"Honeydew", 240, 255, 240}, {"Honeydew1", 240, 255, 240},
    {"Honeydew2", 224, 238, 224}, {"Honeydew3", 193, 205, 193}, {"Honeydew4", 131, 139, 131},
    {"HotPink", 255, 105, 180}, {"HotPink1", 255, 110, 180}, {"HotPink2", 238, 106, 167},
    {"HotPink3", 205, 96, 144}, {"HotPink4", 139, 58, 98}, {"IndianRed", 205, 92, 92},
    {"IndianRed1", 255, 106, 106}, {"IndianRed2", 238, 99, 99}, {"IndianRed3", 205, 85, 85},
    {"IndianRed4", 139, 58, 58}, {"Ivory", 255, 255, 240}, {"Ivory1", 255, 255, 240},
    {"Ivory2", 238, 238, 224}, {"Ivory3", 205, 205, 193}, {"Ivory4", 139, 139, 131},
    {"Khaki", 240, 230, 140}, {"Khaki1", 255, 246, 143}, {"Khaki2", 238, 230, 133},
    {"Khaki3", 205, 198, 115}, {"Khaki4", 139, 134, 78}, {"Lavender", 230, 230, 250},
    {"LavenderBlush", 255, 240, 245}, {"LavenderBlush1", 255, 240, 245},
    {"LavenderBlush2", 238, 224, 229}, {"LavenderBlush3", 205, 193, 197},
    {"LavenderBlush4", 139, 131, 134}, {"LawnGreen", 124, 252, 0},
    {"LemonChiffon", 255, 250, 205}, {"LemonChiffon1", 255, 250, 205},
    {"LemonChiffon2", 238, 233, 191}, {"LemonChiffon3", 205, 201, 165},
    {"LemonChiffon4", 139, 137, 112}, {"LightBlue", 173, 216, 230},
    {"LightBlue1", 191, 239, 255}, {"LightBlue2", 178, 223, 238},
    {"LightBlue3", 154, 192, 205}, {"LightBlue4", 104, 131, 139},
    {"LightCoral", 240, 128, 128}, {"LightCyan", 224, 255, 255}, {"LightCyan1", 224, 255, 255},
    {"LightCyan2", 209, 238, 238}, {"LightCyan3", 180, 205, 205},
    {"LightCyan4", 122, 139, 139}, {"LightGoldenrod", 238, 221, 130},
    {"LightGoldenrod1", 255, 236, 139}, {"LightGoldenrod2", 238, 220, 130},
    {"LightGoldenrod3", 205, 190, 112}, {"LightGoldenrod4", 139, 129, 76},
    {"LightGoldenrodYellow", 250, 250, 210}, {"LightGray", 211, 211, 211},
    {"LightGreen", 144, 238, 144}, {"LightPink", 255, 182, 193}, {"LightPink1", 255, 174, 185},
    {"LightPink2", 238, 162, 173}, {"LightPink3", 205, 140, 149}, {"LightPink4", 139, 95, 101},
    {"LightSalmon", 255, 160, 122}, {"LightSalmon1", 255, 160, 122},
    {"LightSalmon2", 238, 149, 114}, {"LightSalmon3", 205, 129, 98},
    {"LightSalmon4", 139, 87, 66}, {"LightSeaGreen", 32, 178, 170},
    {"LightSkyBlue", 135, 206, 250}, {"LightSkyBlue1", 176, 226, 255},
    {"LightSkyBlue2", 164, 211, 238}, {"LightSkyBlue3", 141, 182, 205},
    {"LightSkyBlue4", 96, 123, 139}, {"LightSlateBlue", 132, 112, 255},
    {"LightSlateGray", 119, 136, 153}, {"LightSteelBlue", 176, 196, 222},
    {"LightSteelBlue1", 202, 225, 255}, {"LightSteelBlue2", 188, 210, 238},
    {"LightSteelBlue3", 162, 181, 205}, {"LightSteelBlue4", 110, 123, 139},
    {"LightYellow", 255, 255, 224}, {"LightYellow1", 255, 255, 224},
    {"LightYellow2", 238, 238, 209}, {"LightYellow3", 205, 205, 180},
    {"LightYellow4", 139, 139, 122}, {"LimeGreen", 50, 205, 50}, {"Linen", 250, 240, 230},
    {"Magenta", 255, 0, 255}, {"Magenta1", 255, 0, 255}, {"Magenta2", 238, 0, 238},
    {"Magenta3", 205, 0, 205}, {"Magenta4", 139, 0, 139}, {"Maroon", 176, 48, 96},
    {"Maroon1", 255, 52, 179}, {"Maroon2", 238, 48, 167}, {"Maroon3", 205, 41, 144},
    {"Maroon4", 139, 28, 98}, {"MediumAquamarine", 102, 205, 170}, {"MediumBlue", 0, 0, 205},
    {"MediumForestGreen", 107, 142, 35}, {"MediumGoldenrod", 234, 234, 173},
    {"MediumOrchid", 186, 85, 211}, {"MediumOrchid1", 224, 102, 255},
    {"MediumOrchid2", 209, 95, 238}, {"MediumOrchid3", 180, 82, 205},
    {"MediumOrchid4", 122, 55, 139}, {"MediumPurple", 147, 112, 219},
    {"MediumPurple1", 171, 130, 255}, {"MediumPurple2", 159, 121, 238},
    {"MediumPurple3", 137, 104, 205}, {"MediumPurple4", 93, 71, 139},
    {"MediumSeaGreen", 60, 179, 113}, {"MediumSlateBlue", 123, 104, 238},
    {"MediumSpringGreen", 0, 250, 154}, {"MediumTurquoise", 72, 209, 204},
    {"MediumVioletRed", 199, 21, 133}, {"MidnightBlue", 25, 25, 112},
    {"MintCream", 245, 255, 250}, {"MistyRose", 255, 228, 225}, {"MistyRose1", 255, 228, 225},
    {"MistyRose2", 238, 213, 210}, {"MistyRose3", 205, 183, 181},
    {"MistyRose4", 139, 125, 123}, {"Moccasin", 255, 228, 181}, {"NavajoWhite", 255, 222, 173},
    {"NavajoWhite1", 255, 222, 173}, {"NavajoWhite2", 238, 207, 161},
    {"NavajoWhite3", 205, 179, 139}, {"NavajoWhite4", 139, 121, 94}, {"Navy", 0, 0, 128},
    {"NavyBlue", 0, 0, 128}, {"OldLace", 253, 245, 230}, {"OliveDrab", 107, 142, 35},
    {"OliveDrab1", 192, 255, 62}, {"OliveDrab2", 179, 238, 58}, {"OliveDrab3", 154, 205, 50},
    {"OliveDrab4", 105, 139, 34}, {"Orange", 255, 165, 0}, {"Orange1", 255, 165, 0},
    {"Orange2", 238, 154, 0}, {"Orange3", 205, 133, 0}, {"Orange4", 139, 90, 0},
    {"OrangeRed", 255, 69, 0}, {"OrangeRed1", 255, 69, 0}, {"OrangeRed2", 238, 64, 0},
    {"OrangeRed3", 205, 55, 0}, {"OrangeRed4", 139, 37, 0}, {"Orchid", 218, 112, 214},
    {"Orchid1", 255, 131, 250}, {"Orchid2", 238, 122, 233}, {"Orchid3", 205, 105, 201},
    {"Orchid4", 139, 71, 137}, {"PaleGoldenrod", 238, 232, 170}, {"PaleGreen", 152, 251, 152},
    {"PaleGreen1", 154, 255, 154}, {"PaleGreen2", 144, 238, 144},
    {"PaleGreen3", 124, 205, 124}, {"PaleGreen4", 84, 139, 84},
    {"PaleTurquoise", 175, 238, 238}, {"PaleTurquoise1", 187, 255, 255},
    {"PaleTurquoise2", 174, 238, 238}, {"PaleTurquoise3", 150, 205, 205},
    {"PaleTurquoise4", 102, 139, 139}, {"PaleVioletRed", 219, 112, 147},
    {"PaleVioletRed1", 255, 130, 171}, {"PaleVioletRed2", 238, 121, 159},
    {"PaleVioletRed3", 205, 104, 137}, {"PaleVioletRed4", 139, 71, 93},
    {"PapayaWhip", 255, 239, 213}, {"PeachPuff", 255, 218, 185}, {"PeachPuff1", 255, 218, 185},
    {"PeachPuff2", 238, 203, 173}, {"PeachPuff3", 205, 175, 149},
    {"PeachPuff4", 139, 119, 101}, {"Peru", 205, 133, 63}, {"Pink", 255, 192, 203},
    {"Pink1", 255, 181, 197}, {"Pink2", 238, 169, 184}, {"Pink3", 205, 145, 158},
    {"Pink4", 139, 99, 108}, {"Plum", 221, 160, 221}, {"Plum1", 255, 187, 255},
    {"Plum2", 238, 174, 238}, {"Plum3", 205, 150, 205}, {"Plum4", 139, 102, 139},
    {"PowderBlue", 176, 224, 230}, {"Purple", 160, 32, 240}, {"Purple1", 155, 48, 255},
    {"Purple2", 145, 44, 238}, {"Purple3", 125, 38, 205}, {"Purple4", 85, 26, 139},
    {"Red", 255, 0, 0}, {"Red1", 246, 34, 23}, {"Red2", 238, 0, 0}, {"Red3", 205, 0, 0},
    {"Red4", 139, 0, 0}, {"RosyBrown", 188, 143, 143}, {"RosyBrown1", 255, 193, 193},
    {"RosyBrown2", 238, 180, 180}, {"RosyBrown3", 205, 155, 155},
    {"RosyBrown4", 139, 105, 105}, {"RoyalBlue", 65, 105, 225}, {"RoyalBlue1", 72, 118, 255},
    {"RoyalBlue2", 67, 110, 238}, {"RoyalBlue3", 58, 95, 205}, {"RoyalBlue4", 39, 64, 139},
    {"SaddleBrown", 139, 69, 19}, {"Salmon", 250, 128, 114}, {"Salmon1", 255, 140, 105},
    {"Salmon2", 238, 130, 98}, {"Salmon3", 205, 112, 84}, {"Salmon4", 139, 76, 57},
    {"SandyBrown", 244, 164, 96}, {"SeaGreen", 46, 139, 87}, {"SeaGreen1", 84, 255, 159},
    {"SeaGreen2", 78, 238, 148}, {"SeaGreen3", 67, 205, 128}, {"SeaGreen4", 46, 139, 87},
    {"Seashell", 255, 245, 238}, {"Seashell1", 255, 245, 238}, {"Seashell2", 238, 229, 222},
    {"Seashell3", 205, 197, 191}, {"Seashell4", 139, 134, 130}, {"Sienna", 160, 82, 45},
    {"Sienna1", 255, 130, 71}, {"Sienna2", 238, 121, 66}, {"Sienna3", 205, 104, 57},
    {"Sienna4", 139, 71, 38}, {"SkyBlue", 135, 206, 235}, {"SkyBlue1", 135, 206, 255},
    {"SkyBlue2", 126, 192, 238}, {"SkyBlue3", 108, 166, 205}, {"SkyBlue4", 74, 112, 139},
    {"SlateBlue", 106, 90, 205}, {"SlateBlue1", 131, 111, 255}, {"SlateBlue2", 122, 103, 238},
    {"SlateBlue3", 105, 89, 205}, {"SlateBlue4", 71, 60, 139}, {"SlateGray", 112, 128, 144},
    {"SlateGray1", 198, 226, 255}, {"SlateGray2", 185, 211, 238},
    {"SlateGray3", 159, 182, 205}, {"SlateGray4", 108, 123, 139}, {"Snow", 255, 250, 250},
    {"Snow1", 255, 250, 250}, {"Snow2", 238, 233, 233}, {"Snow3", 205, 201, 201},
    {"Snow4", 139, 137, 137}, {"SpringGreen", 0, 255, 127}, {"SpringGreen1", 0, 255, 127},
    {"SpringGreen2", 0, 238, 118}, {"SpringGreen3", 0, 205, 102}, {"SpringGreen4", 0, 139, 69},
    {"SteelBlue", 70, 130, 180}, {"SteelBlue1", 99, 184, 255}, {"SteelBlue2", 92, 172, 238},
    {"SteelBlue3", 79, 148, 205}, {"SteelBlue4", 54, 100, 139}, {"Tan", 210, 180, 140},
    {"Tan1", 255, 165, 79}, {"Tan2", 238, 154, 73}, {"Tan3", 205, 133, 63},
    {"Tan4", 139, 90, 43}, {"Thistle", 216, 191, 216}, {"Thistle1", 255, 225, 255},
    {"Thistle2", 238, 210, 238}, {"Thistle3", 205, 181, 205}, {"Thistle4", 139, 123, 139},
    {"Tomato", 255, 99, 71}, {"Tomato1", 255, 99, 71}, {"Tomato2", 238, 92, 66},
    {"Tomato3", 205, 79, 57}, {"Tomato4", 139, 54, 38}, {"Transparent", 21, 5, 23},
    {"Turquoise", 64, 224, 208}, {"Turquoise1", 0, 245, 255}, {"Turquoise2", 0, 229, 238},
    {"Turquoise3", 0, 197, 205}, {"Turquoise4", 0, 134, 139}, {"Violet", 238, 130, 238},
    {"VioletRed", 208, 32, 144}, {"VioletRed1", 255, 62, 150}, {"VioletRed2", 238, 58, 140},
    {"VioletRed3", 205, 50, 120}, {"VioletRed4", 139, 34, 82}, {"Wheat", 245, 222, 179},
    {"Wheat1", 255, 231, 186}, {"Wheat2", 238, 216, 174}, {"Wheat3", 205, 186, 150},
    {"Wheat4", 139, 126, 102}, {"White", 255, 255, 255}, {"WhiteSmoke", 245, 245, 245},
    {"Yellow", 255, 255, 0}, {"Yellow1", 255, 255, 0}, {"Yellow2", 238, 238, 0},
    {"Yellow3", 205, 205, 0}, {"Yellow4", 139, 139, 0}, {"YellowGreen", 154, 205, 50},
};

// The count is a uint2, as are the search bounds and loop indexes that run up to it, so the table
// has to stay below 65536 rows.
const uint2 NCOLORNAMES = sizeof colortable / sizeof colortable[0];
// Adding or removing a row stops the build here until the number is changed too, which is the
// moment to check that the sort order still holds.
static_assert(sizeof colortable / sizeof colortable[0] == 553, "the colour-name table");

// The lower-case copy of a text lives on the stack below this length, on the heap beyond.
const uint4 NAMEBUFFER = 64;

// Compares a lower-case text of length n with a table name, ignoring the name's case.
int namecompare(const char *text, uint4 n, const char *token)
{
    // The loop needs no end test of its own: each name ends in a NUL, and both branches that see
    // it return, so token is not read past its terminator whatever the length of the text.
    for (uint4 i = 0;; i++) {
        // The text is read only below n, since what follows may be left over from before the
        // spaces were squeezed out. Going through unsigned char makes bytes above 127 sort after
        // the ASCII letters, where a signed char would put them first.
        unsigned char t = i < n ? (unsigned char)text[i] : 0;
        unsigned char c = (unsigned char)token[i];
        // Only the name is folded here; the caller has to pass text that is already lower case, or
        // a capital in it would match no row.
        if (c >= 'A' && c <= 'Z')
            c = (unsigned char)(c + ('a' - 'A'));
        // A NUL byte inside the text still differs from the end of a name.
        if (i == n)
            return c == 0 ? 0 : -1;
        // The name ended first, so the text sorts after it: "gray10" against Gray1 gives 1 and the
        // search goes on to the right. The opposite case, "gray1" against Gray10, gave -1 in the
        // test before.
        if (c == 0)
            return 1;
        if (t != c)
            return t < c ? -1 : 1;
    }
}

// Gives the value 0 to 15 of one hex digit, or -1 for any other character. Capital letters count
// as errors, which works because lookupcolor lowers the whole text first.
int hexdigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A group of 4 * digits bits widened to 16 by repeating its bits from the top.
uint2 widen(uint4 value, int digits)
{
    // The shift starts with the group against the top of the 16 bits and moves down by one group a
    // turn. One digit F is placed at 12, 8, 4 and 0 and gives FFFF; two digits AB give ABAB; four
    // digits are placed once, unchanged.
    int bits = 4 * digits;
    uint4 component = 0;
    // A negative shift means that only the top part of the group still fits, so it is shifted
    // right instead. Three digits ABC go in at 4 as ABC0, then at -8 as A, which makes ABCA. Full
    // scale therefore becomes FFFF for every digit count from 1 to 4.
    for (int shift = 16 - bits; shift > -bits; shift -= bits)
        component |= shift >= 0 ? value << shift : value >> -shift;
    return (uint2)component;
}

// Entry n (1-256) of the 8-bit system palette: the 6 x 6 x 6 cube without black, the
// ramps of red, green, blue and gray, and black last.
void paletteentry(int n, HXColor &color)
{
    // The steps run from bright to dark, so entry 1 is white and the cube's black would come last,
    // at index 215. Stopping at n 215, index 214, leaves it out.
    static const uint1 cube[6] = {255, 204, 153, 102, 51, 0};
    static const uint1 ramp[10] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
    uint1 r = 0, g = 0, b = 0;
    if (n <= 215) {
        // The index is a three-digit number in base 6, with red as the highest digit and blue as
        // the lowest. Entry 44 has index 43, which splits into 1, 1, 1 and gives 204, 204, 204;
        // entry 215 splits into 5, 5, 4 and gives 0, 0, 51.
        int i = n - 1;
        r = cube[i / 36];
        g = cube[i / 6 % 6];
        b = cube[i % 6];
    } else if (n <= 225)
        r = ramp[n - 216];
    else if (n <= 235)
        g = ramp[n - 226];
    else if (n <= 245)
        b = ramp[n - 236];
    else if (n <= 255)
        r = g = b = ramp[n - 246];
    // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and the high byte
    // gives back the original value. Entry 256 matched no branch above and keeps the zeros it
    // started with. Flags and pixel are left for the caller.
    color.red = (uint2)(r * 257);
    color.green = (uint2)(g * 257);
    color.blue = (uint2)(b * 257);
}

// An 8-bit script value as a 16-bit component: low byte times 256 plus the value.
uint2 component(int4 v)
{
    // For 0 to 255 this equals v times 257, so 255 gives 65535. Nothing is clamped: only the first
    // term is masked, and the sum is cut to 16 bits, so 300 gives 44 * 256 + 300 = 11564.
    return (uint2)(((uint4)v & 0xFF) * 256 + (uint4)v);
}

// Writes the form that parsecolor reads back as three numbers. The longest result, "255,255,255",
// needs 12 bytes with its NUL. The low byte of each component is lost: 0x1234 is written as 18 and
// comes back as 0x1212.
void formatcolor(char *buffer, size_t size, const HXColor &color)
{
    snprintf(buffer, size, "%d,%d,%d", color.red >> 8, color.green >> 8, color.blue >> 8);
}

} // namespace

// Finds a colour by # form or by name, without regard to case. On success it sets the components
// and flags but not the pixel; on failure *color is untouched, which parsecolor passes on to its
// own callers.
Boolean HXUIDC::lookupcolor(const HXString &name, HXColor *color)
{
    uint4 l = name.getlength();
    char buffer[NAMEBUFFER];
    // The copy needs one byte more than the text for its NUL, so 63 characters still fit the stack
    // buffer and 64 go to the heap.
    char *copy = l < NAMEBUFFER ? buffer : new char[l + 1];
    HXU_lower(copy, name);
    copy[l] = '\0';
    Boolean found = false;
    // A text that starts with # is decided here alone and does not fall through to the names. The
    // test looks at the very first character, so a text with a space before the # takes the name
    // branch and finds nothing.
    if (l > 0 && copy[0] == '#') {
        // These are the lengths of # plus three equal groups of 1, 2, 3 or 4 digits; with any
        // other length found stays false.
        if (l == 4 || l == 7 || l == 10 || l == 13) {
            int digits = (int)(l - 1) / 3;
            uint2 rgb[3];
            found = true;
            // The break below leaves only the inner loop, so this loop also tests found. A
            // half-read group may still be stored in rgb, but rgb reaches *color only when all
            // three groups were good.
            for (int c = 0; c < 3 && found; c++) {
                uint4 value = 0;
                for (int i = 0; i < digits; i++) {
                    // Groups follow each other directly after the #. In "#12ab9f" digits is 2, so
                    // green, with c 1, reads positions 3 and 4 and gets 0xab, which widen turns
                    // into 0xabab.
                    int d = hexdigit(copy[1 + c * digits + i]);
                    if (d < 0) {
                        found = false;
                        break;
                    }
                    value = value << 4 | (uint4)d;
                }
                rgb[c] = widen(value, digits);
            }
            if (found) {
                color->red = rgb[0];
                color->green = rgb[1];
                color->blue = rgb[2];
                color->flags = HX_DO_RGB;
            }
        }
    } else {
        // White space is squeezed out in place, so "Light Blue" is searched as "lightblue". n
        // cannot pass i, so no character is overwritten before it is read. No new NUL is written
        // at n, which is why the length goes to namecompare.
        uint4 n = 0;
        for (uint4 i = 0; i < l; i++)
            if (!HXU_isspace(copy[i]))
                copy[n++] = copy[i];
        // The range still to search is [low, high), with high outside it. Keeping high exclusive
        // means it is set to middle and not to middle - 1, which would wrap round in a uint2 at
        // row 0. An empty text compares below every name, so high sinks to 0 and nothing is found.
        uint2 low = 0;
        uint2 high = NCOLORNAMES;
        while (low < high) {
            uint2 middle = (uint2)(low + (high - low) / 2);
            int cond = namecompare(copy, n, colortable[middle].token);
            if (cond < 0)
                high = middle;
            else if (cond > 0)
                low = (uint2)(middle + 1);
            else {
                // The same widening as in paletteentry: 205 becomes 52685, or 0xCDCD, and
                // formatcolor gives 205 again.
                color->red = (uint2)(colortable[middle].red * 257);
                color->green = (uint2)(colortable[middle].green * 257);
                color->blue = (uint2)(colortable[middle].blue * 257);
                color->flags = HX_DO_RGB;
                found = true;
                break;
            }
        }
    }
    // Both branches come down to this point instead of returning early, so a heap copy is released
    // whether or not the colour was found.
    if (copy != buffer)
        delete[] copy;
    return found;
}

// Reads a colour as a name or # form, as one palette number, or as three numbers. Name may be
// null; otherwise *name must be null or an array from new[], since it is freed first, even if the
// parse then fails. The flags are set only on the lookup path, so a caller that needs them for
// numbers sets them itself, as parsecolors does.
Boolean HXUIDC::parsecolor(const HXString &s, HXColor *color, char **name)
{
    if (name != nullptr) {
        delete[] *name;
        *name = nullptr;
    }
    const char *sptr = s.getstring();
    uint4 l = s.getlength();
    Boolean done;
    int4 r = HXU_strtol(sptr, l, ',', done, false, false);
    // No leading number means the whole text is a name or a # form. Its original spelling is kept
    // in *name, so getcolors can later report "Light Blue" as it was typed; colours given by
    // number keep no name.
    if (!done) {
        if (!lookupcolor(s, color))
            return false;
        if (name != nullptr)
            *name = s.clone();
        return true;
    }
    int4 g = HXU_strtol(sptr, l, ',', done, false, false);
    // A single number is an entry of the system palette, clamped to 1-256 because paletteentry
    // indexes its arrays without checks: 0 gives entry 1, white, and 300 gives entry 256, black.
    if (!done) {
        paletteentry(r < 1 ? 1 : r > 256 ? 256 : r, *color);
        return true;
    }
    int4 b = HXU_strtol(sptr, l, ',', done, false, false);
    // Two numbers fit no form and are refused before *color is written.
    if (!done)
        return false;
    color->red = component(r);
    color->green = component(g);
    color->blue = component(b);
    return true;
}

// Line i of the text sets cell i; lines beyond count are ignored. Each names[i] has to be null or
// an owned array on entry, because it is freed before it is replaced. After "red", an empty line
// and "blue" with a count of 4, cells 0 and 2 have HX_DO_RGB and cells 1 and 3 have flags 0.
Boolean HXUIDC::parsecolors(const HXString &values, HXColor *cells, char **names,
                            uint2 count)
{
    const char *sptr = values.getstring();
    const char *end = sptr + values.getlength();
    uint2 i = 0;
    // A final newline moves sptr to end and so adds no empty line. The null test covers a string
    // without any characters behind it.
    while (i < count && sptr != nullptr && sptr < end) {
        const char *eol = static_cast<const char *>(memchr(sptr, '\n', (size_t)(end - sptr)));
        uint4 length = (uint4)((eol == nullptr ? end : eol) - sptr);
        // An empty line skips its cell: the flags say that nothing was set and the name goes, but
        // the old components stay in place.
        if (length == 0) {
            cells[i].flags = 0;
            delete[] names[i];
            names[i] = nullptr;
        } else if (parsecolor(HXString(sptr, length), &cells[i], &names[i]))
            cells[i].flags = HX_DO_RGB;
        else {
            // One bad line fails the whole call. The names up to and including this line are
            // dropped; names[i] is already null from parsecolor, and delete[] accepts that. Cells
            // parsed before the bad line keep their new components.
            for (uint2 j = 0; j <= i; j++) {
                delete[] names[j];
                names[j] = nullptr;
            }
            return false;
        }
        i++;
        sptr = eol == nullptr ? end : eol + 1;
    }
    // Cells for which the text had no line are treated like those with an empty line.
    for (; i < count; i++) {
        cells[i].flags = 0;
        delete[] names[i];
        names[i] = nullptr;
    }
    return true;
}

// Lists the names in table order, so the result is sorted without any work here. The last argument
// is true for the first name alone, and ep is cleared beforehand to drop its former contents.
void HXUIDC::getcolornames(HXExecPoint &ep)
{
    ep.clear();
    for (uint2 i = 0; i < NCOLORNAMES; i++)
        ep.concat(HXString(colortable[i].token), EC_RETURN, i == 0);
}

// Writes one line for each cell: its name if it was set by one, otherwise its components. A cell
// set by the palette number 44 is thus reported as 204,204,204. Displays of another class answer
// "fixed", and the call returns true in both cases.
Boolean HXUIDC::getcolors(HXExecPoint &ep)
{
    if (getvclass() != 3) {
        ep.copysvalue("fixed", 5);
        return true;
    }
    if (!colorsqueried)
        rawquerycolors(colors, (uint2)ncolors);
    ep.clear();
    for (int2 i = 0; i < ncolors; i++) {
        // The buffer belongs to one turn of the loop, and line may point into it, so the text has
        // to be added to ep before the turn ends.
        char buffer[20];
        const char *line = colornames[i];
        if (line == nullptr) {
            formatcolor(buffer, sizeof buffer, colors[i]);
            line = buffer;
        }
        ep.concat(HXString(line), EC_NONE, true);
        // The newline is added by hand after each cell, the last one included; parsecolors does
        // not count that final newline as a further line.
        ep.concat(HXString("\n", 1), EC_NONE, true);
    }
    return true;
}

// Sets the colour map from a text with one line per cell. It returns false without touching
// anything if the display class is not 3, and also if a line cannot be parsed, in which case
// rawstorecolors is not called.
Boolean HXUIDC::setcolors(const HXString &values)
{
    if (getvclass() != 3)
        return false;
    // The present colours have to be in the array before parsing, because an empty or absent line
    // leaves its cell's components as they are; getcolors would otherwise report values that were
    // not read from the display.
    if (!colorsqueried)
        rawquerycolors(colors, (uint2)ncolors);
    for (int2 i = 0; i < ncolors; i++) {
        delete[] colornames[i];
        colornames[i] = nullptr;
        // A cell with no allocation gets a count of 1, while a count already above zero stays as
        // it is. This covers the whole map, including cells that the text leaves out.
        if (allocs[i] == 0)
            allocs[i] = 1;
    }
    // A negative ncolors is turned into 0 first, since a plain cast would make -1 into 65535 and
    // send parsecolors far past the arrays.
    if (!parsecolors(values, colors, colornames, (uint2)(ncolors < 0 ? 0 : ncolors)))
        return false;
    rawstorecolors();
    return true;
}

// Picks up the colour of one pixel of w. With a color argument the result is just handed back and
// the paint colours stay as they are; with null it becomes the brush colour if the command key is
// down, and the pen colour otherwise.
void HXUIDC::dropper(drawable *w, int2 x, int2 y, HXColor *color)
{
    HXColor picked = {0, 0, 0, 0, 0, 0};
    HXBitmap *image = getimage(w, x, y, 1, 1, false);
    // Without an image the pixel keeps its starting value 0, and the query below is made for that
    // one.
    if (image != nullptr) {
        picked.pixel = getpixel(image, 0, 0);
        destroyimage(image);
    }
    querycolor(picked, true);
    if (color != nullptr) {
        *color = picked;
        return;
    }
    alloccolor(picked, false);
    // side is a reference to the global itself. The old colour therefore has to be freed before
    // the assignment, which overwrites the only value that freecolor could be given for it.
    HXColor &side = HXmodifierstate & MS_COMMAND ? HXbrushcolor : HXpencolor;
    freecolor(side);
    side = picked;
}
