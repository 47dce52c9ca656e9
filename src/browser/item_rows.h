// How a file or directory draws its list row, and the flash of a chosen file.
#pragma once

#include <cstdint>

#include "tree/item.h"

namespace xov::browser {

// The size in kilobytes, rounded to nearest with exact halves to even.
int64_t KiloBytes(int32_t size);

// Draw on screen row row + 1, every column, and leave the output position
// at column 1 of the row below. A normal row keeps the current background.
void ShowFileRow(const tree::FileO& f, int row, bool highlighted);
void ShowDirRow(const tree::DirO& d, int row, bool highlighted);

// Redraws the file on the row just above the output position (the bar's
// row) in the flash colours, shows it, and waits up to 150 ms, less when a
// key arrives. The key stays queued.
void FlashFileRow(const tree::FileO& f);

}  // namespace xov::browser
