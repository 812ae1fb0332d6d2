// Talvo's icons (16 and 32 pixels, the program's also 64) and its batch-step strip, as pixel art.
#include "talvo/res/icons.h"

#include "platform/gdi/pixel_art.h"
#include "talvo/res/resource_ids.h"

#include <array>
#include <iterator>

namespace {

using gdi::PixelArt;
using gdi::PixelArtImage;

// One palette for every picture; '.' is transparent.
constexpr char kClear = '.';
constexpr gdi::PixelArtColour kPalette[] = {
    {'K', 0x000000}, // black
    {'W', 0xFFFFFF}, // white
    {'w', 0xF8F8F8}, // paper in the step strip, where pure white is the transparent colour
    {'e', 0xF0F0F0}, // light face of key caps and the clock
    {'s', 0xC8C8C8}, // silver
    {'g', 0x8C8C8C}, // grey
    {'d', 0x484848}, // dark grey
    {'y', 0xFFD64A}, // yellow
    {'Y', 0xFFF4A0}, // pale yellow
    {'o', 0xC8961E}, // ochre
    {'O', 0xF0961E}, // orange
    {'t', 0xD2A064}, // tan
    {'T', 0x7A5026}, // brown
    {'b', 0x2A64C8}, // blue
    {'B', 0x8CB4F0}, // light blue
    {'n', 0x14305C}, // navy
    {'r', 0xDC3228}, // red
    {'R', 0x821812}, // dark red
    {'G', 0x32A846}, // green
    {'D', 0x186428}, // dark green
};

// clang-format off
// The program: a pop-up menu on a blue tile; the larger size shows more of its entries.
constexpr const char* kProgram16[] = {
    "...nnnnnnnnnn...",
    ".nnbbbbbbbbbbnn.",
    ".nbddddddddddbn.",
    "nbbdWWWWWWWWdbn.",
    "nbbdOOOOOOOOdbn.",
    "nbbdOOOOOOOOdbn.",
    "nbbdWWWWWWWWdbn.",
    "nbbdWggggggWdbn.",
    "nbbdWWWWWWWWdbn.",
    "nbbdWWWWWWWWdbn.",
    "nbbdWgggggWWdbn.",
    "nbbdWWWWWWWWdbn.",
    "nbbddddddddddbn.",
    ".nbbbbbbbbbbbbn.",
    ".nnnnnnnnnnnnnn.",
    "................",
};
constexpr const char* kProgram32[] = {
    "................................",
    ".....nnnnnnnnnnnnnnnnnnnnnn.....",
    "...nnbbbbbbbbbbbbbbbbbbbbbbnn...",
    "..nbbbbbbbbbbbbbbbbbbbbbbbbbbn..",
    "..nbbbbbbbbbbbbbbbbbbbbbbbbbbn..",
    ".nbbbbddddddddddddddddddddbbbbn.",
    ".nbbbbdWWWWWWWWWWWWWWWWWWdbbbbn.",
    ".nbbbbdWWWWWWWWWWWWWWWWWWdbbbbn.",
    ".nbbbbdWOOOOOOOOOOOOOOOOWdbbbbn.",
    ".nbbbbdWOWWWOOWWWWWWOWOWWdbbbbn.",
    ".nbbbbdWOWWWOOWWWWWWOWWWWdbbbbn.",
    ".nbbbbdWOWWWOOOOOOOOOWOWWdbbbbn.",
    ".nbbbbdWOOOOOOOOOOOOOOOOWdbbbbn.",
    ".nbbbbdWWWWWWWWWWWWWWWWWWdbbbbn.",
    ".nbbbbdWWWWWWWWWWWWWWWWWWdbbbbn.",
    ".nbbbbdWWGGGWWggggggggWWWdbbbbn.",
    ".nbbbbdWWGGGWWggggggggWWWdbbbbn.",
    ".nbbbbdWWGGGWWWWWWWWWWWWWdbbbbn.",
    ".nbbbbdWWWWWWWWWWWWWWWWWWdbbbbn.",
    ".nbbbbdWWWWWWWWWWWWWWWWWWdbbbbn.",
    ".nbbbbdWWWWWWWWWWWWWWWWWWdbbbbn.",
    ".nbbbbdWWbbbWWggggggWWWWWdbbbbn.",
    ".nbbbbdWWbbbWWggggggWWWWWdbbbbn.",
    ".nbbbbdWWbbbWWWWWWWWWWWWWdbbbbn.",
    ".nbbbbdWWWWWWWWWWWWWWWWWWdbbbbn.",
    ".nbbbbdWWWWWWWWWWWWWWWWWWdbbbbn.",
    ".nbbbbddddddddddddddddddddbbbbn.",
    "..nbbbbbbbbbbbbbbbbbbbbbbbbbbn..",
    "..nbbbbbbbbbbbbbbbbbbbbbbbbbbn..",
    "...nnbbbbbbbbbbbbbbbbbbbbbbnn...",
    ".....nnnnnnnnnnnnnnnnnnnnnn.....",
    "................................",
};

// The program at 64 pixels, the large icon of the 192 dpi screen: the same menu, with its
// highlighted entry and three more below it.
constexpr const char* kProgram64[] = {
    "................................................................",
    "................................................................",
    ".........nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.........",
    ".......nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.......",
    ".....nnnnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbnnnn.....",
    "....nnnbbbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBbbbnnn....",
    "....nnbbbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBbbbnn....",
    "...nnbbbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBbbbnn...",
    "...nnbbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBbbnn...",
    "..nnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbnn..",
    "..nnbbbbbbbbdddddddddddddddddddddddddddddddddddddddbbbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdbbbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWOOWWWWWWOOOOOOOOOOOOOOOOOOOOOOOOOWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWOOWooooWOOWWWWWWWWWWWWWWWWWWOOOOOWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWOOWooooWOOWWWWWWWWWWWWWWWWWWOOOOOWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWOOWooooWOOWWWWWWWWWWWWWWWWWWOOOOOWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWOOWWWWWWOOOOOOOOOOOOOOOOOOOOOOOOOWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWDDDDDDWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWDGGGGDWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWDGGGGDWWgggggggggggggggggggggggWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWDGGGGDWWgggggggggggggggggggggggWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWDGGGGDWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWDDDDDDWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWsssssssssssssssssssssssssssssssWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWnnnnnnWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWnbbbbnWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWnbbbbnWWgggggggggggggggggWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWnbbbbnWWgggggggggggggggggWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWnbbbbnWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWnnnnnnWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWooooooWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWoyyyyoWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWoyyyyoWWggggggggggggggggggggWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWoyyyyoWWggggggggggggggggggggWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWoyyyyoWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWooooooWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdnnbbbbbbbnn..",
    "..nnbbbbbbbbdddddddddddddddddddddddddddddddddddddddnnbbbbbbbnn..",
    "..nnbbbbbbbbbbnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnbbbbbbbnn..",
    "..nnbbbbbbbbbbnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnbbbbbbbnn..",
    "...nnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbnn...",
    "...nnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbnn...",
    "....nnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbnn....",
    "....nnnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbnnn....",
    ".....nnnnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbnnnn.....",
    ".......nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.......",
    ".........nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.........",
    "................................................................",
    "................................................................",
};

// A generic program or document: a plain window.
constexpr const char* kDocument16[] = {
    "................",
    "................",
    ".nnnnnnnnnnnnnn.",
    ".nBBBBBBbbbbbbn.",
    ".nnnnnnnnnnnnnn.",
    ".nWWWWWWWWWWWWn.",
    ".nWWWWWWWWWWWWn.",
    ".nWsssssssssWWn.",
    ".nWWWWWWWWWWWWn.",
    ".nWsssssssWWWWn.",
    ".nWWWWWWWWWWWWn.",
    ".nWssssssssWWWn.",
    ".nWWWWWWWWWWWWn.",
    ".nnnnnnnnnnnnnn.",
    "................",
    "................",
};
constexpr const char* kDocument32[] = {
    "................................",
    "................................",
    "................................",
    "................................",
    "..nnnnnnnnnnnnnnnnnnnnnnnnnnnn..",
    "..nbbbbbbbbbbbbbbbbbbbbbbbbbbn..",
    "..nbBBBBBBBBBBBBBBbbbbbbbWWWbn..",
    "..nbBBBBBBBBBBBBBBbbbbbbbWWWbn..",
    "..nbbbbbbbbbbbbbbbbbbbbbbbbbbn..",
    "..nnnnnnnnnnnnnnnnnnnnnnnnnnnn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWssssssssssssssssssssWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWssssssssssssssssWWWWWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWssssssssssssssssssWWWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nWWWWWWWWWWWWWWWWWWWWWWWWWWn..",
    "..nnnnnnnnnnnnnnnnnnnnnnnnnnnn..",
    "................................",
    "................................",
    "................................",
};

// The parent folder: a folder with an upward arrow.
constexpr const char* kParentFolder16[] = {
    "................",
    "................",
    "................",
    ".TTTTTT.........",
    ".ToooooTTTTTTTT.",
    ".TooooooooooooT.",
    ".TTTTTTTDTTTTTT.",
    ".TTyyyyDGDyyyyT.",
    ".TTyyyDGGGDyyyT.",
    ".TTyyDDGGGDDyyT.",
    ".TTyyyyDGDyyyyT.",
    ".TyyyyyDGDyyyyT.",
    ".TyyyyyDDDyyyyT.",
    ".TTTTTTTTTTTTTT.",
    "................",
    "................",
};
constexpr const char* kParentFolder32[] = {
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "..TTTTTTTTTTTT..................",
    "..TooooooooooT..................",
    "..TooooooooooT..................",
    "..ToooooooooooTTTTTTTTTTTTTTTT..",
    "..TooooooooooooooooooooooooooT..",
    "..TooooooooooooooooooooooooooT..",
    "..TooooooooooooooooooooooooooT..",
    "..TooTTTTTTTTTTTDDTTTTTTTTTTTTT.",
    "..TooTyyyyyyyyyDGGDyyyyyyyyyyyT.",
    "..ToTyyyyyyyyyDGGGGDyyyyyyyyyyT.",
    "..ToTyyyyyyyyDGGGGGGDyyyyyyyyyT.",
    "..ToTyyyyyyyDGGGGGGGGDyyyyyyyT..",
    "..ToTyyyyyyDGGGGGGGGGGDyyyyyyT..",
    "..ToTyyyyyDDDDGGGGGGDDDDyyyyyT..",
    "..TTyyyyyyyyyyDGGGGDyyyyyyyyyT..",
    "..TTyyyyyyyyyyDGGGGDyyyyyyyyyT..",
    "..TTyyyyyyyyyyDGGGGDyyyyyyyyyT..",
    "..TTyyyyyyyyyyDGGGGDyyyyyyyyyT..",
    "..TTyyyyyyyyyyDGGGGDyyyyyyyyTT..",
    "..TyyyyyyyyyyyDDDDDDyyyyyyyyTT..",
    "..TyyyyyyyyyyyyyyyyyyyyyyyyyTT..",
    "..TTTTTTTTTTTTTTTTTTTTTTTTTTTT..",
    "................................",
    "................................",
    "................................",
    "................................",
};

// A separator: an etched line across the middle.
constexpr const char* kSeparator16[] = {
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "ggggggggggggggg.",
    "WWWWWWWWWWWWWWW.",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
};
constexpr const char* kSeparator32[] = {
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    ".gggggggggggggggggggggggggggggg.",
    ".gggggggggggggggggggggggggggggg.",
    ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW.",
    ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW.",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};

// Restart: a key.
constexpr const char* kKey16[] = {
    "................",
    "................",
    "................",
    "..TTTT..........",
    ".TyyyyT.........",
    "TyyyyyyTTTTTTTT.",
    "TyTTyyyyyyyyyyyT",
    "Ty..TyyyyyyyyyyT",
    "TyTTyyyTTyyTyyT.",
    "TyyyyyyT.TyyTyT.",
    ".TyyyyT..TyyTyT.",
    "..TTTT...TyyTTT.",
    ".........TTTT...",
    "................",
    "................",
    "................",
};
constexpr const char* kKey32[] = {
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    ".....TTTTTTTT...................",
    "....TyyyyyyyyT..................",
    "...TyyyyyyyyyyT.................",
    "..TyyyyyyyyyyyyT................",
    ".TyyyoooooyyyyyyT...............",
    ".Tyyoo..oooyyyyyyTTTTTTTTTTTTTT.",
    ".Tyoo.....oyyyyyyyyyyyyyyyyyyyT.",
    ".Tyo......ooyyyyyYYYYYYYYYYYYYT.",
    ".Tyo......ooyyyyyyyyyyyyyyyyyyT.",
    ".Tyoo.....oyyyyyyyyyyyyyyyyyyyT.",
    ".Tyyoo..oooyyyyyyyyyyyyyyyyyyyT.",
    ".TyyyoooooyyyyyyTTTTyyyyTTyyyyT.",
    "..TyyyyyyyyyyyyT....TyyT..TyyT..",
    "...TyyyyyyyyyyT.....TyyT..TyyT..",
    "....TyyyyyyyyT......TyyT..TyyT..",
    ".....TTTTTTTT.......TyyT..TTTT..",
    "....................TyyT........",
    "....................TTTT........",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};

// Shut down: a power button.
constexpr const char* kPower16[] = {
    "................",
    "....RRRRRRRR....",
    "...RrrrrrrrrR...",
    "..RrrrrWWrrrrR..",
    ".RrrrrrWWrrrrrR.",
    ".RrrWWrWWrWWrrR.",
    ".RrrWrrWWrrWrrR.",
    ".RrWWrrWWrrWWrR.",
    ".RrWWrrrrrrWWrR.",
    ".RrrWrrrrrrWrrR.",
    ".RrrWWrrrrWWrrR.",
    ".RrrrWWrrWWrrrR.",
    "..RrrrWWWWrrrR..",
    "...RrrrrrrrrR...",
    "....RRRRRRRR....",
    "................",
};
constexpr const char* kPower32[] = {
    "................................",
    ".............RRRRRR.............",
    "..........RRRrrrrrrRRR..........",
    "........RRrrrrrrrrrrrrRR........",
    ".......RrrrrrrrrrrrrrrrrR.......",
    "......RrrrrrrrrrrrrrrrrrrR......",
    ".....RrrrrrrrrWWWWrrrrrrrrR.....",
    "....RrrrrrrrrrWWWWrrrrrrrrrR....",
    "...RrrrrrrrrrrWWWWrrrrrrrrrrR...",
    "...RrrrrrrWrrrWWWWrrrWrrrrrrR...",
    "..RrrrrrrWWWrrWWWWrrWWWrrrrrrR..",
    "..RrrrrrWWWWrrWWWWrrWWWWrrrrrR..",
    "..RrrrrrWWWrrrWWWWrrrWWWrrrrrR..",
    ".RrrrrrWWWWrrrWWWWrrrWWWWrrrrrR.",
    ".RrrrrrWWWrrrrWWWWrrrrWWWrrrrrR.",
    ".RrrrrrWWWrrrrWWWWrrrrWWWrrrrrR.",
    ".RrrrrrWWWrrrrWWWWrrrrWWWrrrrrR.",
    ".RrrrrrWWWrrrrrrrrrrrrWWWrrrrrR.",
    ".RrrrrrWWWrrrrrrrrrrrrWWWrrrrrR.",
    "..RrrrrWWWrrrrrrrrrrrrWWWrrrrR..",
    "..RrrrrrWWWrrrrrrrrrrWWWrrrrrR..",
    "..RrrrrrWWWWrrrrrrrrWWWWrrrrrR..",
    "...RrrrrrWWWWrrrrrrWWWWrrrrrR...",
    "...RrrrrrrWWWWWWWWWWWWrrrrrrR...",
    "....RrrrrrrWWWWWWWWWWrrrrrrR....",
    ".....RrrrrrrrWWWWWWrrrrrrrR.....",
    "......RrrrrrrrrrrrrrrrrrrR......",
    ".......RrrrrrrrrrrrrrrrrR.......",
    "........RRrrrrrrrrrrrrRR........",
    "..........RRRrrrrrrRRR..........",
    ".............RRRRRR.............",
    "................................",
};

// The backlight: a light bulb.
constexpr const char* kLightBulb16[] = {
    "................",
    "......oooo......",
    "....ooYYYYoo....",
    "....oYYYYYYo....",
    "...oYWYYYYYYo...",
    "...oYYYYYYYYo...",
    "...oYYYYYYYYo...",
    "...oYYYOOYYYo...",
    "...oYYYOOYYYo...",
    "....oYOYYOYo....",
    ".....oOYYOo.....",
    ".....oooooo.....",
    "......dddd......",
    "......dssd......",
    "......dddd......",
    ".......dd.......",
};
constexpr const char* kLightBulb32[] = {
    "................................",
    "................................",
    ".............oooooo.............",
    "...........ooYYYYYYoo...........",
    ".........ooYYYYYYYYYYoo.........",
    "........oYYYYYYYYYYYYYYo........",
    ".......oYYYYYYYYYYYYYYYYo.......",
    ".......oYYYWYYYYYYYYYYYYo.......",
    "......oYYYWWWYYYYYYYYYYYYo......",
    "......oYYYWWWYYYYYYYYYYYYo......",
    "......oYYYWWWYYYYYYYYYYYYo......",
    "......oYYYYYYYYYYYYYYYYYYo......",
    "......oYYYYYYYYYYYYYYYYYYo......",
    "......oYYYYYYYYYYYYYYYYYYo......",
    "......oYYYYYYYYOOYYYYYYYYo......",
    "......oYYYYYYYYOOYYYYYYYYo......",
    "......oYYYYYYYOOOOYYYYYYYo......",
    ".......oYYYYYOOYYOOYYYYYo.......",
    "........oYYYYOOYYOOYYYYo........",
    "........oYYYOOYYYYOOYYYo........",
    ".........oYYOOYYYYOOYYo.........",
    "..........oYOYYYYYYOYo..........",
    "...........oYYYYYYYYo...........",
    "...........oooooooooo...........",
    "...........dddddddddd...........",
    "...........dssssssssd...........",
    "...........gggggggggg...........",
    "...........dssssssssd...........",
    "...........dddddddddd...........",
    "..............dddd..............",
    "..............dddd..............",
    "................................",
};

// Copy: two pages.
constexpr const char* kCopy16[] = {
    "................",
    ".ddddddddd......",
    ".dWWWWWWWd......",
    ".dggggggWd......",
    ".dWWWWddddddddd.",
    ".dggggdWWWWWWWd.",
    ".dWWWWdbbbbbbWd.",
    ".dggggdWWWWWWWd.",
    ".dWWWWdbbbbbbWd.",
    ".dggggdWWWWWWWd.",
    ".dWWWWdbbbbbWWd.",
    ".ddddddWWWWWWWd.",
    "......dbbbbbbWd.",
    "......dWWWWWWWd.",
    "......ddddddddd.",
    "................",
};
constexpr const char* kCopy32[] = {
    "................................",
    "................................",
    "..dddddddddddddddddd............",
    "..dWWWWWWWWWWWWWWWWd............",
    "..dWWWWWWWWWWWWWWWWd............",
    "..dWWWWWWWWWWWWWWWWd............",
    "..dWWggggggggggggWWd............",
    "..dWWWWWWWWWWWWWWWWd............",
    "..dWWWWWWWWWdddddddddddddddddd..",
    "..dWWgggggggdWWWWWWWWWWWWWWWWd..",
    "..dWWWWWWWWWdWWWWWWWWWWWWWWWWd..",
    "..dWWWWWWWWWdWWWWWWWWWWWWWWWWd..",
    "..dWWgggggggdWWbbbbbbbbbbbbWWd..",
    "..dWWWWWWWWWdWWWWWWWWWWWWWWWWd..",
    "..dWWWWWWWWWdWWWWWWWWWWWWWWWWd..",
    "..dWWgggggggdWWbbbbbbbbbbbbWWd..",
    "..dWWWWWWWWWdWWWWWWWWWWWWWWWWd..",
    "..dWWWWWWWWWdWWWWWWWWWWWWWWWWd..",
    "..dWWgggggggdWWbbbbbbbbbWWWWWd..",
    "..dWWWWWWWWWdWWWWWWWWWWWWWWWWd..",
    "..dWWWWWWWWWdWWWWWWWWWWWWWWWWd..",
    "..dWWWWWWWWWdWWbbbbbbbbbbbbWWd..",
    "..dWWWWWWWWWdWWWWWWWWWWWWWWWWd..",
    "..dddddddddddWWWWWWWWWWWWWWWWd..",
    "............dWWbbbbbbbbbbbbWWd..",
    "............dWWWWWWWWWWWWWWWWd..",
    "............dWWWWWWWWWWWWWWWWd..",
    "............dWWWWWWWWWWWWWWWWd..",
    "............dWWWWWWWWWWWWWWWWd..",
    "............dddddddddddddddddd..",
    "................................",
    "................................",
};

// Paste: a page on a clipboard.
constexpr const char* kPaste16[] = {
    "................",
    "....dddddd......",
    "....dssssd......",
    "..TTddddddTT....",
    "..TttttttttT....",
    "..TttttttttT....",
    "..Tttttdddddddd.",
    "..TttttdWWWWWWd.",
    "..TttttdbbbbbWd.",
    "..TttttdWWWWWWd.",
    "..TttttdbbbbbWd.",
    "..TttttdWWWWWWd.",
    "..TttttdbbbbWWd.",
    "..TttttdWWWWWWd.",
    "..TTTTTdddddddd.",
    "................",
};
constexpr const char* kPaste32[] = {
    "................................",
    "................................",
    "........dddddddddddd............",
    "........dssssssssssd............",
    "........dssssssssssd............",
    "....TTTTdssssssssssdTTTT........",
    "...TttttdssssssssssdttttT.......",
    "...TttttdssssssssssdttttT.......",
    "...TttttddddddddddddttttT.......",
    "...TttttttttttttttttttttT.......",
    "...TttttttttttttttttttttT.......",
    "...TttttttttttttttttttttT.......",
    "...Tttttttttttdddddddddddddddd..",
    "...TttttttttttdWWWWWWWWWWWWWWd..",
    "...TttttttttttdWWWWWWWWWWWWWWd..",
    "...TttttttttttdWWWWWWWWWWWWWWd..",
    "...TttttttttttdWWbbbbbbbbbbWWd..",
    "...TttttttttttdWWWWWWWWWWWWWWd..",
    "...TttttttttttdWWWWWWWWWWWWWWd..",
    "...TttttttttttdWWbbbbbbbbbbWWd..",
    "...TttttttttttdWWWWWWWWWWWWWWd..",
    "...TttttttttttdWWWWWWWWWWWWWWd..",
    "...TttttttttttdWWbbbbbbbWWWWWd..",
    "...TttttttttttdWWWWWWWWWWWWWWd..",
    "...TttttttttttdWWWWWWWWWWWWWWd..",
    "...TttttttttttdWWbbbbbbbbbbWWd..",
    "...TttttttttttdWWWWWWWWWWWWWWd..",
    "...TttttttttttdWWWWWWWWWWWWWWd..",
    "...TttttttttttdWWWWWWWWWWWWWWd..",
    "...TttttttttttdWWWWWWWWWWWWWWd..",
    "....TTTTTTTTTTdddddddddddddddd..",
    "................................",
};

// A batch file: a command prompt.
constexpr const char* kCommandPrompt16[] = {
    "................",
    "ggggggggggggggg.",
    "gbbbbbbbbbbbbbg.",
    "ggggggggggggggg.",
    "gKKKKKKKKKKKKKg.",
    "gKKKKKKKKKKKKKg.",
    "gKKWKKKKKKKKKKg.",
    "gKKKWKKKKKKKKKg.",
    "gKKKKWKKKKKKKKg.",
    "gKKKWKKKKKKKKKg.",
    "gKKWKKKWWWWKKKg.",
    "gKKKKKKKKKKKKKg.",
    "gKKKKKKKKKKKKKg.",
    "ggggggggggggggg.",
    "................",
    "................",
};
constexpr const char* kCommandPrompt32[] = {
    "................................",
    "................................",
    "................................",
    ".gggggggggggggggggggggggggggggg.",
    ".gbbbbbbbbbbbbbbbbbbbbbbbbbbbbg.",
    ".gbWWbbbbbbbbbbbbbbbbbbbbbbbbbg.",
    ".gbbbbbbbbbbbbbbbbbbbbbbbbbbbbg.",
    ".gggggggggggggggggggggggggggggg.",
    ".gKKKKKKKKKKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKKKKKKKKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKKKKKKKKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKWWKKKKKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKWWWKKKKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKWWWWKKKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKKKWWWWKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKKKKWWWWKKKKKKKKKKKKKKKKKKg.",
    ".gKKKKKKKWWWKKKKKKKKKKKKKKKKKKg.",
    ".gKKKKKKWWWWKKKKKKKKKKKKKKKKKKg.",
    ".gKKKKKWWWKKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKWWWWKKKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKWWWKKKKKKWWWWWWWWKKKKKKKKg.",
    ".gKKKKKKKKKKKKWWWWWWWWKKKKKKKKg.",
    ".gKKKKKKKKKKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKKKKKKKKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKKKKKKKKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKKKKKKKKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKKKKKKKKKKKKKKKKKKKKKKKKKKg.",
    ".gKKKKKKKKKKKKKKKKKKKKKKKKKKKKg.",
    ".gggggggggggggggggggggggggggggg.",
    "................................",
    "................................",
    "................................",
};

// Run: a green arrow.
constexpr const char* kStepRun[] = {
    "................",
    "...DD...........",
    "...DGD..........",
    "...DGGD.........",
    "...DGGGD........",
    "...DGGGGD.......",
    "...DGGGGGD......",
    "...DGGGGGGD.....",
    "...DGGGGGGGD....",
    "...DGGGGGGD.....",
    "...DGGGGGD......",
    "...DGGGGD.......",
    "...DGGGD........",
    "...DGGD.........",
    "...DGD..........",
    "...DD...........",
};

// Sleep: a clock.
constexpr const char* kStepSleep[] = {
    ".....dddddd.....",
    "...ddeeeeeedd...",
    "..deeeeggeeeed..",
    ".deeeeeKeeeeeed.",
    ".deeeeeKeeeeeed.",
    "deeeeeeKeeeeeeed",
    "deeeeeeKeeeeeeed",
    "dgeeeeeKKKKKeegd",
    "deeeeeeeeeeeeeed",
    "deeeeeeeeeeeeeed",
    ".deeeeeeeeeeeed.",
    ".deeeeeeeeeeeed.",
    "..deeeeggeeeed..",
    "...ddeeeeeedd...",
    ".....dddddd.....",
    "................",
};

// Press Key: a key cap.
constexpr const char* kStepPress[] = {
    "................",
    "................",
    "..dddddddddddd..",
    "..eeeeeeeeeeed..",
    "..eeeeeeeeeeed..",
    "..eeeeeKKeeeed..",
    "..eeeeKeeKeeed..",
    "..eeeeKeeKeeed..",
    "..eeeeKKKKeeed..",
    "..eeeeKeeKeeed..",
    "..eeeeKeeKeeed..",
    "..eeeeeeeeeeed..",
    "..dssssssssssd..",
    "..dddddddddddd..",
    "................",
    "................",
};

// Key Down: a key cap with a downward arrow.
constexpr const char* kStepKeyDown[] = {
    "............bb..",
    "............bb..",
    "............bb..",
    "............bb..",
    "............bb..",
    ".dddddddd...bb..",
    "deeeeeeeed..bb..",
    "deeeeeeeedbbbbbb",
    "deeeeeeeed.bbbb.",
    "deeeeeeeed..bb..",
    "deeeeeeeed......",
    "deeeeeeeed......",
    "dssssssssd......",
    "dssssssssd......",
    ".dddddddd.......",
    "................",
};

// Key Up: a key cap with an upward arrow.
constexpr const char* kStepKeyUp[] = {
    "............bb..",
    "...........bbbb.",
    "..........bbbbbb",
    "............bb..",
    "............bb..",
    ".dddddddd...bb..",
    "deeeeeeeed..bb..",
    "deeeeeeeed..bb..",
    "deeeeeeeed..bb..",
    "deeeeeeeed..bb..",
    "deeeeeeeed......",
    "deeeeeeeed......",
    "dssssssssd......",
    "dssssssssd......",
    ".dddddddd.......",
    "................",
};

// Copy File: two pages.
constexpr const char* kStepCopyFile[] = {
    "................",
    ".ddddddddd......",
    ".dwwwwwwwd......",
    ".dggggggwd......",
    ".dwwwwddddddddd.",
    ".dggggdwwwwwwwd.",
    ".dwwwwdbbbbbbwd.",
    ".dggggdwwwwwwwd.",
    ".dwwwwdbbbbbbwd.",
    ".dggggdwwwwwwwd.",
    ".dwwwwdbbbbbwwd.",
    ".ddddddwwwwwwwd.",
    "......dbbbbbbwd.",
    "......dwwwwwwwd.",
    "......ddddddddd.",
    "................",
};

// Delete File: a crossed-out page.
constexpr const char* kStepDeleteFile[] = {
    "................",
    "..dddddddddd....",
    "..dwwwwwwwwd....",
    "..dgggggggwd....",
    "..dwwwwwwwwd....",
    "..dgggggggwd....",
    "..dwwwwrwwwd.r..",
    "..dgggrrrwwdrrr.",
    "..dwwwwrrrwrrr..",
    "..dgggggrrrrr...",
    "..dwwwwwwrrr....",
    "..dgggggrrrrr...",
    "..dwwwwrrrwrrr..",
    "..dgggrrrwwdrrr.",
    "..dddddrdddd.r..",
    "................",
};

// Beep: a loudspeaker.
constexpr const char* kStepBeep[] = {
    "................",
    ".......K........",
    "......KK....b...",
    ".....KgK.b...b..",
    "....KggK..b...b.",
    "KKKKgggK...b..b.",
    "KsssgggK...b...b",
    "KsssgggK...b...b",
    "KsssgggK...b...b",
    "KsssgggK...b...b",
    "KKKKgggK...b..b.",
    "....KggK..b...b.",
    ".....KgK.b...b..",
    "......KK....b...",
    ".......K........",
    "................",
};

// clang-format on

template <std::size_t N> constexpr PixelArt Icon(const PixelArtImage (&images)[N]) {
    return {images, std::size(images), kPalette, std::size(kPalette), kClear};
}

constexpr PixelArtImage kProgramImages[] = {
    {16, 16, kProgram16}, {32, 32, kProgram32}, {64, 64, kProgram64}};
constexpr PixelArtImage kDocumentImages[] = {{16, 16, kDocument16}, {32, 32, kDocument32}};
constexpr PixelArtImage kParentFolderImages[] = {{16, 16, kParentFolder16},
                                                 {32, 32, kParentFolder32}};
constexpr PixelArtImage kSeparatorImages[] = {{16, 16, kSeparator16}, {32, 32, kSeparator32}};
constexpr PixelArtImage kKeyImages[] = {{16, 16, kKey16}, {32, 32, kKey32}};
constexpr PixelArtImage kPowerImages[] = {{16, 16, kPower16}, {32, 32, kPower32}};
constexpr PixelArtImage kLightBulbImages[] = {{16, 16, kLightBulb16}, {32, 32, kLightBulb32}};
constexpr PixelArtImage kCopyImages[] = {{16, 16, kCopy16}, {32, 32, kCopy32}};
constexpr PixelArtImage kPasteImages[] = {{16, 16, kPaste16}, {32, 32, kPaste32}};
constexpr PixelArtImage kCommandPromptImages[] = {{16, 16, kCommandPrompt16},
                                                  {32, 32, kCommandPrompt32}};

constexpr PixelArt kProgram = Icon(kProgramImages);
constexpr PixelArt kDocument = Icon(kDocumentImages);
constexpr PixelArt kParentFolder = Icon(kParentFolderImages);
constexpr PixelArt kSeparator = Icon(kSeparatorImages);
constexpr PixelArt kKey = Icon(kKeyImages);
constexpr PixelArt kPower = Icon(kPowerImages);
constexpr PixelArt kLightBulb = Icon(kLightBulbImages);
constexpr PixelArt kCopy = Icon(kCopyImages);
constexpr PixelArt kPaste = Icon(kPasteImages);
constexpr PixelArt kCommandPrompt = Icon(kCommandPromptImages);

// The batch-step strip: one 16-pixel tile per step kind, side by side in the order the step
// kinds are numbered.
constexpr int kTileSize = 16;
constexpr const char* const* kStepTiles[] = {
    kStepRun,   kStepSleep,    kStepPress,      kStepKeyDown,
    kStepKeyUp, kStepCopyFile, kStepDeleteFile, kStepBeep,
};
constexpr std::size_t kStripWidth = kTileSize * std::size(kStepTiles);

constexpr auto kStripRows = [] {
    std::array<std::array<char, kStripWidth + 1>, kTileSize> rows{};
    for (std::size_t y = 0; y < kTileSize; ++y) {
        for (std::size_t tile = 0; tile < std::size(kStepTiles); ++tile) {
            for (std::size_t x = 0; x < kTileSize; ++x)
                rows[y][tile * kTileSize + x] = kStepTiles[tile][y][x];
        }
    }
    return rows;
}();
constexpr auto kStripRowPointers = [] {
    std::array<const char*, kTileSize> pointers{};
    for (std::size_t y = 0; y < kTileSize; ++y)
        pointers[y] = kStripRows[y].data();
    return pointers;
}();
constexpr PixelArtImage kStepStripImage[] = {
    {static_cast<int>(kStripWidth), kTileSize, kStripRowPointers.data()}};
constexpr PixelArt kStepStrip{kStepStripImage, 1, kPalette, std::size(kPalette), kClear};

constexpr const PixelArt* kAllArt[] = {&kProgram, &kDocument,      &kParentFolder, &kSeparator,
                                       &kKey,     &kPower,         &kLightBulb,    &kCopy,
                                       &kPaste,   &kCommandPrompt, &kStepStrip};

constexpr bool AllWellFormed() {
    for (const PixelArt* art : kAllArt) {
        if (!gdi::IsWellFormed(*art))
            return false;
    }
    return true;
}
static_assert(AllWellFormed(), "every picture needs rows of its width in the palette's colours");

// The strip's transparent colour is pure white, so no step image may use it.
constexpr bool StripAvoidsWhite() {
    for (const char* row : kStripRowPointers) {
        for (std::size_t x = 0; x < kStripWidth; ++x) {
            if (row[x] == 'W')
                return false;
        }
    }
    return true;
}
static_assert(StripAvoidsWhite(), "pure white in the step strip would turn transparent");

constexpr kernel::Resource kResources[] = {
    {kernel::ResourceType::Icon, IDI_PROGRAM, &kProgram},
    {kernel::ResourceType::Icon, IDI_DOCUMENT, &kDocument},
    {kernel::ResourceType::Icon, IDI_PARENT_FOLDER, &kParentFolder},
    {kernel::ResourceType::Icon, IDI_PROGRAM_SMALL, &kProgram},
    {kernel::ResourceType::Icon, IDI_SEPARATOR, &kSeparator},
    {kernel::ResourceType::Icon, IDI_KEY, &kKey},
    {kernel::ResourceType::Icon, IDI_POWER, &kPower},
    {kernel::ResourceType::Icon, IDI_LIGHT_BULB, &kLightBulb},
    {kernel::ResourceType::Icon, IDI_COPY, &kCopy},
    {kernel::ResourceType::Icon, IDI_PASTE, &kPaste},
    {kernel::ResourceType::Icon, IDI_BATCH, &kCommandPrompt},
    {kernel::ResourceType::Bitmap, IDB_BATCH_STEPS, &kStepStrip},
};

} // namespace

std::span<const kernel::Resource> IconResources() {
    return kResources;
}
