/*
 * Drives the embedded browser library against the headless engine with GoogleTest and checks what
 * it visibly does. It covers runtime start and stop, hosted frames built from configuration XML,
 * navigation through the host's filter, page-opened and chrome windows, geometry, chrome
 * callbacks, downloads, printing and keys. Later suites call rule helpers directly with tables of
 * inputs: key actions and zoom steps, renderer crash counting, download folder lookup, window
 * cascading and proxy planning. Most tests build a LibraryFixture and wait for asynchronous engine
 * work through its Pump helpers, and some swap process-wide static hooks.
 */
#include "browserlib/api/wxHtmlCtrl.h"
#include "browserlib/frame/BrowserKeys.h"
#include "browserlib/frame/CBrowserImpl.h"
#include "browserlib/frame/CBrowserView.h"
#include "browserlib/frame/WindowPlacement.h"
#include "browserlib/runtime/EmbeddingRuntime.h"
#include "browserlib/runtime/engine/ProxyPlan.h"
#include "browserlib/runtime/engine/RendererCrashes.h"
#include "browserlib/runtime/engine/headless/HeadlessEngineView.h"
#include "browserlib/services/CPromptService.h"
#include "browserlib/services/DownloadFolder.h"
#include "browserlib/services/HelperAppLauncherDialog.h"
#include "tests/gui/BrowserTestSupport.h"
#include "tests/unit/TestSupport.h"

#include <climits>
#include <gtest/gtest.h>
#include <map>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/timer.h>

namespace {
// Finds the headless engine view embedded in the frame's CBrowserView by comparing parents as
// wxWindow pointers; nullptr when the engine holds no such view.
HeadlessEngineView* ViewOf(CBrowserFrame* frame, HeadlessBackend& engine) {
    for (HeadlessEngineView* view : engine.Views())
        if (view->Parent() == static_cast<wxWindow*>(frame->GetView()))
            return view;
    return nullptr;
}

// The size of wxHtmlCtrl's frame list, used to watch frames appear and go.
size_t FrameCount() {
    return wxHtmlCtrl::GetFrameList().size();
}
} // namespace

// Starts with the runtime down, where OnExit reports false. A forced failure must be logged at
// both levels, leave the depth at 0 and create no facade. The real start after it brings the depth
// to 1, and a second OnInit does not raise it, so a single OnExit brings the runtime down.
TEST(BrowserLibraryStartup, FailedRuntimeStartIsReportedAndNotUndone) {
    ASSERT_FALSE(EmbeddingRuntime::IsUp());
    EXPECT_FALSE(wxHtmlCtrl::OnExit()) << "no library to stop";
    EmbeddingRuntime::FailNextStart(true);
    LogCapture log;
    EXPECT_FALSE(wxHtmlCtrl::OnInit());
    EXPECT_TRUE(log.Contains("NS_InitEmbedding (windows) failed"));
    EXPECT_TRUE(log.Contains("theFacade->OnInit failed"));
    // The failed start must stop before this later step is reached.
    EXPECT_FALSE(log.Contains("OverrideComponents failed!"));
    EXPECT_EQ(EmbeddingRuntime::Depth(), 0) << "nothing to stop after a start that failed";
    EXPECT_EQ(MozillaFacade::Existing(), nullptr);

    ASSERT_TRUE(wxHtmlCtrl::OnInit());
    EXPECT_TRUE(wxHtmlCtrl::OnInit()) << "a second start finds the library up";
    EXPECT_EQ(EmbeddingRuntime::Depth(), 1);
    EXPECT_TRUE(wxHtmlCtrl::OnExit());
    EXPECT_FALSE(EmbeddingRuntime::IsUp());
}

// MainWindowRect gives the frame its 640 by 480 size, Resize with enable false gives no resize
// border and no maximise box, and BrowserWindowRect sizes the scrolled area.
TEST(BrowserLibrary, HostedFrameTakesItsGeometryAndOptionsFromTheConfiguration) {
    LibraryFixture lib;
    CBrowserFrame* frame =
        lib.CreateHosted("<object name=\"MainWindowRect\" class=\"configuration\" x=\"30\" "
                         "y=\"40\" dx=\"640\" dy=\"480\"/>"
                         "<object name=\"Resize\" class=\"configuration\" enable=\"false\" "
                         "center=\"true\" scrollbar=\"true\"/>"
                         "<object name=\"BrowserWindowRect\" class=\"configuration\" x=\"0\" "
                         "y=\"0\" dx=\"800\" dy=\"600\"/>");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(lib.host.inits, 1);
    EXPECT_TRUE(frame->IsHosted());
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetName(), "");
    EXPECT_FALSE(frame->Options().resizable);
    EXPECT_FALSE(frame->Options().sizebrowser)
        << "the application configuration never sizes the browser";
    EXPECT_TRUE(frame->Options().center);
    EXPECT_FALSE(frame->HasFlag(wxMAXIMIZE_BOX)) << "the hosted frame never has a maximise box";
    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(frame->GetSize(), wxSize(640, 480));
    // Scroll bars from the browser rectangle: 800 / 32 and 600 / 32 units.
    int ux = 0, uy = 0;
    frame->GetView()->GetVirtualSize(&ux, &uy);
    // 800 / 32 gives 25 whole units, but 600 / 32 is 18.75 and only 18 units count, so the virtual
    // height is 576, not 600.
    EXPECT_EQ(ux, 25 * 32);
    EXPECT_EQ(uy, 18 * 32);
    EXPECT_EQ(FrameCount(), 1u);
}

