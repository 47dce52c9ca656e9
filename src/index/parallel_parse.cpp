// Parsing on several threads. A place just past an empty line is where a
// header is due whenever the parse reaches it: the empty line before it has
// ended a block, or been taken as a size line (a format error), or ended
// the index. A place just past a line the format may cut after (an entry
// that needs no line after it) is where a fresh entry of the same block is
// due. So each part can be parsed on its own from such a place, and linking
// the parts in file order, each header looked up only then and a part that
// starts inside a block joined to the directory the part before ended in,
// gives the tree of the parse in order; a part after an error or the
// index's end is dropped. A listing's lines each stand on their own, so its
// parts may start after any line; a part that starts inside a directory
// goes on in it.
#include "index/parallel_parse.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "index/block_parse.h"
#include "index/blocked_signals.h"
#include "index/listing.h"
#include "tree/part.h"
#include "tree/remap_list.h"

namespace xov::index {

namespace {
// Lines longer than this are never looked at for a cut: a cut goes after
// an entry, and entries are short.
constexpr size_t kLongestCutLine = 64 * 1024;

// Looks for a place to cut in text fed to it in order: just past a line
// feed that ends a line the format may cut after (a fresh entry is due
// there: the part goes on with the block before it) or an empty line (a
// header is due). The line it is fed first is a part of a line, never
// looked at.
class CutScan {
 public:
  explicit CutScan(CutRule may_cut_after) : may_cut_after_(may_cut_after) {}
  // The first cut in [p, p + n), the text at position `at`, if any.
  std::optional<Cut> Feed(const char* p, size_t n, uint64_t at);

 private:
  CutRule may_cut_after_;
  bool in_line_ = false;  // past the first line feed
  std::string line_;      // the line so far, without carriage returns
  bool too_long_ = false;
};

std::optional<Cut> CutScan::Feed(const char* begin, size_t n, uint64_t at) {
  const char* p = begin;
  const char* end = begin + n;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = lf ? lf : end;
    if (in_line_ && !too_long_) {
      for (const char* q = p; q < stop; ++q)
        if (*q != '\r') line_ += *q;
      too_long_ = line_.size() > kLongestCutLine;
    }
    if (lf == nullptr) break;
    const uint64_t past = at + static_cast<uint64_t>(lf - begin) + 1;
    if (in_line_ && !too_long_) {
      if (line_.empty()) return Cut{past, false};
      if (may_cut_after_(line_)) return Cut{past, true};
    }
    in_line_ = true;
    line_.clear();
    too_long_ = false;
    p = lf + 1;
  }
  return std::nullopt;
}

// The first place to cut from `from` on, before `limit`, in the file `fd`;
// nothing when there is none.
std::optional<Cut> NextCut(int fd, uint64_t from, uint64_t limit, std::vector<char>& buf,
                           CutRule may_cut_after) {
  CutScan scan(may_cut_after);
  // Cuts come soon: a small read mostly finds one.
  size_t piece = 4096;
  for (uint64_t at = from; at < limit; piece = std::min(piece * 2, buf.size())) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(piece, limit - at));
    ssize_t got = ::pread(fd, buf.data(), want, static_cast<off_t>(at));
    if (got <= 0) return std::nullopt;
    if (std::optional<Cut> cut = scan.Feed(buf.data(), static_cast<size_t>(got), at)) return cut;
    at += static_cast<uint64_t>(got);
  }
  return std::nullopt;
}

// Parts per thread: enough that the last part's linking is short, few
// enough that each part is long beside what starting it costs.
constexpr unsigned kPartsPerThread = 4;

// What a thread reads at a time while the tree is small: its buffer (about
// three times this, with the smaller one it grew from) stays small beside
// the tree of an index of few entries. A part started once the pool has
// handed out kBigReadsFrom bytes reads in the reader's usual pieces: eight
// threads' buffers of those (about 200 KB each) are little beside such a
// tree, and a big index reads as it did before.
constexpr size_t kSmallPiece = size_t{32} << 10;
constexpr size_t kBigReadsFrom = size_t{16} << 20;

// Each thread's first block, in small pages: an index of few entries then
// needs a few pages, where a huge page would be resident whole as soon as
// one entry is written in it.
constexpr size_t kFirstBlock = size_t{64} << 10;

