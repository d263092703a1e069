#include <signal.h>

#include "DesktopTest.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;

namespace {

// An https site on 127.0.0.1 whose certificate nobody signed but itself, served from
// files by openssl's own test server.
class SelfSignedSite {
 public:
  explicit SelfSignedSite(const std::string& page) {
    WriteFileOrDie(dir_ / "page.html", page);
    ChildProcess keys({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                       dir_ / "key.pem", "-out", dir_ / "cert.pem", "-subj", "/CN=localhost", "-days", "2"});
    keys.WaitForExit(60s);
    // On a port the system picks, which the server names once it listens.
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/openssl", "s_server", "-WWW", "-accept", "127.0.0.1:0", "-cert",
                                 dir_ / "cert.pem", "-key", dir_ / "key.pem"},
        std::map<std::string, std::string>{}, dir_.path());
    WaitUntil(
        [this] {
          const std::string output = server_->Output();
          const size_t at = output.find("ACCEPT 127.0.0.1:");
          if (at != std::string::npos) port_ = std::atoi(output.c_str() + at + 17);
          return port_ > 0;
        },
        60s);
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/page.html"; }

 private:
  TempDir dir_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> server_;
};

// What the browser does for a page beyond showing it: login prompts, find, zoom,
// untrusted certificates and a renderer that ended.
class PageDutiesTest : public DesktopTest {
 protected:
  // The overlay `name` over page `index` ("page.0.find"), once it shows.
  std::optional<WidgetMap::Entry> WaitForOverlay(const std::string& name, const std::string& text = "") {
    std::optional<WidgetMap::Entry> found;
    program.WaitForWidgets([&](const WidgetMap& map) {
      found = map.Find(name);
      return found && found->Has("visible") && found->Text().find(text) != std::string::npos;
    });
    return found && found->Text().find(text) != std::string::npos ? found : std::nullopt;
  }
  bool WaitForOverlayGone(const std::string& name) {
    return program.WaitForWidgets([&](const WidgetMap& map) { return !map.Find(name); });
  }
};

TEST_F(PageDutiesTest, ASiteAskingForAPasswordGetsWhatIsTypedIntoThePrompt) {
  site.Protect("/private", "Staff only", "ann:s3cret");
  Start(site.Url("/start"));
  ASSERT_TRUE(program.TypeAddress(site.Url("/private")));
  ASSERT_NE(WaitForProgramWindow("^登录$"), 0u) << program.Output();
  KeepScreenshot("login-prompt");
  desktop.Type("ann");
  desktop.Key("Tab");
  desktop.Type("wrong");
  desktop.Key("Return");
  // Refused: asked again, the user name kept and the password field ready.
  ASSERT_TRUE(site.WaitForRequests("/private", 2));
  ASSERT_TRUE(WaitUntil([&] { return !desktop.FindWindows(program.pid(), "^登录$").empty(); }, 60s));
  desktop.Type("s3cret");
  desktop.Key("Return");
  ASSERT_TRUE(WaitForPage(0, site.Url("/private"))) << program.Output();
  EXPECT_NE(site.RequestsFor("/private").back().head.find("Authorization: Basic YW5uOnMzY3JldA=="), std::string::npos);
  EXPECT_EQ(program.Widgets().Find("address")->Text(), site.Url("/private"));
  // Typed into the address itself, the password reaches the site but no list.
  const std::string typed = "http://ann:s3cret@127.0.0.1:" + std::to_string(site.port()) + "/private?typed";
  ASSERT_TRUE(program.TypeAddress(typed));
  ASSERT_TRUE(site.WaitForRequests("/private", 4));
  EXPECT_TRUE(program.WaitForWidgets(
      [](const WidgetMap& map) { return map.Find("address")->Text().find("s3cret") == std::string::npos; }));
  EXPECT_EQ(CloseAndReadIni().find("s3cret"), std::string::npos);
}

TEST_F(PageDutiesTest, CtrlFFindsAndCountsAndEscapeClosesTheBar) {
  site.Page("/fruit", "<html><body><p>apple banana</p><p>apple cherry</p><p>apple</p></body></html>");
  Start(site.Url("/fruit"));
  ClickIntoPage(0);
  desktop.Key("ctrl+f");
  ASSERT_TRUE(WaitForOverlay("page.0.find"));
  desktop.Type("apple");
  ASSERT_TRUE(WaitForOverlay("page.0.find", "第 1 个，共 3 个"));
  KeepScreenshot("find-bar");
  const std::pair<const char*, const char*> steps[] = {
      {"Return", "第 2 个"}, {"F3", "第 3 个"}, {"shift+Return", "第 2 个"}, {"shift+F3", "第 1 个"}};
  for (const auto& [key, shown] : steps) {
    desktop.Key(key);
    EXPECT_TRUE(WaitForOverlay("page.0.find", shown)) << key;
  }
  desktop.Key("Escape");
  EXPECT_TRUE(WaitForOverlayGone("page.0.find"));
}

