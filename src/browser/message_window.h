// The window that tells of a pick that could not be written.
#pragma once

#include <string_view>

#include "browser/backdrop.h"

namespace xov::browser {

// Sounds the bell and shows "Could not write to FILES.GET:" with the reason
// over the list until a key is pressed; then the covered rows and the bar
// are redrawn (when there is a list beneath).
void ShowAppendFailure(std::string_view reason, Backdrop* back);

}  // namespace xov::browser