// A null configuration pointer is accepted: the frame keeps default geometry, stays resizable,
// takes the given name and is itself the control's frame.
TEST(BrowserLibrary, NullConfigurationGivesDefaultGeometryAndAResizableFrame) {
    LibraryFixture lib;
    wxHtmlCtrl* control =
        wxHtmlCtrl::createHostedBrowser(wxTheApp, lib.main, "plain", nullptr, &lib.host);
    ASSERT_NE(control, nullptr);
    auto* frame = dynamic_cast<CBrowserFrame*>(control);
    EXPECT_TRUE(frame->Options().resizable);
    EXPECT_TRUE(frame->Options().HasDefaultGeometry());
    EXPECT_TRUE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(control->GetName(), "plain");
    EXPECT_EQ(control->GetFrame(), frame);
}

// The host is given the veto "blocked". Both addresses reach the host's filter; the first loads
// and becomes the home address, the second is dropped, so only one completion is seen and the view
// stays on the start page.
TEST(BrowserLibrary, EveryNavigationPassesTheFilterAndItsVetoHolds) {
    LibraryFixture lib;
    lib.host.vetoes.push_back("blocked");
    CBrowserFrame* frame = lib.CreateHosted();
    HeadlessBackend::SetPage("http://app/start", HeadlessPage{"Start page"});
    frame->LoadURL("http://app/start");
    ASSERT_TRUE(lib.Pump([&] { return !lib.host.completed.empty(); }));
    EXPECT_EQ(lib.host.filtered.front(), "http://app/start")
        << "the very first navigation is asked too";
    EXPECT_EQ(lib.host.before.front(), "http://app/start");
    EXPECT_EQ(frame->GetTitle(), "Start page");
    EXPECT_EQ(frame->Options().url, "http://app/start")
        << "the first address becomes the home address";

    frame->LoadURL("http://app/blocked");
    // Nothing completes for a vetoed address, so the test waits a fixed 100 ms instead of for a
    // condition.
    LibraryFixture::PumpFor(100);
    EXPECT_EQ(lib.host.filtered.back(), "http://app/blocked");
    EXPECT_EQ(lib.host.completed.size(), 1u) << "a vetoed address is never loaded";
    EXPECT_EQ(ViewOf(frame, lib.Engine())->Url(), "http://app/start");
}

// The opener page asks for a 420 by 310 window that may not be resized. Its frame joins the list
// as "New window 0", inherits the hosted frame's host, is shown once its page titles it and keeps
// the requested size. A second page opens a vetoed address; the count settling back at 2 shows
// that window was destroyed, and the host sees no exit from it.
TEST(BrowserLibrary, PageWindowsAreRegisteredShownOnlyWhenTheirFirstAddressPasses) {
    LibraryFixture lib;
    lib.host.vetoes.push_back("forbidden");
    CBrowserFrame* hosted = lib.CreateHosted();
    HeadlessPage opener{"Opener"};
    opener.opensWindow = "http://app/popup";
    opener.openFeatures.hasSize = true;
    opener.openFeatures.width = 420;
    opener.openFeatures.height = 310;
    opener.openFeatures.resizable = false;
    HeadlessBackend::SetPage("http://app/opener", opener);
    HeadlessBackend::SetPage("http://app/popup", HeadlessPage{"Popup"});
    hosted->LoadURL("http://app/opener");
    ASSERT_TRUE(lib.Pump([] { return FrameCount() == 2; }));
    auto* popup = dynamic_cast<CBrowserFrame*>(wxHtmlCtrl::GetFrameList().back());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetName(), "New window 0");
    EXPECT_EQ(popup->Host(), static_cast<IMozillaHost*>(&lib.host))
        << "windows inherit the hosted frame's host";
    ASSERT_TRUE(lib.Pump([&] { return popup->GetTitle() == "Popup"; }));
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(popup->GetSize(), wxSize(420, 310)) << "the requested size becomes the frame size";
    EXPECT_FALSE(popup->HasFlag(wxMAXIMIZE_BOX)) << "not resizable: no maximise box";
    EXPECT_NE(ViewOf(popup, lib.Engine())->Opener(), nullptr) << "related to its opener";

    // A window whose first address the host takes over is destroyed unseen.
    HeadlessPage sneaky{"Sneaky"};
    sneaky.opensWindow = "http://app/forbidden";
    HeadlessBackend::SetPage("http://app/sneaky", sneaky);
    hosted->LoadURL("http://app/sneaky");
    // Waits until the vetoed popup address has reached the filter before the count is checked.
    ASSERT_TRUE(lib.Pump([&] {
        return !lib.host.filtered.empty() && lib.host.filtered.back() == "http://app/forbidden";
    }));
    ASSERT_TRUE(lib.Pump([] { return FrameCount() == 2; }));
    EXPECT_EQ(lib.host.exits, 0) << "only the hosted frame reports its end";
}

