// xov-get never puts wrong bytes under a final name: picks named like a
// download in progress, files changed on the server between two runs,
// partial replies that do not continue the file, replies that are not the
// file, and failures that a second try cannot mend.
#include <sys/resource.h>

#include <fstream>

#include "fetch_fixture.h"

namespace xov::e2e {
namespace {

const std::string kHeader = "127.0.0.1:\r\n";

std::vector<std::string> MirrorArgs(const Server& s) {
  return {"-o", "out", "-m", "127.0.0.1=" + s.Url()};
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The lines of the server's log that start with `method`.
size_t Requests(const Server& s, const std::string& method) {
  return CountOf("\n" + s.Log(), "\n" + method + " ");
}

TEST_F(FetchTest, PickNamedLikeAnotherPicksTemporaryFileLeavesBothWhole) {
  std::string a = RandomBytes(300000, 21), a_part = RandomBytes(100000, 22);
  Serve("/pub/a", a);
  Serve("/pub/a.part", a_part);
  Server server(Server::Ftp, Srv(), Scratch());
  WriteSelection(kHeader + EntryLine("/pub/a.part", ""));
  ASSERT_EQ(Run(MirrorArgs(server)).exit_code, 0);
  // A later pick list holds both: the finished a.part is no download of a.
  WriteSelection(kHeader + EntryLine("/pub/a.part", "") + EntryLine("/pub/a", ""));
  RunResult r = Run(MirrorArgs(server));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ReadWhole(Out() + "/pub/a") == a);
  EXPECT_TRUE(ReadWhole(Out() + "/pub/a.part") == a_part);
  EXPECT_EQ(FilesBelow(Out()), (std::vector<std::string>{"pub/a", "pub/a.part"}));
}

TEST_F(FetchTest, UnfinishedDownloadIsNoFileOfAPickNamedLikeIt) {
  std::string a_part = RandomBytes(5000, 24);
  Serve("/pub/a", RandomBytes(400000, 23));
  Serve("/pub/a.part", a_part);
  int port = 0;
  {
    Server slow(Server::Ftp, Srv(), Scratch(), 40000);
    port = slow.Port();
    WriteSelection(kHeader + EntryLine("/pub/a", ""));
    InterruptedRun(MirrorArgs(slow), "/pub");
  }
  Server server(Server::Ftp, Srv(), Scratch(), ServerOptions{0, "", port});
  WriteSelection(kHeader + EntryLine("/pub/a.part", ""));
  RunResult r = Run(MirrorArgs(server));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("fetched pub/a.part"), std::string::npos) << r.err;
  EXPECT_TRUE(ReadWhole(Out() + "/pub/a.part") == a_part);
}

TEST_F(FetchTest, NameOfTheLongestLegalLengthIsFetched) {
  const std::string name = "/pub/" + std::string(251, 'n') + ".zip";  // 255 bytes
  std::string bytes = RandomBytes(70000, 25);
  Serve(name, bytes);
  WriteSelection(kHeader + EntryLine(name, ""));
  Server server(Server::Ftp, Srv(), Scratch());
  RunResult r = Run(MirrorArgs(server));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ReadWhole(Out() + name) == bytes);
}

// Two picks that reach one file through a link in the output directory:
// one is fetched, the other waits and then finds it there; the two never
// write into one temporary file.
TEST_F(FetchTest, TwoPicksOfOneFileNeverMixTheirBytes) {
  std::string real = RandomBytes(200000, 31), alias = RandomBytes(200000, 32);
  Serve("/real/f.bin", real);
  Serve("/alias/f.bin", alias);
  fs::create_directories(Out() + "/real");
  fs::create_directory_symlink("real", Out() + "/alias");
  WriteSelection(kHeader + EntryLine("/real/f.bin", "") + EntryLine("/alias/f.bin", ""));
  Server slow(Server::Ftp, Srv(), Scratch(), 100000);
  RunResult r = Run(With(MirrorArgs(slow), {"-j", "2"}));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Fetched 1, already here 1"), std::string::npos) << r.err;
  // The file holds the bytes of the pick said to be fetched.
  bool real_fetched = r.err.find("fetched real/f.bin") != std::string::npos;
  EXPECT_NE(real_fetched, r.err.find("fetched alias/f.bin") != std::string::npos) << r.err;
  EXPECT_TRUE(ReadWhole(Out() + "/real/f.bin") == (real_fetched ? real : alias)) << r.err;
}

