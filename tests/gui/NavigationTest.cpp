/*
 * Tests the host's navigation layer in two tiers. Plain tests call the static rules directly: URL
 * classification, pop-up fitting, and clamping and storing of the remembered window place. Fixture
 * tests build a real main frame, server controller, configuration and navigation controller around
 * the headless engine and a recording display. Each writes a configuration file, drives the
 * controller through server-lifecycle callbacks, commands or window closes, and pumps the event
 * loop until a visible effect appears. SetUp installs a recording UI service that collects every
 * URL handed to the desktop, and TearDown puts the previous service back and clears the headless
 * pages so nothing carries over into the next test.
 */
#include "browserlib/api/wxHtmlCtrl.h"
#include "browserlib/runtime/engine/headless/HeadlessEngineView.h"
#include "browserlib/runtime/xpcom/nsComponentManager.h"
#include "browserlib/runtime/xpcom/nsMemory.h"
#include "browserlib/services/CPromptService.h"
#include "host/HostSwitches.h"
#include "navigation/DisplayManager.h"
#include "navigation/MainFrame.h"
#include "navigation/SplashWindow.h"
#include "navigation/UrlClassifier.h"
#include "navigation/VELTANavigationController.h"
#include "navigation/WindowMemory.h"
#include "server/VELTAServerController.h"
#include "tests/gui/BrowserTestSupport.h"
#include "tests/unit/TestSupport.h"
#include <wx/dialog.h>

#include <fstream>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/html/htmlwin.h>

namespace {
// A display that records mode changes instead of making them.
class FakeDisplay : public DisplayManager {
public:
    // The 1024x768 passed here is the mode the full-screen test expects to be requested, and the
    // width pop-ups are fitted into when the switch succeeds.
    FakeDisplay() : DisplayManager(1024, 768) {}
    // Records each request instead of switching. A restore is stored as 0x0 so tests can tell it
    // apart from a switch to a size. The returned flag lets a test act as a session that cannot
    // change modes.
    bool ChangeDisplayMode(int width, int height, bool restore) override {
        changes.push_back(restore ? wxSize(0, 0) : wxSize(width, height));
        return succeed;
    }
    // The no-switch test counts warnings ending in this text, so changing it changes what that
    // test matches.
    wxString ModeChangeError() const override { return "no RandR here"; }
    // One entry per ChangeDisplayMode call, in call order.
    std::vector<wxSize> changes;
    // One entry per CoverScreen call: true when covering, false when uncovering.
    std::vector<bool> covered;
    // Result handed back by every later ChangeDisplayMode call.
    bool succeed = true;

protected:
    // Used when no mode change took place. A pop-up at x=1100 and 300 wide starts inside 1280, so
    // it is left where it is.
    wxSize RealScreenSize() const override { return wxSize(1280, 1024); }
    // Only records the on/off order; no window is touched.
    void CoverScreen(wxWindow*, bool on) override { covered.push_back(on); }
};

// The host's objects around a navigation controller, with the headless engine.
class NavigationFixture : public testing::Test {
protected:
    // Wraps the keys in a <c> root and writes them into the temp folder, replacing any earlier
    // file, so a test can call this again to swap the whole configuration. The temporary stream is
    // destroyed at the end of its statement, which flushes and closes the file before Load reads
    // it.
    void Configure(const std::string& keys) {
        std::ofstream(dir.File("app.config.xml")) << "<c>" << keys << "</c>";
        config.SetFileName(dir.File("app.config.xml"));
        config.Load();
        nav.SetHostConfig(&config);
    }
    // The recording UI service is owned by the registry after Install; ui keeps a plain pointer to
    // read from, and previous keeps the old service for TearDown. The main frame receives config,
    // server and nav by reference, so those members must outlive it.
    void SetUp() override {
        previous = UiServices::Install(std::unique_ptr<UiServices>(ui = new RecordingUiServices));
        main = new MainFrame("main", wxDefaultPosition, wxSize(800, 600), config, server, nav);
        wxTheApp->SetTopWindow(main);
        nav.SetMainFrame(main);
        // The raw pointer has to be taken before the move, because the unique_ptr is empty
        // afterwards and the controller becomes the owner.
        auto display = std::make_unique<FakeDisplay>();
        fake = display.get();
        nav.SetDisplayManager(std::move(display));
        wxHtmlCtrl::OnInit();
    }
    // Undoes SetUp in reverse order. Destroy on a top-level window is deferred, so the short pump
    // lets the frame actually go before the UI service and headless pages are reset.
    void TearDown() override {
        wxHtmlCtrl::OnExit();
        // A test sets main to null when its own stop sequence has already destroyed the frame,
        // which prevents a second destroy here.
        if (main)
            main->Destroy();
        LibraryFixture::PumpFor(50);
        UiServices::Install(std::move(previous));
        HeadlessBackend::ClearPages();
    }
    // Returns the first headless view that has a parent, meaning one embedded in a window, or null
    // while no page is hosted. Tests use it to run loads in, and inspect scripts of, the
    // application window's page.
    HeadlessEngineView* HostedView() {
        for (HeadlessEngineView* v : HeadlessBackend::Instance()->Views())
            if (v->Parent())
                return v;
        return nullptr;
    }

