/*
 * Owns the process-wide embedding facade. GetFacade makes one instance and starts it: the
 * embedding runtime, the library's prompt and helper-app dialog factories, and the facade itself
 * as window creator and profile observer; DeleteFacade or a final Release drops it. Each browser
 * frame made by CreateHostedBrowserFrame, CreateNewBrowserFrame or a page's window.open is
 * appended to m_Frames whenever its lock succeeds, and that list is read and changed only under
 * the recursive m_Mutex. CreateChromeWindow caps and places page-opened windows by that list,
 * AskEveryPageToClose builds its close round from it, and profile teardown and OnExit empty it,
 * destroying each window.
 */
#include "browserlib/MozillaFacade.h"

#include "browserlib/frame/WindowPlacement.h"

#include "browserlib/StringConv.h"
#include "browserlib/api/IMozillaHost.h"
#include "browserlib/frame/CBrowserFrame.h"
#include "browserlib/frame/CBrowserImpl.h"
#include "browserlib/frame/CBrowserView.h"
#include "browserlib/frame/CloseRound.h"
#include "browserlib/profile/ProfileStartup.h"
#include "browserlib/profile/winEmbedFileLocProvider.h"
#include "browserlib/runtime/EmbeddingRuntime.h"
#include "browserlib/runtime/engine/EngineBackend.h"
#include "browserlib/runtime/xpcom/nsComponentManager.h"
#include "browserlib/services/DownloadTracker.h"
#include "browserlib/services/HelperAppLauncherDialogFactory.h"
#include "browserlib/services/PromptServiceFactory.h"
#include "config/HostConfig.h"
#include "platform/PlatformInfo.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/time.h>

namespace {
// The single facade. GetFacade sets it, and DeleteFacade and Release clear it, so Existing does
// not hand out an object these have deleted.
MozillaFacade* theFacade = nullptr;

// Class IDs under which OverrideComponents registers the library's prompt service factory and its
// helper-app launcher dialog factory, each with the replace flag set.
const nsCID kPromptServiceCID = {
    0xA2112D6A, 0x0E28, 0x421F, {0xB4, 0x6A, 0x25, 0xC0, 0xB3, 0x08, 0xCB, 0xD0}};
const nsCID kHelperAppDialogCID = {
    0xF68578EB, 0x6EC2, 0x4169, {0xAE, 0x19, 0x8C, 0x62, 0x43, 0xF0, 0xAB, 0xE1}};

// Options that ask for default geometry get wxDefaultPosition and wxDefaultSize, which leaves
// placement to the toolkit; otherwise x, y, width and height are used as given.
wxPoint PositionOf(const BrowserFrameOptions& p) {
    return p.HasDefaultGeometry() ? wxDefaultPosition : wxPoint(p.x, p.y);
}
wxSize SizeOf(const BrowserFrameOptions& p) {
    return p.HasDefaultGeometry() ? wxDefaultSize : wxSize(p.width, p.height);
}
} // namespace

// Default answer to a profile switch: a parentless modal Yes/No dialog that yields true only on
// Yes, so closing it any other way counts as No.
bool (*MozillaFacade::s_confirmProfileSwitch)() = [] {
    wxMessageDialog question(
        nullptr, wxS("Do you want to close all windows in order to switch the profile?"),
        wxS("Confirm"), wxYES_NO | wxICON_QUESTION);
    return question.ShowModal() == wxID_YES;
};

// Creates and starts the facade lazily. If OnInit fails, the half-made object is deleted and null
// returned, so the next call tries again from scratch.
MozillaFacade* MozillaFacade::GetFacade() {
    if (theFacade)
        return theFacade;
    theFacade = new MozillaFacade;
    if (!theFacade->OnInit()) {
        wxLogError(wxS("theFacade->OnInit failed"));
        delete theFacade;
        theFacade = nullptr;
        return nullptr;
    }
    return theFacade;
}

MozillaFacade* MozillaFacade::Existing() {
    return theFacade;
}

// Deletes the facade and clears the pointer; a second call deletes null and does nothing.
void MozillaFacade::DeleteFacade() {
    delete theFacade;
    theFacade = nullptr;
}

MozillaFacade::MozillaFacade() = default;

MozillaFacade::~MozillaFacade() = default;

NS_INTERFACE_MAP_BEGIN(MozillaFacade)
NS_INTERFACE_MAP_ENTRY(nsIObserver)
NS_INTERFACE_MAP_ENTRY_AMBIGUOUS(nsISupports, nsIObserver)
NS_INTERFACE_MAP_ENTRY(nsIWindowCreator)
NS_INTERFACE_MAP_ENTRY(nsISupportsWeakReference)
NS_INTERFACE_MAP_END

