// The status line on the last screen row: position of the bar, path of the
// directory, program name and version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xov::browser {

class StatusO {
 public:
  // Draws the whole line and refreshes the screen.
  void Init();
  // Rewrites the position field as pos "/" count. Texts wider than the
  // field push left over the label, never over the bar at column 15.
  void SetPos(int64_t pos, int64_t count);
  // Rewrites the path field; the root's empty path shows as "Root", a path
  // too long for the field shows its end after "...".
  void SetDir(std::string_view path);
  // Draws the line again on the last row, with the fields as last set:
  // after a change of the screen's height.
  void Redraw();

 private:
  void DrawTemplate();
  void DrawPos();
  void DrawDir();

  bool has_pos_ = false;
  int64_t pos_ = 0;
  int64_t count_ = 0;
  bool has_dir_ = false;
  std::string dir_;
};

}  // namespace xov::browser