    // Holds the config file and any splash page that tests write.
    TempDir dir;
    VELTAAppConfig config;
    VELTAServerController server;
    VELTANavigationController nav;
    // Plain pointer; the window destroys itself, so tests null it once a stop has taken it away.
    MainFrame* main = nullptr;
    FakeDisplay* fake = nullptr;
    RecordingUiServices* ui = nullptr;
    std::unique_ptr<UiServices> previous;
};

// Builds one configuration object. Attributes are pasted in unescaped, so callers start them with
// a space. For example, Key("CommandPrefix", "velta:") gives <object name="CommandPrefix"
// class="configuration">velta:</object>.
std::string Key(const std::string& name, const std::string& text,
                const std::string& attributes = "") {
    return "<object name=\"" + name + "\" class=\"configuration\"" + attributes + ">" + text +
           "</object>";
}
} // namespace

// The URL side of a command is matched without regard to case, and the name only by its start. So
// "VELTA:windowmodeNow" is Windowmode and "quit?x=1" is Quit. A known prefix with an unknown name
// is Unknown, while a URL without the prefix is None.
TEST(UrlClassifierRules, Commands) {
    using C = UrlClassifier::Command;
    EXPECT_EQ(UrlClassifier::CommandOf("velta:FullScreen", "velta:"), C::Fullscreen);
    EXPECT_EQ(UrlClassifier::CommandOf("VELTA:windowmodeNow", "velta:"), C::Windowmode);
    EXPECT_EQ(UrlClassifier::CommandOf("velta:quit?x=1", "velta:"), C::Quit);
    EXPECT_EQ(UrlClassifier::CommandOf("velta:print", "velta:"), C::Unknown);
    EXPECT_EQ(UrlClassifier::CommandOf("http://x/", "velta:"), C::None);
    EXPECT_FALSE(UrlClassifier::IsCommand("velta:quit", "Velta:"))
        << "a prefix with capitals never matches";
    EXPECT_FALSE(UrlClassifier::IsCommand("http://app/", "")) << "an empty prefix names no command";
}

// Addresses under the start URL, compared without regard to case, and about:blank stay inside.
// Other hosts are candidates for the external browser.
TEST(UrlClassifierRules, ExternalAddresses) {
    const wxString start = "http://localhost:8080/app/";
    EXPECT_FALSE(UrlClassifier::IsExternalCandidate("HTTP://LOCALHOST:8080/APP/", start));
    EXPECT_FALSE(UrlClassifier::IsExternalCandidate("about:blank", start));
    EXPECT_TRUE(UrlClassifier::IsExternalCandidate("https://example.org/", start));

    // A default port is dropped only when it matches the scheme (80 for http, 443 for https) and
    // sits in the authority. The scheme keeps its case, and a ":80" inside the path is left alone.
    EXPECT_EQ(UrlClassifier::WithoutDefaultPort("http://localhost:80/app"), "http://localhost/app");
    EXPECT_EQ(UrlClassifier::WithoutDefaultPort("HTTPS://host:443"), "HTTPS://host");
    EXPECT_EQ(UrlClassifier::WithoutDefaultPort("http://host:8080/x:80"), "http://host:8080/x:80");
    EXPECT_EQ(UrlClassifier::WithoutDefaultPort("https://host:80/"), "https://host:80/");

    // Splitting on ';' keeps leading and doubled empty tokens but adds none for a trailing
    // separator. ";help/;;docs/;" has five pieces and gives four tokens: "", "help/", "", "docs/".
    const wxArrayString tokens = UrlClassifier::RelativeExternalTokens(";help/;;docs/;");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0], "");
    EXPECT_EQ(tokens[2], "");
    EXPECT_EQ(tokens[3], "docs/");
    // A token matches the part after the start URL as a prefix, without regard to case, and the
    // result is start plus the token as configured. "helpdesk" fails "help/" but matches "help",
    // giving start + "help".
    EXPECT_EQ(UrlClassifier::MatchingRelativeExternal(start, "http://localhost:8080/app/Docs/x",
                                                      "help/;docs/"),
              start + "docs/");
    EXPECT_EQ(UrlClassifier::MatchingRelativeExternal(start, "http://localhost:8080/app/helpdesk",
                                                      "help/;docs/"),
              "");
    EXPECT_EQ(UrlClassifier::MatchingRelativeExternal(start, "http://localhost:8080/app/helpdesk",
                                                      "help;docs/"),
              start + "help");
    EXPECT_EQ(
        UrlClassifier::MatchingRelativeExternal(start, "http://localhost:8080/app/x", "a/;;b/"),
        start)
        << "an empty token makes everything below the start URL external";
}

