// The text of an index as it was written: the UTF-8 check and the load's
// guess of the encoding, size fields found by character columns in UTF-8
// lines (and only in a UTF-8 index), and a long name's description on its
// size line. Each load runs in order and on several threads, which must
// agree.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "index/parser.h"
#include "index/size_field.h"
#include "index/utf8_check.h"
#include "support/temp_dir.h"
#include "tree/item.h"

namespace xov::index {
namespace {

using console::Encoding;

// What one load left behind, flattened to strings so that loads on different thread counts compare
// with ==. A load that throws leaves `files` empty and `guess` at its default, so `error` has to
// be looked at before either means anything.
struct Outcome {
  std::vector<std::string> files;  // name|size|description, root block first
  Encoding guess = Encoding::Cp437;
  std::optional<FormatError> error;
};

// EXPECT and not ASSERT checks the opening, because gtest's ASSERT macros return without a value
// and this function returns an Outcome. Only FormatError is caught: another exception leaves the
// function and fails the test.
Outcome LoadOn(const std::string& path, unsigned threads) {
  InputO in;
  EXPECT_TRUE(in.Open(path));
  tree::RootO root;
  Outcome out;
  try {
    out.guess = InitRoot(root, in, {}, Threading{0, threads});
  } catch (const FormatError& e) {
    out.error = e;
    return out;
  }
  std::vector<const tree::DirO*> todo{&root};
  // The walk is breadth first over a list that grows while it is read. It goes by index because
  // push_back may move the vector's storage, which would leave an iterator or a range-for
  // dangling.
  for (size_t i = 0; i < todo.size(); ++i) {
    for (auto f = todo[i]->FileF(); f; f = f->NextFile())
      out.files.push_back(std::string(f->Name()) + "|" + std::to_string(f->Size()) + "|" +
                          std::string(f->Desc()));
    // A directory's row has a slash after the name and no size, so it can't pass for a file's row.
    // Rows of subdirectories follow the files of their parent, which makes files[0] the root's
    // first file whenever the root has one.
    for (auto d = todo[i]->DirF(); d; d = d->NextDir()) {
      out.files.push_back(std::string(d->Name()) + "/|" + std::string(d->Desc()));
      todo.push_back(d);
    }
  }
  return out;
}

// The load in order, checked against the loads on 2 to 6 threads.
Outcome Load(const std::string& bytes) {
  // The file stays in scope for all six loads, since each of them opens the path anew.
  test_support::TempFile file(bytes);
  Outcome want = LoadOn(file.Path(), 1);
  for (unsigned threads = 2; threads <= 6; ++threads) {
    Outcome got = LoadOn(file.Path(), threads);
    EXPECT_EQ(got.files, want.files) << threads << " threads";
    EXPECT_EQ(got.guess, want.guess) << threads << " threads";
    EXPECT_EQ(got.error.has_value(), want.error.has_value()) << threads << " threads";
    // Both optionals must hold an error before they are dereferenced. When just one load failed,
    // the has_value comparison above has already reported it.
    if (got.error && want.error) {
      EXPECT_EQ(got.error->position, want.error->position) << threads << " threads";
      EXPECT_EQ(got.error->line, want.error->line) << threads << " threads";
    }
  }
  return want;
}

// Some blocks of plain lines around the line under test, so that the
// threads have places to cut.
std::string Around(const std::string& lines) {
  // `lines` must end in a newline: the one that opens `after` then makes the blank line that
  // closes the root block. Without it that newline would merely end the last line, and "d0:" would
  // be read as part of the root block. The lines under test thus stand in the root block, behind
  // six directories and before six blocks of one file each.
  std::string before, after;
  for (int i = 0; i < 6; ++i) {
    before += "d" + std::to_string(i) + "/                       sub\n";
    after += "\nd" + std::to_string(i) + ":\nplain" + std::to_string(i) + ".txt            1  p\n";
  }
  return before + lines + after + "\n";
}

TEST(Utf8Check, JudgesTextFedWholeOrInAnyPieces) {
  const std::string ascii_run(100, 'x');
  struct Case {
    const char* name;
    std::string text;
    // The two differ for plain ASCII and for empty text: both are valid, yet neither counts as
    // UTF-8, which takes at least one character of several bytes.
    bool valid, utf8;
  } cases[] = {
      {"empty", "", true, false},
      {"ASCII only", "readme.txt  About", true, false},
      {"two-byte accents", "caf\xc3\xa9 cr\xc3\xa8me", true, true},
      {"CJK", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", true, true},
      {"four-byte emoji", "\xf0\x9f\x98\x80", true, true},
      {"accent after a long ASCII run", ascii_run + "\xc3\xa9" + ascii_run, true, true},
      {"Latin-1 byte", "f\xfcr", false, false},
      {"Latin-1 byte after a long ASCII run", ascii_run + "\xe9" + ascii_run, false, false},
      {"overlong slash", "\xc0\xaf", false, false},
      {"overlong three bytes", "\xe0\x80\xaf", false, false},
      {"surrogate", "\xed\xa0\x80", false, false},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", false, false},
      {"lone continuation byte", "a\x80z", false, false},
      {"character cut off at the end", "ok \xe6\x97", false, false},
      {"lead byte then ASCII", "\xc3(", false, false},
  };
  for (const Case& c : cases) {
    Utf8Check whole;
    whole.Feed(c.text);
    EXPECT_EQ(whole.Valid(), c.valid) << c.name;
    EXPECT_EQ(whole.IsUtf8(), c.utf8) << c.name;
    EXPECT_EQ(IsUtf8Text(c.text), c.utf8) << c.name;
    // Every cut leaves two non-empty pieces, and many fall inside a character: the nine bytes of
    // the CJK case are cut at 1 to 8, and only 3 and 6 lie between characters. The check must
    // therefore carry a half-read character from one Feed to the next.
    for (size_t cut = 1; cut < c.text.size(); ++cut) {
      Utf8Check split;
      split.Feed(c.text.data(), cut);
      split.Feed(c.text.data() + cut, c.text.size() - cut);
      EXPECT_EQ(split.IsUtf8(), c.utf8) << c.name << " cut at " << cut;
      EXPECT_EQ(split.Valid(), c.valid) << c.name << " cut at " << cut;
    }
  }
}

TEST(Utf8Check, AppendsTheCheckOfTheTextThatFollows) {
  auto check = [](std::string_view s) {
    Utf8Check c;
    c.Feed(s);
    return c;
  };
  // ASCII alone is not yet UTF-8; the appended accent makes it so, and the Latin-1 byte appended
  // after that spoils the whole for good.
  Utf8Check a = check("plain\n");
  a.Append(check("caf\xc3\xa9\n"));
  EXPECT_TRUE(a.IsUtf8());
  a.Append(check("f\xfcr\n"));
  EXPECT_FALSE(a.IsUtf8());
  // The lead byte still waits for a continuation byte, and "p" cannot be one. The joined text is
  // invalid although the second part is valid by itself, so Append has to look at how the first
  // part ended.
  Utf8Check cut = check("\xc3");
  cut.Append(check("plain\n"));
  EXPECT_FALSE(cut.Valid()) << "a character broken off before the next part";
}

TEST(EncodingGuess, IsUtf8OnlyForValidUtf8BeyondAscii) {
  const std::string entry = "a.txt                 1  ";
  // Some literals below are split before an "e" because a hex escape takes in every hex digit that
  // follows it: "\xa9e" would be read as one escape, too large for a char.
  struct Case {
    const char* name;
    std::string bytes;
    Encoding guess;
  } cases[] = {
      {"empty file", "", Encoding::Cp437},
      {"ASCII", Around(entry + "About\n"), Encoding::Cp437},
      {"UTF-8 description",
       Around(entry + "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                      "e\n"),
       Encoding::Utf8},
      {"UTF-8 in a header's path", "d/\n\nd\xc3\xa9:\n" + entry + "x\n\n", Encoding::Utf8},
      {"code page 437 accents",
       Around(entry + "Cr\x8ame br\x96l\x82"
                      "e\n"),
       Encoding::Cp437},
      {"Latin-1 accents", Around(entry + "f\xfcr\n"), Encoding::Cp437},
      {"UTF-8, then one Latin-1 line", Around(entry + "caf\xc3\xa9\n" + entry + "f\xfcr\n"),
       Encoding::Cp437},
      {"a Latin-1 byte after the index's end is not read", entry + "caf\xc3\xa9\n\n\nf\xfcr\n",
       Encoding::Utf8},
  };
  for (const Case& c : cases) {
    Outcome o = Load(c.bytes);
    // A failed load keeps the default guess, code page 437, so without this check it could pass
    // for a right answer in the cases that expect that.
    EXPECT_FALSE(o.error) << c.name;
    EXPECT_EQ(o.guess, c.guess) << c.name;
  }
}

TEST(EncodingGuess, CodePage437IndexOfManyBlocksStaysCodePage437) {
  // Shaped like the archives' own: many blocks of ASCII entry lines.
  std::string bytes;
  for (int d = 0; d < 300; ++d) bytes += "dir" + std::to_string(d) + "/                  Dir\r\n";
  // 12,000 entries in 300 blocks give the threads far more places to cut than the short texts of
  // the other tests.
  for (int d = 0; d < 300; ++d) {
    bytes += "\r\ndir" + std::to_string(d) + ":\r\n";
    for (int f = 0; f < 40; ++f)
      bytes += "file" + std::to_string(f) + ".zip          1234  A file of the archive\r\n";
  }
  EXPECT_EQ(Load(bytes + "\r\n").guess, Encoding::Cp437);
  // One accent of code page 437 far into it keeps it so.
  bytes.insert(bytes.size() - 30, "\x82");
  // The accent went in 30 bytes before the end, inside the last entry's line. It is a continuation
  // byte with no lead byte before it, so the text is not valid UTF-8 even though everything around
  // it is ASCII.
  EXPECT_EQ(Load(bytes + "\r\n").guess, Encoding::Cp437);
}

TEST(CharacterColumns, ReadOnlyLinesThatFailByBytes) {
  // "café.txt": 8 characters, 9 bytes; "日本語.txt": 7 characters, 13 bytes.
  const std::string cafe = "caf\xc3\xa9.txt";
  const std::string cjk = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt";
  const std::string creme = "Cr\xc3\xa8me";
  // In "padded by characters, one accent" the 5 is character 8 + 14 + 1 = 23 but byte 24; byte 23
  // is a blank, so the byte reading fails and characters are counted. Where bytes win, 9 + 13 = 22
  // bytes come before "12": the 1 stands in byte 23 and is the whole size, the 2 and a blank are
  // passed over as the gap, and the description starts at byte 26 with the second blank.
  struct Case {
    const char* name;
    std::string line;
    std::string want;  // name|size|description
  } cases[] = {
      {"padded by bytes: byte columns, as today", cafe + std::string(12, ' ') + "12  " + creme,
       cafe + "|12|" + creme},
      {"padded by characters, one accent", cafe + std::string(14, ' ') + "5  " + creme,
       cafe + "|5|" + creme},
      {"padded by characters, CJK", cjk + std::string(12, ' ') + "2048  \xe8\xaa\xac",
       cjk + "|2048|\xe8\xaa\xac"},
      {"padded by characters, still valid by bytes: bytes win",
       cafe + std::string(13, ' ') + "12  " + creme, cafe + "|1| " + creme},
      {"padded by characters, no description", cafe + std::string(14, ' ') + "5", cafe + "|5|"},
      {"long name alone, description on the size line",
       cafe + "_" + std::string(30, 'n') + "\n" + std::string(22, ' ') + "9  " + creme,
       cafe + "_" + std::string(30, 'n') + "|9|" + creme},
  };
  for (const Case& c : cases) {
    Outcome o = Load(Around(c.line + "\n"));
    ASSERT_FALSE(o.error) << c.name;
    // files[0] is read next, so an empty list has to end the test here.
    ASSERT_FALSE(o.files.empty()) << c.name;
    EXPECT_EQ(o.files[0], c.want) << c.name;
    EXPECT_EQ(o.guess, Encoding::Utf8) << c.name;
  }
}

TEST(CharacterColumns, CountOnlyInAUtf8Index) {
  const std::string cafe = "caf\xc3\xa9.txt";
  // Its 5 is character 23 and byte 24, so this line loads only if characters may be counted.
  const std::string padded = cafe + std::string(14, ' ') + "5  ok";
  // This line's own size ends in byte 23 and reads well; its one part in these cases is to make
  // the index something other than UTF-8.
  const std::string latin1 = "f\xfcr.txt               1  x";
  // All ASCII, with a blank in column 23, so it is malformed by bytes and by characters alike.
  const std::string broken = "bad.txt          12 4  broken";
  // The first line that can't be read is the one reported. In an index that isn't UTF-8 that is
  // the padded line, ahead of the malformed one; a Latin-1 byte that comes only after the
  // malformed line doesn't change the error to the padded line.
  struct Case {
    const char* name;
    std::string bytes;
    std::string error_line;  // empty: loads
  } cases[] = {
      {"UTF-8 index", Around(padded + "\n"), ""},
      {"a Latin-1 line after it", Around(padded + "\n" + latin1 + "\n"), padded},
      {"a Latin-1 line before it", Around(latin1 + "\n" + padded + "\n"), padded},
      {"a malformed size after it in a UTF-8 index", Around(padded + "\n" + broken + "\n"), broken},
      {"a malformed size after it, then Latin-1", Around(padded + "\n" + broken + "\n") + latin1,
       broken},
      {"a malformed size after it, Latin-1 before it",
       Around(latin1 + "\n" + padded + "\n" + broken + "\n"), padded},
      {"not valid UTF-8 itself", Around("f\xfc" + std::string(19, ' ') + "5  x\n"),
       "f\xfc" + std::string(19, ' ') + "5  x"},
  };
  for (const Case& c : cases) {
    Outcome o = Load(c.bytes);
    ASSERT_EQ(o.error.has_value(), !c.error_line.empty()) << c.name;
    if (!o.error) continue;
    EXPECT_EQ(o.error->line, c.error_line) << c.name;
    const size_t at = c.bytes.find(c.error_line + "\n");
    // The position reported is the offset just past the faulty line's newline, hence the line's
    // start plus its length in bytes plus one.
    EXPECT_EQ(o.error->position, at + c.error_line.size() + 1) << c.name;
  }
}

// The function is called directly here, with no reading by bytes before it. The first line, 1 + 20
// + 2 = 23 characters, gives 77, whereas byte 23 is the first 7 and would give 7. A line with no
// usable size gives -1.
TEST(SizeByCharacters, EndsInCharacterColumn23) {
  const std::string e = "\xc3\xa9";  // one character, two bytes
  struct Case {
    std::string line;
    int64_t size;
  } cases[] = {
      {e + std::string(20, ' ') + "77", 77},
      {e + e + std::string(18, ' ') + "777", 777},
      {e + std::string(19, ' ') + "77", 77},  // 22 characters: ends in column 22
      {e + std::string(18, ' ') + "77", -1},  // 21 characters
      {e + std::string(20, ' ') + "7 ", -1},  // column 23 a blank
      {e + std::string(21, ' ') + "7", 7},
      {std::string(21, '1') + e + "5", 5},  // an accent stops the run
      {std::string(22, '1') + "5", -1},     // too big
  };
  for (const Case& c : cases) EXPECT_EQ(SizeByCharacters(c.line), c.size) << c.line;
}

}  // namespace
}  // namespace xov::index
