// Reading FILES.GET: the columns Xov writes, header forms, line ends, and
// lines that are neither header nor entry.
#include "fetch/selection_reader.h"

#include <gtest/gtest.h>

#include "support/selection_lines.h"

namespace xov::fetch {
namespace {

using test_support::EntryLine;

// Builds the text of a pick list and checks what ReadSelection makes of it: entries with server,
// path and line number, and the unread lines it could not place. A header sets the server for the
// entries that follow, up to the next header. EntryLine writes an entry in Xov's columns and ends
// it with CR LF, which some tests then trim or change. What tells an entry from other lines is the
// semicolon after the path, which counts only from column forty on.
TEST(SelectionReader, EntriesTakeTheirHeadersServer) {
  Selection s = ReadSelection("ftp.example.org:\r\n" + EntryLine("/pub/os2/zip.zip", "Zip") +
                              EntryLine("/pub/b.txt", "") + "Unspecified FTP server:\r\n" +
                              EntryLine("/x/y", "d"));
  ASSERT_EQ(s.entries.size(), 3u);
  EXPECT_EQ(s.entries[0].server, "ftp.example.org");
  EXPECT_EQ(s.entries[0].path, "/pub/os2/zip.zip");
  EXPECT_EQ(s.entries[0].line, 2);
  EXPECT_EQ(s.entries[1].path, "/pub/b.txt");
  EXPECT_EQ(s.entries[2].server, "Unspecified FTP server");
  // Headers take a line number too: header 1, entries 2 and 3, header 4, entry 5.
  EXPECT_EQ(s.entries[2].line, 5);
  EXPECT_TRUE(s.unread.empty());
}

TEST(SelectionReader, PathLengthsAroundColumnForty) {
  // Around forty the path just reaches or passes the column where the semicolon is expected. At
  // 120 and 255 it runs far beyond, so the separator must be found after the path, and the
  // semicolons in the description must not be taken for it.
  for (size_t len : {1u, 38u, 39u, 40u, 120u, 255u}) {
    std::string path = "/" + std::string(len - 1, 'a');
    Selection s = ReadSelection("h:\r\n" + EntryLine(path, "desc; with ; semicolons"));
    ASSERT_EQ(s.entries.size(), 1u) << len;
    EXPECT_EQ(s.entries[0].path, path) << len;
  }
}

TEST(SelectionReader, SemicolonBeforeColumnFortyBelongsToThePath) {
  Selection s = ReadSelection("h:\r\n" + EntryLine("/pub/a;b.txt", "d"));
  ASSERT_EQ(s.entries.size(), 1u);
  EXPECT_EQ(s.entries[0].path, "/pub/a;b.txt");
}

TEST(SelectionReader, PathEndingInAColonIsAnEntryNotAHeader) {
  // Were "/pub/odd:" read as a header, the entries after it would move to a server of that name;
  // the loop below checks that all three still belong to h.
  Selection s = ReadSelection("h:\r\n" + EntryLine("/pub/odd:", "d") + EntryLine("/pub/a;b:", "") +
                              EntryLine("/pub/next", ""));
  ASSERT_EQ(s.entries.size(), 3u);
  EXPECT_EQ(s.entries[0].path, "/pub/odd:");
  EXPECT_EQ(s.entries[1].path, "/pub/a;b:");
  for (const SelectionEntry& e : s.entries) EXPECT_EQ(e.server, "h") << e.path;
}

TEST(SelectionReader, HeaderTextDropsBlanksAndComment) {
  // The name ends at its colon. The blanks and the note that follow must not get into it, since
  // mirrors are looked up by the exact name.
  Selection s = ReadSelection("ftp.a.org:   ;a note\r\n" + EntryLine("/a", "") +
                              "ftp.b.org:  \r\n" + EntryLine("/b", ""));
  ASSERT_EQ(s.entries.size(), 2u);
  EXPECT_EQ(s.entries[0].server, "ftp.a.org");
  EXPECT_EQ(s.entries[1].server, "ftp.b.org");
}

TEST(SelectionReader, EntriesBeforeAnyHeaderHaveNoServer) {
  Selection s = ReadSelection(EntryLine("/early", "") + "h:\r\n" + EntryLine("/late", ""));
  ASSERT_EQ(s.entries.size(), 2u);
  // No value, not an empty name: the planner reports such entries as listed before any header.
  EXPECT_FALSE(s.entries[0].server.has_value());
  EXPECT_EQ(s.entries[1].server, "h");
}

TEST(SelectionReader, LineEndsEmptyLinesAndTheEndMark) {
  // CR alone, LF alone, CR LF; an empty line; a DOS end-of-file mark.
  std::string a = EntryLine("/a", "");
  std::string b = EntryLine("/b", "");
  std::string c = EntryLine("/c", "");
  a.pop_back();              // CR alone
  b.erase(b.size() - 2, 1);  // LF alone
  Selection s = ReadSelection("h:\r\n" + a + b + "\r\n" + c + "\x1a\x1a");
  ASSERT_EQ(s.entries.size(), 3u);
  EXPECT_EQ(s.entries[0].path, "/a");
  EXPECT_EQ(s.entries[1].path, "/b");
  EXPECT_EQ(s.entries[2].path, "/c");
  EXPECT_EQ(s.entries[2].line, 5);
  EXPECT_TRUE(s.unread.empty());
}

// Xov writes an index's Ctrl-Z bytes into a pick as they are: they end
// neither the pick nor the file.
TEST(SelectionReader, ACtrlZInsideAPickIsPartOfIt) {
  // The literals are split after \x1a because the "d" that follows is a hex digit and would join
  // the escape.
  Selection s = ReadSelection("h:\r\n" +
                              EntryLine("/ba\x1a"
                                        "d.zip",
                                        "text\x1amore") +
                              EntryLine("/after", "") + "/last\x1a");
  ASSERT_EQ(s.entries.size(), 2u);
  EXPECT_EQ(s.entries[0].path,
            "/ba\x1a"
            "d.zip");
  EXPECT_EQ(s.entries[1].path, "/after");
  ASSERT_EQ(s.unread.size(), 1u) << "a Ctrl-Z after text, not after a line end, is no mark";
  EXPECT_EQ(s.unread[0].text, "/last\x1a");
}

TEST(SelectionReader, LastLineWithoutLineEnd) {
  std::string e = EntryLine("/last", "d");
  // Takes off the CR LF, so the text ends inside the entry's line.
  e.resize(e.size() - 2);
  Selection s = ReadSelection("h:\r\n" + e);
  ASSERT_EQ(s.entries.size(), 1u);
  EXPECT_EQ(s.entries[0].path, "/last");
}

TEST(SelectionReader, OtherLinesAreReportedNotGuessed) {
  // The semicolon in "/pub/short;desc" stands before column forty, so it counts as part of the
  // path and the line has no separator left. It is reported whole, not split at a guess.
  Selection s = ReadSelection("h:\r\n/pub/short;desc\r\njust words\r\n");
  EXPECT_TRUE(s.entries.empty());
  ASSERT_EQ(s.unread.size(), 2u);
  EXPECT_EQ(s.unread[0].line, 2);
  EXPECT_EQ(s.unread[0].text, "/pub/short;desc");
  EXPECT_EQ(s.unread[1].text, "just words");
}

}  // namespace
}  // namespace xov::fetch