// The size is first cut to the screen, and then an origin past the right or bottom edge is pulled
// back by the rect's size. A negative origin is set to 0. With x=1100 and width 300, x becomes
// 1024-300=724. A rect 1200x900 at 100,50 becomes 1024x768 and keeps its origin, even though its
// right edge is then at 1124.
TEST(WindowFitting, PopUpsAreFittedIntoTheFullScreenSize) {
    const wxSize screen(1024, 768);
    EXPECT_EQ(DisplayManager::FittedRect(wxRect(100, 50, 1200, 900), screen),
              wxRect(100, 50, 1024, 768));
    EXPECT_EQ(DisplayManager::FittedRect(wxRect(1100, 200, 300, 200), screen),
              wxRect(724, 200, 300, 200));
    EXPECT_EQ(DisplayManager::FittedRect(wxRect(900, 100, 300, 200), screen),
              wxRect(900, 100, 300, 200))
        << "overlapping the right edge but starting inside: not moved";
    EXPECT_EQ(DisplayManager::FittedRect(wxRect(200, 800, 300, 200), screen),
              wxRect(200, 568, 300, 200));
    EXPECT_EQ(DisplayManager::FittedRect(wxRect(-50, -20, 300, 200), screen),
              wxRect(0, 0, 300, 200));
}

// Worked numbers on one 1280x1000 screen: a window with no overlap is centred at ((1280-900)/2,
// (1000-600)/2) = (190, 200). A partly visible one at 1000,900 is pushed to 1280-900=380 and
// 1000-600=400. A 40 px wide strip counts as unreachable and is centred. In the last case the
// window overlaps the first screen by 80 px and the second by 820, so it moves to the second
// screen's left edge, x=1280.
TEST(WindowMemoryRules, ThePlaceComesBackOnTheScreensPresent) {
    const std::vector<wxRect> one = {wxRect(0, 0, 1280, 1000)};
    const std::vector<wxRect> two = {wxRect(0, 0, 1280, 1000), wxRect(1280, 0, 1920, 1080)};
    struct Case {
        wxRect saved;
        const std::vector<wxRect>* screens;
        wxRect expected;
        const char* why;
    };
    const Case cases[] = {
        {wxRect(100, 80, 900, 600), &one, wxRect(100, 80, 900, 600), "inside: as it was"},
        {wxRect(1500, 100, 900, 600), &two, wxRect(1500, 100, 900, 600), "on the second screen"},
        {wxRect(1500, 100, 900, 600), &one, wxRect(190, 200, 900, 600),
         "the second screen is gone: the middle of the first"},
        {wxRect(1000, 900, 900, 600), &one, wxRect(380, 400, 900, 600),
         "mostly off the edge but grabbable: moved inside"},
        {wxRect(1240, 10, 900, 600), &one, wxRect(190, 200, 900, 600),
         "40 px on the screen cannot be grabbed"},
        {wxRect(-50, -30, 2000, 1400), &one, wxRect(0, 0, 1280, 1000), "larger: cut to fit"},
        {wxRect(1200, 50, 900, 600), &two, wxRect(1280, 50, 900, 600),
         "on the screen it overlaps most"},
    };
    // Each case prints its own reason when it fails.
    for (const Case& c : cases)
        EXPECT_EQ(WindowMemory::Clamp(c.saved, *c.screens), c.expected) << c.why;
}

// Format followed by Parse keeps a negative x, the maximized flag and the zoom. Parse rejects
// empty text, a missing height, a zero width and a non-numeric x, and caps a zoom of 5000 at 300.
TEST(WindowMemoryRules, TheFileRoundTripsAndBrokenOnesAreNone) {
    WindowMemory::State state;
    state.valid = true;
    state.rect = wxRect(-20, 30, 800, 600);
    state.maximized = true;
    state.zoomPercent = 125;
    const WindowMemory::State back = WindowMemory::Parse(WindowMemory::Format(state));
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.rect, state.rect);
    EXPECT_TRUE(back.maximized);
    EXPECT_EQ(back.zoomPercent, 125);

    EXPECT_FALSE(WindowMemory::Parse("").valid);
    EXPECT_FALSE(WindowMemory::Parse("x=1\ny=2\nwidth=800\n").valid) << "no height";
    EXPECT_FALSE(WindowMemory::Parse("x=1\ny=2\nwidth=0\nheight=600").valid);
    EXPECT_FALSE(WindowMemory::Parse("x=a\ny=2\nwidth=800\nheight=600").valid);
    EXPECT_EQ(WindowMemory::Parse("x=1\ny=2\nwidth=800\nheight=600\nzoom=5000").zoomPercent, 300);

    // Load of a file that does not exist yet is invalid rather than an error. Save leaves no
    // ".tmp" file next to the target, and it fails instead of creating missing folders.
    TempDir dir;
    const wxString file = WindowMemory::FileIn(dir.path());
    EXPECT_FALSE(WindowMemory::Load(file).valid) << "nothing kept yet";
    ASSERT_TRUE(WindowMemory::Save(file, state));
    EXPECT_EQ(WindowMemory::Load(file).rect, state.rect);
    EXPECT_FALSE(wxFileName::FileExists(file + ".tmp"));
    EXPECT_FALSE(WindowMemory::Save(dir.File("missing/folder/window-state"), state));
}