// The popup closes itself once loaded: the count rises to 2 and falls back to 1, and the frame
// left is the hosted one.
TEST(BrowserLibrary, AWindowClosedByItsPageIsDestroyedOutsideTheEngineCallback) {
    LibraryFixture lib;
    CBrowserFrame* hosted = lib.CreateHosted();
    HeadlessPage opener{"Opener"};
    opener.opensWindow = "http://app/closing";
    HeadlessPage closing{"Closing"};
    closing.closesSelf = true;
    HeadlessBackend::SetPage("http://app/opener", opener);
    HeadlessBackend::SetPage("http://app/closing", closing);
    hosted->LoadURL("http://app/opener");
    ASSERT_TRUE(lib.Pump([] { return FrameCount() == 2; }));
    ASSERT_TRUE(lib.Pump([] { return FrameCount() == 1; }));
    EXPECT_EQ(wxHtmlCtrl::GetFrameList().front(), static_cast<wxObject*>(hosted));
}

// With no hosted frame yet, chrome windows created straight through the facade use ZeroHost, both
// take the name "New window 0" and stay hidden. CHROME_ALL gives the first a maximise box. A null
// out-pointer is refused with NS_ERROR_NULL_POINTER. FindWindowByHwnd finds nothing for the main
// window and maps a frame's native handle back to that frame.
TEST(BrowserLibrary, ChromeWindowsBeforeAnyHostedFrameGetTheDoNothingHost) {
    LibraryFixture lib;
    MozillaFacade* facade = MozillaFacade::GetFacade();
    nsCOMPtr<nsIWebBrowserChrome> first, second;
    ASSERT_EQ(
        facade->CreateChromeWindow(nullptr, nsIWebBrowserChrome::CHROME_ALL, getter_AddRefs(first)),
        NS_OK);
    ASSERT_EQ(facade->CreateChromeWindow(nullptr, 0, getter_AddRefs(second)), NS_OK);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(FrameCount(), 2u);
    for (wxObject* entry : wxHtmlCtrl::GetFrameList()) {
        auto* frame = dynamic_cast<CBrowserFrame*>(entry);
        EXPECT_EQ(frame->GetName(), "New window 0");
        EXPECT_EQ(frame->Host(), static_cast<IMozillaHost*>(ZeroHost::Get()));
        EXPECT_FALSE(frame->IsShown()) << "shown only once a first address passes";
    }
    auto* resizable = dynamic_cast<CBrowserFrame*>(wxHtmlCtrl::GetFrameList().front());
    EXPECT_TRUE(resizable->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_EQ(facade->CreateChromeWindow(nullptr, 0, nullptr), NS_ERROR_NULL_POINTER);
    EXPECT_EQ(facade->FindWindowByHwnd(static_cast<wxWindow*>(lib.main)), nullptr);
    EXPECT_EQ(facade->FindWindowByHwnd(resizable->NativeHandle()), resizable);
}

// Three frames exist at shutdown. The two chrome references are dropped first, then OnExit takes
// down the facade and the runtime. The frames go at idle time, so exits is checked after pumping
// and counts only the hosted frame.
TEST(BrowserLibrary, ShutdownDestroysEveryFrameWhileHoldingTheLock) {
    auto lib = std::make_unique<LibraryFixture>();
    lib->CreateHosted();
    MozillaFacade* facade = MozillaFacade::GetFacade();
    nsCOMPtr<nsIWebBrowserChrome> a, b;
    facade->CreateChromeWindow(nullptr, 0, getter_AddRefs(a));
    facade->CreateChromeWindow(nullptr, 0, getter_AddRefs(b));
    ASSERT_EQ(FrameCount(), 3u);
    a = nullptr;
    b = nullptr;
    EXPECT_TRUE(wxHtmlCtrl::OnExit());
    EXPECT_EQ(MozillaFacade::Existing(), nullptr);
    LibraryFixture::PumpFor(100); // the frames go at idle time
    EXPECT_EQ(lib->host.exits, 1);
    EXPECT_FALSE(EmbeddingRuntime::IsUp());
}

// TempDirectory names a folder that does not exist, so the temporary folder becomes
// MozBrowserLibTemp in the working directory, which the test points at an empty TempDir and
// restores at the end. SetHTML succeeds there, yet the document content read back is empty.
TEST(BrowserLibrary, TempDirectoryFallsBackToTheWorkingDirectory) {
    LibraryFixture lib;
    TempDir cwd;
    const wxString previous = wxGetCwd();
    wxSetWorkingDirectory(cwd.path());
    CBrowserFrame* frame = lib.CreateHosted(
        "<object name=\"TempDirectory\" class=\"configuration\">/no/such/dir</object>");
    wxString directory;
    EXPECT_TRUE(MozillaFacade::GetFacade()->GetTempDirectory(directory));
    EXPECT_EQ(directory, cwd.path() + "/MozBrowserLibTemp");
    EXPECT_TRUE(wxDirExists(directory));
    EXPECT_TRUE(frame->SetHTML("<p>x</p>", nullptr));
    EXPECT_EQ(frame->GetDocumentContent(), "");
    wxSetWorkingDirectory(previous);
}

// The lambda centres the browser rectangle in a parent size and returns the engine view's
// resulting position.
TEST(BrowserGeometry, CentreBrowserInItsView) {
    LibraryFixture lib;
    CBrowserFrame* frame =
        lib.CreateHosted("<object name=\"BrowserWindowRect\" class=\"configuration\" x=\"0\" "
                         "y=\"0\" dx=\"800\" dy=\"600\"/>");
    CBrowserView* view = frame->GetView();
    HeadlessEngineView* engine = ViewOf(frame, lib.Engine());
    auto position = [&](wxSize parent, wxRect rect) {
        view->CentreBrowser(parent, rect);
        int x = -1, y = -1;
        engine->GetBounds(&x, &y, nullptr, nullptr);
        return wxPoint(x, y);
    };
    // (1000 - 800) / 2 = 100 and (700 - 600) / 2 = 50. A parent narrower or lower than the
    // rectangle gives 0 on that axis. A rectangle starting at x 100 in the 1000 wide parent lands
    // at 150, which equals (1000 - 800 + 100) / 2.
    EXPECT_EQ(position(wxSize(1000, 700), wxRect(0, 0, 800, 600)), wxPoint(100, 50));
    EXPECT_EQ(position(wxSize(700, 700), wxRect(0, 0, 800, 600)), wxPoint(0, 50));
    EXPECT_EQ(position(wxSize(700, 500), wxRect(0, 0, 800, 600)), wxPoint(0, 0));
    EXPECT_EQ(position(wxSize(1000, 700), wxRect(100, 0, 800, 600)), wxPoint(150, 50));
}

// Default options size the browser to the view: a 640 by 480 view gives an engine view of 656 by
// 480, sixteen pixels wider and no taller.
TEST(BrowserGeometry, SizeBrowserWidensTheBrowserBySixteenPixels) {
    LibraryFixture lib;
    MozillaFacade* facade = MozillaFacade::GetFacade();
    BrowserFrameOptions params; // sizebrowser by default
    CBrowserFrame* frame = facade->CreateNewBrowserFrame(lib.main, ZeroHost::Get(), params);
    ASSERT_NE(frame, nullptr);
    frame->Show();
    frame->GetView()->SetSize(640, 480);
    int w = 0, h = 0;
    ViewOf(frame, lib.Engine())->GetBounds(nullptr, nullptr, &w, &h);
    EXPECT_EQ(wxSize(w, h), wxSize(656, 480));
}

TEST(BrowserGeometry, HostedFrameWritesItsRectangleBack) {
    LibraryFixture lib;
    CBrowserFrame* frame =
        lib.CreateHosted("<object name=\"MainWindowRect\" class=\"configuration\" x=\"10\" "
                         "y=\"20\" dx=\"500\" dy=\"400\"/>");
    // The new size reaches the configuration only after the event loop runs, hence the pump; the
    // move is written back while the event is processed.
    frame->setSize(wxSize(610, 420));
    LibraryFixture::PumpFor(50);
    EXPECT_EQ(lib.config.GetMainWindowRect().GetSize(), wxSize(610, 420));
    wxMoveEvent move(wxPoint(33, 44));
    frame->GetEventHandler()->ProcessEvent(move);
    EXPECT_EQ(lib.config.GetMainWindowRect().GetPosition(), wxPoint(33, 44));
}

TEST(BrowserGlue, ChromeCallbacksReachTheFrame) {
    LibraryFixture lib;
    MozillaFacade* facade = MozillaFacade::GetFacade();
    BrowserFrameOptions params;
    CBrowserFrame* frame = facade->CreateNewBrowserFrame(lib.main, ZeroHost::Get(), params);
    CBrowserImpl* chrome = frame->GetView()->GetChrome();
    ASSERT_NE(chrome, nullptr);

    // Progress limits.
    chrome->OnProgressChange(nullptr, nullptr, 0, 0, 500, 0);
    // A maximum of 0 is reported as INT_MAX with the progress kept; a progress of 150 over a
    // maximum of 100 is held at 100.
    EXPECT_EQ(frame->Glue().LastProgress(), 500);
    EXPECT_EQ(frame->Glue().LastProgressMax(), INT_MAX);
    chrome->OnProgressChange(nullptr, nullptr, 0, 0, 150, 100);
    EXPECT_EQ(frame->Glue().LastProgress(), 100);
    EXPECT_EQ(frame->Glue().LastProgressMax(), 100);

    // Showing before the first navigation is decided does nothing.
    chrome->SetVisibility(true);
    EXPECT_FALSE(frame->IsShown());

    // An untitled frame leaves the caller's pointer alone.
    frame->SetTitle("");
    // A sentinel buffer shows whether GetTitle wrote to the pointer.
    PRUnichar sentinel[] = u"unchanged";
    PRUnichar* title = sentinel;
    chrome->GetTitle(&title);
    EXPECT_EQ(title, sentinel);
    chrome->SetTitle(u"Grüße");
    // These are the UTF-8 bytes of ü and ß. The final e is split into its own literal so it is not
    // read as a further hex digit of \x9f.
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("Gr\xc3\xbc\xc3\x9f"
                                                    "e"));

    // The page asks for a client size; the frame's borders are added.
    frame->Show();
    // The page asks for a 400 by 300 client area; the frame adds its borders, so its client size,
    // not its outer size, must match.
    chrome->SizeBrowserTo(400, 300);
    LibraryFixture::PumpFor(50);
    EXPECT_EQ(frame->GetClientSize(), wxSize(400, 300));

    // A sub-frame's location change is not the page's.
    HeadlessPage page{"With frames"};
    // The page loads one sub-frame, and the glue's current address must stay the outer page's.
    page.subframes = {"http://app/inner"};
    HeadlessBackend::SetPage("http://app/outer", page);
    frame->LoadURL("http://app/outer");
    ASSERT_TRUE(lib.Pump([&] { return frame->GetTitle() == "With frames"; }));
    EXPECT_EQ(frame->Glue().CurrentURI(), "http://app/outer");

    // Dimensions: position and size together, or one of them.
    chrome->SetDimensions(nsIEmbeddingSiteWindow::DIM_FLAGS_POSITION |
                              nsIEmbeddingSiteWindow::DIM_FLAGS_SIZE_OUTER,
                          5, 6, 300, 200);
    // Position and outer size set together are read back through position and inner size as the
    // same rectangle. A query with only the position flag and null out-pointers still succeeds.
    PRInt32 x = 0, y = 0, cx = 0, cy = 0;
    chrome->GetDimensions(nsIEmbeddingSiteWindow::DIM_FLAGS_POSITION |
                              nsIEmbeddingSiteWindow::DIM_FLAGS_SIZE_INNER,
                          &x, &y, &cx, &cy);
    EXPECT_EQ(wxRect(x, y, cx, cy), wxRect(5, 6, 300, 200));
    EXPECT_EQ(chrome->GetDimensions(nsIEmbeddingSiteWindow::DIM_FLAGS_POSITION, nullptr, nullptr,
                                    nullptr, nullptr),
              NS_OK)
        << "null out-pointers are skipped";
}

