// The browser's side of the tree's entries: how they draw and what choosing
// one does, installed into the tree at start.
#pragma once

#include <functional>
#include <string>

#include "tree/item.h"

namespace xov::browser {

// Appends a chosen file to the selection file; "" on success, else the
// reason. The program passes the selection file's append, tests a recorder,
// so the browser needs no file of its own.
using AppendFn = std::function<std::string(const tree::FileO&)>;

// Gives FileO and DirO their rows and their Select (the flash and append,
// and the list view), appending picks with `append`.
void InstallPresenter(AppendFn append);

}  // namespace xov::browser
