// The listing reader: which files are listings (and that no index is one),
// each header form giving the same tree, GNU, BSD and ISO entry lines,
// links, the kinds that are skipped, names with blanks, sizes past 2 GiB,
// headers of directories no entry listed, and the lines it cannot read.
#include "index/listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../bench/index_generator.h"
#include "index/parser.h"
#include "support/packers.h"
#include "support/temp_dir.h"
#include "tree_rows.h"

namespace xov::index {
namespace {

using test_rows::LoadBytes;
using test_rows::Row;
using test_rows::Rows;

struct Loaded {
  LoadResult result;
  std::vector<Row> rows;
};

Loaded Load(const std::string& text, size_t piece = InputO::BufSize) {
  tree::RootO root;
  Loaded l;
  l.result = LoadBytes(root, text, false, piece);
  l.rows = Rows(root);
  return l;
}

// The tree one small mirror gives, however its headers are written.
const std::vector<Row> kMirror = {
    {"", "README", 'f', 10240, "Mar  3 13:45"},           {"", "pub", 'd', 0, "Jan 12  2019"},
    {"/pub", "ls-lR.gz", 'f', 5000, "Feb  1  2020"},      {"/pub", "os2", 'd', 0, "Feb  2  2020"},
    {"/pub/os2", "grep.zip", 'f', 51234, "Dec 31  1999"},
};

std::string Mirror(const std::string& root, const std::string& pub, const std::string& os2) {
  return (root.empty() ? "" : root + ":\n") +
         "total 16\n"
         "-rw-r--r--  1 ftp ftp  10240 Mar  3 13:45 README\n"
         "drwxr-xr-x  3 ftp ftp   4096 Jan 12  2019 pub\n"
         "\n" +
         pub +
         ":\n"
         "total 8\n"
         "-rw-r--r--  1 ftp ftp   5000 Feb  1  2020 ls-lR.gz\n"
         "drwxr-xr-x  2 ftp ftp   4096 Feb  2  2020 os2\n"
         "\n" +
         os2 +
         ":\n"
         "total 52\n"
         "-rw-r--r--  1 ftp ftp  51234 Dec 31  1999 grep.zip\n";
}

TEST(Listing, EveryHeaderFormGivesTheSameTree) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"GNU from the top", Mirror(".", "./pub", "./pub/os2")},
      {"a path below the current directory", Mirror("mirror", "mirror/pub", "mirror/pub/os2")},
      {"a whole path", Mirror("/srv/ftp", "/srv/ftp/pub", "/srv/ftp/pub/os2")},
      {"the root with a slash", Mirror("/srv/ftp/", "/srv/ftp/pub", "/srv/ftp/pub/os2")},
      {"no first header", Mirror("", "./pub", "./pub/os2")},
      {"no first header, bare paths", Mirror("", "pub", "pub/os2")},
      {"CR LF line ends",
       [] {
         std::string t = Mirror(".", "./pub", "./pub/os2"), out;
         for (char c : t) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return out;
       }()},
      {"blank lines before", "\n\n" + Mirror(".", "./pub", "./pub/os2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t piece : {size_t{7}, InputO::BufSize}) {
      Loaded l = Load(c.text, piece);
      EXPECT_TRUE(l.result.listing);
      EXPECT_EQ(l.result.skipped, 0u) << l.result.first_skipped;
      EXPECT_EQ(l.rows, kMirror);
    }
  }
}