TEST(BrowserGlue, StopIsEnabledOnlyWhileADocumentLoads) {
    LibraryFixture lib;
    CBrowserFrame* frame = lib.CreateHosted();
    // Sends a UI update event for the command id to the view's handler and reads whether it was
    // enabled.
    auto enabled = [&](int id) {
        wxUpdateUIEvent event(id);
        frame->GetView()->GetEventHandler()->ProcessEvent(event);
        return event.GetEnabled();
    };
    // Before any load neither stop nor back is enabled. Stop follows the busy state, and print is
    // disabled while printing is in progress.
    EXPECT_FALSE(enabled(CBrowserFrame::ID_STOP));
    EXPECT_FALSE(enabled(CBrowserFrame::ID_BACK));
    frame->Glue().UpdateBusyState(true);
    EXPECT_TRUE(enabled(CBrowserFrame::ID_STOP));
    frame->Glue().UpdateBusyState(false);
    EXPECT_FALSE(enabled(CBrowserFrame::ID_STOP));
    EXPECT_TRUE(enabled(CBrowserFrame::ID_PRINT));
    frame->GetView()->SetPrinting(true);
    EXPECT_FALSE(enabled(CBrowserFrame::ID_PRINT));
    frame->GetView()->SetPrinting(false);

    // Two loads give a history to go back through. Back returns to one, which enables forward, and
    // home loads one again because the first address became the home address.
    frame->LoadURL("http://app/one");
    ASSERT_TRUE(lib.Pump([&] { return lib.host.completed.size() == 1; }));
    frame->LoadURL("http://app/two");
    ASSERT_TRUE(lib.Pump([&] { return lib.host.completed.size() == 2; }));
    EXPECT_TRUE(enabled(CBrowserFrame::ID_BACK));
    wxCommandEvent back(wxEVT_MENU, CBrowserFrame::ID_BACK);
    frame->GetEventHandler()->ProcessEvent(back);
    ASSERT_TRUE(lib.Pump([&] { return lib.host.completed.size() == 3; }));
    EXPECT_EQ(lib.host.completed.back(), "http://app/one");
    EXPECT_TRUE(enabled(CBrowserFrame::ID_FORWARD));
    wxCommandEvent home(wxEVT_MENU, CBrowserFrame::ID_HOME);
    frame->GetEventHandler()->ProcessEvent(home);
    ASSERT_TRUE(lib.Pump([&] { return lib.host.completed.size() == 4; }));
    EXPECT_EQ(lib.host.completed.back(), "http://app/one") << "home is the first address";
}

