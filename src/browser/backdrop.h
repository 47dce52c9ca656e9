// What a window drawn over the list needs from the list view beneath it.
#pragma once

namespace xov::browser {

class Backdrop {
 public:
  // Redraws list rows first..last (0 = top screen row) that a closing
  // window covered, then the bar.
  virtual void Restore(int first, int last) = 0;
  // Redraws the status line, every list row and the bar after the screen's
  // height changed, keeping the bar's entry on screen, and parks the
  // hardware cursor on the new bottom row.
  virtual void Refit() = 0;

 protected:
  ~Backdrop() = default;
};

}  // namespace xov::browser
