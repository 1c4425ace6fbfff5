/*
 * Ties the browser window to the server's lifecycle. Server start shows the splash and then
 * creates the hosted control and loads the start page, while server stop shows the end page and
 * closes the windows. Before each load it pushes settings built from the host configuration into
 * wxHtmlCtrl's static calls: routed schemes, document rules, permissions and trusted certificates.
 * Links and files from the desktop wait in m_toOpen until the first document completes. The
 * window's place, maximized state and zoom are stored in a file beside the log and restored at the
 * next start.
 */
#include "navigation/NavigationController.h"

#include "navigation/NavigationPolicy.h"

#include "config/HostConfig.h"
#include "config/LogFilePath.h"
#include "navigation/DisplayManager.h"
#include "navigation/MainFrame.h"
#include "navigation/OpenRequest.h"
#include "navigation/SplashWindow.h"
#include "navigation/UrlClassifier.h"
#include "navigation/WebUrl.h"
#include "navigation/X11DisplayManager.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/log.h>

NavigationController::NavigationController() = default;

NavigationController::~NavigationController() = default;

// Ownership passes to this object. Without a display manager, SetFullScreenMode does nothing.
void NavigationController::SetDisplayManager(std::unique_ptr<DisplayManager> manager) {
    m_display = std::move(manager);
}

void NavigationController::OnServerStarting() {
    Start();
}

// The first start creates the control through StartWebApp. A start while the control already
// exists counts as a restart, so the existing pages are kept.
void NavigationController::OnServerStarted(bool) {
    if (m_MozillaHtmlCtrl) {
        OnServerRestarted();
        return;
    }
    StartWebApp();
}

void NavigationController::OnServerRestarted() {
    TrustServerCertificate(); // a server may make a new one when it starts again
    wxString url = m_hostConfig ? m_hostConfig->GetStartUrl() : wxString();
    if (m_hostConfig)
        m_hostConfig->ResolveUrl(url);
    // m_startUrl holds the address that PermissionsFor stored at the last load. If the resolved
    // start address is unchanged, nothing is reloaded.
    if (url == m_startUrl) {
        // The pages keep what they hold and retry their requests themselves.
        wxLogMessage(wxS("NavigationController: the server answers again; the pages carry on"));
        return;
    }
    wxLogMessage(wxS("NavigationController: the server answers again at another address; the "
                     "start page is loaded: %s"),
                 url);
    // PermissionsFor also stores the new address in m_startUrl, so a later restart at this same
    // address takes the branch above.
    wxHtmlCtrl::SetPermissions(PermissionsFor(url));
    wxHtmlCtrl::KeepDocumentsTo(NavigationPolicy::DocumentRules(PolicySettings()));
    LogConsolesOf(url);
    m_MozillaHtmlCtrl->LoadURL(url);
}

void NavigationController::LogConsolesOf(const wxString& startUrl) {
    // The application's pages and its sign-ins write their consoles to the log.
    wxArrayString logged;
    // The start page comes first, followed by each sign-in origin. All of them go to the engine in
    // a single call.
    logged.push_back(startUrl);
    const NavigationPolicy::Settings settings = PolicySettings();
    for (const wxString& origin : settings.signIn.Origins())
        logged.push_back(origin);
    wxHtmlCtrl::LogConsoleOf(logged);
}

void NavigationController::TrustServerCertificate() {
    // Does nothing without a configuration or a configured certificate.
    if (!m_hostConfig || m_hostConfig->GetServerCertificatePem().empty())
        return;
    // The server's pages are trusted with the certificate its checks accepted,
    // on the host the pages use and the one the checks use.
    wxString start = m_hostConfig->GetStartUrl(), status = m_hostConfig->GetServerUrl();
    m_hostConfig->ResolveUrl(start);
    m_hostConfig->ResolveUrl(status);
    // Both the start URL and the status URL are checked. Only https addresses get the certificate,
    // so http or non-web URLs are skipped.
    for (const wxString& url : {start, status}) {
        const WebUrl web(url);
        if (web.IsWeb() && web.Scheme() == wxS("https"))
            wxHtmlCtrl::TrustCertificate(web.Host(), m_hostConfig->GetServerCertificatePem());
    }
}