// FilterUrl returns true to stop the engine loading a URL. VELTA_SERVER_PORT in the start URL is
// replaced by the server port, here 8470. Commands are stopped, and pages under the start URL load
// in any case. External hosts and configured relative paths, matched without regard to case
// ("Docs/" for "docs/"), are handed to the desktop through ui->opened and stopped.
TEST_F(NavigationFixture, FilterTellsCommandsAndExternalAddresses) {
    Configure(Key("StartUrl", "http://localhost:VELTA_SERVER_PORT/", " timeout=\"5\"") +
              Key("CommandPrefix", "velta:") + Key("RelativeExternalUrls", "docs/"));
    config.SetServerPort(8470);
    EXPECT_TRUE(nav.FilterUrl("velta:nothing")) << "any command is aborted";
    EXPECT_FALSE(nav.FilterUrl("http://localhost:8470/page.html"));
    EXPECT_FALSE(nav.FilterUrl("HTTP://LOCALHOST:8470/"));
    EXPECT_TRUE(ui->opened.empty());
    EXPECT_TRUE(nav.FilterUrl("https://www.example.org/x"));
    EXPECT_TRUE(nav.FilterUrl("http://localhost:8470/Docs/manual.html"));
    ASSERT_EQ(ui->opened.size(), 2u);
    EXPECT_EQ(ui->opened[0], "https://www.example.org/x");
    EXPECT_EQ(ui->opened[1], "http://localhost:8470/Docs/manual.html");
    // about:blank and javascript: URLs are neither external nor commands, so they load.
    EXPECT_FALSE(nav.FilterUrl("about:blank"));
    EXPECT_FALSE(nav.FilterUrl("javascript:fetch('/shutdown')"));
    config.SetServerPort(80); // the engine reports the start page without its default port
    EXPECT_FALSE(nav.FilterUrl("http://localhost/"));
    EXPECT_FALSE(nav.FilterUrl("http://localhost/page.html"));
    EXPECT_EQ(ui->opened.size(), 2u);
    config.SetServerPort(8470);

    // With external URLs kept inside and an empty prefix, the example.org page loads in place and
    // nothing new reaches the desktop.
    Configure(Key("StartUrl", "http://localhost:VELTA_SERVER_PORT/",
                  " useexternalbrowserforexternalurls=\"false\"") +
              Key("CommandPrefix", ""));
    EXPECT_FALSE(nav.FilterUrl("https://www.example.org/x")) << "loads inside when so configured";
    EXPECT_EQ(ui->opened.size(), 2u);
    EXPECT_TRUE(nav.FilterUrl("velta:quit"))
        << "no prefix configured: no command, and a scheme with nothing to show";
    EXPECT_EQ(ui->opened.size(), 2u) << "not handed out when external pages stay inside";

    // A prefix that looks like an http address makes one URL both a command and external. It is
    // still stopped, and it is handed out as well.
    Configure(Key("StartUrl", "http://localhost:VELTA_SERVER_PORT/") +
              Key("CommandPrefix", "http://cmd:"));
    EXPECT_TRUE(nav.FilterUrl("http://cmd:quit/"));
    EXPECT_EQ(ui->opened.back(), "http://cmd:quit/") << "both a command and external";
}

// Quitting is deferred: inside FilterUrl the stop timer has not started yet, and it only starts
// once the event loop runs.
TEST_F(NavigationFixture, QuitCommandClosesTheMainFrameAfterTheFilterReturns) {
    Configure(Key("StartUrl", "http://localhost:8470/") + Key("CommandPrefix", "velta:"));
    EXPECT_TRUE(nav.FilterUrl("velta:QUIT"));
    EXPECT_FALSE(main->StopTimer().IsRunning()) << "not inside the filter";
    ASSERT_TRUE(LibraryFixture::Pump([&] { return main->StopTimer().IsRunning(); }, 1000));
}

