// The message windows: a pick that could not be written, and what a load
// has to tell.
#pragma once

#include <string_view>

#include "browser/backdrop.h"

namespace xov::browser {

// Sounds the bell and shows "Could not write to FILES.GET:" with the reason
// over the list until a key is pressed; then the covered rows and the bar
// are redrawn (when there is a list beneath).
void ShowAppendFailure(std::string_view reason, Backdrop* back);

// Shows `heading` and `text` in the same window until a key is pressed,
// without the bell; then restores what it covered.
void ShowNotice(std::string_view heading, std::string_view text, Backdrop* back);

}  // namespace xov::browser
