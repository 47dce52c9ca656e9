// Colour pairs and attributes for the three kinds of terminal.
#include "platform/cell_style.h"

namespace xov::platform {
namespace {

// PC order is blue-green-red in the low bits, ANSI is red-green-blue.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Eight-colour terminals offer 64 pairs, 1-63 free plus the default pair 0,
// for 64 combinations. The one left to pair 0 is brown on brown: the program
// never uses a brown background.
constexpr int kDefaultCombination = 6 * 8 + 6;
constexpr int kLastCombination = 63;

}  // namespace

int AnsiOfPc(int pc) {
  return kAnsiOfPc[pc & 7] + (pc & 8);
}

ColourDepth DepthFor(int colours, int pairs) {
  if (colours >= 16 && pairs >= 129) return ColourDepth::Sixteen;
  if (colours >= 8 && pairs >= 64) return ColourDepth::Eight;
  return ColourDepth::None;
}

CellStyle StyleOf(uint8_t attr, ColourDepth depth) {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  CellStyle style;
  switch (depth) {
    case ColourDepth::Sixteen:
      style.pair = bg * 16 + fg + 1;
      break;
    case ColourDepth::Eight: {
      int combination = bg * 8 + (fg & 7);
      style.pair = combination == kDefaultCombination ? 0
                   : combination == kLastCombination  ? kDefaultCombination + 1
                                                      : combination + 1;
      style.bold = fg >= 8;
      break;
    }
    case ColourDepth::None:
      // Light backgrounds (the bar, the status line, the windows) stand out
      // in reverse video; the dark ones, black and blue, are plain.
      style.reverse = bg != 0 && bg != 1;
      style.bold = fg >= 8;
      break;
  }
  return style;
}

int PairCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Sixteen:
      return 128;
    case ColourDepth::Eight:
      return 63;
    case ColourDepth::None:
      break;
  }
  return 0;
}

PairColours ColoursOfPair(int pair, ColourDepth depth) {
  if (depth == ColourDepth::Sixteen) {
    int combination = pair - 1;
    return {AnsiOfPc(combination % 16), AnsiOfPc(combination / 16)};
  }
  int combination = pair == kDefaultCombination + 1 ? kLastCombination : pair - 1;
  return {AnsiOfPc(combination % 8), AnsiOfPc(combination / 8)};
}

}  // namespace xov::platform