// A part of many small blocks tells the others how many it holds every so
// many blocks, not only at its end: the records of parts in progress count
// as much as those of parts parsed.
constexpr size_t kBlocksPerTell = 1024;

// One part of the file and what its parse made of it.
struct Chunk {
  explicit Chunk(std::shared_ptr<tree::BlockPool> pool) : part(std::move(pool)) {}
  uint64_t begin = 0, end = 0;
  bool goes_on = false;      // an index's part starting inside a block
  bool end_goes_on = false;  // the part after it starts inside a block
  bool last = false;         // it runs to the text's end
  // The part's bytes, when they are read from memory and not from the file.
  std::vector<char> held;
  // Unpacked text broke off after the part (damaged data, or past the
  // limit): what the parse in order gives once it reads past the part.
  std::exception_ptr text_failure;
  bool parsed = false;  // under the threads' lock
  tree::Part part;
  // Where a block goes: the root (a listing's first header, which names
  // it, may stand in `headers`), the directory its header names, or where
  // the block before it went (a part may begin inside one). A listing's
  // part that begins with a header (after blank lines) cannot tell whether
  // it is the first: the linking does, and goes to the root only when no
  // earlier part held a line other than blank ones.
  enum class Into : uint8_t { Root, Header, Same };
  struct Block {
    size_t at, len;  // the header's path in `headers`
    Into into;
  };
  // Grown without copies and given back whole once linked, as the part's
  // own records.
  tree::RemapList<Block> blocks;
  tree::RemapList<char> headers;
  std::string_view Header(const Block& b) const { return {headers.begin() + b.at, b.len}; }
  std::optional<FormatError> error;
  // The part's text as a UTF-8 check, and its first line read by character
  // columns, which counts only when the whole index is UTF-8.
  Utf8Check text;
  std::optional<FormatError> by_characters;
  bool ended = false;  // the index ends inside the part
  // It ends with a block (under ":") that ran to the part's end: the block
  // goes on in the next part when that one starts inside a block.
  bool last_runs_on = false;
  bool short_read = false;
  std::exception_ptr failure;
  uint64_t skipped = 0;  // a listing's unreadable lines, and the first
  std::string first_skipped;
  bool begun = false;  // the listing part held a line other than blank ones

  void Begin(std::string_view header, Into into) {
    blocks.push_back({headers.size(), header.size(), into});
    headers.Append(header.data(), header.size());
  }
  // The last block went after a header, and `header` is that header.
  bool RepeatsLastHeader(std::string_view header) const {
    return !blocks.empty() && blocks.back().into == Into::Header && header == Header(blocks.back());
  }
};

// Thrown from the reader's hook to stop a part whose parse is not wanted.
struct Cancelled {};

// Tells `ended_blocks` how many blocks part `c` has ended, every
// kBlocksPerTell of them.
struct BlockTeller {
  const Chunk& c;
  const std::function<void(size_t)>& ended_blocks;
  size_t told = 0;
  void Ended() {
    if (c.blocks.size() >= told + kBlocksPerTell) ended_blocks(told = c.blocks.size());
  }
};

// An index's part: the root block at the file's start, or the block it
// starts inside, then blocks each after its header.
void ParseIndexPart(Chunk& c, InputO& in, BlockTeller& tell) {
  BlockParser parse(in);
  try {
    if (c.begin == 0 || c.goes_on) {
      c.Begin({}, c.begin == 0 ? Chunk::Into::Root : Chunk::Into::Same);
      parse.ParseBlock(c.part.Block());
      c.part.EndBlock();
    }
    for (;;) {
      const uint64_t at = in.Position();
      std::string_view header = in.NextLine();
      if (header.empty()) {
        // At the part's end the next part's first header is due.
        c.ended = at < c.end || c.last;
        break;
      }
      header.remove_suffix(1);
      // A header that repeats the block before it names the same
      // directory: if its block is empty, it adds nothing to the tree
      // and keeps no record (an index of many such blocks would pile
      // them up while the linking catches up).
      const bool again = c.RepeatsLastHeader(header);
      if (again)
        c.blocks.push_back(c.blocks.back());
      else
        c.Begin(header, Chunk::Into::Header);
      const bool last = header.empty();
      parse.ParseBlock(c.part.Block());
      if (again && c.part.BlockEmpty()) {
        c.blocks.pop_back();
      } else {
        c.part.EndBlock();
      }
      tell.Ended();
      if (last) {
        c.ended = true;
        c.last_runs_on = in.Position() >= c.end && !c.last;
        break;
      }
    }
  } catch (const FormatError& e) {
    c.part.EndBlock();
    c.error = e;
  }
  c.text = in.TextRead();
  c.by_characters = parse.ByCharacters();
}

