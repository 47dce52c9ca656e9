// The item tree: files and directories of an index, below one root.
// Entries are created only through their parent (AddFile, AddDir), stay in
// index order, and are never changed after the load.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace xov::tree {

class ItemO;
class FileO;
class DirO;
class RootO;
using ItemP = ItemO*;
using FileP = FileO*;
using DirP = DirO*;
struct Store;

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

// What files and directories share. An entry knows its kind, and Show and
// Select go to the presenter's function for that kind: a big index holds
// millions of entries, and a table pointer in each would cost a third of a
// file entry.
class ItemO {
 public:
  ItemO(const ItemO&) = delete;
  ItemO& operator=(const ItemO&) = delete;

  // Draws the entry on list row `row` (0 = top screen row).
  void Show(int row, bool highlighted);
  // What Enter on the entry does.
  void Select();
  // The search string occurs in the description or else in the name.
  bool Matches(std::string_view s) const { return IsInStr(s, Desc()) || IsInStr(s, Name()); }

  std::string_view Name() const { return {Text(), NameLen()}; }
  std::string_view Desc() const { return {Text() + NameLen(), DescLen()}; }
  // The next entry of the same kind in the parent's list, or null.
  ItemP Next() const;
  // The directory whose list holds the entry (for a file made outside any
  // list, the one it was made for); null for the root.
  DirP Mum() const;
  bool IsDir() const { return (bits_ & kDirBit) != 0; }

  // The lengths of a text too long for bits_, kept in front of it.
  struct Lengths {
    uint64_t name, desc;
  };
  // Bytes kept in front of a text of these lengths.
  static constexpr size_t LengthsBytes(size_t name_len, size_t desc_len) {
    return name_len >= kNameMask || desc_len > kDescMask ? sizeof(Lengths) : 0;
  }

 protected:
  ItemO(size_t name_len, size_t desc_len, uint32_t kind);
  // The name and then the description, in the tree's text, which lives as
  // long as the tree: a file points to it, a directory's lies behind it.
  inline const char* Text() const;
  size_t NameLen() const {
    const uint32_t n = bits_ & kNameMask;
    return n != kNameMask ? n : LongLengths().name;
  }
  size_t DescLen() const {
    return (bits_ & kNameMask) != kNameMask ? (bits_ >> kDescShift) & kDescMask
                                            : LongLengths().desc;
  }

  // bits_: the name's length, the description's, the kind, and for a file
  // whether the next file of its list lies elsewhere than right after it,
  // and whether it was made outside any list; for a directory, whether
  // what lies behind it is not its text but the text's address. Texts too
  // long for the two fields (names of 4 KiB, descriptions of 128 KiB, which
  // real indexes never hold) keep both lengths in front of the text
  // instead, and the name's field says so.
  static constexpr uint32_t kNameMask = (1u << 12) - 1;
  static constexpr int kDescShift = 12;
  static constexpr uint32_t kDescMask = (1u << 17) - 1;
  static constexpr uint32_t kLooseBit = 1u << 29;
  static constexpr uint32_t kTextElsewhereBit = 1u << 29;  // a directory's
  static constexpr uint32_t kDirBit = 1u << 30;
  static constexpr uint32_t kApartBit = 1u << 31;

 private:
  friend class DirO;
  friend class FileO;
  friend struct Store;
  friend struct TextRun;
  friend class Part;
  Lengths LongLengths() const;
  uint32_t bits_;
};

// A file entry: 16 bytes, with its text packed elsewhere and no link to
// its directory, which its run of files knows (see store.h). The files a
// directory gets one after another lie one after another, so the next one
// is found without a link.
class FileO final : public ItemO {
 public:
  // A file outside any list; its text is copied into the tree that `mum`
  // belongs to.
  FileO(std::string_view name, std::string_view desc, int64_t size, DirP mum);
  // As ItemO's, without asking for the kind (the hot paths know it).
  std::string_view Name() const { return {text_, NameLen()}; }
  std::string_view Desc() const { return {text_ + NameLen(), DescLen()}; }
  // The size in bytes. One of 2 GiB or more (a listing's disc image) is
  // kept in kilobytes, to the nearest, as a negative number of at least
  // 2 Mi: it comes back as that many times 1024, which shows as the same
  // kilobytes. A negative size nearer 0 is kept as it is.
  int64_t Size() const { return size_ > -kFirstKb ? size_ : -int64_t{size_} * 1024; }
  FileP NextFile() const;
  // The directory whose list holds the file (see ItemO::Mum).
  DirP Dir() const;

 private:
  friend class ItemO;
  friend class DirO;
  friend struct TextRun;
  FileO(const char* text, size_t name_len, size_t desc_len, int64_t size, uint32_t kind)
      : ItemO(name_len, desc_len, kind), size_(Kept(size)), text_(text) {}
  const char* TextEnd() const { return text_ + NameLen() + DescLen(); }
  static int32_t Kept(int64_t size);
  static constexpr int32_t kFirstKb = int32_t{1} << 21;  // 2 GiB in kilobytes
  int32_t size_;  // first: it fills the end of what ItemO holds
  const char* text_;
};

