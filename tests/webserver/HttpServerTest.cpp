#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "LiveServer.h"
#include "app/Config.h"
#include "support/ChildProcess.h"
#include "support/LoopbackClient.h"
#include "support/RawHttp.h"
#include "support/TempDir.h"
#include "webserver/HTTP_Server.h"

namespace {

using namespace std::chrono_literals;

const std::string kNotImplemented = "Requested method is not implemented.";

TEST(HttpServerTest, AnswersFilesAndMethodsByteForByte) {
  LiveServer server;
  WriteFileOrDie(server.root() + "page.htm", "<p>favorites</p>\n");
  WriteFileOrDie(server.root() + "empty.htm", "");
  std::filesystem::create_directories(server.root() + "dir");
  struct Case {
    std::string request;
    std::string answer;
  } cases[] = {
      {"GET /page.htm HTTP/1.1\r\nUser-Agent: t\r\n\r\n", kFileOk + "<p>favorites</p>\n"},
      {"GET /page.htm\r\n", "<p>favorites</p>\n"},
      {"GET /empty.htm HTTP/1.0\r\n\r\n", kFileOk},
      {"GET /empty.htm\r\n", ""},
      {"HEAD /page.htm HTTP/1.0\r\n\r\n", kFileOk},
      {"GET /missing.htm HTTP/1.1\r\n\r\n", ErrorAnswer("HTTP/1.1", 404, "Not Found", "error in transmitting file")},
      {"GET /dir HTTP/1.0\r\n\r\n", ErrorAnswer("HTTP/1.0", 404, "Not Found", "error in transmitting file")},
      {"GET / HTTP/1.0\r\n\r\n", ErrorAnswer("HTTP/1.0", 404, "Not Found", "error in transmitting file")},
      {"POST /page.htm HTTP/1.0\r\n\r\n", ErrorAnswer("HTTP/1.0", 501, "Not Implemented", kNotImplemented)},
      {"get /page.htm HTTP/1.0\r\n\r\n", ErrorAnswer("HTTP/1.0", 501, "Not Implemented", "Not Implemented")},
      {"HEAD /page.htm\r\n", ErrorAnswer("", 501, "Not Implemented", "Not Implemented")},
      {"GET scj.htm HTTP/1.0\r\n\r\n", ErrorAnswer("HTTP/1.0", 404, "Not Found", "Not Found")},
      {"\r\n", ErrorAnswer("", 400, "Bad Request", "Bad Request")},
      {"GET /page.htm HTTP/1.0\r\nUser-Agent: a\r\n b\r\n\tc\r\n\r\n", kFileOk + "<p>favorites</p>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(server.Exchange(c.request), c.answer) << c.request;
}

TEST(HttpServerTest, NeverServesOutsideTheDocumentRoot) {
  LiveServer server;
  WriteFileOrDie(server.dir() / "secret.txt", "secret");
  WriteFileOrDie(server.root() + "ok.htm", "ok");
  const std::string notFound = ErrorAnswer("HTTP/1.0", 404, "Not Found", "Not Found");
  for (const char* uri : {"/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt", "/x/..%2f..%2fsecret.txt",
                          "/./../secret.txt"})
    EXPECT_EQ(server.Exchange(std::string("GET ") + uri + " HTTP/1.0\r\n\r\n"), notFound) << uri;
  EXPECT_EQ(server.Exchange("GET /" + std::string(300, 'a') + " HTTP/1.0\r\n\r\n"), notFound);
  EXPECT_EQ(server.Exchange("GET /ok.htm HTTP/1.0\r\n\r\n"), kFileOk + "ok");
}

TEST(HttpServerTest, AcceptsLongHeadsOfShortLinesButNotOneLongLine) {
  LiveServer server;
  WriteFileOrDie(server.root() + "a.htm", "A");
  std::string head = "GET /a.htm HTTP/1.0\r\n";
  while (head.size() < 20000) head += "User-Agent: " + std::string(40, 'u') + "\r\n";
  EXPECT_EQ(server.Exchange(head + "\r\n"), kFileOk + "A");
  const std::string longLine = "GET /a.htm HTTP/1.0\r\nUser-Agent: " + std::string(9000, 'x') + "\r\n\r\n";
  EXPECT_EQ(server.Exchange(longLine), ErrorAnswer("HTTP/1.0", 400, "Bad Request", "request too long"));
}

TEST(HttpServerTest, ParsesARequestArrivingInPieces) {
  LiveServer server;
  WriteFileOrDie(server.root() + "a.htm", "A");
  LoopbackClient client(server.port());
  ASSERT_TRUE(client.connected());
  for (const char* piece : {"GET /a.h", "tm HTTP/1.0\r", "\nAllow: x\r", "\n\r", "\n"}) {
    client.Send(piece);
    std::this_thread::sleep_for(30ms);
  }
  EXPECT_EQ(client.ReadAll(), kFileOk + "A");
}

TEST(HttpServerTest, DropsASilentClientAndServesTheNext) {
  setenv("VARNOK_RECV_TIMEOUT_MS", "300", 1);
  LiveServer server;
  WriteFileOrDie(server.root() + "a.htm", "A");
  LoopbackClient silent(server.port());
  LoopbackClient stalled(server.port());
  ASSERT_TRUE(silent.connected() && stalled.connected());
  stalled.Send("GET /a.htm HTTP/1.0\r\n");
  EXPECT_EQ(server.Exchange("GET /a.htm HTTP/1.0\r\n\r\n"), kFileOk + "A");
  // Both are closed by the server, long before the minute is out, without a word.
  for (LoopbackClient* client : {&silent, &stalled}) {
    std::string received;
    EXPECT_TRUE(client->ClosedWithin(60s, &received));
    EXPECT_EQ(received, "");
  }
  unsetenv("VARNOK_RECV_TIMEOUT_MS");
}

TEST(HttpServerTest, RefusesEveryUpload) {
  TempDir cwd;
  ASSERT_EQ(chdir(cwd.path().c_str()), 0);  // the credentials file lives in the working directory
  WriteFileOrDie(cwd / "jaws.auth", "someone:else\nuser:password\n");
  LiveServer server;
  const std::string put = "PUT /new.htm HTTP/1.0\r\nContent-length: 4\r\n";
  EXPECT_EQ(server.Exchange(put + "\r\nDATA"),
            ErrorAnswer("HTTP/1.0", 401, "Unauthorized", "Unauthorized to use PUT method"));
  EXPECT_EQ(server.Exchange(put + "Authorization: Digest abc\r\n\r\nDATA"),
            ErrorAnswer("HTTP/1.0", 401, "Unauthorized", "Unknown authorization method"));
  // user:wrong, and the empty credentials, which every file would "contain".
  for (const char* credentials : {"dXNlcjp3cm9uZw==", ""})
    EXPECT_EQ(server.Exchange(put + "Authorization: Basic " + credentials + "\r\n\r\nDATA"),
              ErrorAnswer("HTTP/1.0", 401, "Unauthorized", "Invalid authorization attempt"));
  EXPECT_EQ(server.Exchange(put + "Authorization: Basic dXNlcjpwYXNzd29yZA==\r\n\r\nDATA"), "HTTP/1.0 403 Failed");
  EXPECT_FALSE(std::filesystem::exists(server.root() + "new.htm"));
  ASSERT_EQ(chdir("/"), 0);
}

// The answer to a command: a redirect to the page it rewrote.
std::string RedirectTo(const LiveServer& server, const std::string& page) {
  return "HTTP/1.0 303 See Other\r\nServer: JAWS/1.0prebeta\r\nLocation: http://localhost:" +
         std::to_string(server.port()) + "/" + page + "\r\nContent-length: 0\r\n\r\n";
}

TEST(HttpServerTest, AnswersCommandUrlsWithARedirectToTheRewrittenPages) {
  LiveServer server;
  AppState& state = server.state();
  for (const char* url : {"http://a/", "http://b/", "http://c/"}) state.AddFavorite(url);
  for (const char* url : {"http://h1/", "http://h2/"}) state.AddHistory(url);
  const std::string key = "&key=" + state.CommandSecret();

  EXPECT_EQ(server.Exchange("GET /delscjitem_browser.ido?id=1" + key + " HTTP/1.1\r\n\r\n"),
            RedirectTo(server, "scj.htm"));
  EXPECT_EQ(state.Favorites(), (std::vector<std::string>{"http://c/", "http://a/", config::PortalUrl()}));
  // The page it points to is the program's own favorites page, whatever the document root.
  const std::string favorites = server.Exchange("GET /scj.htm HTTP/1.1\r\nHost: localhost\r\n\r\n");
  EXPECT_EQ(favorites, kOwnPageOk + ReadFileOrEmpty(state.FavoritesPagePath()));
  EXPECT_NE(favorites.find("http://c/"), std::string::npos);
  EXPECT_EQ(favorites.find("http://b/"), std::string::npos);

  EXPECT_EQ(
      server.Exchange("HEAD /sethome_browser.ido?homeurl=http%3A%2F%2Fnew%2F&Submit=x" + key + " HTTP/1.0\r\n\r\n"),
      RedirectTo(server, "menu.htm"));
  EXPECT_EQ(state.HomeUrl(), "http://new/");
  EXPECT_NE(server.Exchange("GET /menu.htm HTTP/1.0\r\n\r\n").find("value=\"http://new/\""), std::string::npos);

  EXPECT_EQ(server.Exchange("GET /delhis_browser.ido?id=0" + key + " HTTP/1.0\r\n\r\n"),
            RedirectTo(server, "menu.htm"));
  EXPECT_EQ(state.History().front(), "http://h1/");
  EXPECT_EQ(server.Exchange("GET /clearhis_browser.ido/?" + key.substr(1) + " HTTP/1.0\r\n\r\n"),
            RedirectTo(server, "menu.htm"));
  EXPECT_TRUE(state.History().empty());
  // A simple request cannot be redirected: it gets the page itself.
  EXPECT_EQ(server.Exchange("GET /delscjitem_browser.ido?id=9" + key + "\r\n"),
            ReadFileOrEmpty(state.FavoritesPagePath()));

  EXPECT_EQ(server.Exchange("GET /isserver_varnok.ido?delscjitem_browser.ido?id=0 HTTP/1.0\r\n\r\n"),
            ErrorAnswer("HTTP/1.0", 501, "Not Implemented", "<html></html>"));
  EXPECT_EQ(state.Favorites().size(), 3u);
  EXPECT_EQ(server.Exchange("GET /exit.ido HTTP/1.0\r\n\r\n"),
            ErrorAnswer("HTTP/1.0", 501, "Not Implemented", kNotImplemented));
  // A name that is no command: the connection is closed without an answer, and the
  // server goes on serving.
  EXPECT_EQ(server.Exchange("GET /other.ido HTTP/1.0\r\n\r\n"), "");
  EXPECT_EQ(server.Exchange("GET /page.htm?x=.ido HTTP/1.0\r\n\r\n"), "");
  EXPECT_EQ(server.Exchange("GET /isserver_varnok.ido\r\n"), ErrorAnswer("", 501, "Not Implemented", "<html></html>"));
}

TEST(HttpServerTest, ListensOnTheLoopbackAddressOnly) {
  LiveServer server;
  // 127.0.0.2 reaches every socket bound to all interfaces, but not one bound to 127.0.0.1.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(server.port()));
  inet_pton(AF_INET, "127.0.0.2", &addr.sin_addr);
  EXPECT_NE(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
  EXPECT_TRUE(PortAcceptsConnections(server.port()));
}

TEST(HttpServerTest, WakeUpEndsTheLoopWithoutAnsweringIt) {
  LiveServer server;
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_FALSE(PortAcceptsConnections(server.port()));
  EXPECT_EQ(server.factory(), "Plain_Connection_Factory");
}

TEST(HttpServerTest, StrictOptionOrderSelectsTheFileCache) {
  setenv("POSIXLY_CORRECT", "1", 1);
  LiveServer server;
  WriteFileOrDie(server.root() + "a.htm", "cached");
  EXPECT_EQ(server.Exchange("GET /a.htm HTTP/1.0\r\n\r\n"), kFileOk + "cached");
  EXPECT_EQ(server.Exchange("GET /none.htm HTTP/1.0\r\n\r\n"),
            ErrorAnswer("HTTP/1.0", 404, "Not Found", "error in transmitting file"));
  server.Stop();
  EXPECT_EQ(server.factory(), "Filecache_Connection_Factory");
  unsetenv("POSIXLY_CORRECT");
}

// Runs the option parser over `words` (the program name first).
void ParseOptions(HTTP_Server& server, std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  server.init(static_cast<int>(words.size()), argv.data());
}

TEST(HttpServerOptionsTest, ReadsTheProgramsVectorAndFillsDefaults) {
  TempDir dir;
  AppState state(dir / "varnok");
  HTTP_Server server(state);
  ParseOptions(server, {"HTTP_Server", "-p", "10101", "-n", "20", "-i", "SYNCH", "-t", "PER_REQUEST", "-b", "50", "-f",
                        "THR_NEW_LWP", "-c", "NO_CACHE"});
  EXPECT_EQ(server.port(), 10101);
  EXPECT_EQ(server.threads(), 20);
  EXPECT_EQ(server.backlog(), 50);
  EXPECT_EQ(server.strategy(), 1);
  EXPECT_EQ(server.throttle(), 0);
  EXPECT_EQ(server.caching(), 0);

  ParseOptions(server, {"HTTP_Server", "-p", "abc", "-b", "0", "-t", "THROTTLE", "-i", "ASYNCH", "-c", "yes"});
  EXPECT_EQ(server.port(), 5432);
  EXPECT_EQ(server.threads(), 5);
  EXPECT_EQ(server.backlog(), 5);
  EXPECT_EQ(server.strategy(), 3);
  EXPECT_EQ(server.throttle(), 1);
  EXPECT_EQ(server.caching(), 1);

  ParseOptions(server, {"HTTP_Server", "-p", "-7", "-t", "SOMETIMES", "-i", "MAYBE", "-n", "3"});
  EXPECT_EQ(server.port(), 5432);
  EXPECT_EQ(server.strategy(), 0);
  EXPECT_EQ(server.backlog(), 3);
}

}  // namespace
