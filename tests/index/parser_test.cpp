// The index parser: the example index gives its table, the block structure
// and its ends, long names with size lines, headers and the directories they
// name, and the format error with its exact position and printable message.
#include "index/parser.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tree_rows.h"

namespace xov::index {
namespace {

using test_rows::Row;
using test_rows::Rows;
using test_support::TempFile;
using tree::DirP;
using tree::RootO;

// What one parse leaves behind: the tree flattened to rows, and the byte counts passed to the
// progress callback, in call order.
struct Loaded {
  std::vector<Row> rows;
  std::vector<uint64_t> progress;
};

// `piece` is how many bytes the reader takes per fill, and the progress test computes its expected
// count from the default of 8192. A FormatError is not caught here, so it fails the calling test.
// The checks are EXPECT because ASSERT needs a function that returns void.
Loaded Load(const std::string& bytes, size_t piece = 8192) {
  TempFile file(bytes);
  InputO in(piece);
  EXPECT_TRUE(in.Open(file.Path()));
  RootO root;
  Loaded l;
  InitRoot(root, in, [&](uint64_t done, uint64_t size) {
    EXPECT_EQ(size, bytes.size());
    l.progress.push_back(done);
  });
  EXPECT_EQ(root.Desc(), "Root directory");
  EXPECT_EQ(root.Name(), "");
  l.rows = Rows(root);
  return l;
}

// The format error the index raises, or a failure when it loads.
FormatError LoadError(const std::string& bytes, size_t piece = InputO::BufSize) {
  TempFile file(bytes);
  InputO in(piece);
  EXPECT_TRUE(in.Open(file.Path()));
  RootO root;
  try {
    InitRoot(root, in);
  } catch (const FormatError& e) {
    return e;
  }
  // Reached only when InitRoot returned normally. ADD_FAILURE does not stop the test, so a default
  // error goes back and the caller's comparisons still run.
  ADD_FAILURE() << "no format error in: " << bytes;
  return {};
}

// Columns matter here: a size ends in column 23 and a description starts in column 26.
// "readme.txt", 9 blanks and "4120" make 10 + 9 + 4 = 23. The long name fills all 23 columns, so
// its size stands on the next line. Keep this an array, not a pointer:
// PieceSizeChangesNoTreeAndNoError cuts its end off with sizeof.
const char kExample[] =
    "readme.txt         4120  About this archive\r\n"
    "docs/                    Manuals and guides\r\n"
    "tools/                   Small utilities\r\n"
    "long_name_release_2.zip\r\n"
    "                  98765\r\n"
    "\r\n"
    "docs:\r\n"
    "guide.txt           512  User guide\r\n"
    "old/                     Earlier editions\r\n"
    "\r\n"
    "docs/old:\r\n"
    "guide1.txt          480  First edition\r\n"
    "\r\n"
    "tools:\r\n"
    "pack.zip          20480  Packer\r\n"
    "\r\n"
    "\r\n";

TEST(Parser, ExampleIndexGivesItsTree) {
  // Rows gives a directory's files before its subdirectories, whatever their order in the index,
  // then descends into the subdirectories one after the other. That is why the long name comes
  // before "docs" here.
  std::vector<Row> want = {
      {"", "readme.txt", 'f', 4120, "About this archive"},
      {"", "long_name_release_2.zip", 'f', 98765, ""},
      {"", "docs", 'd', 0, "Manuals and guides"},
      {"", "tools", 'd', 0, "Small utilities"},
      {"/docs", "guide.txt", 'f', 512, "User guide"},
      {"/docs", "old", 'd', 0, "Earlier editions"},
      {"/docs/old", "guide1.txt", 'f', 480, "First edition"},
      {"/tools", "pack.zip", 'f', 20480, "Packer"},
  };
  EXPECT_EQ(Load(kExample).rows, want);
  // Line feeds alone give the same tree.
  std::string lf = kExample;
  std::erase(lf, '\r');
  EXPECT_EQ(Load(lf).rows, want);
}

// A block ends at an empty line, and the line after it is the next header. A second empty line
// there, or a header of one character once its block is read, ends the index, so the "d:" blocks
// that follow in those cases must leave no rows.
TEST(Parser, EndsOfBlocksAndOfTheIndex) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Row> rows;
  } cases[] = {
      {"empty file", "", {}},
      {"root block only, no final line feed",
       "a.txt                 1  A\nb.txt                 2",
       {{"", "a.txt", 'f', 1, "A"}, {"", "b.txt", 'f', 2, ""}}},
      {"starts with an empty line",
       "\nd:\nin.txt                3\n",
       {{"", "d", 'd', 0, ""}, {"/d", "in.txt", 'f', 3, ""}}},
      {"two empty lines end the index",
       "a.txt                 1\n\n\nd:\nx.txt                 2\n",
       {{"", "a.txt", 'f', 1, ""}}},
      {"header of one character fills the root, then ends",
       "\n:\nr.txt                 5\n\nd:\nx.txt                 2\n",
       {{"", "r.txt", 'f', 5, ""}}},
      {"header not after an empty line is an entry",
       "d/\nd:                    7\n",
       {{"", "d:", 'f', 7, ""}, {"", "d", 'd', 0, ""}}},
      {"directory alone on its line",
       "docs/\nafter.txt             9\n",
       {{"", "after.txt", 'f', 9, ""}, {"", "docs", 'd', 0, ""}}},
      {"line starting with a blank is a nameless file",
       "                     12  d\n",
       {{"", "", 'f', 12, "d"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.bytes).rows, c.rows) << c.name;
}

// A name stops at the first blank, so "a b" gives "a" and the rest is dropped. An entry line too
// short to reach column 23 takes its size from the next line, and the description then comes from
// that line too.
TEST(Parser, NamesDescriptionsAndSizeLines) {
  std::string name40(40, 'n');
  std::string desc70(70, 'd');
  // At 40 characters the name runs past column 25, yet the description is still cut from offset 25
  // of the same line. It therefore starts with the name's last 15 characters and the slash.
  std::string dir40(40, 'D');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Row> rows;
  } cases[] = {
      {"name of 23 characters, size and description on the next line",
       "long_name_release_2.zip\n                  98765  described here\n",
       {{"", "long_name_release_2.zip", 'f', 98765, "described here"}}},
      {"no blank and over 25 characters: the name is no description",
       name40 + "\n                     77\n",
       {{"", name40, 'f', 77, ""}}},
      {"entry line shorter than 23 with a blank",
       "a b\n                    123\n",
       {{"", "a", 'f', 123, ""}}},
      {"description kept whole",
       "f                     1  " + desc70 + "\n",
       {{"", "f", 'f', 1, desc70}}},
      {"a long directory name is a directory, whole",
       dir40 + "/                   Long\n",
       {{"", dir40, 'd', 0, dir40.substr(25) + "/                   Long"}}},
      {"tab is not a blank", "a\tb                   4\n\n", {{"", "a\tb", 'f', 4, ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.bytes).rows, c.rows) << c.name;
}

TEST(Parser, HeadersThatNameNoDirectoryGetOne) {
  std::string bytes =
      "docs/                    Docs\n"
      "\n"
      "docs/new/deep:\n"
      "a.txt                 1\n"
      "\n"
      "other//x/:\n"  // empty segments are skipped; the last character is dropped
      "b.txt                 2\n"
      "\n"
      "docs:\n"
      "c.txt                 3\n"
      "\n";
  // "new", "deep", "other" and "x" exist only through headers, so their descriptions are empty.
  // "docs" was listed in the root block, and both headers that start with it must find that entry
  // rather than add a second one.
  std::vector<Row> want = {
      {"", "docs", 'd', 0, "Docs"},      {"", "other", 'd', 0, ""},
      {"/docs", "c.txt", 'f', 3, ""},    {"/docs", "new", 'd', 0, ""},
      {"/docs/new", "deep", 'd', 0, ""}, {"/docs/new/deep", "a.txt", 'f', 1, ""},
      {"/other", "x", 'd', 0, ""},       {"/other/x", "b.txt", 'f', 2, ""},
  };
  EXPECT_EQ(Load(bytes).rows, want);
}

TEST(Parser, ReportsProgressPerFillUpToTheFileSize) {
  std::string bytes;
  // Five-digit numbers keep the lines equally long: 6 + 14 + 3 + 3 characters and the line end
  // make 28 bytes, so the file has 28,000.
  for (int i = 0; i < 1000; ++i)
    bytes += "f" + std::to_string(10000 + i) + std::string(14, ' ') + "123  d\r\n";
  Loaded l = Load(bytes);
  EXPECT_EQ(l.rows.size(), 1000u);
  ASSERT_FALSE(l.progress.empty());
  EXPECT_EQ(l.progress.back(), bytes.size());
  // 28,000 bytes need four fills of 8192, rounded up, and so three reports after the one Open
  // makes.
  EXPECT_EQ(l.progress.size(), (bytes.size() + 8191) / 8192 - 1);  // the first fill is Open's
  // Strict growth also rules out a repeated report once the end of the file is reached.
  for (size_t i = 1; i < l.progress.size(); ++i) EXPECT_GT(l.progress[i], l.progress[i - 1]);
}

TEST(Parser, FormatErrorPositionIsJustPastTheSizeLine) {
  struct Case {
    const char* name;
    std::string bytes;
    // Offset of the first byte after the line that should have held the size, its line end
    // included. In the first case 31 characters plus "\r\n" give 33. When the input has run out,
    // it is the file's length.
    uint64_t position;
    // The line searched for a size, without its line end. It is empty when that line is empty or
    // lies beyond the end of the file.
    std::string line;
  } cases[] = {
      {"size ends in column 22", "readme.txt         412    About\r\nnext\r\n", 33,
       "readme.txt         412    About"},
      {"too big", "ok.txt                1\nbig.txt      2147483648\n", 48,
       "big.txt      2147483648"},
      {"no digit at all", "a.txt            twelve  x\n", 27, "a.txt            twelve  x"},
      {"long name ending a block reads the empty line", "long_name_release_2.zip\n\n", 25, ""},
      {"size line beyond the end", "long_name_release_2.zip", 23, ""},
      {"size line is the last line, no line feed", "long_name_release_2.zip\n   12", 29, "   12"},
      {"entry line shorter than 23: the empty line after it", "d/\n\nd:\nx.txt          1\n", 24,
       ""},
      {"in a later block", "d/\n\nd:\nx.txt               12 \n", 31, "x.txt               12 "},
  };
  for (const Case& c : cases) {
    FormatError e = LoadError(c.bytes);
    EXPECT_EQ(e.position, c.position) << c.name;
    EXPECT_EQ(e.line, c.line) << c.name;
  }
}

TEST(Parser, FormatErrorTextShowsControlBytesAsGlyphs) {
  FormatError example{33, "readme.txt         412    About"};
  EXPECT_EQ(FormatErrorText(example),
            "File format error at position 33:\r\nreadme.txt         412    About\r\n");
  // The explicit length of 13 is needed because the text contains a zero byte, where a plain C
  // string would stop. Printed raw, the escape sequence at the start would clear a terminal.
  FormatError raw{7, std::string("a\x1b[2Jb\x07\x7f\x80\xe9\xff\0z", 13)};
  EXPECT_EQ(FormatErrorText(raw),
            "File format error at position 7:\r\n"
            "a\u2190[2Jb\u2022\u2302\u00c7\u0398\u00a0\u2400z\r\n");
  EXPECT_EQ(FormatErrorText({0, ""}), "File format error at position 0:\r\n\r\n");
}

TEST(Parser, ClosesTheReaderAndEmptiesTheRootFirst) {
  TempFile file("a.txt                 1\n");
  InputO in;
  RootO root;
  // An entry from before the load, which must be gone afterwards.
  root.AddFile("stale", "", 1);
  ASSERT_TRUE(in.Open(file.Path()));
  InitRoot(root, in);
  EXPECT_EQ(Rows(root), (std::vector<Row>{{"", "a.txt", 'f', 1, ""}}));
  // Starts non-empty so that the check shows GetLine clearing the string, not merely leaving it
  // alone.
  std::string line = "x";
  in.GetLine(line);  // closed: nothing more to read
  EXPECT_EQ(line, "");
}

// A DOS editor's end-of-file byte after the last line end is not an entry.
TEST(Parser, AFinalEndOfFileByteAfterTheLastLineIsNotRead) {
  std::vector<Row> one = {{"", "a.txt", 'f', 1, ""}};
  EXPECT_EQ(Load("a.txt                 1\r\n\x1a").rows, one);
  EXPECT_EQ(Load("a.txt                 1\n\n\x1a").rows, one);
  EXPECT_EQ(Load("\x1a").rows, std::vector<Row>{});
  // Anywhere else the byte is text, as before: a name of its own, whose size
  // line is then missing, or part of a name.
  EXPECT_EQ(LoadError("a.txt                 1\r\n\x1a\r\n").line, "");
  // Two such bytes at the end are a name again. The line before takes 23 + 2 bytes and these two
  // bring the position to 27, where the size line is missing.
  EXPECT_EQ(LoadError("a.txt                 1\r\n\x1a\x1a").position, 27u);
  EXPECT_EQ(Load("a.txt                 1\x1a\n").rows.size(), 1u);
  FormatError e = LoadError("long_name_release_2.zip\r\n\x1a");
  EXPECT_EQ(e.position, 25u);  // as if the byte were not there
  EXPECT_EQ(e.line, "");
}

// Peak memory of loading `bytes` in a child process whose address space is
// limited to what the process already has plus `room`: true when it loaded.
bool LoadsWithin(const std::string& bytes, size_t room) {
  TempFile file(bytes);
  size_t vm_kb = 0;
  std::ifstream status("/proc/self/status");
  // The value in /proc is in kB. stoul skips the blanks before the number and stops at the unit.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) vm_kb = std::stoul(line.substr(7));
  if (vm_kb == 0) ADD_FAILURE() << "no VmSize";
  pid_t pid = fork();
  if (pid == 0) {
    // Set in the child only, so the test process keeps its own limit. The child starts with a copy
    // of the parent's address space, which makes the parent's size the right base.
    rlimit lim{vm_kb * 1024 + room, vm_kb * 1024 + room};
    setrlimit(RLIMIT_AS, &lim);
    try {
      InputO in;
      // Static, so that neither an exception nor _exit destroys the tree, and only loading it is
      // measured.
      static RootO root;
      if (!in.Open(file.Path())) _exit(3);
      InitRoot(root, in);
      // Expects exactly one directory directly under the root, so `bytes` must describe such an
      // index. _exit skips destructors and exit handlers, which belong to the parent.
      _exit(root.DirNr() == 1 ? 0 : 4);
    } catch (...) {
      // Running out of memory ends up here as std::bad_alloc. No exception may leave this branch,
      // or the child would carry on as a second test runner.
      _exit(2);
    }
  }
  int status_code = 0;
  waitpid(pid, &status_code, 0);
  // The exit code means something only after a normal exit; a child killed by a signal counts as
  // not loaded.
  return WIFEXITED(status_code) && WEXITSTATUS(status_code) == 0;
}

// A directory does not keep its whole path: a header 100,000 levels deep
// (a 200 KB file) once needed 10 GB for the paths alone.
TEST(Parser, ADeepTreeLoadsInMemoryLinearInTheFile) {
  std::string header;
  for (int i = 0; i < 100000; ++i) header += "a/";
  // Turns the last slash into the colon that ends the header: "a/a/" would become "a/a:".
  header.back() = ':';
  std::string bytes = "a/\n\n" + header + "\nf.txt                 1\n\n";
  // 64 MiB over 100,000 levels leaves about 670 bytes for each. Stored whole, the path at level n
  // takes 2n bytes, which adds up to about 10 GB.
  ASSERT_TRUE(LoadsWithin(bytes, 64u << 20));
  // The deepest directory is there, with its whole path.
  TempFile file(bytes);
  InputO in;
  ASSERT_TRUE(in.Open(file.Path()));
  RootO root;
  InitRoot(root, in);
  // Each level has a single subdirectory, so following the first one visits the whole chain. The
  // root itself is not counted in `depth`.
  tree::DirP d = &root;
  int depth = 0;
  while (d->DirF()) d = d->DirF(), ++depth;
  EXPECT_EQ(depth, 100000);
  EXPECT_EQ(d->FileF()->Name(), "f.txt");
  std::string path;
  for (int i = 0; i < 100000; ++i) path += "/a";
  EXPECT_EQ(std::string(d->FName()), path);
}

// Lines are parsed where the reader holds them: small pieces, which put
// every line and size line across piece edges, give the same tree and the
// same error.
TEST(Parser, PieceSizeChangesNoTreeAndNoError) {
  // Carriage returns are put in odd places on purpose. The one inside "x\ry.txt" takes up no
  // column: the remaining 6 characters and 16 blanks put the size in column 23.
  std::string long_names;
  for (int i = 0; i < 50; ++i)
    long_names += "d" + std::to_string(i) + "/\nlong_name_release_" + std::to_string(i) +
                  ".zip\r\n" + std::string(20, ' ') + std::to_string(100 + i) + "\r\nx\ry.txt" +
                  std::string(16, ' ') + "1\r\r\n";
  const std::string indexes[] = {kExample, long_names + "\n" + "d7:\nin.txt                2  D\n"};
  for (const std::string& bytes : indexes) {
    std::vector<Row> whole = Load(bytes, InputO::BufSize).rows;
    // With a piece of 1 there is an edge between any two bytes, including "\r" and "\n".
    for (size_t piece : {1, 2, 3, 7, 64}) EXPECT_EQ(Load(bytes, piece).rows, whole) << piece;
  }
  // The example without the empty line that ends it, and one more block.
  const std::string broken =
      std::string(kExample, sizeof kExample - 3) + "x:\n" + "long_name_release_2.zip\n 12x\n";
  FormatError whole = LoadError(broken);
  for (size_t piece : {1, 2, 3, 7, 64}) {
    FormatError e = LoadError(broken, piece);
    EXPECT_EQ(e.position, whole.position) << piece;
    EXPECT_EQ(e.line, whole.line) << piece;
  }
  // Pins the error to the intended line; the loop alone would accept any error that is the same
  // for all piece sizes.
  EXPECT_EQ(whole.line, " 12x");
}

}  // namespace
}  // namespace xov::index