nsrefcnt MozillaFacade::Release() {
    // m_refCount starts at 1, the reference held through the global pointer. When the count
    // reaches zero the global is cleared first, if it still names this object, so later Existing
    // and GetFacade calls do not see the deleted facade.
    const nsrefcnt count = --m_refCount;
    if (count == 0) {
        if (theFacade == this)
            theFacade = nullptr;
        delete this;
    }
    return count;
}

// Starts in a fixed order: the directory provider, then the embedding runtime, then the component
// overrides, the window creator and the profiles, all of which need the runtime. Any failure after
// NS_InitEmbedding terminates the runtime again, so a failed start leaves none running for the
// next GetFacade attempt.
bool MozillaFacade::OnInit() {
    wxLogMessage(wxS("Browser engine: %s"), EngineBackend::SelectedName() == "headless"
                                                ? wxString(wxS("headless"))
                                                : wxString(EngineBackend::Get().Name()));
    nsCOMPtr<nsIDirectoryServiceProvider> provider = new winEmbedFileLocProvider("wxMozBrowserLib");
    if (!provider) {
        wxLogError(wxS("winEmbedFileLocProvider ctor failed"));
        return false;
    }
    if (NS_FAILED(NS_InitEmbedding(nullptr, provider))) {
        wxLogError(wxS("NS_InitEmbedding (windows) failed"));
        return false;
    }
    if (NS_FAILED(OverrideComponents())) {
        wxLogError(wxS("OverrideComponents failed!"));
        NS_TermEmbedding();
        return false;
    }
    if (NS_FAILED(InitializeWindowCreator())) {
        wxLogError(wxS("InitializeWindowCreator failed!"));
        NS_TermEmbedding();
        return false;
    }
    if (!InitializeProfiles()) {
        wxLogError(wxS("InitializeProfiles failed!"));
        NS_TermEmbedding();
        return false;
    }
    return true;
}

// Each factory is registered on its own, so a failed prompt factory is only logged and the dialog
// factory is still tried. The result is the status of creating the dialog factory alone.
nsresult MozillaFacade::OverrideComponents() {
    nsCOMPtr<nsIFactory> promptFactory;
    if (NS_SUCCEEDED(CreatePromptService(getter_AddRefs(promptFactory))) && promptFactory)
        nsComponentManager::RegisterFactory(kPromptServiceCID, "Prompt Service",
                                            "@mozilla.org/embedcomp/prompt-service;1",
                                            promptFactory, true);
    else
        wxLogMessage(wxS("Failed to create PromptFactory!"));

    nsCOMPtr<nsIFactory> dialogFactory;
    const nsresult rv = CreateHelperAppLauncherDialogFactory(getter_AddRefs(dialogFactory));
    if (NS_SUCCEEDED(rv) && dialogFactory)
        nsComponentManager::RegisterFactory(kHelperAppDialogCID, "Helper App Launcher Dialog",
                                            "@mozilla.org/helperapplauncherdialog;1", dialogFactory,
                                            true);
    else
        wxLogMessage(wxS("Failed to create helper app dialog factory!"));
    return rv;
}

// The window watcher calls CreateChromeWindow when a page opens a window; if the watcher service
// is missing, OnInit fails.
nsresult MozillaFacade::InitializeWindowCreator() {
    nsCOMPtr<nsIWindowWatcher> watcher =
        do_GetService<nsIWindowWatcher>("@mozilla.org/embedcomp/window-watcher;1");
    if (!watcher)
        return NS_ERROR_FAILURE;
    watcher->SetWindowCreator(static_cast<nsIWindowCreator*>(this));
    return NS_OK;
}

bool MozillaFacade::InitializeProfiles() {
    // The profile manager is made before the observers are added and started after them, so
    // profile notifications sent during Startup reach Observe. The true flag adds them as weak
    // references, which nsSupportsWeakReference supports, so the observer service does not keep
    // the facade alive. A missing observer service only skips registration, and the method returns
    // true in every case.
    m_ProfileManager = std::make_unique<ProfileStartup>();
    nsCOMPtr<nsIObserverService> observers =
        do_GetService<nsIObserverService>("@mozilla.org/observer-service;1");
    if (observers) {
        observers->AddObserver(this, "profile-approve-change", true);
        observers->AddObserver(this, "profile-change-teardown", true);
        observers->AddObserver(this, "profile-after-change", true);
    }
    m_ProfileManager->Startup();
    return true;
}