TEST(Listing, EntryLinesOfEachForm) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<Row> rows;  // what the line gives below ".:"
  };
  const Case cases[] = {
      {"GNU",
       "-rw-r--r-- 1 owner group 1234 Jan 12  2019 a.zip",
       {{"", "a.zip", 'f', 1234, "Jan 12  2019"}}},
      {"BSD, no group",
       "-rw-r--r--  1 owner  1234 Jan 12 13:45 a.zip",
       {{"", "a.zip", 'f', 1234, "Jan 12 13:45"}}},
      {"an ACL mark",
       "-rw-r--r--+ 1 owner group 7 Jan  2  2019 a",
       {{"", "a", 'f', 7, "Jan  2  2019"}}},
      {"long-iso",
       "-rw-r--r-- 1 o g 1234 2019-01-12 13:45 a.zip",
       {{"", "a.zip", 'f', 1234, "2019-01-12 13:45"}}},
      {"full-iso",
       "-rw-r--r-- 1 o g 1234 2019-01-12 13:45:07.123456789 +0100 a.zip",
       {{"", "a.zip", 'f', 1234, "2019-01-12 13:45:07.123456789 +0100"}}},
      {"iso, old",
       "-rw-r--r-- 1 o g 1234 2019-01-12 a.zip",
       {{"", "a.zip", 'f', 1234, "2019-01-12"}}},
      {"iso, recent",
       "-rw-r--r-- 1 o g 1234 01-12 13:45 a.zip",
       {{"", "a.zip", 'f', 1234, "01-12 13:45"}}},
      {"numeric owner and group",
       "-rw-r--r-- 1 1000 1000 5 Jan 12  2019 n",
       {{"", "n", 'f', 5, "Jan 12  2019"}}},
      {"a directory",
       "drwxr-sr-x 2 o g 4096 Jan 12  2019 sub",
       {{"", "sub", 'd', 0, "Jan 12  2019"}}},
      {"a link",
       "lrwxrwxrwx 1 o g 9 Jan 12  2019 cur -> ../v1.2",
       {{"", "cur", 'f', 9, "Jan 12  2019 -> ../v1.2"}}},
      {"blanks in a link's name and target",
       "lrwxrwxrwx 1 o g 9 Jan 12  2019 my cur -> a b",
       {{"", "my cur", 'f', 9, "Jan 12  2019 -> a b"}}},
      {"blanks inside, before and after a name",
       "-rw-r--r-- 1 o g 3 Jan 12  2019  two  words ",
       {{"", " two  words ", 'f', 3, "Jan 12  2019"}}},
      {"a name that looks like a date",
       "-rw-r--r-- 1 o g 3 Jan 12  2019 Feb 3 2001",
       {{"", "Feb 3 2001", 'f', 3, "Jan 12  2019"}}},
      // Fields past the line's first 64 bytes, and one across that place.
      {"long owner and group",
       "-rw-r--r-- 1 averyveryverylongownername averyveryverylonggroupname 12345 Jan 12  2019 a b",
       {{"", "a b", 'f', 12345, "Jan 12  2019"}}},
      {"a size across the 64th byte",
       "-rw-r--r-- 1 owner-name-of-thirty-chars-abcd group-of-twenty-four-ch 123456789 Jan 12  "
       "2019 x",
       {{"", "x", 'f', 123456789, "Jan 12  2019"}}},
      {"a character device", "crw-rw---- 1 root tty 4, 0 Jan 12 13:45 tty0", {}},
      {"a block device", "brw-rw---- 1 root disk 8, 0 Jan 12 13:45 sda", {}},
      {"a pipe", "prw-r--r-- 1 o g 0 Jan 12 13:45 fifo", {}},
      {"a socket", "srwxrwxrwx 1 o g 0 Jan 12 13:45 sock", {}},
      {"the directory itself", "drwxr-xr-x 2 o g 4096 Jan 12  2019 .", {}},
      {"its parent", "drwxr-xr-x 9 o g 4096 Jan 12  2019 ..", {}},
      {"a total with units", "total 1.5M", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l = Load(".:\ntotal 1\n" + c.line + "\n");
    EXPECT_EQ(l.rows, c.rows);
    EXPECT_EQ(l.result.skipped, 0u) << l.result.first_skipped;
  }
}

