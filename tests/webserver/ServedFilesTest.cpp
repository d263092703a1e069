// Which files the server hands out and how uploads replace them.
#include <gtest/gtest.h>
#include <linux/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "LiveServer.h"
#include "support/ChildProcess.h"
#include "support/RawHttp.h"
#include "webserver/Socket_IO.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ServedFilesTest, TemporaryFilesOfUnfinishedWritesAreNeverServed) {
  LiveServer server;
  const std::string notFound = ErrorAnswer("HTTP/1.0", 404, "Not Found", "Not Found");
  for (const char* name : {"varnok.ini.a1B2c3", "scj.htm.XXXXXX", "menu.htm.000000", "page.htm.upload.Zz9Zz9"}) {
    WriteFileOrDie(server.root() + name, "history of the session");
    EXPECT_EQ(server.Exchange(std::string("GET /") + name + " HTTP/1.0\r\n\r\n"), notFound) << name;
  }
  WriteFileOrDie(server.root() + "scj.htm.bak", "kept");
  EXPECT_EQ(server.Exchange("GET /scj.htm.bak HTTP/1.0\r\n\r\n"), kFileOk + "kept");
}

// A downloaded update is never served, under any name; only the pages the program
// writes or ships run as our own origin, every other file sandboxed.
TEST(ServedFilesTest, UpdatesAreNeverServedAndOnlyOurOwnPagesRunAsOurOrigin) {
  LiveServer server;
  const std::string program = server.dir().path();
  for (const char* name : {"update/varnok", "i12update/varnok", "update/i7varnok", "scj.htm", "guanggao.htm"}) {
    std::filesystem::create_directories(std::filesystem::path(program + name).parent_path());
    WriteFileOrDie(program + name, name);
  }
  WriteFileOrDie(server.root() + "notes.htm", "notes");
  // The document root reaches the program directory through a link, as a second name.
  std::filesystem::create_directory_symlink(program, server.root() + "program");
  std::filesystem::create_symlink(program + "update/varnok", server.root() + "latest.htm");
  // A link in the place of one of our pages is not ours, nor what it leads to.
  std::filesystem::remove(program + "sysmsg.htm");
  std::filesystem::create_symlink(server.root() + "notes.htm", program + "sysmsg.htm");
  const std::string missing = ErrorAnswer("HTTP/1.0", 404, "Not Found", "error in transmitting file");
  const std::pair<const char*, std::string> cases[] = {
      {"GET /program/update/varnok", missing},
      {"HEAD /program/update/varnok", missing},
      {"GET /program//update/varnok", missing},
      {"GET /program/./i12update/varnok", missing},
      {"GET /program/update/i7varnok", missing},
      {"GET /latest.htm", missing},
      {"HEAD /latest.htm", missing},
      {"GET /program/guanggao.htm", kOwnPageOk + "guanggao.htm"},
      {"GET /program/scj.htm", kOwnPageOk + "scj.htm"},
      {"GET /program/sysmsg.htm", kFileOk + "notes"},
      {"GET /notes.htm", kFileOk + "notes"},
      {"HEAD /notes.htm", kFileOk},
  };
  for (const auto& [request, answer] : cases)
    EXPECT_EQ(server.Exchange(std::string(request) + " HTTP/1.0\r\n\r\n"), answer) << request;
}

// Another account can keep swapping a name in its own directory between a link to one of
// our pages and a file of its own. Whatever the name leads to when the server opens it,
// what goes out is judged as that file: the stranger's file never runs as our page.
TEST(ServedFilesTest, ANameSwappedBetweenALinkToOurPageAndAStrangersFileNeverSendsTheirsAsOurs) {
  LiveServer server;
  const std::string program = server.dir().path();
  WriteFileOrDie(program + "scj.htm", "ours");
  WriteFileOrDie(server.root() + "theirs.htm", "theirs");
  std::filesystem::create_symlink(program + "scj.htm", server.root() + "swapped.htm");
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    for (int round = 0; !done; ++round) {
      const std::string next = server.root() + "next";
      if (round % 2 == 0)
        std::filesystem::create_symlink(program + "scj.htm", next);
      else
        std::filesystem::create_hard_link(server.root() + "theirs.htm", next);
      std::filesystem::rename(next, server.root() + "swapped.htm");
    }
  });
  std::map<std::string, int> answers;
  for (int i = 0; i < 3000; ++i) ++answers[server.Exchange("GET /swapped.htm HTTP/1.0\r\n\r\n")];
  done = true;
  swapper.join();
  for (const auto& [answer, count] : answers)
    EXPECT_TRUE(answer == kOwnPageOk + "ours" || answer == kFileOk + "theirs") << count << "× " << answer;
}

