// The help window: a fixed text over the list until a key is pressed.
#pragma once

#include "browser/backdrop.h"

namespace xov::browser {

// Shows the help at columns 10-69, rows 3-22; any key (both codes of an
// extended one) closes it and has no other effect. The covered rows and
// the bar are redrawn on closing.
void ShowHelp(Backdrop& back);

}  // namespace xov::browser