void NavigationController::OnServerStopping() {
    // Set before Stop, so that the stop's own end page does not open queued entries in
    // OnDocumentComplete or OpenNext, and so that OnServerStopped treats the end as asked for.
    m_stopAsked = true;
    Stop();
}

void NavigationController::OnServerStopped(bool byItself) {
    // An unasked end while the browser is open and not closing goes to the main frame, and the
    // windows stay. Every other end closes the windows.
    if (byItself && !m_stopAsked && m_MozillaHtmlCtrl && !m_MozillaHtmlCtrl->IsClosing() &&
        m_mainFrame) {
        // Not inside the process-end callback: the message box runs a loop.
        MainFrame* frame = m_mainFrame;
        frame->CallAfter([frame] { frame->OnServerEndedUnasked(); });
        return;
    }
    CloseWindows();
    // The server obeyed an asked stop. The frame is told, so its stop timer can tick sooner.
    if (byItself && m_stopAsked && m_mainFrame)
        m_mainFrame->OnServerEndedDuringStop();
}

void NavigationController::CloseWindows() {
    if (m_splash) {
        m_splash->Destroy();
        m_splash = nullptr;
    }
    if (m_MozillaHtmlCtrl)
        m_MozillaHtmlCtrl->GetFrame()->Destroy();
    // Windows go at idle time; a process end alone does not bring one about.
    wxWakeUpIdle();
}

bool NavigationController::Start() {
    wxString url = m_hostConfig->GetSplashScreenStart();
    m_hostConfig->ResolveUrl(url);
    // An empty splash address after resolving means no splash, and the method still reports
    // success.
    if (url.empty()) {
        wxLogMessage(wxS("NavigationController::Start with empty splash url -> no splash screen"));
        return true;
    }
    wxLogMessage(wxS("NavigationController::Start with splash url: %s"), url);
    m_splash = new SplashWindow(url, wxS("Programm-Start"));
    wxSize size(600, 400);
    const wxRect& rect = m_hostConfig->GetSplashWindowRect();
    // The configured rectangle is used only when both sides are positive. For example, 0x300 keeps
    // the default 600x400.
    if (rect.width > 0 && rect.height > 0)
        size = rect.GetSize();
    m_splash->ShowSplash(size);
    return true;
}

NavigationPolicy::Settings NavigationController::PolicySettings() const {
    NavigationPolicy::Settings settings;
    // Without a configuration, default settings are returned.
    if (!m_hostConfig)
        return settings;
    settings.startUrl = m_hostConfig->GetStartUrl();
    // The start URL is resolved before SignInOrigins::Parse receives it, so sign-in origins are
    // judged against the real address.
    m_hostConfig->ResolveUrl(settings.startUrl);
    settings.commandPrefix = m_hostConfig->GetCommandPrefix();
    settings.relativeExternalUrls = m_hostConfig->GetRelativeExternalUrls();
    settings.useExternalBrowser = m_hostConfig->UseExternalBrowserForExternalUrls();
    settings.signIn = SignInOrigins::Parse(m_hostConfig->GetSignInOrigins(), settings.startUrl);
    return settings;
}

