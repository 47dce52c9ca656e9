// The item tree: files and directories of an index, below one root.
// Entries are created only through their parent (AddFile, AddDir), stay in
// index order, and are never changed after the load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace xov::tree {

class Arena;

class ItemO;
class FileO;
class DirO;
class RootO;
using ItemP = ItemO*;
using FileP = FileO*;
using DirP = DirO*;

// Descriptions are kept to this many characters; names and paths are whole.
inline constexpr size_t DescMax = 54;

// True when sub occurs in text, the letters a-z compared without case.
bool IsInStr(std::string_view sub, std::string_view text);

// How entries draw themselves and what choosing one does belong to the
// browser, which lies above the tree; it installs its presenter here.
class ItemPresenter {
 public:
  virtual ~ItemPresenter() = default;
  virtual void ShowFile(const FileO& f, int row, bool highlighted) = 0;
  virtual void ShowDir(const DirO& d, int row, bool highlighted) = 0;
  virtual void SelectFile(FileO& f) = 0;
  virtual void SelectDir(DirO& d) = 0;
};
void SetPresenter(ItemPresenter* presenter);
ItemPresenter* Presenter();

class ItemO {
 public:
  virtual ~ItemO() = default;
  ItemO(const ItemO&) = delete;
  ItemO& operator=(const ItemO&) = delete;

  // Draws the entry on list row `row` (0 = top screen row).
  virtual void Show(int row, bool highlighted) = 0;
  // What Enter on the entry does.
  virtual void Select() = 0;
  // The search string occurs in the description or else in the name.
  bool Matches(std::string_view s) const { return IsInStr(s, Desc()) || IsInStr(s, Name()); }

  std::string_view Name() const { return {text_ + 1, name_len_}; }
  std::string_view Desc() const { return {text_ + 1 + name_len_, DescLen()}; }
  ItemP Next() const { return next_; }
  DirP Mum() const { return mum_; }

 protected:
  // Copies the name and the description (cut to DescMax) into mum's tree.
  ItemO(std::string_view name, std::string_view desc, DirP mum);
  // Leaves the text empty for the derived type to set.
  explicit ItemO(DirP mum);
  size_t DescLen() const { return static_cast<unsigned char>(text_[0]); }

 private:
  friend class DirO;
  // The text: one byte with the description's length, the name, the
  // description, and for a directory its path; it lives as long as the tree.
  // Kept small: a big index holds millions of these.
  ItemP next_ = nullptr;
  DirP mum_ = nullptr;
  const char* text_;
  uint32_t name_len_;
};

class FileO final : public ItemO {
 public:
  // The text is copied into the tree that `mum` belongs to.
  FileO(std::string_view name, std::string_view desc, int32_t size, DirP mum);
  void Show(int row, bool highlighted) override;
  void Select() override;
  int32_t Size() const { return size_; }
  FileP NextFile() const { return static_cast<FileP>(Next()); }

 private:
  int32_t size_;
};

// Every entry of a tree, and its text, lives in one arena owned by the
// directory at the top (the root); a directory reaches it through its parent.
// Freeing the tree is one release of that arena, never a walk, so neither its
// size nor its depth matters.
class DirO : public ItemO {
 public:
  // With a parent, the directory's text goes into the parent's tree; without
  // one it starts a tree of its own.
  DirO(std::string_view name, std::string_view desc, DirP mum);
  // A directory at the top frees its whole tree.
  ~DirO() override;
  void Show(int row, bool highlighted) override;
  void Select() override;

  // Path from the root: the parent's FName, "/", Name; empty for the root.
  std::string_view FName() const { return {Desc().data() + DescLen(), fname_len_}; }
  uint32_t FileNr() const { return file_nr_; }
  uint32_t DirNr() const { return dir_nr_; }
  FileP FileF() const { return file_f_; }
  FileP FileL() const { return file_l_; }
  DirP DirF() const { return dir_f_; }
  DirP DirL() const { return dir_l_; }
  DirP NextDir() const { return static_cast<DirP>(Next()); }

  void AddFile(std::string_view name, std::string_view desc, int32_t size);
  void AddDir(std::string_view name, std::string_view desc);
  // The directory a slash-separated path leads to from here. A directory on
  // the path that does not exist yet is created (empty description), so a
  // block always lands at its own path; empty segments are skipped and the
  // empty path names this directory.
  DirP FindDir(std::string_view path);

 protected:
  // Drops every entry; the directory itself stays, empty. At the top of a
  // tree this frees the storage of every entry below.
  void Clear();

 private:
  struct OwnStore;
  // Allocates a new entry of type T in this tree's arena.
  template <class T, class... Args>
  T* Make(Args&&... args);

  size_t fname_len_ = 0;
  uint32_t file_nr_ = 0;
  FileP file_f_ = nullptr;
  FileP file_l_ = nullptr;
  uint32_t dir_nr_ = 0;
  DirP dir_f_ = nullptr;
  DirP dir_l_ = nullptr;
  friend class ItemO;
  Arena* arena_;
  // Only at the top of a tree: its arena and the directory's own text.
  std::unique_ptr<OwnStore> own_;
};

// The root directory: a static object that owns the whole tree.
class RootO final : public DirO {
 public:
  RootO();
  // Frees the tree but not the root, which is left empty.
  void Done() { Clear(); }
};

}  // namespace xov::tree