// A listing's part, line by line as the listing reader reads them: a block
// per header, and one for the entries before the part's first header.
void ParseListingPart(Chunk& c, InputO& in, BlockTeller& tell) {
  tree::DirP block = nullptr;
  auto begin = [&](std::string_view header, Chunk::Into into) {
    if (block != nullptr) {
      c.part.EndBlock();
      tell.Ended();
    }
    c.Begin(header, into);
    block = c.part.Block();
  };
  bool first = true;  // no line but blank ones yet
  while (!in.Ended()) {
    const std::string_view line = in.NextLine();
    const ListingLine l = ReadListingLine(line);
    switch (l.kind) {
      case ListingLine::Blank:
        continue;
      case ListingLine::Header: {
        // A header that repeats the one before an empty block goes on in
        // that block: it names the same directory, and keeps no record.
        const bool again = block != nullptr && c.part.BlockEmpty() && c.RepeatsLastHeader(l.name);
        if (!again) begin(l.name, first ? Chunk::Into::Root : Chunk::Into::Header);
        break;
      }
      case ListingLine::Dir:
      case ListingLine::File:
        if (block == nullptr) begin({}, c.begin == 0 ? Chunk::Into::Root : Chunk::Into::Same);
        AddListed(*block, l);
        break;
      case ListingLine::Unknown:
        if (c.skipped++ == 0) c.first_skipped.assign(line);
        break;
      case ListingLine::Total:
      case ListingLine::Skipped:
        break;
    }
    first = false;
  }
  if (block != nullptr) c.part.EndBlock();
  c.begun = !first;
  c.text = in.TextRead();
}

// Parses part `c` of an index or, with `listing`, of a listing, with the
// thread's reader `in`, its storage going on in `rest`, which is left with
// what remains of it afterwards.
// `take_turn` returns once the linking has come to this part (or throws
// Cancelled), with the buffer the last long line was read in: a line too
// long for the reader's usual buffer is read only then, so that the threads
// never hold several such buffers at once. `give_back` takes the buffer
// again after the part. `ended_blocks` is told how many blocks the part
// has ended so far, every kBlocksPerTell of them, and may wait there for
// the linking to catch up (or throw Cancelled).
void ParseChunk(Chunk& c, InputO& in, tree::Arena::Rest& rest, int fd, bool listing,
                std::atomic<uint64_t>& read, const std::atomic<bool>& cancel,
                const InputO::LongLineHook& take_turn,
                const std::function<void(std::vector<char>)>& give_back,
                const std::function<void(size_t)>& ended_blocks) {
  c.part.GoOnIn(rest);
  try {
    uint64_t counted = c.begin;
    in.OnFill([&](uint64_t bytes, uint64_t) {
      read += bytes - counted;
      counted = bytes;
      if (cancel) throw Cancelled{};
    });
    in.OnLongLine(take_turn);
    if (c.held.empty())
      in.OpenRange(fd, c.begin, c.end, c.last);
    else
      in.OpenText(c.held.data(), c.held.size(), c.begin);
    BlockTeller tell{c, ended_blocks};
    if (listing)
      ParseListingPart(c, in, tell);
    else
      ParseIndexPart(c, in, tell);
    c.short_read = in.ShortRead();
  } catch (const Cancelled&) {
  } catch (...) {
    c.failure = std::current_exception();
  }
  // A buffer grown for a long line goes back before the next thread's turn.
  if (in.Holding() > InputO::kLongLine) give_back(in.CloseGivingBuffer());
  rest = c.part.Ended();
}

