// Keyboard and timing: one character code per ReadKey call, extended keys as
// 0 followed by their scan code on the next call.
#pragma once

#include <cstdint>

namespace xov::console {

inline constexpr uint8_t BackS = 8, LF = 10, CR = 13, Enter = 13, Esc = 27;
inline constexpr uint8_t AltA = 30, AltS = 31, AltF = 33, AltH = 35, F1 = 59, Home = 71, Up = 72,
                         PgUp = 73, EndK = 79, Down = 80, PgDn = 81, Del = 83;

// The second code of an extended key, announced by ReadKey returning 0 and
// not yet delivered; 0 when nothing is pending.
extern uint8_t ExtKeyChar;

uint8_t ReadKey();
bool KeyPressed();
void Delay(uint16_t ms);

}  // namespace xov::console
