// The recording screen and the browser fixture.
#include "browser_fixture.h"

#include <cstdio>

#include "browser/list_view.h"
#include "browser/presenter.h"
#include "browser/session.h"
#include "console/colours.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {

std::string Frame::Row(int row) const {
  return Cols(row, 1, cols);
}

std::string Frame::Cols(int row, int first, int last) const {
  std::string s;
  for (int x = first; x <= last; ++x) s += static_cast<char>(Chr(x, row));
  return s;
}

// Columns and rows count from 1, and a cell is two bytes, the character before its attribute. At
// 80 columns, column 3 of row 2 is byte 160 + 4 = 164, its attribute byte 165. A place past the
// image's end throws from at().
uint8_t Frame::Chr(int col, int row) const {
  return image.at(static_cast<size_t>((row - 1) * 2 * cols + 2 * (col - 1)));
}

uint8_t Frame::Attr(int col, int row) const {
  return image.at(static_cast<size_t>((row - 1) * 2 * cols + 2 * (col - 1) + 1));
}

int Frame::BarRow() const {
  // Only column 1 is looked at, and the last row is left out.
  for (int y = 1; y < rows; ++y)
    if (Attr(1, y) == 0x71) return y;
  return 0;
}

void RecordingScreen::Show(const console::ImageView& image) {
  HeadlessPlatform::Show(image);
  last_.assign(image.bytes.begin(), image.bytes.end());
  last_rows_ = image.rows;
  last_cols_ = shown_cols();
}

console::KeyStroke RecordingScreen::ReadKey() {
  // Kept before the base class takes the key, so the frame shows what the key answers, not its
  // effect.
  frames_.push_back(Now());
  return HeadlessPlatform::ReadKey();
}

Frame RecordingScreen::Now() const {
  // The values are in the order of Frame's fields.
  return Frame{last_, last_rows_, last_cols_, shows(), bells(), cursor_col(), cursor_row()};
}

void BrowserTest::SetUp() {
  console::AttachPlatform(screen);
  console::SetViewEncoding(console::Encoding::Cp437);  // as a run starts
  ResetBrowser();
  // The recorder holds `this`, so TearDown must take it out again. It reads `append_failure` at
  // each call, so a test may change it while browsing.
  InstallPresenter([this](const tree::FileO& f) {
    appended.push_back(std::string(f.Mum()->FName()) + "/" + std::string(f.Name()));
    return append_failure;
  });
  // As the program leaves the screen after loading: white on blue.
  console::TextColor(console::White);
  console::TextBackground(console::Back);
  console::ClrScr();
}

void BrowserTest::TearDown() {
  tree::SetPresenter(nullptr);
  console::DetachPlatform();
}

// The platform is detached before `screen` is replaced, and SetUp attaches the new one. Recorded
// frames go with the old screen, but `append_failure` keeps its value.
void BrowserTest::Restart() {
  TearDown();
  root.Done();
  screen = RecordingScreen(height, width);
  appended.clear();
  SetUp();
}

void BrowserTest::Browse() {
  Status.Init();
  root.Select();
}

void BrowserTest::AddFiles(tree::DirO& dir, const std::vector<std::string>& names) {
  for (const std::string& n : names) dir.AddFile(n, "desc " + n, 1024);
}

// Pads to three digits and widens past them: 7 gives f007, 1000 gives f1000.
std::string BrowserTest::Numbered(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "f%03d", i);
  return name;
}

void BrowserTest::AddNumberedFiles(tree::DirO& dir, int n) {
  for (int i = 0; i < n; ++i) dir.AddFile(Numbered(i), "desc " + Numbered(i), 1024);
}

}  // namespace xov::browser::testing