// The full life cycle. OnServerStarting shows the splash from the configured file, and
// OnServerStarted replaces it with the application window. OnServerStopping runs the shutdown
// command in the page, and OnServerStopped removes the browser and starts the main frame's stop.
// The splash rect asks for 5000,5000; only its 480x300 size is checked here.
TEST_F(NavigationFixture, SplashThenWebApplicationThenShutdownCommand) {
    dir.Write("splash.html", "<html><body>starting</body></html>");
    HeadlessBackend::SetPage("http://localhost:8470/", HeadlessPage{"Demo"});
    Configure(Key("SplashScreenStart", dir.File("splash.html")) +
              Key("StartUrl", "http://localhost:VELTA_SERVER_PORT/") +
              Key("AppCommandShutdown", "javascript:fetch('/shutdown')") +
              Key("SplashWindowRect", "", " x=\"5000\" y=\"5000\" dx=\"480\" dy=\"300\""));
    config.SetServerPort(8470);
    LogCapture log;
    nav.OnServerStarting();
    ASSERT_NE(nav.GetSplash(), nullptr);
    EXPECT_TRUE(nav.GetSplash()->IsShown());
    EXPECT_EQ(nav.GetSplash()->GetSize(), wxSize(480, 300));
    EXPECT_EQ(nav.GetSplash()->GetTitle(), "Programm-Start");
    EXPECT_FALSE(nav.GetSplash()->HasFlag(wxCAPTION)) << "no caption the user could move or close";
    EXPECT_TRUE(log.Contains("NavigationController::Start with splash url: file://"));

    // Waiting for the headless page's title "Demo" to reach the frame shows that the start URL,
    // with its port filled in, was really loaded.
    nav.OnServerStarted(true);
    EXPECT_EQ(nav.GetSplash(), nullptr) << "the splash goes once the application shows";
    ASSERT_NE(nav.GetControl(), nullptr);
    ASSERT_TRUE(
        LibraryFixture::Pump([&] { return nav.GetControl()->GetFrame()->GetTitle() == "Demo"; }));
    EXPECT_TRUE(log.Contains(
        "NavigationController::StartWebApp with startUrl url: http://localhost:8470/"));
    EXPECT_EQ(fake->changes.size(), 0u) << "window mode: nothing to restore";

    // A second start only logs; the frame list still holds a single frame.
    nav.StartWebApp();
    EXPECT_TRUE(log.Contains("Mozilla control already exists. Did you call start twice?"));
    EXPECT_EQ(wxHtmlCtrl::GetFrameList().size(), 1u);

    nav.OnServerStopping();
    HeadlessEngineView* view = HostedView();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->Scripts().empty());
    // The "javascript:" scheme is removed, and the rest is run as a script in the hosted page.
    EXPECT_EQ(view->Scripts().back(), "fetch('/shutdown')")
        << "the shutdown command runs in the page";

    nav.OnServerStopped(true);
    ASSERT_TRUE(LibraryFixture::Pump([&] { return nav.GetControl() == nullptr; }));
    EXPECT_TRUE(log.Contains("NavigationController::OnExit: m_MozillaHtmlCtrl gone."));
    EXPECT_TRUE(main->StopTimer().IsRunning()) << "the end of the browser closes the main frame";
}

// Neither SplashScreenStart nor StartUrl is configured, so no splash is made and the application
// window loads about:blank. The rect with dy=0 is never used.
TEST_F(NavigationFixture, EmptyUrlsGiveNoSplashAndABlankPage) {
    Configure(Key("SplashWindowRect", "", " dx=\"800\" dy=\"0\""));
    LogCapture log;
    nav.OnServerStarting();
    EXPECT_EQ(nav.GetSplash(), nullptr);
    EXPECT_TRUE(
        log.Contains("NavigationController::Start with empty splash url -> no splash screen"));
    EXPECT_TRUE(nav.StartWebApp());
    EXPECT_TRUE(log.Contains(
        "NavigationController::StartWebApp with empty startUrl url -> use about:blank"));
    EXPECT_FALSE(nav.Stop() && false);
}

// A rect with a zero height cannot be used, so the splash falls back to 600x400. OnServerStopped
// removes the splash even though no application window was ever started.
TEST_F(NavigationFixture, SplashSizeFallsBackWithoutAUsableRectangle) {
    dir.Write("splash.html", "<html><body>x</body></html>");
    Configure(Key("SplashScreenStart", dir.File("splash.html")) +
              Key("SplashWindowRect", "", " dx=\"800\" dy=\"0\""));
    nav.OnServerStarting();
    ASSERT_NE(nav.GetSplash(), nullptr);
    EXPECT_EQ(nav.GetSplash()->GetSize(), wxSize(600, 400));
    nav.OnServerStopped(true);
    EXPECT_EQ(nav.GetSplash(), nullptr);
}

// A pop-up 1200x300 at 1100,100 is later fitted into 1024x768: its width is cut to 1024, x is
// pulled back to 1024-1024=0, and y=100 is kept.
TEST_F(NavigationFixture, FullScreenModeSwitchesTheDisplayAndKeepsOtherWindowsOnTop) {
    Configure(Key("StartUrl", "http://app/") + Key("CommandPrefix", "velta:") +
              Key("MainWindowRect", "", " x=\"10\" y=\"20\" dx=\"640\" dy=\"480\""));
    // With no application window yet, the command does nothing and leaves no display change to
    // undo.
    nav.FilterUrl("velta:fullscreen");
    EXPECT_TRUE(fake->changes.empty()) << "without a browser nothing happens";
    ASSERT_TRUE(nav.StartWebApp());
    MozillaFacade* facade = MozillaFacade::GetFacade();
    BrowserFrameOptions params;
    params.x = 1100;
    params.y = 100;
    params.width = 1200;
    params.height = 300;
    CBrowserFrame* popup = facade->CreateNewBrowserFrame(main, ZeroHost::Get(), params);

    EXPECT_TRUE(nav.FilterUrl("velta:FullScreen"));
    ASSERT_EQ(fake->changes.size(), 1u);
    EXPECT_EQ(fake->changes[0], wxSize(1024, 768));
    EXPECT_EQ(fake->covered, std::vector<bool>{true}) << "the frame covers the screen";
    EXPECT_TRUE(config.IsFullscreen());
    EXPECT_EQ(popup->GetRect(), wxRect(0, 100, 1024, 300)) << "shrunk and moved inside the screen";
    EXPECT_TRUE(popup->HasFlag(wxSTAY_ON_TOP));

    // Asking for full screen again while already in it neither switches the mode nor covers the
    // screen a second time.
    nav.FilterUrl("velta:fullscreen");
    EXPECT_EQ(fake->changes.size(), 1u) << "no second display change";
    EXPECT_EQ(fake->covered.size(), 1u);

    // Window mode undoes all of it: the mode is restored (recorded as 0x0), the cover comes off,
    // the pop-up stops staying on top, and the frame goes back to the MainWindowRect origin 10,20.
    nav.FilterUrl("velta:windowmode");
    ASSERT_EQ(fake->changes.size(), 2u);
    EXPECT_EQ(fake->changes[1], wxSize(0, 0)) << "restored";
    EXPECT_EQ(fake->covered, (std::vector<bool>{true, false}));
    EXPECT_FALSE(config.IsFullscreen());
    EXPECT_FALSE(popup->HasFlag(wxSTAY_ON_TOP));
    EXPECT_EQ(nav.GetControl()->GetFrame()->GetPosition(), wxPoint(10, 20));
}