// Files up to a piece go out in one call with their header, larger ones piece by piece
// from a thread that may wait: every size on either side of that line arrives whole.
TEST(ServedFilesTest, FilesOfEverySizeArriveWholeWithTheirHeader) {
  LiveServer server;
  const size_t piece = Socket_IO::kPieceSize;
  for (const size_t size : {size_t{0}, size_t{1}, size_t{2048}, piece - 1, piece, piece + 1, 3 * piece + 7}) {
    std::string contents(size, 'x');
    for (size_t i = 0; i < size; i += 997) contents[i] = static_cast<char>('a' + i % 26);
    WriteFileOrDie(server.root() + "sized.htm", contents);
    EXPECT_EQ(server.Exchange("GET /sized.htm HTTP/1.0\r\n\r\n"), kFileOk + contents) << size;
    EXPECT_EQ(server.Exchange("HEAD /sized.htm HTTP/1.0\r\n\r\n"), kFileOk) << size;
    EXPECT_EQ(server.Exchange("GET /sized.htm\r\n"), contents) << size;  // a simple request: no header
  }
}

// The connection ends as soon as a small file is sent, so its answer waits for the close
// and arrives whole in the segment that ends the connection: the handshake's reply, the
// acknowledgement of the request and that one segment are all the client receives.
TEST(ServedFilesTest, ASmallFileArrivesInTheSegmentThatEndsTheConnection) {
  LiveServer server;
  const std::string page(2048, 's');
  WriteFileOrDie(server.root() + "small.htm", page);
  const int client = ConnectLoopback(server.port());
  ASSERT_GE(client, 0);
  const timeval patience{30, 0};  // a server that never closes fails the test, not hangs it
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  const std::string request = "GET /small.htm HTTP/1.0\r\n\r\n";
  ASSERT_EQ(send(client, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = recv(client, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(got));
  tcp_info info{};
  socklen_t size = sizeof info;
  ASSERT_EQ(getsockopt(client, IPPROTO_TCP, TCP_INFO, &info, &size), 0);
  close(client);
  EXPECT_EQ(answer, kFileOk + page);
  EXPECT_EQ(info.tcpi_data_segs_in, 1u);
  EXPECT_LE(info.tcpi_segs_in, 3u);
}

TEST(ServedFilesTest, UserDirectoriesComeFromThePasswordDatabaseAndRunSandboxed) {
  TempDir home, cwd;
  setenv("HOME", home.path().c_str(), 1);
  ASSERT_EQ(chdir(cwd.path().c_str()), 0);
  LiveServer server;
  std::filesystem::create_directories(home / ".www");
  WriteFileOrDie(home / ".www/a.htm", "mine");
  EXPECT_EQ(server.Exchange("GET /~/a.htm HTTP/1.0\r\n\r\n"),
            kFileOk + "mine");
  // "/~nobody/" once meant "nobody/.www/" below the working directory.
  std::filesystem::create_directories(cwd / "nobody/.www");
  WriteFileOrDie(cwd / "nobody/.www/a.htm", "from the working directory");
  EXPECT_EQ(server.Exchange("GET /~nobody/a.htm HTTP/1.0\r\n\r\n").find("working directory"), std::string::npos);
  EXPECT_NE(server.Exchange("GET /~no-such-account/a.htm HTTP/1.0\r\n\r\n").find("404 Not Found"), std::string::npos);
  ASSERT_EQ(chdir("/"), 0);
}

// The memory this process has in use (the server runs in it).
size_t ResidentBytes() {
  size_t pages = 0, resident = 0;
  std::istringstream(ReadFileOrEmpty("/proc/self/statm")) >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

TEST(ServedFilesTest, AFileLargerThanMemoryGoesOutInPiecesAndTheServerGoesOn) {
  TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  LiveServer server;
  constexpr uintmax_t kTebibyte = uintmax_t{1} << 40;  // sparse: costs no disk
  std::filesystem::create_directories(home / ".www");
  for (const std::string& file : {server.root() + "big.bin", home / ".www/big.bin"}) {
    WriteFileOrDie(file, "");
    std::filesystem::resize_file(file, kTebibyte);
  }
  for (const char* target : {"/big.bin", "/~/big.bin"}) {
    const size_t before = ResidentBytes();
    const int fd = ConnectLoopback(server.port());
    ASSERT_GE(fd, 0);
    const std::string request = std::string("GET ") + target + " HTTP/1.0\r\n\r\n";
    ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    constexpr size_t kTaken = 256u << 20;
    char piece[65536];
    size_t taken = 0;
    for (ssize_t got; taken < kTaken && (got = recv(fd, piece, sizeof piece, 0)) > 0;) taken += static_cast<size_t>(got);
    close(fd);
    EXPECT_GE(taken, kTaken) << target;
    EXPECT_LT(ResidentBytes(), before + (32u << 20)) << target;
    EXPECT_NE(server.Exchange("GET /isserver_varnok.ido HTTP/1.0\r\n\r\n").find("<html></html>"), std::string::npos);
  }
}

// Uploads are answered only with the file cache, which strict option order selects.
class UploadTest : public ::testing::Test {
 protected:
  UploadTest() {
    EXPECT_EQ(chdir(cwd.path().c_str()), 0);  // the credentials file lives in the working directory
    WriteFileOrDie(cwd / "jaws.auth", "someone:else\nuser:password\r\n");
    setenv("POSIXLY_CORRECT", "1", 1);
    server = std::make_unique<LiveServer>();
    unsetenv("POSIXLY_CORRECT");
  }
  ~UploadTest() override {
    server.reset();
    EXPECT_EQ(chdir("/"), 0);
  }
  std::string Put(const std::string& target, const std::string& credentials, const std::string& body,
                  const std::string& length = "") {
    return server->Exchange("PUT " + target + " HTTP/1.0\r\nAuthorization: Basic " + credentials +
                            "\r\nContent-length: " + (length.empty() ? std::to_string(body.size()) : length) +
                            "\r\n\r\n" + body);
  }
  TempDir cwd;
  std::unique_ptr<LiveServer> server;
};

TEST_F(UploadTest, OnlyAWholeLineOfTheCredentialsFileAuthorizes) {
  const std::string invalid = ErrorAnswer("HTTP/1.0", 401, "Unauthorized", "Invalid authorization attempt");
  // user:pass, password, else\nuser, user:password2, :, user
  for (const char* credentials :
       {"dXNlcjpwYXNz", "cGFzc3dvcmQ=", "ZWxzZQp1c2Vy", "dXNlcjpwYXNzd29yZDI=", "Og==", "dXNlcg=="})
    EXPECT_EQ(Put("/new.htm", credentials, "DATA"), invalid) << credentials;
  EXPECT_FALSE(std::filesystem::exists(server->root() + "new.htm"));
  EXPECT_EQ(Put("/new.htm", "dXNlcjpwYXNzd29yZA==", "DATA"), "HTTP/1.0 200 Successful\r\n");  // user:password
  EXPECT_EQ(ReadFileOrEmpty(server->root() + "new.htm"), "DATA");
  EXPECT_EQ(Put("/new.htm", "c29tZW9uZTplbHNl", "NEWER"), "HTTP/1.0 200 Successful\r\n");  // someone:else
  EXPECT_EQ(server->Exchange("GET /new.htm HTTP/1.0\r\n\r\n"), kFileOk + "NEWER");
}

TEST_F(UploadTest, AnAbortedUploadLeavesTheOldFileAndNoPartOfTheNewOne) {
  WriteFileOrDie(server->root() + "page.htm", "old page");
  const int fd = ConnectLoopback(server->port());
  ASSERT_GE(fd, 0);
  const std::string head =
      "PUT /page.htm HTTP/1.0\r\nAuthorization: Basic dXNlcjpwYXNzd29yZA==\r\nContent-length: 100000\r\n\r\npartial";
  send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  std::this_thread::sleep_for(100ms);
  close(fd);
  EXPECT_NE(server->Exchange("GET /isserver_varnok.ido HTTP/1.0\r\n\r\n").find("<html></html>"), std::string::npos);
  // Another thread answered that; the one that had the upload clears up once it sees the
  // connection gone.
  const std::vector<std::string> onlyTheOldPage{"page.htm"};
  EXPECT_TRUE(WaitUntil([&] { return Names(server->root()) == onlyTheOldPage; }, 10s)) << Names(server->root()).size();
  EXPECT_EQ(ReadFileOrEmpty(server->root() + "page.htm"), "old page");
}

TEST_F(UploadTest, AnUploadTooLargeIsRefusedBeforeAByteIsStored) {
  const std::string tooLarge = ErrorAnswer("HTTP/1.0", 413, "Request Entity Too Large", "upload too large");
  // 4294967297 once became 1 in a 32-bit length.
  for (const char* length : {"1000000000000", "16777217", "4294967297", "99999999999999999999999"})
    EXPECT_EQ(Put("/big.htm", "dXNlcjpwYXNzd29yZA==", "x", length), tooLarge) << length;
  EXPECT_TRUE(Names(server->root()).empty());
}

}  // namespace