bool NavigationController::StartWebApp() {
    if (!m_hostConfig) {
        wxLogError(wxS("NavigationController::StartWebApp called with empty hostconfig"));
        return false;
    }
    wxString url = m_hostConfig->GetStartUrl();
    m_hostConfig->ResolveUrl(url);
    // Schemes, document rules, language, permissions and certificate are all set up before the
    // control is created and loads anything.
    for (const wxString& scheme : NavigationPolicy::RoutedSchemes(m_hostConfig->GetCommandPrefix()))
        wxHtmlCtrl::RouteScheme(scheme);
    wxHtmlCtrl::KeepDocumentsTo(NavigationPolicy::DocumentRules(PolicySettings()));
    wxHtmlCtrl::SetInterfaceLanguage(m_hostConfig->GetUILanguage());
    wxHtmlCtrl::SetPermissions(PermissionsFor(url));
    TrustServerCertificate();
    const NavigationPolicy::Settings policy = PolicySettings();
    LogConsolesOf(url);
    for (const wxString& refused : policy.signIn.Refused())
        wxLogWarning(wxS("NavigationController: SignInOrigins: %s; left out"), refused);
    for (const wxString& origin : policy.signIn.Origins())
        wxLogMessage(wxS("NavigationController: sign-ins through %s stay in the window"), origin);
    // PermissionsFor has already stored the empty address, so m_startUrl stays empty even though
    // about:blank is what gets loaded.
    if (url.empty()) {
        wxLogMessage(
            wxS("NavigationController::StartWebApp with empty startUrl url -> use about:blank"));
        url = wxS("about:blank");
    } else {
        wxLogMessage(wxS("NavigationController::StartWebApp with startUrl url: %s"), url);
    }
    WindowMemory::State remembered;
    // Recalled only before the control exists. RecallWindow writes the window rectangle into the
    // configuration that createHostedBrowser then receives.
    if (m_hostConfig->RemembersWindow() && !m_MozillaHtmlCtrl)
        remembered = RecallWindow();
    if (!m_MozillaHtmlCtrl) {
        // Navigation events go to the main frame, which forwards its filters back to this
        // controller.
        m_NavigationListener = m_mainFrame;
        m_MozillaHtmlCtrl = wxHtmlCtrl::createHostedBrowser(wxTheApp, m_mainFrame, wxEmptyString,
                                                            m_hostConfig, this);
        if (!m_MozillaHtmlCtrl)
            wxLogError(wxS("NavigationController::StartWebApp. Could not create mozilla control!"));
    } else {
        wxLogMessage(wxS(
            "NavigationController::StartWebApp. Mozilla control already exists. Did you call start "
            "twice?"));
    }
    if (m_splash) {
        m_splash->Destroy();
        m_splash = nullptr;
    }
    if (remembered.valid && m_MozillaHtmlCtrl) {
        wxFrame* frame = m_MozillaHtmlCtrl->GetFrame();
        const wxPoint place = m_placeOnceShown;
        if (place != wxDefaultPosition)
            frame->CallAfter([frame, place] {
                if (!frame->IsFullScreen())
                    frame->Move(place);
            });
        if (remembered.maximized)
            m_MozillaHtmlCtrl->GetFrame()->Maximize(true);
        // A zoom of 100 is left alone and not set.
        if (remembered.zoomPercent != 100)
            m_MozillaHtmlCtrl->SetZoomPercent(remembered.zoomPercent);
    }
    // Full screen is applied after the remembered state, so a window both maximized and full
    // screen ends up full screen.
    SetFullScreenMode(m_hostConfig->IsFullscreen());
    return m_MozillaHtmlCtrl ? m_MozillaHtmlCtrl->LoadURL(url) : false;
}

PermissionSettings NavigationController::PermissionsFor(const wxString& startUrl,
                                                        const wxString& name) {
    // This is a side effect that OnServerRestarted and OnDocumentComplete rely on: the last
    // address passed here becomes m_startUrl.
    m_startUrl = startUrl;
    PermissionSettings settings;
    settings.applicationOrigin = std::string(startUrl.utf8_str());
    settings.applicationName = std::string(name.utf8_str());
    wxString icon = m_hostConfig->GetIconUrl();
    m_hostConfig->ResolveUrl(icon);
    // The prefix is compared in lower case, so FILE: also matches. Only a local icon is passed on,
    // as a file path.
    if (icon.Lower().StartsWith(wxS("file:")))
        settings.applicationIcon =
            std::string(wxFileSystem::URLToFileName(icon).GetFullPath().utf8_str());
    for (const auto& [kind, value] : m_hostConfig->GetPermissions()) {
        PermissionSettings::Answer answer;
        // Values are matched exactly and case-sensitively. A later entry for the same kind
        // replaces an earlier one.
        if (value == wxS("allow"))
            answer = PermissionSettings::Answer::Allow;
        else if (value == wxS("deny"))
            answer = PermissionSettings::Answer::Deny;
        else if (value == wxS("ask"))
            answer = PermissionSettings::Answer::Ask;
        else
            continue; // the configuration's findings name it; the default holds
        settings.kinds[std::string(kind.utf8_str())] = answer;
    }
    return settings;
}

bool NavigationController::Stop() {
    // The end page's loading is all a stop does here, and the window is remembered before it.
    return ShowEndPage();
}