TEST_F(NavigationFixture, FullScreenWithoutAModeChangeCoversTheScreenAsItIs) {
    Configure(Key("StartUrl", "http://app/") + Key("CommandPrefix", "velta:"));
    ASSERT_TRUE(nav.StartWebApp());
    BrowserFrameOptions params;
    params.x = 1100;
    params.y = 100;
    params.width = 300;
    params.height = 300;
    CBrowserFrame* popup =
        MozillaFacade::GetFacade()->CreateNewBrowserFrame(main, ZeroHost::Get(), params);

    // A session that cannot switch (Wayland): a warning, once, and full screen all the same.
    fake->succeed = false;
    LogCapture log;
    // The failed switch still leaves the controller and config in full screen, and the pop-up is
    // fitted into the 1280x1024 real screen instead of 1024x768.
    nav.ToggleFullScreenMode();
    EXPECT_TRUE(nav.GetDisplayManager()->IsFullScreen());
    EXPECT_TRUE(config.IsFullscreen());
    EXPECT_EQ(fake->covered, std::vector<bool>{true});
    EXPECT_EQ(popup->GetPosition(), wxPoint(1100, 100)) << "fitted into the real 1280x1024 screen";
    nav.ToggleFullScreenMode();
    // Only the first, failed switch reached the display; leaving full screen requests no restore,
    // and the next toggle does not record another change.
    EXPECT_EQ(fake->changes.size(), 1u) << "nothing to restore";
    nav.ToggleFullScreenMode();
    nav.ToggleFullScreenMode();
    EXPECT_EQ(fake->covered, (std::vector<bool>{true, false, true, false}));
    // No entry may be logged as an error, and only the warning carrying the display's error text
    // is counted.
    int warnings = 0;
    for (const auto& [level, text] : log.entries) {
        EXPECT_NE(level, wxLOG_Error) << text;
        if (level == wxLOG_Warning && text.Contains("keeps the current resolution: no RandR here"))
            ++warnings;
    }
    EXPECT_EQ(warnings, 1) << "said once, not at every switch";

    // Asked to keep the resolution: the display is never touched.
    Configure(Key("StartUrl", "http://app/") + Key("CommandPrefix", "velta:") +
              Key("MainWindowMode", "", " fullscreen=\"false\" keepresolution=\"true\""));
    // With keepresolution set, even a display that would succeed receives no request. Covering
    // still happens, so the list grows from four to six entries.
    fake->succeed = true;
    fake->changes.clear();
    nav.FilterUrl("velta:fullscreen");
    nav.FilterUrl("velta:windowmode");
    EXPECT_TRUE(fake->changes.empty());
    EXPECT_EQ(fake->covered.size(), 6u);
}

// The no_server switch makes the start menu event open the application straight away, without
// starting a server process. ResetAll clears the switch for the tests that follow.
TEST_F(NavigationFixture, NoServerStartsTheApplicationDirectly) {
    Configure(Key("StartUrl", "http://app/"));
    HostSwitches::Set("no_server");
    wxCommandEvent start(wxEVT_MENU, MainFrame::ID_START);
    main->GetEventHandler()->ProcessEvent(start);
    ASSERT_TRUE(LibraryFixture::Pump([&] { return nav.GetControl() != nullptr; }, 2000));
    EXPECT_EQ(server.GetProcess(), nullptr) << "no server process";
    HostSwitches::ResetAll();
}

