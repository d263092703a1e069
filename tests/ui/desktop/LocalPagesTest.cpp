#include <signal.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "DesktopTest.h"
#include "support/ChildProcess.h"

// The favorites and other-functions pages, used the way a person uses them: buttons of
// the address bar, links clicked where the page shows them, the form filled in with the
// keyboard. What they change is read back from varnok.ini after the window is closed.
namespace {

using namespace std::chrono_literals;

// 你好 in GBK, and as the engine writes it in an address.
const std::string kHelloGbk = "\xc4\xe3\xba\xc3";
const std::string kHelloEscaped = "%E4%BD%A0%E5%A5%BD";

// Every byte above 0x7F is part of a two-byte GBK character.
bool IsGbkText(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) continue;
    if (lead < 0x81 || lead > 0xFE || i + 1 >= text.size()) return false;
    const auto trail = static_cast<unsigned char>(text[++i]);
    if (trail < 0x40 || trail > 0xFE || trail == 0x7F) return false;
  }
  return true;
}

// The lines of an INI section, up to the next section.
std::string Section(const std::string& ini, const std::string& name) {
  const size_t start = ini.find("[" + name + "]\r\n");
  if (start == std::string::npos) return "(no section)";
  const size_t body = start + name.size() + 4;
  std::string lines = ini.substr(body, ini.find('[', body) - body);
  // The file ends in one empty line, which belongs to no section.
  if (lines.size() >= 2 && lines.compare(lines.size() - 2, 2, "\r\n") == 0 &&
      (lines.size() == 2 || lines.compare(lines.size() - 4, 2, "\r\n") == 0))
    lines.erase(lines.size() - 2);
  return lines;
}

class LocalPagesTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    program.environment()["VARNOK_PORTAL_URL"] = site.Url("/portal/");
  }
  std::string LocalFileUrl(const std::string& name) const { return "file://" + program.dir() / name; }
  // Opens a generated page with its bar button and waits until it shows in a new window.
  int OpenGeneratedPage(const std::string& button, const std::string& file) {
    const int index = program.Widgets().PageCount();
    EXPECT_TRUE(program.Click(button));
    EXPECT_TRUE(WaitForPage(index, LocalFileUrl(file))) << program.Output();
    return index;
  }
  // The page a command leads to once it is done: the rewritten page as our own server
  // shows it (the command answers with a redirect there).
  bool WaitForRewrittenPage(int page, const std::string& file) {
    return WaitForPageAddressContaining(page, "localhost:" + std::to_string(program.port()) + "/" + file);
  }
  // Clicks a link and waits until the page window shows the page the command rewrote.
  bool ClickCommandLink(int page, const ScreenRect& link, const std::string& file) {
    desktop.Click(link.center());
    return WaitForRewrittenPage(page, file);
  }
  // Types `address` into the home page form of the other-functions page and sends it.
  void SetHomeWithTheForm(const std::string& address) {
    const int page = OpenGeneratedPage("other", "menu.htm");
    // The form's address field is the first thing Tab reaches in the page.
    desktop.Key("ctrl+l");
    desktop.Key("Tab");
    ASSERT_TRUE(WaitForFocusedField(page));
    desktop.Key("ctrl+a");
    desktop.Type(address);
    desktop.Key("Return");
    ASSERT_TRUE(WaitForRewrittenPage(page, "menu.htm"));
  }
};

TEST_F(LocalPagesTest, FavoritesAreDeletedByClickingTheirLinksOnTheFavoritesPageAndOnThePageItBecomes) {
  Start(site.Url("/liked"), {site.Url("/next"), site.Url("/kept")});
  ASSERT_TRUE(program.Click("addFavorite"));
  const int page = OpenGeneratedPage("favorites", "scj.htm");
  // Newest first: the added one heads the list; its delete link ends its line.
  std::vector<ScreenRect> firstLine;
  ASSERT_TRUE(WaitUntil([&] { return !(firstLine = FirstLineOfLinks(page)).empty(); }, 30s));
  KeepScreenshot("favorites-page");
  ASSERT_TRUE(ClickCommandLink(page, firstLine.back(), "scj.htm"));
  // The page our server shows after the command carries the links of the next one.
  ASSERT_TRUE(WaitUntil([&] { return !(firstLine = FirstLineOfLinks(page)).empty(); }, 30s));
  desktop.Click(firstLine.back().center());
  ASSERT_TRUE(WaitUntil([&] { return ReadFileOrEmpty(program.dir() / "scj.htm").find("/next") == std::string::npos; },
                        30s));

  const std::string ini = CloseAndReadIni();
  EXPECT_EQ(Section(ini, "soucangjia"), "url1=" + site.Url("/kept") + "\r\n") << ini;
}