// Each frame leaves the list before Destroy, so no entry points at a window on its way out; the
// iterator comes from erase because the current node is gone. If the lock fails the frames are
// left alone, but the profile manager and then the runtime are still shut down. The method returns
// true in every case.
bool MozillaFacade::OnExit() {
    wxLogMessage(wxS("MozillaFacade::OnExit"));
    wxMutexLocker lock(m_Mutex);
    if (!lock.IsOk()) {
        wxLogError(wxS("MozillaFacade::OnExit, Could not quire lock"));
    } else {
        for (auto it = m_Frames.begin(); it != m_Frames.end();) {
            auto* window = dynamic_cast<wxWindow*>(*it);
            it = m_Frames.erase(it);
            if (window)
                window->Destroy();
        }
    }
    m_ProfileManager.reset();
    NS_TermEmbedding();
    return true;
}

// Starts from the default frame style plus child clipping. A hosted frame always loses the
// maximize box, and also the resize border when it is not resizable. A non-hosted frame loses both
// only when it is not resizable, and gets stay-on-top when the host config asks for full screen.
long MozillaFacade::StyleFor(const BrowserFrameOptions& params, bool hosted) const {
    long style = wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN;
    if (hosted) {
        if (!params.resizable)
            style &= ~wxRESIZE_BORDER;
        style &= ~wxMAXIMIZE_BOX;
    } else {
        if (!params.resizable)
            style &= ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX);
        if (m_HostConfig && m_HostConfig->IsFullscreen())
            style |= wxSTAY_ON_TOP;
    }
    return style;
}

CBrowserFrame* MozillaFacade::CreateEmbeddedBrowserFrame(wxWindow*, IMozillaHost*,
                                                         BrowserFrameOptions&) {
    return nullptr;
}

// Stores host in m_Host, which CreateChromeWindow later uses for page-opened windows, and marks
// the caller's options as hosted before the frame is built from them.
CBrowserFrame* MozillaFacade::CreateHostedBrowserFrame(wxWindow* parent, IMozillaHost* host,
                                                       BrowserFrameOptions& params) {
    m_Host = host;
    params.hosted = true;
    auto* frame = new CBrowserFrame(params, host);
    frame->SetHostConfig(m_HostConfig);
    wxLogMessage(wxS("MozillaFacade::CreateHostedBrowserFrame %s with position x=%d, y=%d, size "
                     "dx=%d, dy=%d"),
                 params.name, params.x, params.y, params.width, params.height);
    if (!frame->Create(parent, wxID_ANY, params.name, PositionOf(params), SizeOf(params),
                       StyleFor(params, true), params.name)) {
        wxLogError(wxS("MozillaFacade::CreateHostedBrowserFrame: Could not create browser frame!"));
        // Create failed, so the object is freed with delete and null is returned; it never enters
        // m_Frames.
        delete frame;
        return nullptr;
    }
    if (m_HostConfig && m_HostConfig->IsMainWindowCentered()) {
        // Placed by hand, and again once shown: without a window manager the
        // toolkit's own centring comes before the window is mapped and is lost.
        const wxRect place = WindowPlacement::Centred(
            frame->GetSize(), WindowPlacement::WorkAreaAround(frame->GetRect()));
        frame->Move(place.GetPosition());
        // The deferred move is skipped if the frame went full screen or changed size in the
        // meantime, so a mode or size set after creation is not undone.
        frame->CallAfter([frame, place] {
            if (!frame->IsFullScreen() && frame->GetSize() == place.GetSize())
                frame->Move(place.GetPosition());
        });
    }
    if (params.show)
        frame->Show();
    // The frame is registered only after it is created and shown. If the lock fails it is still
    // returned but stays out of m_Frames, and so out of close rounds, window counting and OnExit.
    wxMutexLocker lock(m_Mutex);
    if (!lock.IsOk())
        wxLogError(wxS("MozillaFacade::CreateHostedBrowserFrame, Could not quire lock"));
    else
        m_Frames.push_back(frame);
    return frame;
}