void NavigationController::OpenFromDesktop(const std::vector<wxString>& candidates) {
    if (!m_hostConfig || candidates.empty())
        return;
    const wxString openUrl = m_hostConfig->GetOpenUrl();
    const wxArrayString schemes = OpenRequest::SchemeList(m_hostConfig->GetUrlSchemes());
    for (const wxString& candidate : candidates) {
        // Without an OpenUrl, every candidate is logged and dropped.
        if (openUrl.empty()) {
            wxLogMessage(wxS("NavigationController::OpenFromDesktop '%s' ignored: no OpenUrl "
                             "is configured"),
                         candidate);
            continue;
        }
        const OpenRequest::Verdict verdict = OpenRequest::Classify(
            candidate, schemes, [](const wxString& path) { return wxFileName::Exists(path); });
        if (verdict.kind == OpenRequest::Kind::Ignored) {
            wxLogMessage(wxS("NavigationController::OpenFromDesktop '%s' ignored: %s"), candidate,
                         verdict.why);
            continue;
        }
        wxLogMessage(wxS("NavigationController::OpenFromDesktop %s '%s'"),
                     verdict.kind == OpenRequest::Kind::Url ? wxS("link") : wxS("file"),
                     verdict.value);
        m_toOpen.push_back(verdict.value);
    }
    // Before the first page is shown, the queue waits, and OnDocumentComplete starts it.
    if (m_shown)
        OpenNext();
}

void NavigationController::OnDocumentComplete() {
    if (!m_MozillaHtmlCtrl || m_stopAsked)
        return;
    if (!m_shown) {
        // The application's name for its questions: its first page's title.
        const wxString title = m_MozillaHtmlCtrl->GetFrame()->GetTitle();
        // The start page's title becomes the application name in permission questions. The name is
        // taken only on the first completion, and only when the title is not empty.
        if (!title.empty())
            wxHtmlCtrl::SetPermissions(PermissionsFor(m_startUrl, title));
    }
    if (!m_shown && m_placeOnceShown != wxDefaultPosition) {
        // A window manager places a new window by its own rules; once the
        // window is up it honours a move like the user's own.
        wxFrame* frame = m_MozillaHtmlCtrl->GetFrame();
        if (!frame->IsFullScreen() && frame->GetPosition() != m_placeOnceShown)
            frame->Move(m_placeOnceShown);
        // Reset so that the move happens only once.
        m_placeOnceShown = wxDefaultPosition;
    }
    m_shown = true;
    // Runs after every completed load. Each opened entry's own completion opens the next, so three
    // queued links load one after another.
    OpenNext();
}

void NavigationController::OpenNext() {
    if (m_toOpen.empty() || !m_MozillaHtmlCtrl || m_stopAsked || m_MozillaHtmlCtrl->IsClosing())
        return;
    const wxString value = m_toOpen.front();
    m_toOpen.pop_front();
    // Expanded now: the server's port is known once the application is shown.
    wxString url = OpenRequest::Expand(m_hostConfig->GetOpenUrl(), value);
    m_hostConfig->ResolveUrl(url);
    if (UrlClassifier::IsCommand(url, m_hostConfig->GetCommandPrefix())) {
        wxLogWarning(wxS("NavigationController::OpenFromDesktop: OpenUrl makes '%s' a host "
                         "command; nothing is opened"),
                     url);
        // A command result is skipped, and the next entry is tried straight away. Each skipped
        // entry adds one level of recursion.
        OpenNext();
        return;
    }
    wxLogMessage(wxS("NavigationController::OpenFromDesktop '%s' -> %s"), value, url);
    m_MozillaHtmlCtrl->LoadURL(url);
}