// The workers, stopped and joined however the wait for them ends. Those
// that wait for `go` start together once all are made: a thread made while
// the others fault pages in waits for the same memory lock (2-4 ms).
// Their stacks are small (the parse does not recurse): the C library keeps
// the stacks of ended threads for later ones, and under a limit on the
// address space big ones would leave the parse in order less room.
struct Workers {
  // `cancel` belongs to the caller, made before the workers like all else
  // they use: it outlives them until they are joined.
  explicit Workers(std::atomic<bool>& stop) : cancel(stop) {}
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  std::vector<pthread_t> threads;
  std::vector<std::unique_ptr<std::function<void()>>> bodies;
  std::atomic<bool>& cancel;
  std::atomic<bool> go{false};
  static constexpr size_t kStack = size_t{1} << 20;

  // Starts `body` on a thread of its own; false when there is none to have.
  bool Start(std::function<void()> body) {
    bodies.push_back(std::make_unique<std::function<void()>>(std::move(body)));
    threads.reserve(threads.size() + 1);
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setstacksize(&attr, kStack);
    pthread_t id;
    const int err = pthread_create(
        &id, &attr,
        [](void* f) -> void* {
          (*static_cast<std::function<void()>*>(f))();
          return nullptr;
        },
        bodies.back().get());
    pthread_attr_destroy(&attr);
    if (err != 0) return false;
    threads.push_back(id);
    return true;
  }
  void Go() {
    go = true;
    go.notify_all();
  }
  // Wakes the workers that wait for the linking, to see `cancel`.
  std::function<void()> wake;
  ~Workers() {
    cancel = true;
    if (wake) wake();
    Go();
    for (pthread_t t : threads) pthread_join(t, nullptr);
  }
};

// Under a limit on the address space, what the threads reserve beyond
// what they use (each thread's stack and malloc's heap for it, the pool's
// region) can leave the parse in order too little room when it has to take
// over: the threads then share malloc's one heap, whose freed memory the
// parse in order reuses, and they are not started at all when the limit
// cannot hold what they reserve.
bool RoomForThreads(uint64_t size, unsigned threads) {
  rlimit lim{};
  if (getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return true;
  mallopt(M_ARENA_MAX, 1);
  uint64_t pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    unsigned long long vm = 0;
    if (std::fscanf(statm, "%llu", &vm) == 1) pages = vm;
    std::fclose(statm);
  }
  const uint64_t used = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  const uint64_t stacks = uint64_t{threads} * (uint64_t{8} << 20);
  const uint64_t pool = std::min<uint64_t>(size + size / 4, uint64_t{1} << 30);
  return used + stacks + 2 * pool <= lim.rlim_cur;
}

// Blocks parsed and not yet linked beyond which the threads wait for the
// linking: an index of many small blocks is parsed many times faster than
// it is linked. Their records (some 110 bytes a block with its runs) take
// at most a sixteenth of the file's size, so they stay small beside the
// tree, which takes more than the file; the parts next to be linked go on
// past it, so about as many again can wait. Indexes of the usual shape,
// with blocks of many entries, are never held back.
size_t MostWaitingBlocks(uint64_t file_size) {
  constexpr uint64_t kRecordBytes = 110;
  return static_cast<size_t>(std::max<uint64_t>(file_size / 16 / kRecordBytes, 4096));
}

// The progress hook between the blocks of a part as it is linked: a part
// of many blocks takes long to link, and the hook gives pending signals
// their effect.
constexpr size_t kBlocksPerReport = 1024;

}  // namespace

std::vector<Cut> Cuts(int fd, uint64_t size, unsigned parts, CutRule may_cut_after) {
  std::vector<Cut> cuts{{0, false}};
  std::vector<char> buf(size_t{64} << 10);
  for (unsigned k = 1; k < parts; ++k) {
    uint64_t from = std::max(size / parts * k, cuts.back().at + 1);
    uint64_t limit = k + 1 < parts ? size / parts * (k + 1) : size;
    if (from > limit) continue;
    // From the byte before, so that a line feed just before `from` counts.
    std::optional<Cut> cut = NextCut(fd, from - 1, limit, buf, may_cut_after);
    if (cut && cut->at > cuts.back().at && cut->at < size) cuts.push_back(*cut);
  }
  cuts.push_back({size, false});
  return cuts;
}