// The hosted frame's configuration refuses drags that start in the page but lets drops through,
// and both checks are logged. A frame made after SetHostConfig(nullptr) has no such hook, so its
// drags start.
TEST(BrowserGlue, DragsOutOfThePageAreRefusedWhenDragAndDropIsNotAllowed) {
    LibraryFixture lib;
    CBrowserFrame* frame = lib.CreateHosted(); // the application configuration never allows it
    HeadlessEngineView* view = ViewOf(frame, lib.Engine());
    LogCapture log;
    EXPECT_FALSE(view->UserStartsDrag());
    EXPECT_TRUE(view->UserDrops()) << "drops follow the engine";
    EXPECT_TRUE(log.Contains("AllowStartDrag"));
    EXPECT_TRUE(log.Contains("AllowDrop"));

    MozillaFacade* facade = MozillaFacade::GetFacade();
    BrowserFrameOptions params;
    facade->SetHostConfig(nullptr);
    CBrowserFrame* free = facade->CreateNewBrowserFrame(lib.main, ZeroHost::Get(), params);
    EXPECT_TRUE(ViewOf(free, lib.Engine())->UserStartsDrag()) << "no hook without a configuration";
}

// The file chooser hook is swapped for a captureless lambda, so the answer and the offered name
// live in statics. With a file in a TempDir as the answer, the attachment is offered under its own
// file name, saved there byte for byte and counted as a download rather than a completed page. An
// empty answer cancels: the second download is marked cancelled and saved nowhere.
TEST(BrowserDownloads, EveryDownloadGoesThroughTheSaveDialog) {
    LibraryFixture lib;
    CBrowserFrame* frame = lib.CreateHosted();
    TempDir dir;
    static wxString s_answer;
    static wxString s_offered;
    HelperAppLauncherDialog::s_chooseFile = [](const wxString& name) {
        s_offered = name;
        return s_answer;
    };
    HeadlessPage file{"report"};
    file.attachment = true;
    file.fileName = "report.txt";
    file.source = "the served bytes\n";
    HeadlessBackend::SetPage("http://app/report", file);

    s_answer = dir.File("saved.txt");
    frame->LoadURL("http://app/report");
    ASSERT_TRUE(lib.Pump([&] { return lib.Engine().Downloads().size() == 1; }));
    EXPECT_EQ(s_offered, "report.txt");
    EXPECT_EQ(ReadFile(dir.File("saved.txt")), "the served bytes\n");
    EXPECT_TRUE(lib.host.completed.empty()) << "a download is not a page";

    s_answer = "";
    frame->LoadURL("http://app/report");
    ASSERT_TRUE(lib.Pump([&] { return lib.Engine().Downloads().size() == 2; }));
    EXPECT_TRUE(lib.Engine().Downloads().back().cancelled);
    EXPECT_TRUE(lib.Engine().Downloads().back().savedTo.empty());
}

