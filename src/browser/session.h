// The browser's run-wide state, which outlives every open directory level:
// the quit flag, the last confirmed search string, the status line, the
// innermost running view and the marked files, in one object that one call
// starts afresh.
#pragma once

#include <string>
#include <unordered_set>

#include "browser/status_line.h"
#include "tree/item.h"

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
  // A window for the first list the run shows, once (none when the
  // heading is empty): what the load has to tell.
  struct {
    std::string heading, text;
  } Notice;
};
extern BrowserState Browser;

// Gives every field its start value.
void ResetBrowser();

// The state's fields under the names the list view and its windows use.
inline bool& Quit = Browser.Quit;
inline std::string& SStr = Browser.SStr;
inline StatusO& Status = Browser.Status;

}  // namespace xov::browser
