// The browser's run-wide state, which outlives every open directory level:
// the quit flag, the last confirmed search string, the status line, the
// innermost running view, the marked files and the order of entries, in
// one object that one call starts afresh.
#pragma once

#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "browser/status_line.h"
#include "tree/item.h"
#include "tree/order.h"

namespace xov::browser {

class ListViewO;

struct BrowserState {
  // Set by Esc; every open level then returns without drawing.
  bool Quit = false;
  // Replaced only when the search prompt is confirmed; Alt-A repeats it.
  std::string SStr;
  StatusO Status;
  // The innermost running view, for windows opened while choosing a file.
  ListViewO* Innermost = nullptr;
  // Files that show the pick mark; only the pointers, never their text.
  std::unordered_set<const tree::FileO*> Marked;
  // The order every directory view shows its entries in (Alt-O), whether
  // the date is one of the orders (the tree came from a listing), and each
  // directory's entries in each order it was shown in, sorted once.
  tree::EntryOrder Order = tree::EntryOrder::Index;
  bool DatesOffered = false;
  std::map<std::pair<const tree::DirO*, tree::EntryOrder>, std::vector<tree::ItemP>> Sorted;
};
extern BrowserState Browser;

// Gives every field its start value.
void ResetBrowser();

// The state's fields under the names the list view and its windows use.
inline bool& Quit = Browser.Quit;
inline std::string& SStr = Browser.SStr;
inline StatusO& Status = Browser.Status;

}  // namespace xov::browser