WindowMemory::State NavigationController::RecallWindow() {
    // The folder as the log's: its variables and ${data.dir} expanded.
    const wxString file =
        WindowMemory::FileIn(LogFilePath::Directory(m_hostConfig->GetAppDataDirectory()));
    WindowMemory::State state = WindowMemory::Load(file);
    if (!state.valid) {
        wxLogMessage(wxS("NavigationController: no window remembered in %s"), file);
        return state;
    }
    std::vector<wxRect> areas;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        areas.push_back(wxDisplay(i).GetClientArea());
    wxRect rect = WindowMemory::Clamp(state.rect, areas);
    // The place is given once the window is up (a window manager places a new
    // window by its own rules, a moved one where it is put); under Wayland the
    // compositor places windows: the size and the state alone come back.
    if (X11DisplayManager::IsX11Session()) {
        // The remembered place is stored in m_placeOnceShown, and centering is turned off so it
        // does not override that place.
        m_placeOnceShown = rect.GetPosition();
        m_hostConfig->SetMainWindowCentered(false);
    }
    wxLogMessage(wxS("NavigationController: the window comes back at %d,%d %dx%d%s, zoom %d%%"),
                 rect.x, rect.y, rect.width, rect.height,
                 state.maximized ? wxS(", maximized") : wxS(""), state.zoomPercent);
    // The configured rectangle keeps its own position and takes only the recalled size. Under X11,
    // the place arrives later through m_placeOnceShown; outside X11 it is dropped.
    rect.SetPosition(m_hostConfig->GetMainWindowRect().GetPosition());
    m_hostConfig->SetMainWindowRect(rect);
    return state;
}

void NavigationController::RememberWindow() {
    // Once, at the first sign of the end, while the window is as the user left it.
    if (!m_hostConfig || !m_hostConfig->RemembersWindow() || !m_MozillaHtmlCtrl || m_windowKept)
        return;
    // Set before saving, so that a failed save is not retried at a later sign of the end.
    m_windowKept = true;
    wxFrame* frame = m_MozillaHtmlCtrl->GetFrame();
    WindowMemory::State state;
    state.valid = true;
    // The frame keeps its own rectangle in the configuration, never the
    // maximized or full-screen one.
    state.rect = m_hostConfig->GetMainWindowRect();
    // A non-positive configured size falls back to the frame's current rectangle.
    if (state.rect.width <= 0 || state.rect.height <= 0)
        state.rect = frame->GetRect();
    // A window that is full screen counts as not maximized.
    state.maximized = frame->IsMaximized() && !frame->IsFullScreen();
    state.zoomPercent = m_MozillaHtmlCtrl->GetZoomPercent();
    // The folder as the log's: its variables and ${data.dir} expanded.
    const wxString file =
        WindowMemory::FileIn(LogFilePath::Directory(m_hostConfig->GetAppDataDirectory()));
    if (WindowMemory::Save(file, state))
        wxLogMessage(wxS("NavigationController: window remembered in %s: %d,%d %dx%d%s, zoom %d%%"),
                     file, state.rect.x, state.rect.y, state.rect.width, state.rect.height,
                     state.maximized ? wxS(", maximized") : wxS(""), state.zoomPercent);
    else
        wxLogWarning(wxS("NavigationController: the window's place cannot be kept in %s"), file);
}

bool NavigationController::ShowEndPage() {
    // Runs before the configuration check; RememberWindow returns on its own when there is no
    // configuration.
    RememberWindow();
    if (!m_hostConfig) {
        wxLogError(wxS("NavigationController::Stop called with empty hostconfig"));
        return false;
    }
    wxString url = m_hostConfig->GetSplashScreenEnd();
    m_hostConfig->ResolveUrl(url);
    if (url.empty())
        wxLogMessage(wxS("NavigationController::Stop with empty splash url -> no splash screen"));
    else
        wxLogMessage(wxS("NavigationController::Stop with splash url: %s"), url);
    // An empty end address is still passed to LoadURL. Without a control, the result is false.
    return m_MozillaHtmlCtrl ? m_MozillaHtmlCtrl->LoadURL(url) : false;
}

bool NavigationController::OnExit() {
    if (m_MozillaHtmlCtrl) {
        // The control is only forgotten here, not destroyed. Later calls that test
        // m_MozillaHtmlCtrl then do nothing.
        m_MozillaHtmlCtrl = nullptr;
        wxLogMessage(wxS("NavigationController::OnExit: m_MozillaHtmlCtrl gone."));
    }
    // Forced close, unless the frame is already on its way out. Always returns true.
    if (m_mainFrame && !m_mainFrame->IsBeingDeleted())
        m_mainFrame->Close(true);
    return true;
}

bool NavigationController::OnCloseAsked() {
    // Returns false when there is no frame to close or it is already being deleted.
    if (!m_mainFrame || m_mainFrame->IsBeingDeleted())
        return false;
    m_mainFrame->Close(true); // its pages agreed already
    return true;
}