TEST(Listing, SizesFromTwoGibibytesLoadInKilobytes) {
  struct Case {
    int64_t bytes;
    int64_t kept;  // what Size() gives
  };
  const Case cases[] = {
      {2147483647, 2147483647},                        // the largest kept exact
      {2147483648, 2147483648},                        // 2 GiB: 2097152 KB exactly
      {4700000000, int64_t{4589844} * 1024},           // 4589843.75 KB
      {4700000512, int64_t{4589844} * 1024},           // an exact half, to even
      {int64_t{1} << 41, int64_t{2147483647} * 1024},  // past 2 TiB: the most it holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Loaded l =
        Load("total 1\n-rw-r--r-- 1 o g " + std::to_string(c.bytes) + " Jan 12  2019 big.iso\n");
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0].size, c.kept);
  }
}

// The size field of every width, read eight digits at a time up to eight:
// each byte checked, wherever it stands, and digits right before the field
// (a numeric group) left out of it.
TEST(Listing, TheSizeFieldOfEveryWidth) {
  struct Case {
    const char* group;
    const char* size;
    int64_t kept;  // what Size() gives; -1: the line is not an entry
  };
  const Case cases[] = {
      {"g", "0", 0},
      {"g", "7", 7},
      {"1000", "5", 5},
      {"9999999", "42", 42},
      {"g", "1234567", 1234567},
      {"99", "12345678", 12345678},
      {"g", "00001234", 1234},
      {"g", "99999999", 99999999},
      {"g", "123456789", 123456789},
      {"g", "1234567890123", int64_t{1205632705} * 1024},
      {"g", "9223372036854775807", int64_t{2147483647} * 1024},  // 19 digits, the most
      {"g", "9223372036854775808", int64_t{2147483647} * 1024},  // past what an int64_t holds
      {"g", "9999999999999999999", int64_t{2147483647} * 1024},  // the most of 19 digits
      {"g", "12345678901234567890", -1},                         // 20
      {"g", "x2345678", -1},
      {"g", "1234x678", -1},
      {"g", "1234567/", -1},  // the bytes either side of the digits
      {"g", ":2345678", -1},
      {"g", "12a", -1},
      {"g", "123456789x", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " " + c.size);
    Loaded l = Load(std::string("total 1\n-rw-r--r-- 1 o ") + c.group + " " + c.size +
                    " Jan 12  2019 f\n");
    if (c.kept < 0) {
      EXPECT_TRUE(l.rows.empty());
      EXPECT_EQ(l.result.skipped, 1u);
    } else {
      ASSERT_EQ(l.rows.size(), 1u);
      EXPECT_EQ(l.rows[0].size, c.kept);
    }
  }
}

TEST(Listing, AHeaderOfAnUnlistedDirectoryMakesItAndItsParents) {
  Loaded l = Load(
      ".:\ntotal 1\n-rw-r--r-- 1 o g 1 Jan 1  2000 a\n\n"
      "./x/y/z:\ntotal 1\n-rw-r--r-- 1 o g 2 Jan 1  2000 b\n\n"
      "./x:\ntotal 1\n-rw-r--r-- 1 o g 3 Jan 1  2000 c\n");
  const std::vector<Row> want = {
      {"", "a", 'f', 1, "Jan 1  2000"},   {"", "x", 'd', 0, ""},
      {"/x", "c", 'f', 3, "Jan 1  2000"}, {"/x", "y", 'd', 0, ""},
      {"/x/y", "z", 'd', 0, ""},          {"/x/y/z", "b", 'f', 2, "Jan 1  2000"},
  };
  EXPECT_EQ(l.rows, want);
}