namespace {
// What the cutting of unpacked text reads at a time past a part's size,
// for its last line.
constexpr size_t kStreamPiece = size_t{64} << 10;
// The unpacking takes a thread of its own: this many parse beside it.
constexpr unsigned kStreamThreads = 3;

// Cuts the text of a reader that can be read only once (unpacked text) into
// parts as it comes, each part's bytes copied out for the thread that
// parses it.
class TextCutter {
 public:
  TextCutter(InputO& in, CutRule may_cut_after, size_t part)
      : in_(in), may_cut_after_(may_cut_after), part_(std::max<size_t>(part, 1)) {}
  // The next part, its bytes in `c.held`; false once the text has ended or
  // `cancel` is set. When the text breaks off, the whole lines read before
  // the break are the last part, with the reader's error in
  // `c.text_failure`; with none, that error is thrown. Throws
  // std::bad_alloc when a part's buffer cannot grow.
  bool Next(Chunk& c, const std::atomic<bool>& cancel);
  // The reader has thrown.
  bool Broke() const { return broke_ != nullptr; }

 private:
  bool CutNext(Chunk& c, const std::atomic<bool>& cancel);
  // Appends up to `n` bytes of text to `to`; fewer only at the end.
  void Read(std::vector<char>& to, size_t n) {
    const size_t had = to.size();
    to.resize(had + n);
    size_t got = 0;
    try {
      got = in_.ReadRaw(to.data() + had, n);
    } catch (...) {
      to.resize(had);
      broke_ = std::current_exception();
      throw;
    }
    to.resize(had + got);
    ended_ = ended_ || got < n;
  }

  InputO& in_;
  CutRule may_cut_after_;
  size_t part_;              // about how many bytes a part holds
  std::vector<char> carry_;  // the bytes read past the last cut
  uint64_t at_ = 0;          // the text position of carry_[0]
  bool goes_on_ = false;     // the next part starts inside a block
  bool ended_ = false;
  std::exception_ptr broke_;  // what the reader threw
};

bool TextCutter::Next(Chunk& c, const std::atomic<bool>& cancel) {
  try {
    return CutNext(c, cancel);
  } catch (...) {
    if (!broke_) throw;  // the part's own memory
  }
  // The parse in order reads every whole line before the break, and may
  // find the index's end there and never see the break.
  std::vector<char>& text = c.held;
  size_t whole = text.size();
  while (whole > 0 && text[whole - 1] != '\n') --whole;
  if (whole == 0) std::rethrow_exception(broke_);
  text.resize(whole);
  c.end = at_ = at_ + whole;
  c.text_failure = broke_;
  return true;
}

bool TextCutter::CutNext(Chunk& c, const std::atomic<bool>& cancel) {
  std::vector<char>& text = c.held;
  text.swap(carry_);
  carry_.clear();
  c.begin = at_;
  c.goes_on = goes_on_;
  text.reserve(part_ + kStreamPiece);
  if (text.size() < part_ && !ended_) Read(text, part_ - text.size());
  if (text.empty() || cancel) return false;
  CutScan scan(may_cut_after_);
  // From the byte before the part's size, so that a line feed there counts.
  size_t look = std::min(part_ - 1, text.size());
  for (;;) {
    if (std::optional<Cut> cut = scan.Feed(text.data() + look, text.size() - look, at_ + look)) {
      const size_t past = static_cast<size_t>(cut->at - at_);
      // A cut at the end of what is read may be the text's end.
      if (past == text.size() && !ended_) Read(text, kStreamPiece);
      if (past < text.size()) {
        carry_.assign(text.begin() + static_cast<ptrdiff_t>(past), text.end());
        text.resize(past);
        c.end = at_ = cut->at;
        c.end_goes_on = goes_on_ = cut->goes_on;
        return true;
      }
      break;
    }
    look = text.size();
    if (ended_) break;
    if (cancel) return false;
    Read(text, kStreamPiece);
  }
  c.end = at_ = at_ + text.size();
  c.last = true;
  return true;
}

// Takes the reader's fill hook for the time of the parse: the progress of
// unpacked text is told by the compressed bytes read.
struct FillHookTaken {
  InputO& in;
  ~FillHookTaken() { in.OnFill({}); }
};

bool ParseOnThreads(tree::RootO& root, InputO& f00, const LoadProgress& progress, unsigned threads,
                    size_t stream_part, LoadResult& result, Utf8Check& text, bool& text_failed) {
  const int fd = f00.Fd();
  // Unpacked text is read once, in order, and cut as it comes.
  const bool stream = f00.Packed() != Packing::None;
  const bool listing = result.listing;
  const CutRule may_cut_after = listing ? ListingMayCutAfter : MayCutAfter;
  // The text's size, or for unpacked text about what it will be.
  const uint64_t size = stream ? f00.PackedSize() * 4 : f00.FSize();
  // More parts than threads: the threads take them in file order and this
  // thread links each as soon as it is parsed, while the threads parse the
  // later ones, so little linking is left once the last part is parsed.
  std::vector<Cut> cuts;
  if (!stream) cuts = Cuts(fd, size, threads * kPartsPerThread, may_cut_after);
  if (!RoomForThreads(size, threads)) return false;
  // Big requests straight from the kernel and back to it when freed: malloc
  // otherwise raises that bound as big blocks are freed, and then keeps
  // their pages in each thread's heap, a long line's buffer in every one.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(InputO::kLongLine));
  // The tree takes a little more than the file: room for that, to begin
  // with. Beside the unpacking the threads wait for text often enough that
  // faulting small pages in costs them no time, and a huge page half used
  // at a part's end would count in the peak.
  auto pool = std::make_shared<tree::BlockPool>(size + size / 4, !stream);
  // The parts so far, and whether more may come: all of a file's are made
  // now, unpacked text's as the threads cut it (under `mu`).
  std::vector<std::unique_ptr<Chunk>> chunks;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    chunks.push_back(std::make_unique<Chunk>(pool));
    chunks.back()->begin = cuts[i].at;
    chunks.back()->goes_on = cuts[i].goes_on;
    chunks.back()->end = cuts[i + 1].at;
    chunks.back()->end_goes_on = cuts[i + 1].goes_on;
    chunks.back()->last = cuts[i + 1].at == size;
  }
  // With no place to cut (one big block), the parse in order is faster: its
  // pages are faulted in ahead of it.
  if (!stream && chunks.size() < 2) return false;
  bool more_coming = stream;
  // Under `mu`: no part could be cut, and whether for the text itself
  // (damaged data, or past the limit), which the parse in order would
  // meet too, or for the threads' memory.
  std::exception_ptr cut_failure;
  bool cut_failure_text = false;