CBrowserFrame* MozillaFacade::CreateNewBrowserFrame(wxWindow* parent, IMozillaHost* host,
                                                    BrowserFrameOptions& params) {
    // Unlike the hosted path, this leaves m_Host and params.hosted alone, uses the window name
    // wxBaseFrame, and returns null without logging when Create fails.
    auto* frame = new CBrowserFrame(params, host);
    frame->SetHostConfig(m_HostConfig);
    wxLogMessage(
        wxS("MozillaFacade::CreateNewBrowserFrame %s with position x=%d, y=%d, size dx=%d, dy=%d"),
        params.name, params.x, params.y, params.width, params.height);
    if (!frame->Create(parent, wxID_ANY, params.name, PositionOf(params), SizeOf(params),
                       StyleFor(params, false), wxS("wxBaseFrame"))) {
        delete frame;
        return nullptr;
    }
    wxMutexLocker lock(m_Mutex);
    if (!lock.IsOk())
        wxLogError(wxS("MozillaFacade::CreateNewBrowserFrame, Could not quire lock"));
    else
        m_Frames.push_back(frame);
    return frame;
}

// *result is cleared first, so every early return leaves the caller with null. A successful
// creation hands back the new frame's chrome with one AddRef, a reference the caller owns.
nsresult MozillaFacade::CreateChromeWindow(nsIWebBrowserChrome* parent, PRUint32 chromeFlags,
                                           nsIWebBrowserChrome** result) {
    if (!result)
        return NS_ERROR_NULL_POINTER;
    *result = nullptr;
    // The host of the hosted frame is used once one has been made; until then the do-nothing
    // ZeroHost stands in.
    IMozillaHost* host = m_Host ? m_Host : ZeroHost::Get();
    // A page that opens windows in a loop must not flood the desktop (and
    // the memory): beyond the limit window.open gives the page null.
    const unsigned most =
        m_HostConfig ? m_HostConfig->GetMaxWindows() : HostConfig::kDefaultMaxWindows;
    // Frames already closing are not counted, so windows on their way out free their place. With
    // MaxWindows 5, five counted frames refuse the request with NS_ERROR_FAILURE, while five
    // frames of which one is closing count as four and allow it.
    size_t open = 0;
    {
        wxMutexLocker lock(m_Mutex);
        for (wxObject* entry : m_Frames)
            if (auto* frame = dynamic_cast<CBrowserFrame*>(entry); frame && !frame->IsClosing())
                ++open;
    }
    if (open >= most) {
        // The warning is logged only when more than 5000 ms have passed since the previous
        // refusal, and each refusal restarts that span, so a steady stream of refusals logs once.
        // The initial -100000 lets the first refusal log.
        const long long now = wxGetLocalTimeMillis().GetValue();
        if (now - m_lastRefusedWindowMs > 5000)
            wxLogWarning(wxS("MozillaFacade: %zu windows are open, as many as MaxWindows allows: "
                             "a page's new window is refused"),
                         open);
        m_lastRefusedWindowMs = now;
        return NS_ERROR_FAILURE;
    }
    BrowserFrameOptions params;
    params.name = wxString::Format(wxS("New window %d"), m_windowNumber);
    params.chromeFlags = chromeFlags;
    // The window is resizable only when the page's chrome flags ask for it.
    params.resizable = (chromeFlags & nsIWebBrowserChrome::CHROME_WINDOW_RESIZE) != 0;
    // Until the page asks for a size: its opener's, cascaded from where the
    // window manager put the opener, on screen, and on no other window's place.
    wxFrame* opener = nullptr;
    // taken holds the positions of all shown frames so that Cascaded can avoid them. The opener is
    // the shown frame whose chrome is the requesting parent, otherwise the last shown frame; with
    // no shown frame at all, the geometry keeps the options' defaults.
    std::vector<wxPoint> taken;
    {
        wxMutexLocker lock(m_Mutex);
        for (wxObject* entry : m_Frames) {
            auto* frame = dynamic_cast<CBrowserFrame*>(entry);
            if (!frame || !frame->IsShown())
                continue;
            taken.push_back(frame->GetPosition());
            if (parent && frame->GetView() && frame->GetView()->GetChrome() == parent)
                opener = frame;
        }
    }
    if (!opener)
        opener = LastShownFrame();
    if (opener) {
        const wxRect place = WindowPlacement::Cascaded(
            opener->GetRect(), WindowPlacement::WorkAreaAround(opener->GetRect()), taken);
        params.x = place.x;
        params.y = place.y;
        params.width = place.width;
        params.height = place.height;
    }
    CBrowserFrame* frame =
        CreateNewBrowserFrame(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, host, params);
    if (frame && frame->GetView() && frame->GetView()->GetChrome()) {
        *result = frame->GetView()->GetChrome();
        (*result)->AddRef();
    }
    return NS_OK;
}

