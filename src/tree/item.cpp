// Construction, lookup and disposal of tree entries. Entries and their text
// are bump-allocated in the tree's arena; a directory's list links are the
// only pointers between them.
#include "tree/item.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "tree/arena.h"

namespace xov::tree {

namespace {
ItemPresenter* presenter = nullptr;

// The text of an entry that has no description and no name yet.
constexpr char kEmptyText[1] = {0};

uint32_t NameLen(std::string_view name) {
  // Beyond 4 GiB a name is cut: no line of a real index comes near.
  return static_cast<uint32_t>(std::min<size_t>(name.size(), std::numeric_limits<uint32_t>::max()));
}

// Copies `s` to `to` and returns the end; an empty view may have no data.
char* Put(char* to, std::string_view s) {
  if (!s.empty()) std::memcpy(to, s.data(), s.size());
  return to + s.size();
}

// Writes the text layout the item reads: description length, name, description.
char* PutText(char* t, std::string_view name, std::string_view desc) {
  t[0] = static_cast<char>(desc.size());
  return Put(Put(t + 1, name), desc);
}

// Holds the text of files made outside any tree.
Arena& LooseArena() {
  static Arena arena;
  return arena;
}

static_assert(sizeof(void*) != 8 || sizeof(FileO) == 40, "a file entry should stay at 40 bytes");
}  // namespace

// A directory at the top of a tree owns the tree's storage and its own text,
// which must survive a release of the arena.
struct DirO::OwnStore {
  Arena arena;
  std::string text;
};

void SetPresenter(ItemPresenter* p) {
  presenter = p;
}
ItemPresenter* Presenter() {
  return presenter;
}

ItemO::ItemO(DirP mum) : mum_(mum), text_(kEmptyText), name_len_(0) {}

ItemO::ItemO(std::string_view name, std::string_view desc, DirP mum) : ItemO(mum) {
  name = name.substr(0, NameLen(name));
  desc = desc.substr(0, DescMax);
  Arena& arena = mum ? *mum->arena_ : LooseArena();
  char* t = arena.AllocateText(1 + name.size() + desc.size());
  PutText(t, name, desc);
  text_ = t;
  name_len_ = static_cast<uint32_t>(name.size());
}

FileO::FileO(std::string_view name, std::string_view desc, int32_t size, DirP mum)
    : ItemO(name, desc, mum), size_(size) {}

void FileO::Show(int row, bool highlighted) {
  if (presenter) presenter->ShowFile(*this, row, highlighted);
}

void FileO::Select() {
  if (presenter) presenter->SelectFile(*this);
}

DirO::DirO(std::string_view name, std::string_view desc, DirP mum) : ItemO(mum) {
  name = name.substr(0, NameLen(name));
  desc = desc.substr(0, DescMax);
  if (mum) {
    arena_ = mum->arena_;
    std::string_view up = mum->FName();
    fname_len_ = up.size() + 1 + name.size();
    char* t = arena_->AllocateText(1 + name.size() + desc.size() + fname_len_);
    char* f = Put(PutText(t, name, desc), up);
    *f = '/';
    Put(f + 1, name);
    text_ = t;
  } else {
    own_ = std::make_unique<OwnStore>();
    arena_ = &own_->arena;
    own_->text.resize(1 + name.size() + desc.size());
    PutText(own_->text.data(), name, desc);
    text_ = own_->text.data();
  }
  name_len_ = static_cast<uint32_t>(name.size());
}

DirO::~DirO() = default;

template <class T, class... Args>
T* DirO::Make(Args&&... args) {
  // Entries in the arena are never destroyed one by one: the arena's release
  // ends them all, and they hold nothing else to free.
  return new (arena_->AllocateNode(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
}

void DirO::Clear() {
  if (own_) own_->arena.Release();
  file_f_ = file_l_ = nullptr;
  dir_f_ = dir_l_ = nullptr;
  file_nr_ = dir_nr_ = 0;
}

void DirO::Show(int row, bool highlighted) {
  if (presenter) presenter->ShowDir(*this, row, highlighted);
}

void DirO::Select() {
  if (presenter) presenter->SelectDir(*this);
}

void DirO::AddFile(std::string_view name, std::string_view desc, int32_t size) {
  FileP f = Make<FileO>(name, desc, size, this);
  if (file_nr_ == 0) {
    file_f_ = f;
  } else {
    file_l_->next_ = f;
  }
  file_l_ = f;
  ++file_nr_;
}

void DirO::AddDir(std::string_view name, std::string_view desc) {
  DirP d = Make<DirO>(name, desc, this);
  if (dir_nr_ == 0) {
    dir_f_ = d;
  } else {
    dir_l_->next_ = d;
  }
  dir_l_ = d;
  ++dir_nr_;
}

DirP DirO::FindDir(std::string_view path) {
  DirP here = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (head.empty()) continue;
    DirP found = here->dir_f_;
    while (found && found->Name() != head) found = found->NextDir();
    if (!found) {
      here->AddDir(head, {});
      found = here->dir_l_;
    }
    here = found;
  }
  return here;
}

RootO::RootO() : DirO({}, "Root directory", nullptr) {}

}  // namespace xov::tree