  std::atomic<uint64_t> read{0};
  std::atomic<uint64_t> read_of{stream ? f00.PackedSize() : size};
  FillHookTaken hook{f00};
  if (stream)
    f00.OnFill([&](uint64_t bytes, uint64_t of) {
      read = bytes;
      read_of = of;
    });
  TextCutter cutter(f00, may_cut_after, stream_part);
  std::mutex cut_mu;      // one thread cuts at a time, in order
  bool cut_over = false;  // under `cut_mu`
  std::atomic<size_t> next{0};
  std::mutex mu;
  std::condition_variable done;
  // Each thread starts in a small block of its own, then goes on in a huge
  // page of its own (the pool's).
  const size_t workers_wanted = stream ? threads : std::min<size_t>(threads, chunks.size());
  std::vector<tree::Arena::Rest> firsts;
  for (size_t t = 0; t < workers_wanted; ++t)
    firsts.push_back(
        tree::Arena::Split(pool->TakeSmall(kFirstBlock, tree::Arena::kSegment), kFirstBlock));
  // The part the linking has come to, the blocks parsed and waiting to be
  // linked, and the buffer of the last long line read (all under `mu`).
  // Made before the workers, which use them until they are joined.
  size_t linking = 0;
  size_t waiting_blocks = 0;
  std::vector<char> long_line_buffer;
  std::condition_variable advanced;
  std::atomic<bool> cancel{false};
  const auto WaitForLinking = [&](size_t k) {
    std::unique_lock<std::mutex> lock(mu);
    while (linking < k && !cancel) advanced.wait_for(lock, std::chrono::milliseconds(20));
    return !cancel;
  };
  // Parts parsed while the linking lags only wait with their records in
  // memory: past that many blocks waiting, a thread starts or goes on with
  // no part but the two the linking needs next.
  const size_t most_waiting = MostWaitingBlocks(size);
  const auto WaitForRoom = [&](size_t k) {
    std::unique_lock<std::mutex> lock(mu);
    while (waiting_blocks > most_waiting && linking + 1 < k && !cancel)
      advanced.wait_for(lock, std::chrono::milliseconds(20));
    return !cancel;
  };
  // The next part for a thread, and its place; nothing when none is left.
  const auto TakePart = [&](size_t& k) -> Chunk* {
    if (!stream) {
      k = next++;
      return k < chunks.size() && !cancel ? chunks[k].get() : nullptr;
    }
    std::lock_guard<std::mutex> claim(cut_mu);
    if (cut_over || cancel) return nullptr;
    std::unique_ptr<Chunk> c;
    bool got = false;
    std::exception_ptr failure;
    try {
      c = std::make_unique<Chunk>(pool);
      got = cutter.Next(*c, cancel);
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mu);
    // Room for the part before it is counted, so that recording it cannot
    // throw once its text is read.
    try {
      if (got && chunks.size() == chunks.capacity()) chunks.reserve(2 * chunks.size() + 16);
    } catch (...) {
      got = false;
      failure = std::current_exception();
    }
    cut_over = !got || c->last || c->text_failure;
    more_coming = !cut_over;
    if (failure) {
      cut_failure = failure;
      cut_failure_text = cutter.Broke();
    }
    if (!got) {
      done.notify_one();
      return nullptr;
    }
    k = chunks.size();
    chunks.push_back(std::move(c));
    return chunks.back().get();
  };
  Workers workers(cancel);
  workers.wake = [&] {
    std::lock_guard<std::mutex> lock(mu);
    advanced.notify_all();
  };
  {
    SignalsBlocked blocked;
    for (size_t t = 0; t < workers_wanted; ++t) {
      const bool started = workers.Start([&, t] {
        workers.go.wait(false);
        std::optional<InputO> in;
        size_t piece = 0;
        tree::Arena::Rest rest = firsts[t];
        size_t k = 0;
        for (Chunk* c; (c = TakePart(k)) != nullptr;) {
          if (!WaitForRoom(k)) break;
          const size_t want = pool->Taken() >= kBigReadsFrom ? InputO::BufSize : kSmallPiece;
          if (want != piece) in.emplace(piece = want);
          size_t counted = 0;  // the part's blocks in `waiting_blocks` so far
          ParseChunk(
              *c, *in, rest, fd, listing, read, cancel,
              [&, k](std::vector<char>& room) {
                if (!WaitForLinking(k)) throw Cancelled{};
                std::lock_guard<std::mutex> lock(mu);
                room.swap(long_line_buffer);
              },
              [&](std::vector<char> buf) {
                std::lock_guard<std::mutex> lock(mu);
                if (buf.capacity() > long_line_buffer.capacity()) long_line_buffer.swap(buf);
              },
              [&, k](size_t blocks) {
                {
                  std::lock_guard<std::mutex> lock(mu);
                  waiting_blocks += blocks - counted;
                }
                counted = blocks;
                if (!WaitForRoom(k)) throw Cancelled{};
              });
          std::vector<char>().swap(c->held);
          std::lock_guard<std::mutex> lock(mu);
          c->parsed = true;
          waiting_blocks += c->blocks.size() - counted;
          done.notify_one();
        }
        tree::Arena::GiveBack(rest);
        pool->GiveBackOwn();
      });
      if (!started) break;
    }
  }
  if (workers.threads.empty()) return false;  // no threads: the parse in order does it
  workers.Go();