class ChangedFileTest : public FetchTest, public ::testing::WithParamInterface<Server::Kind> {};

// The site rewrote its file between an interrupted run and the next: the
// same size, other bytes, a later time. The file must arrive whole and new.
TEST_P(ChangedFileTest, FileChangedBetweenRunsArrivesWholeAndNew) {
  Serve("/pub/00index.txt", RandomBytes(400000, 26));
  WriteSelection(kHeader + EntryLine("/pub/00index.txt", ""));
  int port = 0;
  {
    Server slow(GetParam(), Srv(), Scratch(), 40000);
    port = slow.Port();
    InterruptedRun(MirrorArgs(slow), "/pub");
  }
  std::string fresh = RandomBytes(400000, 27);
  auto old_time = fs::last_write_time(Srv() + "/pub/00index.txt");
  Serve("/pub/00index.txt", fresh);
  fs::last_write_time(Srv() + "/pub/00index.txt", old_time + std::chrono::hours(24));
  Server server(GetParam(), Srv(), Scratch(), ServerOptions{0, "", port});
  RunResult r = Run(MirrorArgs(server));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ReadWhole(Out() + "/pub/00index.txt") == fresh);
  EXPECT_EQ(FilesBelow(Out()), (std::vector<std::string>{"pub/00index.txt"}));
}