// A directory entry: 40 bytes, its text right behind it, its storage
// named by the head of the arena segment it lies in (see store.h) and its
// links within a tree 32-bit places, since an index may hold millions of
// directories. It does not keep its path,
// which is built from the parent chain when it is asked for: a path kept
// in every directory grows with the square of the tree's depth.
class DirO : public ItemO {
 public:
  // Path from the root: the parent's FName, "/", Name; empty for the root.
  std::string FName() const;
  // As ItemO's, without asking for the kind.
  std::string_view Name() const { return {DirText(), NameLen()}; }
  std::string_view Desc() const { return {DirText() + NameLen(), DescLen()}; }
  DirP Mum() const { return mum_; }
  uint32_t FileNr() const { return file_nr_; }
  uint32_t DirNr() const { return dir_nr_; }
  FileP FileF() const;
  FileP FileL() const;
  DirP DirF() const;
  DirP DirL() const;
  DirP NextDir() const;

  void AddFile(std::string_view name, std::string_view desc, int64_t size);
  void AddDir(std::string_view name, std::string_view desc);
  // The directory a slash-separated path leads to from here. A directory on
  // the path that does not exist yet is created (empty description), so a
  // block always lands at its own path; empty segments are skipped and the
  // empty path names this directory. Of two equal names the first counts.
  DirP FindDir(std::string_view path);
  // The subdirectory named exactly `name`, the first of equal names, or null.
  DirP SubDir(std::string_view name) const;

  // For the searches that scan the tree's packed text: its storage, the
  // first run of this directory's files, and the directory's place in the
  // index's order (the files made before it).
  const Store& Storage() const;
  uint32_t RunF() const { return run_f_; }
  uint32_t FilesBefore() const { return files_before_; }

 protected:
  // The top of a tree (see TopO).
  explicit DirO(std::string_view desc);
  // Drops every entry; the directory itself stays, empty. At the top of a
  // tree this frees the storage of every entry below, without a walk.
  void Clear();

 private:
  friend class ItemO;
  friend struct Store;
  friend class FileO;
  friend class Part;
  // `text_bit`: kTextElsewhereBit when the text's address lies behind the
  // directory, or 0 when the text itself does.
  DirO(size_t name_len, size_t desc_len, DirP mum, uint32_t text_bit);
  const char* DirText() const {
    const char* behind = reinterpret_cast<const char*>(this + 1);
    if ((bits_ & kTextElsewhereBit) == 0) return behind;
    const char* text;
    std::memcpy(&text, behind, sizeof text);
    return text;
  }
  // The storage: a top keeps it, any other directory finds it at the head
  // of the arena segment it lies in (in store.h).
  Store& Own() const;
  // Puts `d`, made in storage `s`, at the end of the storage's list of all
  // directories and of this one's subdirectories.
  void Enlist(Store& s, DirP d);

  static constexpr uint32_t kNoDir = UINT32_MAX;
  // Places in the storage's list of all directories, half the size of
  // addresses: the parent's next subdirectory, and this one's last. The
  // subdirectories are a ring, the last one's next being the first, so the
  // first needs no field of its own.
  struct Links {
    uint32_t next, last;
  };

  uint32_t file_nr_ = 0;  // first: it fills the end of what ItemO holds
  DirP mum_;
  union {
    Links links_ = {kNoDir, kNoDir};
    // In a part, until moved into its tree: the next directory of its
    // block (a part lists no directories, and its blocks' directories have
    // no subdirectories there).
    DirP block_next_;
  };
  uint32_t dir_nr_ = 0;
  uint32_t run_f_;  // the runs of this directory's files (see store.h)
  uint32_t run_l_;
  // Files made in the tree before this directory (past 2^32 files it
  // stays there, which only blurs the whole-tree search's order).
  uint32_t files_before_ = 0;
};

// A directory at the top of a tree, or of a part of one built apart: it
// lies outside the arena, so it keeps the storage's address itself, and
// its text's address behind it as a directory whose text lies elsewhere.
class TopO : public DirO {
 protected:
  TopO(std::string_view desc, Store* store);

 private:
  friend class DirO;
  const char* text_;  // first: right behind the directory
  Store* store_;
};

inline const char* ItemO::Text() const {
  return IsDir() ? static_cast<const DirO*>(this)->DirText()
                 : static_cast<const FileO*>(this)->text_;
}

// The root directory: a static object that owns the whole tree.
class RootO final : public TopO {
 public:
  RootO();
  ~RootO();
  // Frees the tree but not the root, which is left empty.
  void Done() { Clear(); }
  // For a load that comes slower than the parse could go (compressed text
  // at its unpacking's pace), until the next Done: the kernel zeroes the
  // tree's pages while the parse waits anyway, so pages faulted in ahead
  // would only add to the peak, and where the wait is long small pages
  // cost no time and leave no half-used huge page at the blocks' ends.
  void FaultAhead(bool on);
  void HugePages(bool on);

 private:
  std::unique_ptr<Store> own_;
};

}  // namespace xov::tree