  // Linked in file order, headers looked up only now; the parts after an
  // error or the index's end are dropped.
  std::exception_ptr failure;
  std::optional<FormatError> error, by_characters;
  // The directory of the block linked last, which a part that starts
  // inside it goes on filling.
  tree::DirP into = &root;
  std::string root_path;  // what a listing's first header calls the root
  bool begun = false;     // a linked part held a line other than blank ones
  for (size_t k = 0;; ++k) {
    {
      std::lock_guard<std::mutex> lock(mu);
      linking = k;
    }
    advanced.notify_all();
    Chunk* next_part = nullptr;
    {
      // The progress hook runs here, on the program's thread, which also
      // gives pending signals their effect.
      std::unique_lock<std::mutex> lock(mu);
      const auto ready = [&] { return k < chunks.size() ? chunks[k]->parsed : !more_coming; };
      while (!done.wait_for(lock, std::chrono::milliseconds(20), ready)) {
        lock.unlock();
        if (progress) progress(read, read_of);
        lock.lock();
      }
      if (k < chunks.size()) next_part = chunks[k].get();
      failure = cut_failure;
      text_failed = failure != nullptr && cut_failure_text;
    }
    if (next_part == nullptr) break;
    text_failed = false;
    failure = nullptr;
    Chunk& c = *next_part;
    if (c.short_read) {
      root.Done();
      return false;
    }
    if (c.failure) {
      failure = c.failure;
      break;
    }
    try {
      // Room for what every part parsed so far holds: the tree's lists
      // grow seldom, and by no more than is known to come.
      tree::Part::Count more;
      {
        std::lock_guard<std::mutex> lock(mu);
        for (size_t j = k; j < chunks.size() && chunks[j]->parsed; ++j) {
          const tree::Part::Count holds = chunks[j]->part.Holds();
          more.runs += holds.runs;
          more.dirs += holds.dirs;
          more.parts += holds.parts;
        }
      }
      tree::Part::MakeRoom(root, more);
      const std::function<void()> report = [&] {
        if (progress) progress(read, read_of);
      };
      for (size_t i = 0; i < c.blocks.size(); ++i) {
        if (i % kBlocksPerReport == kBlocksPerReport - 1) report();
        const Chunk::Block& b = c.blocks[i];
        const std::string_view path = c.Header(b);
        switch (b.into) {
          case Chunk::Into::Root:
            if (!begun) {
              into = &root;
              root_path.assign(path);
              break;
            }
            into = ListedDir(root, path, root_path);
            break;
          case Chunk::Into::Header:
            into = listing ? ListedDir(root, path, root_path) : root.FindDir(path);
            break;
          case Chunk::Into::Same:
            break;
        }
        c.part.MoveBlock(i, into, report);
      }
      if (c.skipped > 0 && result.skipped == 0) result.first_skipped = c.first_skipped;
      result.skipped += c.skipped;
      begun = begun || c.begun;
    } catch (...) {
      failure = std::current_exception();
    }
    c.part.GiveTo(root);
    text.Append(c.text);
    if (!by_characters) by_characters = c.by_characters;
    {
      std::lock_guard<std::mutex> lock(mu);
      waiting_blocks -= c.blocks.size();
    }
    advanced.notify_all();
    c.blocks.Release();
    c.headers.Release();
    if (failure) break;
    if (c.error) {
      error = c.error;
      break;
    }
    // Past the part the text broke off: unless the index ended inside it,
    // the parse in order meets the break too.
    if (c.text_failure && !(c.ended && !c.last_runs_on)) {
      failure = c.text_failure;
      text_failed = true;
      break;
    }
    if (c.ended && c.last_runs_on && c.end_goes_on) {
      // The index ends where its last block does, somewhere in the parts
      // after this one, which were parsed as blocks of their own: the
      // parse in order finds that end.
      root.Done();
      return false;
    }
    if (c.ended) break;
  }
  workers.cancel = true;
  workers.wake();
  pool->GiveBackTail();
  if (failure) std::rethrow_exception(failure);
  if (progress) progress(read, read_of);
  ThrowUnlessUtf8(by_characters, text);
  if (error) throw *error;
  return true;
}

}  // namespace

bool ParseInParallel(tree::RootO& root, InputO& f00, const LoadProgress& progress, unsigned threads,
                     size_t stream_part, LoadResult& result, Utf8Check& text) {
  bool text_failed = false;  // the unpacking failed, which the parse in order would too
  try {
    const bool stream = f00.Packed() != Packing::None;
    if (ParseOnThreads(root, f00, progress, stream ? std::min(threads, kStreamThreads) : threads,
                       stream_part, result, text, text_failed))
      return true;
  } catch (const std::bad_alloc&) {
    if (text_failed) throw;
    // The threads, their pool or their parts ran out of memory: the parse
    // in order, which needs less, gives the result once all of it is back.
    root.Done();
    malloc_trim(0);
  }
  // Unpacked text the threads have read is read again from its start.
  if (f00.Packed() != Packing::None && f00.Position() != 0 && !f00.Rewind())
    throw UnpackError("the compressed data cannot be read again");
  return false;
}

}  // namespace xov::index