// What is kept decides with the server's file: continued, named as it is,
// or fetched again.
TEST_P(ChangedFileTest, KeptBytesAreContinuedNamedOrFetchedAgain) {
  const std::string file = RandomBytes(200000, 28);
  struct Case {
    const char* what;
    size_t kept;
    bool other_pick;
    std::string want;
  };
  const Case cases[] = {
      {"some kept", 1000, false, std::string(1000, '\0') + file.substr(1000)},
      {"all kept: no transfer", file.size(), false, std::string(file.size(), '\0')},
      {"more kept than the file has", file.size() + 10, false, file},
      {"kept for another pick", 1000, true, file},
  };
  Serve("/pub/f.bin", file);
  WriteSelection(kHeader + EntryLine("/pub/f.bin", ""));
  for (const Case& c : cases) {
    fs::remove_all(Out());
    Server server(GetParam(), Srv(), Scratch());
    PlantPart("/pub/f.bin", std::string(c.kept, '\0'), server);
    if (c.other_pick) {
      std::string record = ReadWhole(RecordOf("pub/f.bin")).value_or("");
      record.replace(record.find("pick pub/f.bin"), 14, "pick pub/g.bin");
      WriteWhole(RecordOf("pub/f.bin"), record);
    }
    RunResult r = Run(MirrorArgs(server));
    EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.err;
    EXPECT_TRUE(ReadWhole(Out() + "/pub/f.bin") == c.want) << c.what;
    EXPECT_EQ(FilesBelow(Out()), (std::vector<std::string>{"pub/f.bin"})) << c.what;
    if (c.kept == file.size()) {
      EXPECT_EQ(Requests(server, GetParam() == Server::Ftp ? "RETR" : "GET"), 0u) << c.what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, ChangedFileTest,
                         ::testing::Values(Server::Ftp, Server::HttpScripted),
                         [](const auto& info) {
                           return info.param == Server::Ftp ? "Ftp" : "Http";
                         });

// One row per way an HTTP server can misbehave. Rows with `kept` first
// leave an interrupted download, then ask for its rest from the same
// server (its port too) replying that way.
TEST_F(FetchTest, EachServerBehaviourGivesTheWholeFileOrAFailureWithItsStatus) {
  struct Case {
    std::string reply;
    bool kept;
    int code;
    std::string said;  // in the output; "" for the row's success line
    size_t gets;       // GET requests of the second run; 0: not looked at
  };
  const Case cases[] = {
      // Partial replies that do not continue the kept bytes: fetched afresh.
      {"range-elsewhere", true, 0, "", 0},
      {"range-unsatisfied", true, 0, "", 0},
      {"range-other-total", true, 0, "", 0},
      {"range-length-mismatch", true, 0, "", 0},
      // No way to ask whether the file is the same: fetched afresh.
      {"no-head", true, 0, "", 1},
      // Replies that are not the file.
      {"204", false, 1, ": HTTP 204", 1},
      {"300", false, 1, ": HTTP 300", 1},
      {"302-no-location", false, 1, ": HTTP 302", 1},
      {"304", false, 1, ": HTTP 304", 1},
      // Failures a second try cannot mend, and one it can.
      {"403", false, 1, ": HTTP 403", 1},
      {"404", false, 1, ": HTTP 404", 1},
      {"410", false, 1, ": HTTP 410", 1},
      {"503", false, 1, ": HTTP 503", 3},
  };
  const std::string file = RandomBytes(300000, 29);
  Serve("/pub/f.bin", file);
  WriteSelection(kHeader + EntryLine("/pub/f.bin", ""));
  for (const Case& c : cases) {
    fs::remove_all(Out());
    int port = 0;
    if (c.kept) {
      Server slow(Server::HttpScripted, Srv(), Scratch(), 40000);
      port = slow.Port();
      InterruptedRun(MirrorArgs(slow), "/pub");
    }
    Server server(Server::HttpScripted, Srv(), Scratch(), ServerOptions{0, c.reply, port});
    RunResult r = Run(MirrorArgs(server));
    EXPECT_EQ(r.exit_code, c.code) << c.reply << "\n" << r.err;
    if (c.code == 0) {
      EXPECT_TRUE(ReadWhole(Out() + "/pub/f.bin") == file) << c.reply;
      EXPECT_EQ(FilesBelow(Out()), (std::vector<std::string>{"pub/f.bin"})) << c.reply;
    } else {
      EXPECT_NE(r.err.find("failed: " + server.Url() + "/pub/f.bin" + c.said), std::string::npos)
          << c.reply << "\n"
          << r.err;
      EXPECT_FALSE(fs::exists(Out() + "/pub/f.bin")) << c.reply;
      // Not taken for a file already here on the next run either.
      RunResult again = Run(MirrorArgs(server));
      EXPECT_EQ(again.err.find("already here pub/f.bin"), std::string::npos)
          << c.reply << again.err;
    }
    if (c.gets > 0) {
      EXPECT_EQ(Requests(server, "GET"), c.gets * (c.code == 0 ? 1 : 2)) << c.reply;
    }
  }
}

// A throwaway certificate for 127.0.0.1, made for the test; xov-get trusts
// it through CURL_CA_BUNDLE alone.
struct Certificate {
  std::string cert, key;
};
Certificate MakeCertificate(const std::string& dir) {
  Certificate c{dir + "/cert.pem", dir + "/key.pem"};
  Process openssl(
      {XOV_OPENSSL, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", c.key, "-out", c.cert},
      "", dir + "/openssl.out", dir + "/openssl.err");
  EXPECT_EQ(openssl.Wait(30000ms), 0) << ReadWhole(dir + "/openssl.err").value_or("");
  return c;
}

// An https:// server that redirects to plain http:// (where the file is)
// loses the file's integrity: refused with its reason, and nothing is asked
// of the plain server. The certificate is checked whatever the reply.
TEST_F(FetchTest, RedirectFromHttpsToHttpIsRefused) {
  struct Case {
    std::string what;
    std::string reply;
    bool trusted;      // CURL_CA_BUNDLE names the certificate
    std::string said;  // after "failed: URL: "; "" when fetched
  };
  const Case cases[] = {
      {"the file itself over https", "", true, ""},
      {"a redirect to http", "redirect-to-http", true,
       "refused a redirect from https:// to http://, which would bring the file unencrypted\n"},
      {"an untrusted certificate", "", false, "SSL certificate problem"},
  };
  const std::string file = RandomBytes(100000, 31);
  Serve("/pub/f.bin", file);
  WriteSelection(kHeader + EntryLine("/pub/f.bin", ""));
  const Certificate cert = MakeCertificate(Scratch());
  Server plain(Server::HttpScripted, Srv(), Scratch());
  for (const Case& c : cases) {
    fs::remove_all(Out());
    Server tls(Server::HttpScripted, Srv(), Scratch(), ServerOptions{0, c.reply, 0},
               HttpsOptions{cert.cert, cert.key, plain.Url()});
    ASSERT_EQ(tls.Url().compare(0, 8, "https://"), 0);
    const size_t plain_gets = Requests(plain, "GET");
    if (c.trusted) ::setenv("CURL_CA_BUNDLE", cert.cert.c_str(), 1);
    RunResult r = Run(MirrorArgs(tls));
    ::unsetenv("CURL_CA_BUNDLE");
    if (c.said.empty()) {
      EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.err;
      EXPECT_TRUE(ReadWhole(Out() + "/pub/f.bin") == file) << c.what;
    } else {
      EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.err;
      EXPECT_NE(r.err.find("failed: " + tls.Url() + "/pub/f.bin: " + c.said), std::string::npos)
          << c.what << "\n"
          << r.err;
      EXPECT_FALSE(fs::exists(Out() + "/pub/f.bin")) << c.what;
    }
    EXPECT_EQ(Requests(plain, "GET"), plain_gets) << c.what << "\n" << plain.Log();
  }
}

TEST_F(FetchTest, MissingFtpFileFailsWithoutRetries) {
  Serve("/pub/here.txt", "here");
  WriteSelection(kHeader + EntryLine("/pub/missing.txt", "") + EntryLine("/pub/here.txt", ""));
  Server server(Server::Ftp, Srv(), Scratch());
  RunResult r = Run(MirrorArgs(server));
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("failed: " + server.Url() + "/pub/missing.txt: 550 "), std::string::npos)
      << r.err;
  EXPECT_EQ(CountOf(server.Log(), "missing.txt"), 1u) << server.Log();
  EXPECT_EQ(ReadWhole(Out() + "/pub/here.txt"), "here");
}

// A write past the file size limit (ulimit -f) fails that file with its
// reason; the run goes on.
TEST_F(FetchTest, FileOverTheSizeLimitFailsWithItsReason) {
  Serve("/pub/big.bin", RandomBytes(300000, 30));
  Serve("/pub/small.txt", "small");
  WriteSelection(kHeader + EntryLine("/pub/big.bin", "") + EntryLine("/pub/small.txt", ""));
  Server server(Server::Ftp, Srv(), Scratch());
  RunResult r = Finished(*StartLimited(RLIMIT_FSIZE, 100000, MirrorArgs(server)));
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(
      r.err.find("/pub/big.bin: cannot write the temporary file of pub/big.bin: File too large"),
      std::string::npos)
      << r.err;
  EXPECT_EQ(ReadWhole(Out() + "/pub/small.txt"), "small");
  EXPECT_FALSE(fs::exists(Out() + "/pub/big.bin"));
}

// Running out of descriptors (ulimit -n) with many downloads at once: the
// downloads that cannot start wait for the others, and all arrive.
TEST_F(FetchTest, DownloadsShortOfDescriptorsWaitForTheOthers) {
  std::string sel = kHeader;
  std::vector<std::string> expected;
  for (int i = 0; i < 32; ++i) {
    std::string path = "/pub/f" + std::to_string(i);
    Serve(path, RandomBytes(20000, 100 + i));
    sel += EntryLine(path, "");
    expected.push_back(path.substr(1));
  }
  std::sort(expected.begin(), expected.end());
  WriteSelection(sel);
  Server server(Server::Ftp, Srv(), Scratch());
  RunResult r = Finished(*StartLimited(RLIMIT_NOFILE, 20, With(MirrorArgs(server), {"-j", "16"})));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Fetched 32, already here 0, failed 0"), std::string::npos) << r.err;
  EXPECT_EQ(FilesBelow(Out()), expected);
}

// Whether `pid` has a handler for `sig` (its SigCgt mask in /proc).
bool Catches(pid_t pid, int sig) {
  std::string status = ReadWhole("/proc/" + std::to_string(pid) + "/status").value_or("");
  size_t at = status.find("SigCgt:");
  if (at == std::string::npos) return false;
  unsigned long long mask = std::stoull(status.substr(at + 7), nullptr, 16);
  return (mask >> (sig - 1)) & 1;
}

// FILES.GET a FIFO nobody writes to (xov-get waits in open), or one held
// open and silent (it waits in read): a signal ends the run either way.
TEST_F(FetchTest, SignalWhileWaitingForTheSelectionEndsTheRun) {
  std::string fifo = Work() + "/FILES.GET";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    for (bool writer : {false, true}) {
      int held = writer ? ::open(fifo.c_str(), O_RDWR) : -1;
      auto p = Start({"-o", "out"});
      ASSERT_TRUE(WaitFor([&] { return Catches(p->Pid(), sig); }, 5000ms));
      p->Signal(sig);
      RunResult r = Finished(*p, 5000ms);
      EXPECT_EQ(r.exit_code, 128 + sig) << sig << " " << writer << "\n" << r.err;
      EXPECT_EQ(r.err.find("Interrupted system call"), std::string::npos) << r.err;
      if (held >= 0) ::close(held);
    }
  }
}

TEST_F(FetchTest, SelectionOverTheLimitIsRefused) {
  std::string big = Work() + "/big.get";
  WriteWhole(big, "");
  fs::resize_file(big, (uintmax_t{256} << 20) + 1);  // sparse: no disk taken
  RunResult r = Run({"-n", "big.get"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err,
            "xov-get: cannot read big.get: it is larger than 256 MiB, which no pick list is\n");
  EXPECT_TRUE(r.out.empty());
}

TEST_F(FetchTest, SelectionWithoutPicksSaysSo) {
  WriteSelection(kHeader + "\r\n" + "ftp.example.org:\r\n");
  RunResult r = Run({});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find("nothing to fetch"), std::string::npos) << r.err;
  RunResult dry = Run({"-n"});
  EXPECT_EQ(dry.exit_code, 0);
  EXPECT_NE(dry.err.find("nothing to fetch"), std::string::npos) << dry.err;
}

// An --index URL whose directory holds escapes, over HTTP on its own port:
// the walk printed holds no control byte and names the server for the
// fetch, and that fetch works.
TEST_F(FetchTest, IndexOverHttpPrintsTheFetchCommandAndNoControlByte) {
  const std::string dir = "/pub/\x1b]0;TITLE\x07\x1b[2J";
  Serve(dir + "/00index.txt", "index");
  Serve("/pub/os2/a.zip", "a");
  Server server(Server::HttpScripted, Srv(), Scratch());
  RunResult r = Run({"--index", server.Url() + "/pub/%1b]0;TITLE%07%1b[2J/00index.txt"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadWhole(Work() + "/00index.txt"), "index");
  for (char c : r.out + r.err)
    EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 32 && c != 127))
        << static_cast<int>(c) << " in\n"
        << r.out;
  std::string fetch = "xov-get -m 127.0.0.1=" + server.Url() + "\n";
  ASSERT_NE(r.out.find("\n  " + fetch), std::string::npos) << r.out;
  // The step after browsing, as printed: the picks come from that server.
  WriteSelection(kHeader + EntryLine("/pub/os2/a.zip", ""));
  RunResult picks = Run({"-m", "127.0.0.1=" + server.Url()});
  EXPECT_EQ(picks.exit_code, 0) << picks.err;
  EXPECT_EQ(ReadWhole(Work() + "/pub/os2/a.zip"), "a");
}