TEST(Listing, UnreadableLinesAreCountedAndTheFirstKept) {
  Loaded l = Load(
      ".:\ntotal 1\n"
      "-rw-r--r-- 1 o g 1 Jan 1  2000 a\n"
      "ls: cannot open directory './x': Permission denied\n"
      "-rw-r--r-- 1 o g x Jan 1  2000 no size\n"
      "-rw-r--r-- 1 o g 5 Jan 1  2000\n"
      "-rw-r--r-- 1 o g 5 Jan 41  2000 bad day\n"
      "-rw-r--r-- 1 o g 2 Jan 1  2000 b\n");
  EXPECT_TRUE(l.result.listing);
  EXPECT_EQ(l.result.skipped, 4u);
  EXPECT_EQ(l.result.first_skipped, "ls: cannot open directory './x': Permission denied");
  const std::vector<Row> want = {{"", "a", 'f', 1, "Jan 1  2000"},
                                 {"", "b", 'f', 2, "Jan 1  2000"}};
  EXPECT_EQ(l.rows, want);
}

// The month, day and year-or-time of an `ls` date, each at its bounds: a
// line whose date is not one is unreadable.
TEST(Listing, LsDateFieldsAtTheirBounds) {
  struct Case {
    const char* date;
    bool entry;
  };
  const Case cases[] = {
      {"Jan 1  2000", true},     {"Feb 01 2000", true},  {"Dec 31 23:59", true},
      {"Mar 30 00:00", true},    {"Sep 9 1999", true},   {"Jan 0  2000", false},
      {"Jan 00 2000", false},    {"Jan 32 2000", false}, {"Jan 123 2000", false},
      {"Jan x 2000", false},     {"Jan 1 200", false},   {"Jan 1 20000", false},
      {"Jan 1 1:45", false},     {"Jan 1 13-45", false}, {"Jan 1 13:4x", false},
      {"Jan 1 2o00", false},     {"Jam 1  2000", false}, {"jan 1  2000", false},
      {"January 1 2000", false}, {"Ja 1  2000", false},
  };
  for (const Case& c : cases) {
    const std::string line = std::string("-rw-r--r-- 1 o g 5 ") + c.date + " name";
    const ListingLine l = ReadListingLine(line);
    EXPECT_EQ(l.kind, c.entry ? ListingLine::File : ListingLine::Unknown) << c.date;
    if (c.entry) {
      EXPECT_EQ(l.date, c.date);
    }
  }
  // Every month's name, and none in another case.
  for (const char* m :
       {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}) {
    EXPECT_EQ(ReadListingLine(std::string("-rw-r--r-- 1 o g 5 ") + m + " 2  2001 a").kind,
              ListingLine::File)
        << m;
    const std::string upper = std::string(1, m[0]) + static_cast<char>(m[1] - 'a' + 'A') + m[2];
    EXPECT_EQ(ReadListingLine("-rw-r--r-- 1 o g 5 " + upper + " 2  2001 a").kind,
              ListingLine::Unknown)
        << upper;
  }
}