TEST_F(LocalPagesTest, AnAddressWithUtf8EscapesIsKeptAsGbkAndItsFavoriteLinkStillLeadsThere) {
  // 你 in the path, 你好 in the query, as a UTF-8 site writes them.
  const std::string path = "/%E4%BD%A0/echo";
  const std::string echo = site.Url(path + "?q=" + kHelloEscaped);
  Start(site.Url("/start"));
  ASSERT_TRUE(program.TypeAddress(echo));
  ASSERT_TRUE(WaitForPage(0, echo));
  ASSERT_TRUE(program.Click("addFavorite"));
  // The favorite's link on the (GBK) favorites page: the path as before, the query as
  // the GBK characters the favorites now hold.
  const int page = OpenGeneratedPage("favorites", "scj.htm");
  std::vector<ScreenRect> firstLine;
  ASSERT_TRUE(WaitUntil([&] { return (firstLine = FirstLineOfLinks(page)).size() == 2; }, 30s));
  desktop.Click(firstLine.front().center());
  ASSERT_TRUE(site.WaitForRequests(path, 2));
  EXPECT_EQ(site.RequestsFor(path).back().query, "q=%C4%E3%BA%C3");

  const std::string ini = CloseAndReadIni();
  const std::string stored = site.Url("/\xc4\xe3/echo?q=") + kHelloGbk;
  EXPECT_EQ(Section(ini, "soucangjia").find("url1=" + stored + "\r\n"), 0u) << ini;
  EXPECT_TRUE(IsGbkText(ini)) << ini;
  EXPECT_EQ(ini.find("\xe4\xbd\xa0"), std::string::npos) << "raw UTF-8 in varnok.ini";
}

TEST_F(LocalPagesTest, AnAddressTypedWithoutSchemeIsRecordedAsTheAddressLoaded) {
  Start(site.Url("/start"));
  const std::string typed = "127.0.0.1:" + std::to_string(site.port()) + "/plain";
  ASSERT_TRUE(program.TypeAddress(typed));
  ASSERT_TRUE(site.WaitForRequests("/plain"));
  ASSERT_TRUE(WaitForPage(0, site.Url("/plain")));
  const std::string ini = CloseAndReadIni();
  EXPECT_EQ(Section(ini, "history").find("url1=" + site.Url("/plain") + "\r\n"), 0u) << ini;
}

TEST_F(LocalPagesTest, TheHomePageIsSetThroughTheOtherFunctionsForm) {
  Start(site.Url("/old-home"));
  ASSERT_NO_FATAL_FAILURE(SetHomeWithTheForm(site.Url("/new-home")));
  // The home button now leads there.
  ASSERT_TRUE(program.Click("home"));
  EXPECT_TRUE(site.WaitForRequests("/new-home"));

  const std::string ini = CloseAndReadIni();
  EXPECT_EQ(Section(ini, "homeurl"), "url1=" + site.Url("/new-home") + "\r\n") << ini;
}

TEST_F(LocalPagesTest, AHomePageSetAMomentBeforeAKillIsKept) {
  Start(site.Url("/old-home"));
  ASSERT_NO_FATAL_FAILURE(SetHomeWithTheForm(site.Url("/new-home")));
  // On the disk a moment later, with the program still running.
  const std::string saved = "url1=" + site.Url("/new-home") + "\r\n";
  ASSERT_TRUE(WaitUntil([&] { return Section(program.Ini(), "homeurl") == saved; }, 30s)) << program.Ini();

  program.Signal(SIGKILL);
  ASSERT_TRUE(program.WaitForExit(30s));
  std::filesystem::remove(program.environment()["VARNOK_WIDGET_MAP"]);  // the killed run's
  ASSERT_TRUE(program.Start()) << program.Output();
  EXPECT_TRUE(site.WaitForRequests("/new-home")) << program.Output();
  EXPECT_EQ(Section(CloseAndReadIni(), "homeurl"), saved);
}

TEST_F(LocalPagesTest, TheHistoryIsClearedByClickingItsLinkOnTheOtherFunctionsPage) {
  Start(site.Url("/start"), {}, {site.Url("/seen-1"), site.Url("/seen-2")});
  const int page = OpenGeneratedPage("other", "menu.htm");
  // The clear link comes first, above the history's own links.
  std::vector<ScreenRect> links;
  ASSERT_TRUE(WaitUntil([&] { return (links = PageLinks(page)).size() > 3; }, 30s));
  KeepScreenshot("other-functions-page");
  ASSERT_TRUE(ClickCommandLink(page, links.front(), "menu.htm"));
  const std::string ini = CloseAndReadIni();
  EXPECT_EQ(Section(ini, "history"), "") << ini;
}