TEST_F(FetchTest, NamesAreShownAsUtf8WhenTheLocaleIsUtf8) {
  Serve("/pub/caf\xc3\xa9.txt", "c");
  // A header that is no host: its line shows the bytes that are no UTF-8.
  WriteSelection(kHeader + EntryLine("/pub/caf\xc3\xa9.txt", "") + "bad\xff host:\r\n" +
                 EntryLine("/pub/x", ""));
  Server server(Server::Ftp, Srv(), Scratch());
  ::setenv("LC_ALL", "C.UTF-8", 1);
  RunResult utf8 = Run(MirrorArgs(server));
  ::setenv("LC_ALL", "C", 1);
  fs::remove_all(Out());
  RunResult ascii = Run(MirrorArgs(server));
  ::unsetenv("LC_ALL");
  EXPECT_EQ(utf8.exit_code, 1) << utf8.err;
  EXPECT_NE(utf8.err.find("fetched pub/caf\xc3\xa9.txt"), std::string::npos) << utf8.err;
  EXPECT_NE(utf8.err.find("\"bad? host\" is no host name"), std::string::npos) << utf8.err;
  EXPECT_NE(ascii.err.find("fetched pub/caf??.txt"), std::string::npos) << ascii.err;
}

// An output directory that cannot be made says why. Root may write
// anywhere: the run is then made as nobody.
TEST_F(FetchTest, OutputDirectoryThatCannotBeMadeGivesTheTrueReason) {
  WriteSelection(kHeader + EntryLine("/pub/a.txt", ""));
  fs::create_directories(Work() + "/locked");
  for (const std::string& d : {Scratch(), Work()}) ::chmod(d.c_str(), 0755);
  ::chmod((Work() + "/FILES.GET").c_str(), 0644);
  ::chmod((Work() + "/locked").c_str(), 0555);
  std::vector<std::string> argv = {XOV_GET_BINARY, "-o", "locked/out", "-m",
                                   "127.0.0.1=ftp://127.0.0.1:" + std::to_string(ClosedPort())};
  if (const char* other = std::getenv("XOV_GET_UNDER_TEST")) argv[0] = other;
  if (::geteuid() == 0) {
    // A copy nobody can run, wherever the build lies.
    std::string copy = Scratch() + "/xov-get";
    fs::copy_file(argv[0], copy);
    fs::permissions(copy, fs::perms(0755));
    argv[0] = copy;
    argv.insert(argv.begin(),
                {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  Process p(argv, Work(), Scratch() + "/get.out", Scratch() + "/get.err");
  RunResult r = Finished(p);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.err, "xov-get: cannot make the directory locked/out: Permission denied\n");
}

// The directory's name is the user's, but may hold any byte: it is shown
// as every other name is.
TEST_F(FetchTest, OutputDirectoryThatCannotBeMadeIsNamedWithoutControlBytes) {
  WriteSelection(kHeader + EntryLine("/pub/a.txt", ""));
  std::ofstream(Work() + "/plain") << "a file, not a directory";
  RunResult r = Run({"-o", "plain/\x1b[2Jout", "-m",
                     "127.0.0.1=ftp://127.0.0.1:" + std::to_string(ClosedPort())});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.err, "xov-get: cannot make the directory plain/?[2Jout: Not a directory\n");
}

TEST_F(FetchTest, VersionNamesTheProgram) {
  RunResult r = Run({"--version"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, std::string("xov-get ") + XOV_VERSION + "\n");
}

// A usage error echoes what was given: never a password, never a control
// byte.
TEST_F(FetchTest, UsageErrorsShowNoPasswordNorControlByte) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-m", "ftp://bob:s3cret@host/pub"},
       "xov-get: -m needs SERVER=URL, not \"ftp://bob:***@host/pub\"\n"},
      {{"-\x1b[2J"}, "xov-get: unknown option -?[2J\n"},
  };
  for (const auto& [args, want] : cases) {
    RunResult r = Run(args);
    EXPECT_EQ(r.exit_code, 2) << want;
    EXPECT_EQ(r.err, want + "Try 'xov-get -h' for help.\n");
  }
}

}  // namespace
}  // namespace xov::e2e