TEST_F(PageDutiesTest, ZoomKeysAndTheWheelChangeAndRestoreThePageSize) {
  site.Page("/block", "<html><body style='margin:0'><div style='width:200px;height:100px;background:#00c800'>"
                      "</div></body></html>");
  Start(site.Url("/block"));
  const auto isGreen = [](const Rgb& c) { return c.green > 180 && c.red < 40 && c.blue < 40; };
  const auto blockWidth = [&] {
    const auto view = program.Widgets().PageView(0);
    const auto screen = desktop.Screenshot();
    const auto groups = view && screen ? screen->FindGroups(view->rect, isGreen) : std::vector<ScreenRect>{};
    return groups.empty() ? 0 : groups.front().width;
  };
  ASSERT_TRUE(WaitUntil([&] { return blockWidth() > 0; }, 60s));
  const int natural = blockWidth();
  ClickIntoPage(0);
  const std::pair<const char*, int> steps[] = {{"ctrl+plus", 110}, {"ctrl+KP_Add", 125}, {"ctrl+minus", 110},
                                               {"ctrl+0", 100},    {"ctrl+KP_Subtract", 90}, {"wheel-up", 100}};
  for (const auto& [key, zoom] : steps) {
    if (std::string(key) == "wheel-up")
      desktop.Run({"xdotool", "keydown", "ctrl", "click", "4", "keyup", "ctrl"});
    else
      desktop.Key(key);
    EXPECT_TRUE(program.WaitForWidgets(
        [&](const WidgetMap& map) { return map.Page(0)->Value("zoom") == std::to_string(zoom); }))
        << key;
    EXPECT_TRUE(WaitForOverlay("page.0.zoom", std::to_string(zoom) + "%")) << key;
    EXPECT_TRUE(WaitUntil([&] { return std::abs(blockWidth() - natural * zoom / 100) <= 3; }, 30s))
        << key << ": " << blockWidth() << " pixels wide";
  }
}

TEST_F(PageDutiesTest, AnUntrustedCertificateIsExplainedAndPassedOnlyWhenAsked) {
  SelfSignedSite secure("<html><head><title>secured</title></head><body>inside</body></html>");
  Start(site.Url("/start"));
  ASSERT_TRUE(program.TypeAddress(secure.Url()));
  const auto notice = WaitForOverlay("page.0.certificate", "不受信任");
  ASSERT_TRUE(notice) << program.Output();
  EXPECT_NE(notice->Text().find("127.0.0.1"), std::string::npos) << notice->Text();
  KeepScreenshot("certificate-page");
  // Enter takes the default, back: the page before stays.
  desktop.Key("Return");
  EXPECT_TRUE(WaitForOverlayGone("page.0.certificate"));
  EXPECT_TRUE(WaitForPage(0, site.Url("/start")));
  // Asked to go on, the page loads, and later visits of the host go straight there.
  ASSERT_TRUE(program.TypeAddress(secure.Url()));
  ASSERT_TRUE(WaitForOverlay("page.0.certificate"));
  ASSERT_TRUE(program.Click("page.0.certificate.proceed"));
  EXPECT_TRUE(WaitForPage(0, secure.Url())) << program.Output();
  ASSERT_TRUE(program.TypeAddress(site.Url("/between")));
  ASSERT_TRUE(WaitForPage(0, site.Url("/between")));
  ASSERT_TRUE(program.TypeAddress(secure.Url()));
  EXPECT_TRUE(WaitForPage(0, secure.Url()));
  EXPECT_FALSE(program.Widgets().Find("page.0.certificate"));
}

TEST_F(PageDutiesTest, APageWhoseRendererEndedSaysSoAndReloadsWhileTheOthersStay) {
  Start(site.Url("/victim"));
  // Another site in a second page window, drawn by a process of its own.
  ASSERT_TRUE(program.Click("address"));
  desktop.Key("ctrl+a");
  desktop.Type("http://localhost:" + std::to_string(site.port()) + "/bystander");
  ASSERT_TRUE(program.Click("go"));
  ASSERT_TRUE(WaitForPageCount(2));
  ASSERT_TRUE(WaitForPageAddressContaining(1, "/bystander"));
  const int victim = std::stoi(program.Widgets().Page(0)->Value("renderer"));
  const int bystander = std::stoi(program.Widgets().Page(1)->Value("renderer"));
  ASSERT_GT(victim, 0);
  ASSERT_NE(victim, bystander);
  kill(victim, SIGKILL);  // as the kernel does when memory runs out
  ASSERT_TRUE(WaitForOverlay("page.0.crashed", "重新加载"));
  KeepScreenshot("crashed-page");
  EXPECT_FALSE(program.Widgets().Find("page.1.crashed"));
  EXPECT_EQ(kill(bystander, 0), 0);
  ASSERT_TRUE(program.Click("page.0.crashed.reload"));
  EXPECT_TRUE(site.WaitForRequests("/victim", 2));
  EXPECT_TRUE(WaitForOverlayGone("page.0.crashed"));
  EXPECT_TRUE(WaitForPage(0, site.Url("/victim")));
}

}  // namespace