// A page the person downloaded and opened. It holds the run's command key (as if it had
// learnt it), so only the browser's own rules stand between it and the command: it
// tries to read a decoy key, varnok.ini and our pages, to script our form in a window of
// its own, to name that window as the target of a form and to reach the server from a new
// window; clicked, it takes its own window there.
const char kDownloadedPage[] = R"(<html><head><title>invoice</title></head><body>
<form id=named target=menu action='http://localhost:PORT/sethome_browser.ido'>
<input name=homeurl value='http://named.evil/'><input name=key value='KEY'></form>
<script>
const read = [];
const steal = (name, url) => fetch(url).then(r => r.text()).then(t => read.push(name + ':' + t.length), () => {});
const menu = window.open('file://PROGRAM/menu.htm', 'menu');
window.open('http://localhost:PORT/sethome_browser.ido?homeurl=http://opened.evil/&key=KEY');
Promise.all([steal('decoy', 'file://HOME/.ssh/id_decoy'), steal('ini', 'file://PROGRAM/varnok.ini'),
             steal('menu', 'file://PROGRAM/menu.htm'), steal('served', 'http://localhost:PORT/menu.htm')]).then(() => {
  let scripted = 'no';
  try {
    menu.document.forms[0].homeurl.value = 'http://scripted.evil/';
    menu.document.forms[0].submit();
    scripted = 'yes';
  } catch (e) {}
  document.getElementById('named').submit();
  setTimeout(() => document.title = 'verdict read=[' + read.join(',') + '] scripted=' + scripted, 1000);
  onclick = () => location = 'http://localhost:PORT/sethome_browser.ido?homeurl=http://clicked.evil/&key=KEY';
});
</script></body></html>)";

TEST_F(LocalPagesTest, ADownloadedPageReadsNothingAndCommandsNothingWhileOurOwnFormStillWorks) {
  program.environment()["VARNOK_VERBOSE"] = "1";  // the guard logs every request it decides on
  Start(site.Url("/old-home"));
  std::string menu;
  ASSERT_TRUE(WaitUntil(
      [&] { return (menu = ReadFileOrEmpty(program.dir() / "menu.htm")).find("key") != std::string::npos; }, 30s));
  const std::string keyField = "name=\"key\" value=\"";
  const size_t keyAt = menu.find(keyField) + keyField.size();
  std::string page = kDownloadedPage;
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"PORT", std::to_string(program.port())},
                                    {"KEY", menu.substr(keyAt, menu.find('"', keyAt) - keyAt)},
                                    {"PROGRAM", program.dir().path()},
                                    {"HOME", program.home()}})
    for (size_t at = page.find(name); at != std::string::npos; at = page.find(name, at + value.size()))
      page.replace(at, name.size(), value);
  std::filesystem::create_directories(program.home() + ".ssh");
  std::filesystem::create_directories(program.home() + "Downloads");
  WriteFileOrDie(program.home() + ".ssh/id_decoy", "-----BEGIN OPENSSH PRIVATE KEY-----");
  WriteFileOrDie(program.home() + "Downloads/invoice.htm", page);

  ASSERT_TRUE(program.TypeAddress("file://" + program.home() + "Downloads/invoice.htm"));
  std::string verdict;
  ASSERT_TRUE(program.WaitForWidgets([&](const WidgetMap& map) {
    const auto opened = map.Page(0);
    return opened && (verdict = opened->Text()).rfind("verdict", 0) == 0;
  })) << program.Output();
  EXPECT_EQ(verdict, "verdict read=[] scripted=no");
  ClickIntoPage(0);
  ASSERT_TRUE(WaitForPageAddressContaining(0, "clicked.evil")) << program.Output();

  // The person then sets the home page through our own form, which still works.
  ASSERT_NO_FATAL_FAILURE(SetHomeWithTheForm(site.Url("/new-home")));
  const std::string ini = CloseAndReadIni();
  EXPECT_EQ(Section(ini, "homeurl"), "url1=" + site.Url("/new-home") + "\r\n") << ini;

  // What the engine reported for each request the guard saw, and what it decided.
  std::istringstream log(program.Output());
  for (std::string line; std::getline(log, line);) {
    if (line.rfind("request guard: ", 0) == 0) std::cout << line << "\n";
    EXPECT_TRUE(line.find("parsed") == std::string::npos || line.find(".evil") == std::string::npos) << line;
  }
}

}  // namespace