// The common GNU line is read a shorter way than the others; it must give
// what the general reading gives. The same line with an ACL's "+" after its
// mode takes the general way with every field alike, so each line below,
// and each of many variants of a few typical ones (a byte replaced, a blank
// put in or taken out anywhere after the mode), must read the same both
// ways.
TEST(Listing, TheCommonLineReadsAsEveryOtherLineDoes) {
  const std::vector<std::string> typical = {
      "-rw-r--r--   1 ftp ftp    1234567 Mar 14  2004 name.zip",
      "-rw-r--r--   1 ftp ftp          5 Dec  1 13:45 a b",
      "lrwxrwxrwx   1 ftp ftp         12 Jan 31 00:00 link -> ../target",
      "drwxr-xr-x  12 ftp ftp       4096 Feb  9  1999 pub",
      "-rw-r--r--   1 averylongownername agrouptoo 98765432 Oct 12  2020 x",
      "-rw-r--r-- 123 o g 9 Sep  9  1999 .",
  };
  std::vector<std::string> lines = typical;
  for (const char* more : {
           "-rw-r--r-- 1 o g 123456789 Mar 14  2004 nine digits",
           "-rw-r--r-- 123456789 o g 5 Mar 14  2004 nine digit links",
           "-rw-r--r-- 1 o g 5 Mar 14  2004 ",
           "-rw-r--r-- 1 o g 5 Mar 14  2004",
           "-rw-r--r-- 1 o g 5 Mar 14  2004  blank first",
           "-rw-r--r-- 1 o g 5 Mar 14  2004 ..",
           "-rw-r--r-- 1 o 5 Mar 14  2004 bsd",
           "-rw-r--r-- 1 o g 5 2004-03-14 13:45 iso",
           "-rw-r--r-- 1 o g 5 Mar  0  2004 day 0",
           "-rw-r--r-- 1 o g 5 Mar 00  2004 day 00",
           "-rw-r--r-- 1 o g 5 Mar 32  2004 day 32",
           "-rw-r--r-- 1 o g 5 Mar 01  2004 day 01",
           "-rw-r--r-- 1 o g 5 Mar 14 24:99 any time",
           "-rw-r--r-- 1 o g 5 Mar 14 12345 five digit year",
           "-rw-r--r-- 1 ownerownerownerownerownerownerownerowner g 5 Mar 14  2004 past 64",
           "-rw-r--r-- 1 ownerownerownerownerownerowner grp 5 Mar 14  2004 at 64",
       })
    lines.push_back(more);
  for (const std::string& t : typical) {
    for (size_t i = 11; i < t.size(); ++i) {
      for (char c : std::string(" 0139:-aM.>\t")) {
        std::string v = t;
        v[i] = c;
        lines.push_back(v);
      }
      lines.push_back(t.substr(0, i) + " " + t.substr(i));
      lines.push_back(t.substr(0, i) + t.substr(i + 1));
    }
  }
  size_t differ = 0;
  std::string first;
  for (const std::string& line : lines) {
    if (line.size() <= 10 || line[10] != ' ') continue;
    const ListingLine a = ReadListingLine(line);
    const std::string marked = line.substr(0, 10) + "+" + line.substr(10);
    const ListingLine b = ReadListingLine(marked);
    if (a.kind != b.kind || a.name != b.name || a.date != b.date || a.target != b.target ||
        a.size != b.size) {
      if (differ++ == 0) first = line;
    }
  }
  EXPECT_EQ(differ, 0u) << "first: " << first;
  // The typical lines themselves are read, not all set aside alike.
  EXPECT_EQ(ReadListingLine(typical[0]).size, 1234567);
  EXPECT_EQ(ReadListingLine(typical[2]).target, "../target");
  EXPECT_EQ(ReadListingLine(typical[3]).kind, ListingLine::Dir);
  EXPECT_EQ(ReadListingLine(typical[5]).kind, ListingLine::Skipped);
}

// A listing of many directories, some blank lines inside a directory's
// entries (so that a part may begin inside one), headers in both forms,
// unreadable lines here and there.
std::string ManyDirectories() {
  std::string text = ".:\ntotal 1\n";
  for (int d = 0; d < 300; ++d)
    text += "drwxr-xr-x 2 o g 4096 Jan 1  2000 d" + std::to_string(d) + "\n";
  for (int d = 0; d < 300; ++d) {
    text += "\n" + std::string(d % 3 == 0 ? "d" : "./d") + std::to_string(d) +
            (d % 7 == 0 ? "/sub" : "") + ":\ntotal 9\n";
    for (int f = 0; f < 40; ++f) {
      text += "-rw-r--r-- 1 o g " + std::to_string(d * 1000 + f) + " Feb  2 13:45 f" +
              std::to_string(f) + "\n";
      if (f == 20 && d % 2 == 0) text += "\n\n";
      if (f == 30 && d % 50 == 0) text += "odd line " + std::to_string(d) + "\n";
    }
  }
  return text;
}

// One directory of many files below the root, CR LF line ends, one
// unreadable line: the threads cut it at any line.
std::string OneBigDirectory() {
  std::string text =
      "/srv/ftp:\r\ntotal 1\r\ndrwxr-xr-x 2 o g 4096 Mar  3  2003 pub\r\n\r\n"
      "/srv/ftp/pub:\r\ntotal 1\r\n";
  for (int f = 0; f < 12000; ++f) {
    text += "-rw-r--r-- 1 o g " + std::to_string(f) + " Mar  3  2003 file " + std::to_string(f) +
            "\r\n";
    if (f == 7000) text += "??\r\n";
  }
  return text;
}

