// The too-small notice and its shorter forms for narrow terminals.
#include "platform/notice.h"

#include "console/screen.h"

namespace xov::platform {

// Builds the notice in several wordings and returns the first that fits the width, or as much of
// the bare quit hint as fits.
std::string TooSmallNotice(int cols, int rows) {
  const std::string needs = "Xov needs " + std::to_string(console::MinCols) + " x " +
                            std::to_string(console::MinRows) + " or more";
  const std::string size = std::to_string(cols) + " x " + std::to_string(rows);
  const std::string quits = "Esc quits.";
  // Longest first: an earlier short form would hide the longer ones.
  const std::string forms[] = {needs + "; this terminal is " + size + ". " + quits,
                               needs + "; this is " + size + ". " + quits, needs + ". " + quits};
  for (const std::string& form : forms)
    if (form.size() <= static_cast<size_t>(cols)) return form;
  // At 4 columns this gives "Esc "; from 10 up, the whole hint.
  return quits.substr(0, cols < 0 ? 0 : static_cast<size_t>(cols));
}

}  // namespace xov::platform