// Print runs a modal progress dialog. A five second timer ends any modal dialog still open and
// records that it fired, so a dialog the engine never closes fails the test rather than hanging
// it.
TEST(BrowserPrinting, ProgressDialogWaitsForTheEngineAndFailuresShowNone) {
    LibraryFixture lib;
    CBrowserFrame* frame = lib.CreateHosted();
    frame->LoadURL("http://app/page");
    ASSERT_TRUE(lib.Pump([&] { return !lib.host.completed.empty(); }));

    // A watchdog ends a dialog the engine never ends, so a fault fails instead of hanging.
    wxTimer watchdog;
    bool fired = false;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        fired = true;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(w); dialog && dialog->IsModal())
                dialog->EndModal(0);
    });
    watchdog.StartOnce(5000);
    frame->Print();
    watchdog.Stop();
    EXPECT_FALSE(fired) << "the engine's end of the job ends the progress dialog";
    EXPECT_FALSE(frame->GetView()->IsPrinting());

    // With the engine refusing the job no dialog opens, so the timer must not fire; the flag is
    // reset straight after for later tests.
    HeadlessEngineView::s_printSucceeds = false;
    watchdog.StartOnce(5000);
    frame->Print();
    watchdog.Stop();
    HeadlessEngineView::s_printSucceeds = true;
    EXPECT_FALSE(fired) << "a refused job shows no dialog at all";
    EXPECT_FALSE(frame->GetView()->IsPrinting());

    LogCapture log;
    frame->PrintPreview(true); // the engine has no preview: nothing happens
    EXPECT_FALSE(frame->GetView()->IsPrinting());
}