// m_Frames keeps creation order, so the last shown entry is the most recently created visible
// browser frame; the result is null when none is shown. The mutex is recursive, so a caller
// already holding it may call this.
wxFrame* MozillaFacade::LastShownFrame() {
    wxMutexLocker lock(m_Mutex);
    wxFrame* last = nullptr;
    for (wxObject* entry : m_Frames)
        if (auto* frame = dynamic_cast<CBrowserFrame*>(entry); frame && frame->IsShown())
            last = frame;
    return last;
}

// Takes a snapshot of the frames under the lock and runs the round outside it. Walking the list
// backwards puts the newest first, and hosted frames are moved to the end: creation order H, A, B,
// with H hosted, gives B, A, H. Entries that are not browser frames are skipped.
void MozillaFacade::AskEveryPageToClose(std::function<void(bool mayClose)> done) {
    std::vector<CBrowserFrame*> frames, hosted;
    {
        wxMutexLocker lock(m_Mutex);
        for (auto it = m_Frames.rbegin(); it != m_Frames.rend(); ++it)
            if (auto* frame = dynamic_cast<CBrowserFrame*>(*it))
                (frame->IsHosted() ? hosted : frames).push_back(frame);
    }
    frames.insert(frames.end(), hosted.begin(), hosted.end());
    // The download question comes only after the pages have agreed and only while downloads run. A
    // No turns the answer to false and leaves the downloads running; a quit cancels every running
    // download before done hears true.
    CloseRound::Start(frames, [done](bool mayClose) {
        // The pages may go; a download under way is the user's work too.
        const std::vector<DownloadTracker::Running> running = DownloadTracker::RunningNow();
        if (mayClose && !running.empty() && !s_quitDuringDownloads(running)) {
            wxLogMessage(wxS("MozillaFacade: downloads run (%s): the user keeps downloading"),
                         DownloadTracker::Describe(running));
            mayClose = false;
        }
        if (mayClose && !running.empty())
            DownloadTracker::CancelAll(wxS("the user quit"));
        done(mayClose);
    });
}

// German texts are used when the host config's UI language is "de" in any letter case; otherwise,
// or without a facade or config, English. One running download gets the singular text and more get
// the plural. Yes is the default button and Escape maps to No, so dismissing the dialog keeps
// downloading.
bool (*MozillaFacade::s_quitDuringDownloads)(const std::vector<DownloadTracker::Running>&) =
    [](const std::vector<DownloadTracker::Running>& running) {
        MozillaFacade* facade = MozillaFacade::Existing();
        HostConfig* config = facade ? facade->GetHostConfig() : nullptr;
        const bool german = config && config->GetUILanguage().Lower() == wxS("de");
        const wxString what = DownloadTracker::Describe(running);
        const wxString text =
            running.size() == 1
                ? wxString::Format(german ? wxString(L"Ein Download läuft noch: %s. Trotzdem "
                                                     L"beenden?")
                                          : wxString(wxS("A download is still running: %s. Quit "
                                                         "anyway?")),
                                   what)
                : wxString::Format(german ? wxString(L"Downloads laufen noch: %s. Trotzdem "
                                                     L"beenden?")
                                          : wxString(wxS("Downloads are still running: %s. Quit "
                                                         "anyway?")),
                                   what);
        wxMessageDialog question(nullptr, text, german ? wxString(L"Download") : wxS("Download"),
                                 wxYES_NO | wxYES_DEFAULT | wxICON_QUESTION);
        question.SetYesNoLabels(german ? wxString(L"Trotzdem beenden") : wxS("Quit anyway"),
                                german ? wxString(L"Weiter herunterladen")
                                       : wxS("Keep downloading"));
        question.SetEscapeId(wxID_NO);
        return question.ShowModal() == wxID_YES;
    };

// Removes only the first entry equal to frame. A frame not in the list, or a failed lock, leaves
// the list unchanged.
void MozillaFacade::RemoveOneFrame(wxObject* frame, bool) {
    wxMutexLocker lock(m_Mutex);
    if (!lock.IsOk()) {
        wxLogError(wxS("MozillaFacade::RemoveOneFrame, Could not quire lock"));
        return;
    }
    for (auto it = m_Frames.begin(); it != m_Frames.end(); ++it) {
        if (*it == frame) {
            m_Frames.erase(it);
            break;
        }
    }
}

