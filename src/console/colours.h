// The sixteen text-mode colours and the roles the interface gives them.
#pragma once

#include <cstdint>

namespace xov::console {

inline constexpr uint8_t Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6,
                         LightGray = 7, DarkGray = 8, LightBlue = 9, LightGreen = 10,
                         LightCyan = 11, LightRed = 12, LightMagenta = 13, Yellow = 14, White = 15;

inline constexpr uint8_t StatCol = Black;      // status line text
inline constexpr uint8_t StatBack = Cyan;      // status line background
inline constexpr uint8_t Back = Blue;          // list area and start-up screen
inline constexpr uint8_t InBack = Blue;        // search input field
inline constexpr uint8_t InCol = White;        // text in the search field
inline constexpr uint8_t MenuBack = Magenta;   // search and help windows
inline constexpr uint8_t MenuCol = White;      // text in those windows
inline constexpr uint8_t ShadeBack = Black;    // window shadows
inline constexpr uint8_t HiBack = LightGray;   // cursor bar and flashing row
inline constexpr uint8_t DirHiCol = Blue;      // highlighted directory row
inline constexpr uint8_t FileHiCol = Blue;     // highlighted file row
inline constexpr uint8_t FileCol = LightGray;  // file row
inline constexpr uint8_t DirCol = White;       // directory row
inline constexpr uint8_t BlinkCol = LightRed;  // file row while it flashes

}  // namespace xov::console
