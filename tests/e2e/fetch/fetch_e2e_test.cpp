// xov-get against real servers: whole trees byte for byte, resuming a .part,
// files already here, duplicates, the unspecified server, a dry run and
// --index.
#include "fetch_fixture.h"

namespace xov::e2e {
namespace {

const std::string kHeader = "127.0.0.1:\r\n";

class FetchTreeTest : public FetchTest, public ::testing::WithParamInterface<Server::Kind> {};

TEST_P(FetchTreeTest, TreeArrivesByteForByteAndNoPartIsLeft) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"/pub/os2/utils/zip.zip", RandomBytes(1 << 20, 1)},
      {"/pub/os2/utils/empty.txt", ""},
      {"/pub/os2/one.txt", "1"},
      {"/pub/docs/rfc/rfc959.txt", RandomBytes(70001, 2)},
      {"/pub/docs/na me;1.txt", RandomBytes(300, 3)},
      // Each would change the URL's meaning unencoded: a query, a
      // fragment, an escape; and bytes beyond ASCII.
      {"/pub/docs/q?a=1#b%41+c \xc3\xbc.txt", RandomBytes(301, 13)},
      {"/top.bin", RandomBytes(4096, 4)},
  };
  std::string sel = kHeader;
  for (const auto& [path, bytes] : files) {
    Serve(path, bytes);
    sel += EntryLine(path, "a description");
  }
  WriteSelection(sel);
  Server server(GetParam(), Srv(), Scratch());
  RunResult r = Run({"-o", "out", "-j", "3", "-m", "127.0.0.1=" + server.Url()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> expected;
  for (const auto& [path, bytes] : files) {
    EXPECT_EQ(ReadWhole(Out() + path), bytes) << path;
    expected.push_back(path.substr(1));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesBelow(Out()), expected);  // no .part, nothing else
  // Not a terminal: one line per file, then the summary.
  EXPECT_EQ(CountOf(r.err, "fetched "), files.size()) << r.err;
  EXPECT_NE(r.err.find("fetched pub/os2/utils/zip.zip (1.0 MB)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Fetched 7, already here 0, failed 0, refused 0."), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
}

TEST_P(FetchTreeTest, MissingFileFailsWhileTheOthersArrive) {
  Serve("/pub/a.txt", "aaa");
  Serve("/pub/c.txt", "ccc");
  WriteSelection(kHeader + EntryLine("/pub/a.txt", "") + EntryLine("/pub/missing.txt", "") +
                 EntryLine("/pub/c.txt", ""));
  Server server(GetParam(), Srv(), Scratch());
  RunResult r = Run({"-o", "out", "-m", "127.0.0.1=" + server.Url()});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(ReadWhole(Out() + "/pub/a.txt"), "aaa");
  EXPECT_EQ(ReadWhole(Out() + "/pub/c.txt"), "ccc");
  EXPECT_EQ(FilesBelow(Out()), (std::vector<std::string>{"pub/a.txt", "pub/c.txt"}));
  std::string reason = GetParam() == Server::Ftp ? ": 550 " : ": HTTP 404";
  EXPECT_NE(r.err.find("failed: " + server.Url() + "/pub/missing.txt" + reason), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Fetched 2, already here 0, failed 1, refused 0."), std::string::npos)
      << r.err;
}

INSTANTIATE_TEST_SUITE_P(Servers, FetchTreeTest, ::testing::Values(Server::Ftp, Server::Http),
                         [](const auto& info) {
                           return info.param == Server::Ftp ? "Ftp" : "Http";
                         });

class PartFileTest : public FetchTest {
 protected:
  // Serves `file` as /pub/big.zip, leaves an unfinished download of
  // `part_size` zeros where it goes (recorded as of the file as served) and
  // fetches it from a server of `kind`.
  RunResult FetchOverAPart(Server::Kind kind, const std::string& file, size_t part_size) {
    Serve("/pub/big.zip", file);
    WriteSelection(kHeader + EntryLine("/pub/big.zip", ""));
    Server server(kind, Srv(), Scratch());
    PlantPart("/pub/big.zip", std::string(part_size, '\0'), server);
    return Run({"-o", "out", "-m", "127.0.0.1=" + server.Url()});
  }
};

// The .part holds zeros where the file has other bytes: only a resumed
// transfer (the server sending the rest) keeps them.
TEST_F(PartFileTest, FtpResumesAPartFromItsSize) {
  std::string file = RandomBytes(500000, 5);
  RunResult r = FetchOverAPart(Server::Ftp, file, 123457);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadWhole(Out() + "/pub/big.zip"), std::string(123457, '\0') + file.substr(123457));
  EXPECT_FALSE(fs::exists(TempOf("pub/big.zip")));
}

// A server that cannot resume (HTTP 200 for a range, FTP REST refused).
class NoResumeTest : public PartFileTest, public ::testing::WithParamInterface<Server::Kind> {};

TEST_P(NoResumeTest, PartIsFetchedAgainFromTheStart) {
  std::string file = RandomBytes(200000, 6);
  RunResult r = FetchOverAPart(GetParam(), file, 5000);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ReadWhole(Out() + "/pub/big.zip") == file);  // too big to print
  EXPECT_FALSE(fs::exists(TempOf("pub/big.zip")));
}

INSTANTIATE_TEST_SUITE_P(Servers, NoResumeTest,
                         ::testing::Values(Server::Http, Server::FtpWithoutRest),
                         [](const auto& info) {
                           return info.param == Server::Http ? "HttpIgnoringTheRange"
                                                             : "FtpRefusingRest";
                         });

TEST_F(FetchTest, FileAlreadyHereIsNotFetchedNorIsTheServerContacted) {
  fs::create_directories(Out() + "/pub");
  WriteWhole(Out() + "/pub/here.txt", "mine");
  WriteSelection(kHeader + EntryLine("/pub/here.txt", ""));
  // Nothing listens there: any contact would fail the run.
  RunResult r =
      Run({"-o", "out", "-m", "127.0.0.1=ftp://127.0.0.1:" + std::to_string(ClosedPort())});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadWhole(Out() + "/pub/here.txt"), "mine");
  EXPECT_NE(r.err.find("already here pub/here.txt"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Fetched 0, already here 1, failed 0, refused 0."), std::string::npos);
}

TEST_F(FetchTest, DefaultOutputIsTheCurrentDirectoryAndHeaderHostIsTheFtpServer) {
  Serve("/pub/a.txt", "from the header's host");
  Server server(Server::Ftp, Srv(), Scratch());
  // The header "127.0.0.1:PORT:" names host and port, as ftp://HOST takes them.
  WriteSelection("127.0.0.1:" + std::to_string(server.Port()) + ":\r\n" +
                 EntryLine("/pub/a.txt", ""));
  RunResult r = Run({});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadWhole(Work() + "/pub/a.txt"), "from the header's host");
}

TEST_F(FetchTest, DuplicatesAreFetchedOnce) {
  Serve("/pub/a.txt", "a");
  WriteSelection(kHeader + EntryLine("/pub/a.txt", "first") + EntryLine("/pub/a.txt", "again") +
                 EntryLine("/pub/a.txt", "and again"));
  Server server(Server::Ftp, Srv(), Scratch());
  RunResult r = Run({"-o", "out", "-m", "127.0.0.1=" + server.Url()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(CountOf(r.err, "fetched pub/a.txt"), 1u) << r.err;
  EXPECT_NE(r.err.find("Fetched 1, already here 0"), std::string::npos) << r.err;
}

TEST_F(FetchTest, UnspecifiedServerIsFetchedOnlyWithItsMirror) {
  Serve("/pub/a.txt", "a");
  WriteSelection("Unspecified FTP server:\r\n" + EntryLine("/pub/a.txt", ""));
  Server server(Server::Ftp, Srv(), Scratch());
  RunResult without = Run({"-o", "out"});
  EXPECT_EQ(without.exit_code, 1);
  EXPECT_FALSE(fs::exists(Out() + "/pub/a.txt"));
  EXPECT_NE(without.err.find("not fetched: /pub/a.txt (line 2)"), std::string::npos) << without.err;
  EXPECT_NE(without.err.find("-m \"Unspecified FTP server=URL\""), std::string::npos)
      << without.err;

  RunResult with = Run({"-o", "out", "-m", "Unspecified FTP server=" + server.Url()});
  EXPECT_EQ(with.exit_code, 0) << with.err;
  EXPECT_EQ(ReadWhole(Out() + "/pub/a.txt"), "a");
}

TEST_F(FetchTest, DryRunListsUrlsAndPathsAndTouchesNothing) {
  WriteSelection(kHeader + EntryLine("/pub/a.txt", "") + EntryLine("/pub/../b", "") +
                 "ftp.example.org:\r\n" + EntryLine("/x/y z.zip", ""));
  std::string closed = "ftp://127.0.0.1:" + std::to_string(ClosedPort());
  RunResult r = Run({"-n", "-o", "out", "-m", "127.0.0.1=" + closed});
  EXPECT_EQ(r.exit_code, 1);  // the refused entry
  EXPECT_EQ(r.out, closed +
                       "/pub/a.txt -> out/pub/a.txt\n"
                       "ftp://ftp.example.org/x/y%20z.zip -> out/x/y z.zip\n"
                       "refused: /pub/../b (line 3): a \"..\" segment\n");
  EXPECT_FALSE(fs::exists(Out()));
}

// FILES.GET's text reaches the terminal only with its control bytes
// replaced: a line holding an escape sequence cannot steer it.
TEST_F(FetchTest, DryRunPrintsNoControlByteFromTheSelection) {
  WriteSelection(kHeader + "\x1b]2;owned\x07\x1b[2J\r\n" + EntryLine("/pub/\x1b[1m", "") +
                 "ftp.\x1b[0m:\r\n" + EntryLine("/pub/a", ""));
  RunResult r = Run({"-n"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("not read: line 2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("refused: /pub/?[1m (line 3)"), std::string::npos) << r.out;
  for (char c : r.out + r.err)
    EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 32 && c != 127))
        << static_cast<int>(c) << " in\n"
        << r.out;
}

TEST_F(FetchTest, IndexIsFetchedAndTheXovCommandPrinted) {
  std::string index = RandomBytes(10000, 7);
  Serve("/pub/os2/00index.txt", index);
  Server server(Server::Ftp, Srv(), Scratch());
  RunResult r = Run({"--index", server.Url() + "/pub/os2/00index.txt", "-o", "dl"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadWhole(Work() + "/dl/00index.txt"), index);
  EXPECT_NE(r.out.find("xov dl/00index.txt -127.0.0.1:/pub/os2\n"), std::string::npos) << r.out;

  RunResult here = Run({"--index", server.Url() + "/pub/os2/00index.txt"});
  EXPECT_EQ(here.exit_code, 0) << here.err;
  EXPECT_EQ(ReadWhole(Work() + "/00index.txt"), index);
  EXPECT_NE(here.out.find("xov 00index.txt -127.0.0.1:/pub/os2\n"), std::string::npos);
}

}  // namespace
}  // namespace xov::e2e