// Headers that repeat the one before, after an empty directory or one with
// entries, and headers of other directories between.
std::string RepeatedHeaders() {
  std::string text = "/srv/ftp:\ntotal 1\n";
  for (int d = 0; d < 6000; ++d) {
    text += "\n/srv/ftp/d" + std::to_string(d / 2 % 70) + ":\n";
    if (d % 3 != 0)
      text +=
          "-rw-r--r-- 1 o g " + std::to_string(d) + " Mar  3  2003 f" + std::to_string(d) + "\n";
  }
  return text;
}

TEST(Listing, OnThreadsTheTreeOfTheParseInOrder) {
  struct Case {
    const char* name;
    std::string text;
    uint64_t skipped;
    std::string first_skipped;
    console::Encoding guess;
  };
  // Every part's text counts in the guess.
  const std::string cafe = "-rw-r--r-- 1 o g 5 Mar  3  2003 caf\xc3\xa9\r\n";
  const std::string latin1 = "-rw-r--r-- 1 o g 5 Mar  3  2003 f\xfcr\r\n";
  std::string utf8_first = OneBigDirectory();
  utf8_first.insert(utf8_first.find("-rw-"), cafe);
  const Case cases[] = {
      {"many directories", ManyDirectories(), 6, "odd line 0", console::Encoding::Cp437},
      {"one big directory", OneBigDirectory(), 1, "??", console::Encoding::Cp437},
      {"repeated headers", RepeatedHeaders(), 0, "", console::Encoding::Cp437},
      // Parts of blank lines only: the header after them still names the
      // root, unless a line before them was other than blank.
      {"blank lines before the first header", std::string(40000, '\n') + OneBigDirectory(), 1, "??",
       console::Encoding::Cp437},
      {"a total line, then blank lines, then the first header",
       "total 3\n" + std::string(40000, '\n') + OneBigDirectory(), 1, "??",
       console::Encoding::Cp437},
      {"a UTF-8 name at the end", OneBigDirectory() + cafe, 1, "??", console::Encoding::Utf8},
      {"a UTF-8 name first, a Latin-1 one last", utf8_first + latin1, 1, "??",
       console::Encoding::Cp437},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree::RootO in_order;
    const test_rows::Loaded want =
        LoadBytes(in_order, c.text, false, InputO::BufSize, Threading{0, 1});
    const std::vector<Row> rows = Rows(in_order);
    ASSERT_EQ(want.skipped, c.skipped);
    ASSERT_EQ(want.first_skipped, c.first_skipped);
    ASSERT_EQ(want.guess, c.guess);
    // The file cut by the threads, and its text cut as it is unpacked.
    const std::string zstd = test_support::Packed(test_support::Pack::Zstd, c.text);
    const struct {
      const std::string& bytes;
      Threading threading;
    } ways[] = {{c.text, {0, 2}},     {c.text, {0, 3}},     {c.text, {0, 5}},     {c.text, {0, 8}},
                {zstd, {0, 2, 1000}}, {zstd, {0, 3, 1000}}, {zstd, {0, 3, 40000}}};
    for (const auto& way : ways) {
      SCOPED_TRACE(std::to_string(way.threading.threads) + " threads" +
                   (&way.bytes == &zstd ? ", zstd" : ""));
      tree::RootO root;
      const test_rows::Loaded got =
          LoadBytes(root, way.bytes, false, InputO::BufSize, way.threading);
      EXPECT_TRUE(got.listing);
      EXPECT_EQ(got.guess, want.guess);
      EXPECT_EQ(got.skipped, want.skipped);
      EXPECT_EQ(got.first_skipped, want.first_skipped);
      EXPECT_EQ(Rows(root), rows);
    }
  }
}

