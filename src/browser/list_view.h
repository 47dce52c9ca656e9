// The list view: a directory's Select, and the list of what Alt-G found.
// One view runs per open level, each with its own bar and scroll position;
// a subdirectory's view, or a found list, runs nested inside the key loop
// of the view it was opened from.
#pragma once

#include <cstdint>
#include <vector>

#include "browser/backdrop.h"
#include "browser/entry_list.h"
#include "browser/session.h"
#include "browser/status_line.h"
#include "console/platform.h"
#include "tree/item.h"
#include "tree/order.h"

namespace xov::browser {

// Browses `dir` until Backspace (below the root) or Esc; an empty directory
// only sounds the bell.
void RunListView(tree::DirO& dir);

// The innermost running view, for windows opened while choosing a file;
// null when no view runs.
Backdrop* InnermostView();

// One list of entries with its bar and scroll position: a directory's
// entries (subdirectories, then files), or the entries a search of the
// whole tree found, in index order, each drawn as in its own directory.
class ListViewO final : public Backdrop {
 public:
  explicit ListViewO(tree::DirO& dir);
  // Found entries of the tree below `root` (at least one). The status line
  // names the directory of the entry under the bar; Backspace goes back.
  ListViewO(const tree::DirO& root, std::vector<tree::ItemP> found);
  // A directory opened to show one of its files, the bar on it; Backspace
  // goes back to the view it was opened from, also from the root.
  ListViewO(tree::DirO& dir, const tree::FileO* start);
  ~ListViewO();
  ListViewO(const ListViewO&) = delete;
  ListViewO& operator=(const ListViewO&) = delete;

  void Run();

  void Restore(int first, int last) override;
  void Refit() override;

 private:
  void BuildList();
  // The directory's entries in the order the browser shows them now.
  void FillItems();
  // After the order changed elsewhere: the entries in the new order, the
  // bar on the entry it was on.
  void FollowOrder();
  // Alt-O: the next order, for this view and every other, named in a
  // notice until the next key.
  void NextOrder();
  // Alt-P: the pick list; a pick chosen there is shown in its directory.
  void PickList();
  void FreeList();
  // Draws list rows first..last without highlight and blanks those that
  // hold no entry; the top row then shows the entry wanted there.
  void DrawRows(int first, int last);
  void HideBar();
  void ShowBar();
  // Draws the entry at `at` on list row `row`; found entries on a screen of
  // WideCols columns or more also name their directory at the row's end,
  // in the columns past the first NarrowCols and one blank.
  void ShowEntry(int64_t at, int row, bool highlighted);
  static constexpr int WideCols = 100, NarrowCols = 80;

  int ListRows() const;
  // Keeps the bar on screen and every row filled when the height changed.
  void FitTop();
  // Both status fields, every row and the bar, for this directory.
  void ShowAfresh();
  // The path field: this view's directory, or that of the entry at `at`.
  void ShowDir(int64_t at);
  // Reads one key and does what the key table binds to it.
  void ActOnKey();
  int64_t Page() const;
  bool IsDir(int64_t at) const;

  // The actions keys are bound to.
  struct Binding;
  static const Binding Bindings[];
  void LineUp();
  void LineDown();
  void PageUp();
  void PageDown();
  void First();
  void Last();
  void LeaveLevel();
  void QuitAll();
  // A paste is no keys for the list: it is dropped whole.
  void IgnorePaste();
  void Help();
  // Alt-E: the index's text in the next encoding.
  void SwitchEncoding();
  void Search();
  void SearchAgain();
  // Alt-G: asks for a text and shows every entry of the tree that holds it.
  void FindEverywhere();
  void EnterAction();
  // Insert: picks a file as Enter does, or unpicks a picked one, and the
  // bar moves on. Delete: unpicks and the bar stays. A directory, or
  // Delete on a file not picked, rings the bell.
  void TogglePick();
  void UnpickHere();
  // The file under the bar when it is marked as picked, else null.
  tree::FileO* PickedFileHere();
  bool UnpickFile(const tree::FileO& f);
  // Enter on a directory; nothing on a file.
  void OpenDir();

  // The wheel moves the bar by WheelStep entries; a click puts it on the
  // entry clicked, a double click also does what Enter does there.
  static constexpr int64_t WheelStep = 3;
  void Mouse(console::KeyStroke k);
  void LetterJump(const console::KeyStroke& k);
  void MoveStep();

  tree::DirO* Dir;  // null for found entries
  const tree::DirO& Root;
  ListViewO* Outer;                // the view this one runs inside
  std::vector<tree::ItemP> Found;  // the found entries, for Items to show
  EntryList Items;
  int64_t Count = 0;
  int64_t Top = 0;       // entry wanted on the top row
  int64_t ShownTop = 0;  // entry on the top row as last drawn
  int64_t Cur = 0;       // entry wanted under the bar
  int64_t ShownCur = 0;  // entry the bar was last drawn on
  bool Leave = false;
  tree::EntryOrder Shown = tree::EntryOrder::Index;  // the order Items is in
  const tree::FileO* Start = nullptr;                // the file to show first
};

}  // namespace xov::browser