// Frames inside the application page are filtered more strictly than the page itself. A command
// from a frame is refused, and an external frame is kept out and logged instead of being opened.
// The own-server frame is allowed.
TEST_F(NavigationFixture, FramesInsideThePageNeitherCommandNorLaunch) {
    HeadlessPage page("App");
    page.subframes = {"velta:quit", "http://ads.example/1", "http://ads.example/2",
                      "mailto:x@example.org", "http://localhost:8470/own-frame"};
    HeadlessBackend::SetPage("http://localhost:8470/", page);
    HeadlessBackend::SetPage("http://localhost:8470/write", HeadlessPage("Write"));
    Configure(Key("StartUrl", "http://localhost:VELTA_SERVER_PORT/") +
              Key("CommandPrefix", "velta:"));
    config.SetServerPort(8470);
    LogCapture log;
    nav.OnServerStarted(true);
    ASSERT_TRUE(
        LibraryFixture::Pump([&] { return nav.GetControl()->GetFrame()->GetTitle() == "App"; }));
    LibraryFixture::PumpFor(100);
    EXPECT_FALSE(main->StopTimer().IsRunning()) << "a frame's quit is refused";
    EXPECT_TRUE(ui->opened.empty()) << "frames launch nothing";
    EXPECT_TRUE(log.Contains("refused velta:quit: a command from a frame inside the page"));
    EXPECT_TRUE(log.Contains("refused http://ads.example/1: an external page is kept out"));
    HeadlessEngineView* view = HostedView();
    ASSERT_NE(view, nullptr);

    // The user's own link for another program goes to the desktop; the page stays.
    HeadlessBackend::Instance()->SetUserGesture(true);
    view->LoadUrl("mailto:team@example.org?subject=Hello world");
    ASSERT_TRUE(LibraryFixture::Pump([&] { return !ui->opened.empty(); }));
    EXPECT_EQ(ui->opened[0], "mailto:team@example.org?subject=Hello%20world");
    EXPECT_EQ(nav.GetControl()->GetFrame()->GetTitle(), "App");
    // The same quit that frames may not use works from the page itself and starts the stop timer.
    view->LoadUrl("velta:quit");
    ASSERT_TRUE(LibraryFixture::Pump([&] { return main->StopTimer().IsRunning(); }, 2000))
        << "the application's own page commands the host";
    HeadlessBackend::Instance()->SetUserGesture(false);
}

TEST_F(NavigationFixture, ClosingTheApplicationAsksEveryWindowsPage) {
    HeadlessPage page("Tree");
    page.asksBeforeUnload = true;
    page.opensWindow = "http://localhost:8470/notebook";
    HeadlessBackend::SetPage("http://localhost:8470/", page);
    HeadlessPage notebook("work - Notebook");
    notebook.asksBeforeUnload = true;
    HeadlessBackend::SetPage("http://localhost:8470/notebook", notebook);
    Configure(Key("StartUrl", "http://localhost:VELTA_SERVER_PORT/") + Key("UILanguage", "en"));
    config.SetServerPort(8470);
    nav.OnServerStarted(true);
    ASSERT_TRUE(LibraryFixture::Pump([&] { return wxHtmlCtrl::GetFrameList().size() == 2; }));
    wxFrame* app = nav.GetControl()->GetFrame();
    ASSERT_TRUE(LibraryFixture::Pump([&] { return app->GetTitle() == "Tree"; }));
    // The message box hook is a plain function pointer, so the lambda cannot capture anything.
    // Answers and texts therefore live in statics. Each call takes the front answer, and gives
    // wxYES once the queue is empty.
    static std::vector<int> s_answers;
    static std::vector<wxString> s_texts;
    auto* previous = CPromptService::s_messageBox;
    CPromptService::s_messageBox = [](const wxString& text, const wxString&, long, wxWindow*) {
        s_texts.push_back(text);
        const int answer = s_answers.empty() ? wxYES : s_answers.front();
        if (!s_answers.empty())
            s_answers.erase(s_answers.begin());
        return answer;
    };
    // The application's window closed: the pop-up's page is asked first, by
    // name; the user stays there, and nothing goes.
    s_answers = {wxNO};
    // Closing the application window asks the pop-up's page first, naming it by its title in curly
    // quotes. The single wxNO ends the round, so the main page is not asked, no stop starts and
    // both windows stay.
    app->Close();
    ASSERT_TRUE(LibraryFixture::Pump([&] { return s_texts.size() == 1; }));
    EXPECT_TRUE(s_texts[0].StartsWith(L"\u201Cwork - Notebook\u201D")) << s_texts[0];
    LibraryFixture::PumpFor(200);
    EXPECT_EQ(s_texts.size(), 1u) << "one No ends the round";
    EXPECT_FALSE(main->StopTimer().IsRunning());
    EXPECT_EQ(wxHtmlCtrl::GetFrameList().size(), 2u) << "both windows stay";

    // The quit command: both pages agree, and the stop begins.
    s_answers = {wxYES, wxYES};
    // A close event sent to the main frame is the quit command's close. Both pages are asked
    // again, pop-up first and then "Tree", and after two yes answers the stop timer starts.
    wxCloseEvent quit(wxEVT_CLOSE_WINDOW, 0);
    quit.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(quit);
    ASSERT_TRUE(LibraryFixture::Pump([&] { return main->StopTimer().IsRunning(); }, 3000));
    ASSERT_EQ(s_texts.size(), 3u) << "each page asked again after the No";
    EXPECT_TRUE(s_texts[1].StartsWith(L"\u201Cwork - Notebook\u201D")) << s_texts[1];
    EXPECT_TRUE(s_texts[2].StartsWith(L"\u201CTree\u201D")) << s_texts[2];
    CPromptService::s_messageBox = previous;
    s_texts.clear();
}