void NavigationController::OnRendererEnded() {
    // A renderer ending matters here only during an asked stop.
    if (m_stopAsked && m_mainFrame)
        m_mainFrame->OnShutdownCarrierGone();
}

bool NavigationController::CanCarryShutdownCommand() {
    // Needs both a control and a live renderer in it.
    return m_MozillaHtmlCtrl && m_MozillaHtmlCtrl->HasLiveRenderer();
}

void NavigationController::SetFullScreenMode(bool on) {
    if (!m_MozillaHtmlCtrl || !m_display)
        return;
    wxFrame* frame = m_MozillaHtmlCtrl->GetFrame();
    const BrowserFrameList& windows = wxHtmlCtrl::GetFrameList();
    bool done = false;
    if (on) {
        // The keep-resolution choice is handed over only when entering full screen from a windowed
        // state.
        if (m_hostConfig && !m_display->IsFullScreen())
            m_display->SetKeepResolution(m_hostConfig->KeepsResolution());
        done = m_display->EnterFullScreen(frame);
        if (done) {
            // The main frame is skipped by these helpers. The other browser frames are fitted to
            // the screen, raised and kept on top.
            TestAndSetInsideScreen(windows);
            RaiseWindows(windows);
            SetWindowStyle(wxSTAY_ON_TOP, windows);
        }
    } else {
        done = m_display->LeaveFullScreen(frame);
        if (done) {
            TestAndSetInsideScreen(windows);
            ResetWindowStyle(wxSTAY_ON_TOP, windows);
        }
    }
    // The configuration changes only when the display manager succeeded, so a failed switch leaves
    // the stored mode as it was.
    if (done && m_hostConfig)
        m_hostConfig->SetFullscreen(on);
}

void NavigationController::ToggleFullScreenMode() {
    // With no display manager, this asks for full screen on, and SetFullScreenMode then returns
    // without doing anything.
    SetFullScreenMode(!(m_display && m_display->IsFullScreen()));
}

namespace {
// Every window of `windows` except `skip`; entries that are no windows are logged.
template <class F>
void ForEachWindow(const BrowserFrameList& windows, wxWindow* skip, const wxString& error, F f) {
    for (wxObject* entry : windows) {
        auto* window = dynamic_cast<wxWindow*>(entry);
        // An entry that is not a window is logged with the caller's message and skipped. The loop
        // carries on with the rest.
        if (!window) {
            wxLogError(wxS("%s"), error);
            continue;
        }
        if (window != skip)
            f(window);
    }
}
} // namespace

void NavigationController::TestAndSetInsideScreen(const BrowserFrameList& windows) {
    wxWindow* frame = m_MozillaHtmlCtrl ? m_MozillaHtmlCtrl->GetFrame() : nullptr;
    ForEachWindow(windows, frame,
                  wxS("NavigationController::TestAndSetInsideScreen. cast exception -> objects are "
                      "no wxWindows"),
                  [this](wxWindow* w) { m_display->FitInsideScreen(w); });
}

void NavigationController::RaiseWindows(const BrowserFrameList& windows) {
    wxWindow* frame = m_MozillaHtmlCtrl ? m_MozillaHtmlCtrl->GetFrame() : nullptr;
    ForEachWindow(
        windows, frame,
        wxS("NavigationController::SetWindowStyle. cast exception -> objects are no wxWindows"),
        [](wxWindow* w) { w->Raise(); });
}

void NavigationController::SetWindowStyle(long style, const BrowserFrameList& windows) {
    wxWindow* frame = m_MozillaHtmlCtrl ? m_MozillaHtmlCtrl->GetFrame() : nullptr;
    ForEachWindow(
        windows, frame,
        wxS("NavigationController::SetWindowStyle. cast exception -> objects are no wxWindows"),
        [style](wxWindow* w) { w->SetWindowStyleFlag(w->GetWindowStyleFlag() | style); });
}

void NavigationController::ResetWindowStyle(long style, const BrowserFrameList& windows) {
    wxWindow* frame = m_MozillaHtmlCtrl ? m_MozillaHtmlCtrl->GetFrame() : nullptr;
    ForEachWindow(
        windows, frame,
        wxS("NavigationController::ResetWindowStyle. cast exception -> objects are no wxWindows"),
        [style](wxWindow* w) { w->SetWindowStyleFlag(w->GetWindowStyleFlag() & ~style); });
}
