// How an attribute byte (background x 16 + foreground, PC colours) is shown
// on terminals with 16 colours, with 8, or with none. Pure, so that the
// choice can be tested without a terminal; the terminal turns it into
// curses colour pairs and attributes.
#pragma once

#include <cstdint>

namespace xov::platform {

enum class ColourDepth { None, Eight, Sixteen };

// What the terminal can do, from its colour and colour-pair counts.
ColourDepth DepthFor(int colours, int pairs);

struct CellStyle {
  int pair = 0;  // curses colour pair; 0 with no colour
  bool bold = false;
  bool reverse = false;
};

CellStyle StyleOf(uint8_t attr, ColourDepth depth);

// The colour pairs StyleOf uses are 1..PairCount(depth).
int PairCount(ColourDepth depth);

struct PairColours {
  int fg;  // curses (ANSI) colour numbers
  int bg;
};
PairColours ColoursOfPair(int pair, ColourDepth depth);

// The ANSI colour number (curses order) of a PC colour 0-15.
int AnsiOfPc(int pc);

}  // namespace xov::platform