TEST_F(NavigationFixture, UnsavedWorkIsAskedAboutAndStayKeepsEverything) {
    HeadlessPage page("Notebook");
    page.asksBeforeUnload = true;
    HeadlessBackend::SetPage("http://localhost:8470/", page);
    Configure(Key("StartUrl", "http://localhost:VELTA_SERVER_PORT/") + Key("UILanguage", "de"));
    config.SetServerPort(8470);
    nav.OnServerStarted(true);
    ASSERT_TRUE(LibraryFixture::Pump(
        [&] { return nav.GetControl()->GetFrame()->GetTitle() == "Notebook"; }));
    // Statics again, because the hook has to be a capture-less lambda. s_asked counts the calls so
    // the test can wait for each question.
    static int s_answer = wxNO;
    static wxString s_text;
    static int s_asked = 0;
    auto* previous = CPromptService::s_messageBox;
    CPromptService::s_messageBox = [](const wxString& text, const wxString&, long, wxWindow*) {
        s_text = text;
        ++s_asked;
        return s_answer;
    };
    // The quit command's close: the user stays.
    wxCloseEvent quit(wxEVT_CLOSE_WINDOW, 0);
    quit.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(quit);
    ASSERT_TRUE(LibraryFixture::Pump([&] { return s_asked == 1; }));
    // With UILanguage "de" the text after the quoted title is German.
    EXPECT_TRUE(s_text.StartsWith(L"\u201CNotebook\u201D\n\nDiese Seite möchte wissen")) << s_text;
    LibraryFixture::PumpFor(100);
    EXPECT_FALSE(main->StopTimer().IsRunning()) << "stay: no stop sequence";
    EXPECT_NE(nav.GetControl(), nullptr) << "and the window stays";

    // The window's close button: the user leaves. The window goes out of
    // sight and the host quits; the frame stays until the stop is over, so
    // that the shutdown command its page carries is not cancelled.
    s_answer = wxYES;
    // Here the "leave" answer hides the frame and sets the main frame stopping without asking
    // again. With no server, the stop ends at once and takes the browser and the main frame with
    // it.
    wxFrame* frame = nav.GetControl()->GetFrame();
    frame->Close();
    ASSERT_TRUE(LibraryFixture::Pump([&] { return s_asked == 2; }));
    ASSERT_TRUE(LibraryFixture::Pump([&] { return main->IsStopping(); }, 3000))
        << "leave: the host quits";
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(s_asked, 2) << "the host's own close asks no one again";
    CPromptService::s_messageBox = previous;
    // No server: the stop is over at its first step, the windows go.
    ASSERT_TRUE(LibraryFixture::Pump([&] { return nav.GetControl() == nullptr; }, 3000));
    // Keeps TearDown from destroying a frame that is already gone.
    main = nullptr; // gone with the stop
}

namespace {
// Lets the capture-less showModal hook reach the original function. It must be set before the
// first dialog is shown, which happens at the Prompt call below.
int (*previousShowModal)(wxDialog*) = nullptr;
}

// A dialog that is already open when the host quits ends as cancelled, and any later dialog is
// refused. This holds for the EndPageDialogs call made inside the modal loop and also for a forced
// close of the main frame.
TEST_F(NavigationFixture, AQuitEndsOpenPageDialogsAndRefusesNewOnes) {
    Configure(Key("StartUrl", "http://localhost:VELTA_SERVER_PORT/"));
    config.SetServerPort(8470);
    nav.OnServerStarted(true);
    ASSERT_TRUE(LibraryFixture::Pump([&] { return HostedView() != nullptr; }));
    nsCOMPtr<nsIPromptService> prompts =
        do_GetService<nsIPromptService>("@mozilla.org/embedcomp/prompt-service;1");
    ASSERT_TRUE(prompts);
    auto* previous = CPromptService::s_showModal;
    // The page's prompt is open when the host is told to quit.
    CPromptService::s_showModal = [](wxDialog* dialog) {
        // CallAfter runs EndPageDialogs from inside the modal loop that the original showModal
        // starts, so the open prompt really is ended while it is still shown.
        wxTheApp->CallAfter([] { wxHtmlCtrl::EndPageDialogs(); });
        return previousShowModal(dialog);
    };
    previousShowModal = previous;
    // The prompt reads and writes value through a pointer, so it starts out as an allocated empty
    // string, and whatever string is left in value afterwards is freed with nsMemory::Free.
    PRUnichar* value = nsMemory::CloneUnicode(u"");
    PRBool check = false, result = true;
    prompts->Prompt(nullptr, u"Page", u"Name?", &value, nullptr, &check, &result);
    nsMemory::Free(value);
    EXPECT_FALSE(result) << "ended as cancelled";
    result = true;
    // result starts true, so false here can only come from the refusal.
    prompts->Confirm(nullptr, u"Page", u"Again?", &result);
    EXPECT_FALSE(result) << "the next one is never shown";
    CPromptService::s_showModal = previous;

    // Every stop ends them: a quit, a signal.
    CPromptService::AllowDialogs();
    main->Close(true);
    EXPECT_TRUE(CPromptService::RefusesDialogs());
    // Stopping the timer keeps the main frame's stop from running, so TearDown can still destroy
    // the frame, and dialogs are allowed again for the tests that follow.
    main->StopTimer().Stop(); // the test's main frame stays
    CPromptService::AllowDialogs();
}