// Matches browser frames by native handle and returns that frame's GetFrame rather than the list
// entry; null when nothing matches or the lock fails.
wxFrame* MozillaFacade::FindWindowByHwnd(void* handle) {
    wxMutexLocker lock(m_Mutex);
    if (!lock.IsOk()) {
        wxLogError(wxS("MozillaFacade::FindWindowByHwnd, Could not quire lock"));
        return nullptr;
    }
    for (wxObject* entry : m_Frames) {
        auto* frame = dynamic_cast<CBrowserFrame*>(entry);
        if (frame && frame->NativeHandle() == handle)
            return frame->GetFrame();
    }
    return nullptr;
}

// Without a host config this fails and leaves out untouched. A configured directory that is empty
// or missing falls back to the working directory. m_TempDirName is then appended after exactly one
// separator, so with '/' both "/tmp" and "/tmp/" give "/tmp/MozBrowserLibTemp", which is created
// with owner-only 0700 rights if it is missing.
bool MozillaFacade::GetTempDirectory(wxString& out) {
    if (!m_HostConfig)
        return false;
    wxString dir = m_HostConfig->GetTempDirectory();
    if (dir.empty() || !wxFileName::DirExists(dir)) {
        dir = wxGetCwd();
        if (!wxFileName::DirExists(dir))
            return false;
    }
    if (dir.Last() != PlatformInfo::PathSeparator())
        dir += PlatformInfo::PathSeparator();
    dir += m_TempDirName;
    if (!wxFileName::DirExists(dir) && !wxFileName::Mkdir(dir, 0700)) {
        wxLogError(wxS("Cannot create directory %s"), dir);
        return false;
    }
    out = dir;
    return true;
}

// A null topic is treated as empty and matches no case. profile-approve-change vetoes the switch
// when the user declines and fails only if the subject cannot take the veto.
// profile-change-teardown empties the list as OnExit does. profile-after-change writes the
// first-run prefs, and their result is not passed on.
nsresult MozillaFacade::Observe(nsISupports* subject, const char* topic, const PRUnichar*) {
    const std::string name = topic ? topic : "";
    if (name == "profile-approve-change") {
        if (!s_confirmProfileSwitch()) {
            nsCOMPtr<nsIProfileChangeStatus> status =
                do_QueryInterface<nsIProfileChangeStatus>(subject);
            if (!status)
                return NS_ERROR_FAILURE;
            status->VetoChange();
        }
        return NS_OK;
    }
    if (name == "profile-change-teardown") {
        wxMutexLocker lock(m_Mutex);
        if (!lock.IsOk()) {
            wxLogError(wxS("MozillaFacade::Observe, Could not quire lock"));
            return NS_OK;
        }
        for (auto it = m_Frames.begin(); it != m_Frames.end();) {
            auto* window = dynamic_cast<wxWindow*>(*it);
            it = m_Frames.erase(it);
            if (window) {
                // In wx the Destroy of a top-level window waits for idle time, so Hide takes the
                // window off screen at once.
                window->Hide();
                window->Destroy();
            }
        }
        return NS_OK;
    }
    if (name == "profile-after-change")
        InitializePrefs();
    return NS_OK;
}

// Writes first-run defaults once per profile, tracked by the mfcbrowser.prefs_inited marker. A set
// marker returns at once, and a read that fails counts as not set. The results of the four default
// writes are ignored; the marker is written last, and the pref file is saved only if that write
// succeeded.
nsresult MozillaFacade::InitializePrefs() {
    nsresult rv = NS_OK;
    nsCOMPtr<nsIPref> prefs = do_GetService<nsIPref>("@mozilla.org/preferences;1", &rv);
    // Without the prefs service, returns the service lookup's error, or a generic failure if the
    // lookup reported success.
    if (!prefs)
        return NS_FAILED(rv) ? rv : NS_ERROR_FAILURE;
    PRBool inited = false;
    rv = prefs->GetBoolPref("mfcbrowser.prefs_inited", &inited);
    if (NS_SUCCEEDED(rv) && inited)
        return rv;
    prefs->SetIntPref("browser.startup.page", 1);
    prefs->SetCharPref("browser.startup.homepage", "about:blank");
    prefs->SetIntPref("font.size.variable.x-western", 16);
    prefs->SetIntPref("font.size.fixed.x-western", 13);
    rv = prefs->SetBoolPref("mfcbrowser.prefs_inited", true);
    if (NS_SUCCEEDED(rv))
        rv = prefs->SavePrefFile(nullptr);
    return rv;
}