TEST(Listing, WhatIsAListing) {
  struct Case {
    const char* text;
    bool listing;
    bool whole = true;  // false: the look ends there, a line may go on
  };
  const Case cases[] = {
      {"total 0\n", true},
      {"total 12\n-rw-r--r-- 1 o g 1 Jan 1  2000 a\n", true},
      {"\n\r\n  \ntotal 12\n\n", true},
      {".:\ntotal 12\n", true},
      {"/srv/ftp:\r\ntotal 12\r\n", true},
      {"total 1.5K\ndrwxr-xr-x 2 o g 4096 Jan 1  2000 d\n", true},
      // An index entry named "total" with its size on the next line.
      {"total 12\n                    512\n", false},
      {"total\n", false},
      {"totals 12\n", false},
      {".:\n-rw-r--r-- 1 o g 1 Jan 1  2000 a\n", false},
      {"a:\n\ntotal 1\n", false},
      {"readme.txt         4120  About\r\n", false},
      {"", false},
      {"\n\n", false},
      // Cut short, a line may go on where the look ends.
      {"total 12", false, false},
      {"total 12\n", false, false},
      {"total 12\n    ", false, false},
      {"total 12\n\n", true, false},
      {"total 12\n-rw-r--r-- 1 o g 1 Jan 1  2000 a\n-rw", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsListing(c.text, c.whole), c.listing) << c.text << (c.whole ? "" : " (cut)");
}

// Whether a file is a listing does not hang on how much one read brings
// in: a first header longer than the look is no listing at any piece size,
// and blank lines before the first header are passed over at any.
TEST(Listing, TheLookReadsAlikeAtEveryPieceSize) {
  std::string long_header = "/srv";
  while (long_header.size() < 6000) long_header += "/d";
  const std::string rest = ":\ntotal 1\n-rw-r--r-- 1 o g 7 Mar  3  2003 g\n";
  struct Case {
    const char* name;
    std::string text;
    bool listing;
  };
  const Case cases[] = {
      {"a first header longer than the look", long_header + rest, false},
      {"blank lines, then the first header", std::string(40000, '\n') + "/srv" + rest, true},
      {"blank lines beyond those passed over", std::string(60000, '\n') + "/srv" + rest, false},
  };
  // Read as an index such a file is malformed: the outcome is the tree or
  // the error's position.
  struct Outcome {
    Loaded loaded;
    int64_t error_at = -1;
  };
  const auto load = [&](const std::string& text, size_t piece) {
    Outcome out;
    try {
      out.loaded = Load(text, piece);
    } catch (const FormatError& e) {
      out.error_at = static_cast<int64_t>(e.position);
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome whole = load(c.text, InputO::BufSize);
    EXPECT_EQ(whole.loaded.result.listing, c.listing);
    for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}}) {
      const Outcome o = load(c.text, piece);
      EXPECT_EQ(o.error_at, whole.error_at) << piece;
      EXPECT_EQ(o.loaded.result.listing, whole.loaded.result.listing) << piece;
      EXPECT_EQ(o.loaded.rows, whole.loaded.rows) << piece;
    }
  }
}

// The indexes the examples and the generator hold are none: each begins
// with its root's entries.
TEST(Listing, NoIndexIsAListing) {
  test_support::TempDir dir;
  std::vector<std::string> files = {XOV_SOURCE_DIR "/examples/00index.txt"};
  for (uint64_t seed : {1, 2, 3}) {
    files.push_back(dir.File("gen" + std::to_string(seed)));
    bench::WriteIndex(files.back(), 2000, seed);
  }
  for (const std::string& path : files) {
    std::ifstream f(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(f), {}};
    ASSERT_FALSE(text.empty()) << path;
    EXPECT_FALSE(IsListing(text, true)) << path;
    tree::RootO root;
    EXPECT_FALSE(LoadBytes(root, text).listing) << path;
  }
}

}  // namespace
}  // namespace xov::index