// Each row is a key name, its modifiers and whether a search is open, with the expected action.
// Escape ends a search only while one is on; Ctrl+A and Ctrl+C are left to the page.
TEST(BrowserKeyRules, TheKeysPeopleExpect) {
    using A = BrowserKeys::Action;
    const unsigned C = BrowserKeys::Ctrl, M = BrowserKeys::Alt, S = BrowserKeys::Shift;
    const struct {
        const char* name;
        unsigned modifiers;
        bool finding;
        A action;
    } cases[] = {
        {"f5", 0, false, A::Reload},        {"r", C, false, A::Reload},
        {"r", 0, false, A::None},           {"left", M, false, A::Back},
        {"right", M, false, A::Forward},    {"left", 0, false, A::None},
        {"left", C | M, false, A::None},    {"plus", C, false, A::ZoomIn},
        {"equal", C | S, false, A::ZoomIn}, {"kp_add", C, false, A::ZoomIn},
        {"minus", C, false, A::ZoomOut},    {"kp_subtract", C, false, A::ZoomOut},
        {"0", C, false, A::ZoomReset},      {"f", C, false, A::Find},
        {"f", 0, false, A::None},           {"f3", 0, false, A::FindNext},
        {"f3", S, false, A::FindPrevious},  {"g", C, false, A::FindNext},
        {"escape", 0, true, A::EndFind},    {"escape", 0, false, A::None},
        {"a", C, false, A::None},           {"c", C, false, A::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowserKeys::ActionFor(c.name, c.modifiers, c.finding), c.action)
            << c.name << " " << c.modifiers;
    // From 100 a step up gives 110 and a step down 90, while 300 and 30 move no further out. A
    // value between steps goes to the next step in the asked direction, so 105 gives 110 up and
    // 100 down, and a direction of 0 resets to 100.
    EXPECT_EQ(BrowserKeys::NextZoom(100, 1), 110);
    EXPECT_EQ(BrowserKeys::NextZoom(100, -1), 90);
    EXPECT_EQ(BrowserKeys::NextZoom(300, 1), 300);
    EXPECT_EQ(BrowserKeys::NextZoom(30, -1), 30);
    EXPECT_EQ(BrowserKeys::NextZoom(105, 1), 110) << "between steps: the next one";
    EXPECT_EQ(BrowserKeys::NextZoom(105, -1), 100);
    EXPECT_EQ(BrowserKeys::NextZoom(250, 0), 100);
}

TEST(BrowserGlue, BrowserKeysReachThePageUnlessTheConfigurationTurnsThemOff) {
    {
        LibraryFixture lib;
        CBrowserFrame* frame = lib.CreateHosted();
        HeadlessEngineView* view = ViewOf(frame, lib.Engine());
        // Two zoom presses take the page from 1.0 to 1.25 and the reset key brings it back to 1.0.
        // Keys with no browser action return false and stay with the page.
        EngineKey zoom{"plus", true, false, false};
        EXPECT_TRUE(view->PressKey(zoom));
        EXPECT_TRUE(view->PressKey(zoom));
        EXPECT_DOUBLE_EQ(view->Zoom(), 1.25);
        EXPECT_TRUE(view->PressKey(EngineKey{"0", true, false, false}));
        EXPECT_DOUBLE_EQ(view->Zoom(), 1.0);
        EXPECT_FALSE(view->PressKey(EngineKey{"a", false, false, false})) << "the page's own keys";
        EXPECT_FALSE(view->PressKey(EngineKey{"escape", false, false, false}))
            << "Escape is the page's unless a search is on";
    }
    {
        // With browserkeys false in MainWindowMode no browser key is taken, and the zoom does not
        // move.
        LibraryFixture lib;
        CBrowserFrame* frame = lib.CreateHosted(
            "<object name=\"MainWindowMode\" class=\"configuration\" browserkeys=\"false\"/>");
        HeadlessEngineView* view = ViewOf(frame, lib.Engine());
        EXPECT_FALSE(view->PressKey(EngineKey{"plus", true, false, false})) << "a kiosk";
        EXPECT_FALSE(view->PressKey(EngineKey{"f5", false, false, false}));
        EXPECT_DOUBLE_EQ(view->Zoom(), 1.0);
    }
}

// Times are in milliseconds. At 61000 the crash at 0 is more than a minute old, leaving two. At
// 70000 the crashes at 30000, 61000 and 70000 fall within one minute, so Record returns true and
// the count starts again from 0.
TEST(RendererCrashRules, ThreeWithinAMinuteAreNoPassingFault) {
    RendererCrashes crashes;
    EXPECT_FALSE(crashes.Record(0));
    EXPECT_FALSE(crashes.Record(30000));
    EXPECT_FALSE(crashes.Record(61000)) << "the first is out of the minute";
    EXPECT_TRUE(crashes.Record(70000));
    EXPECT_EQ(crashes.Recent(), 0) << "asked once, counted anew";
    EXPECT_FALSE(crashes.Record(71000));
}

// The prompt box hook answers yes and counts how often it is asked; the previous hook is put back
// at the end. The first crash only reloads the page, seen when its completion is logged again, and
// the third crash within a minute asks once.
TEST(BrowserGlue, ACrashedRendererIsReloadedAndThenTheUserIsAsked) {
    LibraryFixture lib;
    CBrowserFrame* frame = lib.CreateHosted();
    frame->LoadURL("http://localhost:8470/page");
    HeadlessEngineView* view = ViewOf(frame, lib.Engine());
    ASSERT_TRUE(LibraryFixture::Pump([&] { return view->Url() == "http://localhost:8470/page"; }));
    static int s_asked = 0;
    auto* previous = CPromptService::s_messageBox;
    CPromptService::s_messageBox = [](const wxString&, const wxString&, long, wxWindow*) {
        ++s_asked;
        return static_cast<int>(wxYES);
    };
    LogCapture log;
    view->CrashRenderer();
    ASSERT_TRUE(LibraryFixture::Pump([&] {
        return log.Contains("OnNavigateComplete: http://localhost:8470/page");
    })) << "the page comes back";
    EXPECT_TRUE(log.Contains("the page's renderer ended (crashed): the page is loaded again"));
    view->CrashRenderer();
    view->CrashRenderer();
    EXPECT_EQ(s_asked, 1) << "the third within a minute asks";
    CPromptService::s_messageBox = previous;
}

// Each row is the text of user-dirs.dirs, the environment value and the expected folder. $HOME
// expands to the given home, and comments and leading blanks are skipped. The last
// XDG_DOWNLOAD_DIR wins, and a folder from the file beats the environment. The environment fills
// in when the file names none, and with neither the result is empty.
TEST(DownloadFolderRules, TheDesktopsNameForItAsXdgUserDirReadsIt) {
    const struct {
        const char* userDirs;
        const char* environment;
        const char* folder;
    } cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "", "/home/ada/Downloads"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  "
         "XDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\n",
         "", "/home/ada/Herunterladen"},
        {"XDG_DOWNLOAD_DIR=\"/srv/incoming\"\n", "/elsewhere", "/srv/incoming"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "", "/home/ada/b"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/from/env", "/from/env"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadFolder::Named(c.userDirs, "/home/ada", c.environment), c.folder)
            << c.userDirs;
}

// HOME points at an empty TempDir, and XDG_CONFIG_HOME and XDG_DOWNLOAD_DIR are unset, so the
// user-dirs file written under .config is the only source. A named folder that does not exist
// gives home unless Find is asked to create it, and once made it is found. An empty file falls
// back to ~/Downloads.
TEST(DownloadFolderRules, AFolderThatDoesNotExistGivesTheHomeFolder) {
    TempDir home;
    wxString previousHome, previousConfig;
    wxGetEnv("HOME", &previousHome);
    const bool hadConfig = wxGetEnv("XDG_CONFIG_HOME", &previousConfig);
    wxSetEnv("HOME", home.path());
    wxUnsetEnv("XDG_CONFIG_HOME");
    wxUnsetEnv("XDG_DOWNLOAD_DIR");
    ASSERT_TRUE(wxFileName::Mkdir(home.File(".config"), 0755, wxPATH_MKDIR_FULL));
    home.Write(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    EXPECT_EQ(DownloadFolder::Find(), home.path()) << "no Downloads folder: home";
    EXPECT_EQ(DownloadFolder::Find(true), home.File("Downloads")) << "made for a download";
    EXPECT_EQ(DownloadFolder::Find(), home.File("Downloads"));
    home.Write(".config/user-dirs.dirs", "");
    EXPECT_EQ(DownloadFolder::Find(true), home.File("Downloads")) << "none named: ~/Downloads";
    wxSetEnv("HOME", previousHome);
    if (hadConfig)
        wxSetEnv("XDG_CONFIG_HOME", previousConfig);
}

// On a 1280 by 1024 screen a new window sits one 32 pixel step below and right of its opener. A
// window as large as the screen loses one step of size. One that would run off the screen goes to
// the corner, and taken top-left points push it further down the cascade. An opener partly off
// screen yields a window at the corner. Every result lies on screen and never shares the opener's
// top-left.
TEST(WindowPlacementRules, ANewWindowCascadesAndNeverLandsOnAnotherOne) {
    const wxRect screen(0, 0, 1280, 1024);
    const struct {
        wxRect opener;
        std::vector<wxPoint> taken;
        wxRect expected;
        const char* why;
    } cases[] = {
        {{100, 80, 800, 600}, {}, {132, 112, 800, 600}, "a step down and right"},
        {{0, 0, 1280, 1024},
         {},
         {32, 32, 1248, 992},
         "a window as large as the screen gives up a step"},
        {{500, 400, 800, 600}, {}, {0, 0, 800, 600}, "no room for the step: the corner"},
        {{100, 80, 800, 600},
         {{100, 80}, {132, 112}},
         {164, 144, 800, 600},
         "the next place is another window's: one more step"},
        {{32, 32, 1024, 768},
         {{32, 32}, {64, 64}, {96, 96}},
         {128, 128, 1024, 768},
         "past every window of a cascade"},
        {{-40, -40, 400, 300}, {}, {0, 0, 400, 300}, "an opener half off screen: on screen"},
    };
    for (const auto& c : cases) {
        const wxRect placed = WindowPlacement::Cascaded(c.opener, screen, c.taken);
        EXPECT_EQ(placed, c.expected) << c.why;
        EXPECT_TRUE(screen.Contains(placed)) << c.why;
        EXPECT_NE(placed.GetTopLeft(), c.opener.GetTopLeft()) << c.why;
    }
}

TEST(ProxyPlanRules, LoopbackIsNeverProxiedAndOtherAddressesKeepTheirProxy) {
    using Env = std::map<std::string, std::string>;
    // Builds a plan from a map of environment variables, where unset names read as an empty
    // string.
    const auto plan = [](const Env& env) {
        return ProxyPlan::FromEnvironment([&](const char* name) {
            const auto it = env.find(name);
            return it == env.end() ? std::string() : it->second;
        });
    };
    EXPECT_FALSE(plan({}).custom) << "nothing in the environment: the desktop's settings";

    // Even a proxy on loopback is kept as given, and ignoreHosts holds the loopback entries when
    // no no_proxy variable exists.
    const ProxyPlan dead =
        plan({{"http_proxy", "http://127.0.0.1:9"}, {"https_proxy", "http://127.0.0.1:9"}});
    EXPECT_TRUE(dead.custom);
    EXPECT_EQ(dead.httpProxy, "http://127.0.0.1:9");
    EXPECT_EQ(dead.httpsProxy, "http://127.0.0.1:9");
    EXPECT_EQ(dead.defaultProxy, "");
    EXPECT_EQ(dead.ignoreHosts, ProxyPlan::Loopback()) << "no no_proxy: loopback all the same";

    // NO_PROXY entries are trimmed of blanks and follow the loopback entries, with localhost,
    // already among them, not listed twice.
    const ProxyPlan upper = plan({{"HTTPS_PROXY", "http://proxy:3128"},
                                  {"NO_PROXY", " intranet.example, .corp ,localhost"}});
    EXPECT_EQ(upper.httpsProxy, "http://proxy:3128");
    EXPECT_EQ(upper.ignoreHosts, (std::vector<std::string>{"localhost", "127.0.0.0/8", "::1",
                                                           "intranet.example", ".corp"}));
    // The lower-case variable wins over the upper-case one. all_proxy fills the default proxy, and
    // no_proxy=* keeps the plan custom but with no HTTP proxy.
    EXPECT_EQ(plan({{"http_proxy", "http://a:1"}, {"HTTP_PROXY", "http://b:2"}}).httpProxy,
              "http://a:1")
        << "the lower-case one wins";
    EXPECT_EQ(plan({{"all_proxy", "socks5://s:1080"}}).defaultProxy, "socks5://s:1080");
    const ProxyPlan none = plan({{"http_proxy", "http://a:1"}, {"no_proxy", "*"}});
    EXPECT_TRUE(none.custom);
    EXPECT_EQ(none.httpProxy, "") << "no_proxy=*: nothing through a proxy";
}
