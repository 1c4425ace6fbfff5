/*
 * Starts and tears down the host application. OnInit sets up the locale, assertion handling and UI
 * services, then loads the configuration, moving the data folder to a per-user one when the
 * configured folder is unsafe, and opens the rotating log. Next it takes the single-instance lock;
 * a second start hands its open requests to the first and exits. It ends leftover servers, starts
 * the watchdog, configures the HTML engine (profile folder, sandbox, inspector, spell checking),
 * creates the main frame and posts its start command. Once the event loop runs, deferred calls
 * hook the instance socket and the stop-signal descriptor into it. OnExit releases all of this
 * again.
 */
#include "host/HostApp.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/datetime.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/filename.h>

#include "browserlib/api/wxHtmlCtrl.h"
#include "config/LogFilePath.h"
#include "host/FatalError.h"
#include "host/HostLog.h"
#include "host/HostSwitches.h"
#include "host/OsDefaults.h"
#include "host/ProgramInfo.h"
#include "host/ProgramObjects.h"
#include "host/RotatingLogFile.h"
#include "host/UserMessages.h"
#include "navigation/MainFrame.h"
#include "navigation/OpenRequest.h"
#include "navigation/SplashWindow.h"
#include "navigation/X11DisplayManager.h"
#include "platform/InstanceLock.h"
#include "platform/SandboxCheck.h"
#include "platform/StopSignals.h"
#include "platform/UiServices.h"
#include "platform/Utf8Locale.h"
#include "platform/WxUiServices.h"
#include "server/LeftoverServers.h"
#include "server/ProcessGroupReaper.h"
#include "server/ServerOutputTail.h"
#include "server/Watchdog.h"

#include <algorithm>
#include <csignal>

#include <exception>
#include <wx/apptrait.h>
#include <wx/filesys.h>
#include <wx/fs_inet.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace {
// Entries logged while no file target is installed go to the standard error
// stream: a box per entry would bury the user in dialogs.
class HostAppTraits : public wxGUIAppTraits {
public:
    // A null file makes CreateTarget write to the standard error stream.
    wxLog* CreateLogTarget() override { return HostLog::CreateTarget(nullptr); }
};

// A failed toolkit assertion is a diagnostic, not a modal dialog that stalls
// an unattended host.
void LogAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
               const wxString& msg) {
    // The handler only logs and returns, so execution carries on past a failed toolkit assertion.
    wxLogError(wxS("Assertion failed: %s (%s) in %s at %s:%d"), cond, msg, func, file, line);
}
} // namespace

HostApp::~HostApp() = default;

wxAppTraits* HostApp::CreateTraits() {
    return new HostAppTraits;
}

bool HostApp::IsSwitchSet(const wxString& name) {
    return HostSwitches::IsSet(name);
}

bool HostApp::OnInit() {
    Utf8Locale::Setup();
    wxSetAssertHandler(LogAssert);
    UiServices::Install(std::make_unique<WxUiServices>());

    // wxLogFatalError ends the program, so argv[0] below is read only when it exists.
    if (argc == 0)
        wxLogFatalError(wxS("Unexpected wxApp::argc==0"));

    const wxString arg0 = argv[0];
    const size_t lastSeparator = arg0.rfind(wxS('/'));
    // For "/opt/app/bin/host" this gives "/opt/app/bin". A bare "host" (no slash) or "/host"
    // (slash at index 0) gives an empty string.
    const wxString programDir = (lastSeparator == wxString::npos || lastSeparator == 0)
                                    ? wxString()
                                    : arg0.substr(0, lastSeparator);
    const wxString cwd = wxGetCwd();
    if (cwd != programDir) {
        wxLogVerbose(wxS("Warning: cwd (%s) != arg0path (%s) !"), cwd, programDir);
        appConfig.SetWorkingDirectory(programDir);
    }

    m_logTarget = nullptr;
    m_logFile = nullptr;

    {
        wxFileName configFile(appConfig.GetFileName());
        configFile.MakeAbsolute();
        // Set before Load, so a box from a failed load still names the configuration file and
        // version. The language and log path are filled in after loading.
        FatalError::SetContext(wxString(), wxString(), configFile.GetFullPath(),
                               wxS(VELTA_VERSION));
        // The lambda reads the tail of the server's output only when a box is described, so it
        // always holds the latest lines.
        FatalError::SetOutputSource([] { return ServerOutputTail::Current().Lines(); });
    }
    try {
        appConfig.Load();
        // The log and the host's state go only into a folder that is the
        // user's alone; another user's or a shared one is passed over.
        wxString dataFolderNote;
        {
            const wxString configured = LogFilePath::Directory(appConfig.GetAppDataDirectory());
            const std::string path(configured.fn_str());
            struct stat info;
            // One that cannot be made stays as it was: the log goes to standard error.
            const std::string why =
                lstat(path.c_str(), &info) == 0 ? InstanceLock::UnsafeBecause(path) : std::string();
            if (!why.empty()) {
                wxFileName configPath(appConfig.GetFileName());
                configPath.MakeAbsolute();
                const std::string own =
                    InstanceLock::Directory() + "/data-" +
                    InstanceLock::KeyFor(std::string(configPath.GetFullPath().fn_str()));
                // The result of mkdir is not checked, so an existing folder of that name is reused
                // as it is.
                mkdir(own.c_str(), 0700);
                appConfig.OverrideAppDataDirectory(wxString::FromUTF8(own.c_str()));
                // Kept as text until a log target is installed, then written as a warning after
                // the start-up line.
                dataFolderNote = wxString::Format(
                    wxS("HostApp::OnInit the data folder %s is %s: the host keeps its files in %s"),
                    configured, wxString::FromUTF8(why.c_str()), wxString::FromUTF8(own.c_str()));
            }
        }
        if (appConfig.IsLoggingEnabled()) {
            const wxString path = BuildLogFilePath(appConfig);
            m_logFile = new RotatingLogFile(std::string(path.fn_str()));
            // On failure the RotatingLogFile is deleted and entries go to the standard error
            // stream. m_logFile stays null, which marks the log as unwritable in the line below
            // and leaves the box's log path empty.
            if (m_logFile->Open()) {
                // Each run's first line: what a user reports with the log.
                m_logFile->Write(
                    std::string(wxDateTime::Now().Format(wxS("%H:%M:%S: ")).utf8_str()) +
                    ProgramInfo::VersionLine() + "\n");
                m_logTarget = HostLog::CreateRotatingTarget(m_logFile);
            } else {
                delete m_logFile;
                m_logFile = nullptr;
                m_logTarget = HostLog::CreateTarget(nullptr);
            }
            // SetActiveTarget returns the target it replaces, and entries that target still
            // buffers are flushed out through it.
            if (wxLog* previous = wxLog::SetActiveTarget(m_logTarget))
                previous->Flush();
            HostLog::ApplyLogLevel(appConfig.GetLoggingLevel());
            wxLogMessage(wxS("Program starting up ... (HostApp::OnInit)"));
            if (!dataFolderNote.empty())
                wxLogWarning(wxS("%s"), dataFolderNote);
            // Whatever the level: one file sent by a user must tell whose run it was.
            const wxLogLevel level = wxLog::GetLogLevel();
            // The level is raised to Message so these lines are written even when the configured
            // level is error or warning, and it is restored after the findings.
            wxLog::SetLogLevel(wxLOG_Message);
            wxFileName configFile(appConfig.GetFileName()), logFile(path);
            configFile.MakeAbsolute();
            logFile.MakeAbsolute();
            wxLogMessage(wxS("HostApp::OnInit velta-host %s, configuration %s, log %s%s"),
                         wxS(VELTA_VERSION), configFile.GetFullPath(), logFile.GetFullPath(),
                         m_logFile ? wxString() : wxString(wxS(" (cannot be written)")));
            // And what in its configuration the host could not use, whatever the level.
            for (const ConfigFindings::Finding& finding : appConfig.Findings())
                wxLogWarning(wxS("HostConfig::Load %s"),
                             ConfigFindings::Format(configFile.GetFullPath(), finding));
            wxLog::SetLogLevel(level);
        }
        // Built outside the logging branch, so the language and version reach the box even when
        // logging is off. The log path is passed only when the file actually opened.
        wxFileName configFile(appConfig.GetFileName()), logFile(BuildLogFilePath(appConfig));
        configFile.MakeAbsolute();
        logFile.MakeAbsolute();
        FatalError::SetContext(appConfig.GetUILanguage(),
                               m_logFile ? logFile.GetFullPath() : wxString(),
                               configFile.GetFullPath(), wxS(VELTA_VERSION));
    } catch (const std::exception& e) {
        wxLogError(wxS("appConfig.Load () exception %s"), wxString(e.what(), wxConvLibc));
        ShowFatalError(wxS("Fatal error"),
                       wxS("The configuration file could not be found. Please reinstall the "
                           "program."));
    } catch (...) {
        wxLogError(wxS("appConfig.Load () exception unknown exception"));
        ShowFatalError(wxS("Fatal error"),
                       wxS("The configuration file could not be found. Please reinstall the "
                           "program."));
    }

    // One host per installation: a second start brings the first forward.
    {
        wxFileName configFile(appConfig.GetFileName());
        configFile.MakeAbsolute();
        // The key comes from the absolute configuration path, so the lock allows one host per
        // configuration file rather than one per user.
        m_instance = std::make_unique<InstanceLock>(
            InstanceLock::KeyFor(std::string(configFile.GetFullPath().fn_str())));
        std::string skipped;
        // The skipped text says why a folder was passed over, and it is logged only when
        // non-empty.
        const std::string lockFolder = InstanceLock::Directory(&skipped);
        if (!skipped.empty())
            wxLogWarning(wxS("HostApp::OnInit the single-instance folder %s is used: %s"),
                         wxString::FromUTF8(lockFolder.c_str()),
                         wxString::FromUTF8(skipped.c_str()));
        // What the desktop asks this start to open (a link, a file): relative
        // paths are this start's, made absolute before they travel.
        wxArrayString words;
        for (int i = 0; i < argc; ++i)
            words.push_back(argv[i]);
        // Computed before Acquire, because both the refusal path and the hand-over path need these
        // candidates.
        m_toOpen = OpenRequest::Candidates(words, cwd);
        if (!m_instance->Acquire()) {
            std::vector<std::string> items;
            for (const wxString& candidate : m_toOpen)
                items.push_back(std::string(candidate.utf8_str()));
            // Checked before asking the running host, so an oversized request is refused in this
            // process with a box, exit code 1, and nothing sent.
            if (!InstanceLock::Fits(items)) {
                // Refused here, where the user can be told, never dropped there.
                const wxString& language = appConfig.GetUILanguage();
                wxLogError(wxS("HostApp::OnInit what this start was asked to open is longer than "
                               "%zu bytes: refused"),
                           InstanceLock::kMostRequestBytes);
                UiServices::Get().ShowMessage(
                    UserMessages::FatalCaption(language),
                    UserMessages::Pick(language,
                                       L"Was geöffnet werden soll, ist zu lang, um an die laufende "
                                       L"Anwendung übergeben zu werden (höchstens 64 KB).",
                                       L"What is to be opened is too long to be handed to the "
                                       L"running application (64 KB at most)."),
                    UiServices::Icon::Error);
                std::fflush(nullptr);
                // _exit skips destructors and atexit handlers, so buffered standard streams are
                // flushed just before it.
                _exit(1);
            }
            // Answered is false when the running host did not reply, as happens after its stop
            // began and it stopped listening.
            const bool answered = m_instance->AskFirstToComeForward(items);
            // A host that is ending no longer answers: this start waits for
            // its end (its stop's deadline at most) and then runs as the first.
            const long long stopDeadlineMs =
                11LL * std::max(100u, appConfig.GetStatusCheckIntervalMS()) + 3000;
            // Only an unanswered start waits. If it gets the lock within the deadline it carries
            // on as the first host; if the first host answered, or the wait timed out, this start
            // ends with exit code 0.
            if (!answered && m_instance->WaitToAcquire(static_cast<int>(stopDeadlineMs))) {
                wxLogMessage(wxS("HostApp::OnInit the running host was ending: this start "
                                 "waited for its end"));
            } else {
                if (!m_toOpen.empty())
                    wxLogMessage(
                        wxS("HostApp::OnInit %zu things to open handed to the running host"),
                        m_toOpen.size());
                wxLogMessage(answered ? wxS("HostApp::OnInit this application runs already: its "
                                            "window comes forward, this start ends")
                                      : wxS("HostApp::OnInit this application runs already (it "
                                            "did not answer): this start ends"));
                // The log is flushed before _exit, which would drop anything still buffered.
                if (wxLog* log = wxLog::GetActiveTarget())
                    log->Flush();
                std::fflush(nullptr);
                _exit(0); // nothing of this start is worth tearing down
            }
        }
        // Listen gives a descriptor, negative when there is none. Watching it is deferred with
        // CallAfter because WatchSecondStarts does nothing until an event loop is active.
        if (m_instance->Listen() >= 0)
            CallAfter([this] { WatchSecondStarts(); });
        // A server an earlier run left (a crash, another version) would hold
        // the port, and the application's origin with it.
        LeftoverServers::SetRecordFile(m_instance->LockPath() + ".server");
        char programDir[PATH_MAX];
        // The resolved current directory identifies which leftover servers are this
        // installation's. When realpath fails, no leftovers are ended.
        if (realpath(".", programDir))
            for (pid_t pgid : LeftoverServers::EndAll(programDir, LeftoverServers::Recorded()))
                wxLogWarning(wxS("HostApp::OnInit a server of an earlier run was still running "
                                 "(process group %ld): ended"),
                             static_cast<long>(pgid));
    }

    // Should the host die without a word, a watchdog ends the server.
    Watchdog::StartWhenNeeded(
        m_logFile ? std::string(BuildLogFilePath(appConfig).fn_str()) : std::string(),
        [] { wxLogWarning(wxS("HostApp: the watchdog could not be started")); });

    wxFileSystem::AddHandler(new wxInternetFSHandler);
    wxInitAllImageHandlers(); // PNG and JPEG for the splash page and the window icon
    SetOSSpecificParamDefaults();

    wxArrayString args;
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    // When ApplyCommandLine returns true, the log level is forced to Message whatever the
    // configuration said.
    if (HostSwitches::ApplyCommandLine(args))
        wxLog::SetLogLevel(wxLOG_Message);

    wxSetEnv(wxS("XPCOM_DEBUG_BREAK"), wxS("warn"));
    if (!appConfig.GetBrowserDataDirectory().empty()) {
        wxString profiles = LogFilePath::Directory(appConfig.GetBrowserDataDirectory());
        struct stat info;
        // The same rule as for the data folder: only an existing browser data folder is judged,
        // and an unsafe one is replaced by a "browser" folder inside the application data folder.
        const std::string why = lstat(profiles.fn_str(), &info) == 0
                                    ? InstanceLock::UnsafeBecause(std::string(profiles.fn_str()))
                                    : std::string();
        if (!why.empty()) {
            const wxString own = appConfig.GetAppDataDirectory() + wxS("/browser");
            wxLogWarning(wxS("HostApp::OnInit the browser data folder %s is %s: %s is used"),
                         profiles, wxString::FromUTF8(why.c_str()), own);
            // LogFilePath::Directory is applied to the fallback in the same way as to the
            // configured path.
            profiles = LogFilePath::Directory(own);
        }
        wxLogMessage(wxS("HostApp::OnInit browser data in %s"), profiles);
        wxHtmlCtrl::SetProfileRoot(profiles);
    }

    // The page processes confined where bubblewrap can run; said once.
    bool confined = appConfig.IsSandboxEnabled();
    if (!confined) {
        wxLogWarning(wxS("HostApp::OnInit the engine's page processes run unconfined: Sandbox "
                         "enable=\"false\" in the configuration"));
    } else if (const std::string why = SandboxCheck::WhyNot(); !why.empty()) {
        wxLogWarning(wxS("HostApp::OnInit the engine's page processes run unconfined: %s"),
                     wxString::FromUTF8(why.c_str()));
        confined = false;
    } else {
        wxLogMessage(wxS("HostApp::OnInit the engine's page processes run confined (bubblewrap)"));
    }
    wxHtmlCtrl::SetSandbox(confined);
    // Either the switch or the configuration enables the inspector; when both do, the warning
    // names the switch.
    const bool inspect = HostSwitches::IsSet(wxS("inspect")) || appConfig.IsInspectorEnabled();
    if (inspect)
        wxLogWarning(wxS("HostApp::OnInit the Web Inspector is enabled (%s): Ctrl+Shift+I or F12 "
                         "opens it for the page of the focused window"),
                     HostSwitches::IsSet(wxS("inspect")) ? wxS("-inspect")
                                                         : wxS("Inspector enable=\"true\""));
    wxHtmlCtrl::SetInspector(inspect);
    wxHtmlCtrl::SetSpellChecking(appConfig.IsSpellCheckingEnabled(),
                                 appConfig.GetSpellCheckingLanguages());

    // A failed engine start shows the fatal box, which does not return, so the frame below is
    // built only over a working engine.
    if (wxHtmlCtrl::OnInit()) {
        wxLogMessage(wxS("wxHtmlCtrl::OnInit () ok"));
        // Before the engine's first process starts: its pages' languages.
        wxHtmlCtrl::SetInterfaceLanguage(appConfig.GetUILanguage());
    } else {
        wxLogError(wxS("wxHtmlCtrl::OnInit (); failed"));
        const wxString& language = appConfig.GetUILanguage();
        ShowFatalError(
            UserMessages::FatalCaption(language),
            UserMessages::Pick(language,
                               L"Die Anwendung konnte nicht korrekt initialisiert werden. Bitte "
                               L"führen Sie einen Neustart Ihres Computer aus und starten Sie "
                               L"anschließend die Anwendung erneut.",
                               L"Error initializing the application. Please restart your computer "
                               L"and open the program again."));
    }

    auto* frame = new MainFrame(wxS("Test embedded Mozilla"), wxDefaultPosition, wxSize(800, 600),
                                appConfig, serverController, navController);
    m_mainFrame = frame;
    navController.SetMainFrame(frame);
    navController.SetDisplayManager(std::make_unique<X11DisplayManager>(1024, 768));

    navController.SetHostConfig(&appConfig);
    // This start's own links and files go through the same path that later second starts use in
    // WatchSecondStarts.
    navController.OpenFromDesktop(m_toOpen);

    wxCommandEvent start(wxEVT_MENU, MainFrame::ID_START);
    // Posted, not processed now: the start command is handled once the event loop runs, after
    // OnInit has returned true.
    wxPostEvent(frame, start);
    SetTopWindow(frame);

    // A second start during the stop waits for this host to end, then starts.
    frame->SetOnStopBegins([this] {
        m_secondStarts.reset();
        if (m_instance)
            m_instance->StopListening();
    });
    // Ended from outside (a logout, a service manager, Ctrl+C): a quit.
    CallAfter([this] { WatchStopSignals(); });
    return true;
}

int HostApp::OnRun() {
    const int result = wxApp::OnRun();
    // A nonzero pending code wins. For example, SetExitCode(3) followed by an ordinary quit whose
    // loop returns 0 ends the run with 3.
    return FatalError::PendingExitCode() ? FatalError::PendingExitCode() : result;
}

namespace {
// A descriptor the event loop watches: a second start knocking on the first
// one's socket, a stop signal.
struct ReadableHandler : wxEventLoopSourceHandler {
    std::function<void()> onReady;
    // Only readiness to read matters. The exception condition is registered with the loop but
    // handled by doing nothing.
    void OnReadWaiting() override { onReady(); }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}
};
} // namespace

void HostApp::WatchSecondStarts() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop || !m_instance)
        return;
    auto* handler = new ReadableHandler; // lives as long as the program
    // Returns quietly when the instance is gone or no request could be accepted. Otherwise it
    // raises the window first, then passes each UTF-8 item on as a wxString.
    handler->onReady = [this] {
        std::vector<std::string> items;
        if (!m_instance || !m_instance->AcceptRequest(&items))
            return;
        BringForward();
        std::vector<wxString> candidates;
        for (const std::string& item : items)
            candidates.push_back(wxString::FromUTF8(item.c_str()));
        navController.OpenFromDesktop(candidates);
    };
    // The source is owned by m_secondStarts, which the stop callback and OnExit reset.
    m_secondStarts.reset(loop->AddSourceForFD(m_instance->Listen(), handler,
                                              wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION));
}

void HostApp::WatchStopSignals() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop || StopSignals::Descriptor() < 0)
        return;
    auto* handler = new ReadableHandler; // lives as long as the program
    // The weak reference becomes null once the frame is destroyed, so a signal arriving after that
    // only logs and touches no freed frame.
    wxWeakRef<MainFrame> frame(m_mainFrame);
    handler->onReady = [frame] {
        // Each wake-up drains every pending signal until Read reports signal 0, so signals that
        // arrive together are each handled once.
        for (StopSignals::Received got = StopSignals::Read(); got.signal != 0;
             got = StopSignals::Read()) {
            // Whether a stop is already under way only changes the logged wording; the frame's
            // OnStopSignal decides what the signal does.
            const bool stopping = frame && frame->IsStopping();
            wxLogMessage(wxS("HostApp: %s: %s"), wxString::FromUTF8(StopSignals::Describe(got)),
                         stopping ? wxS("the stop goes on to its next stage")
                                  : wxS("the host quits"));
            if (frame)
                frame->OnStopSignal();
        }
    };
    m_stopSignals.reset(loop->AddSourceForFD(StopSignals::Descriptor(), handler,
                                             wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION));
}

void HostApp::BringForward() {
    wxLogMessage(wxS("HostApp: a second start of this application: the window comes forward"));
    wxTopLevelWindow* window = nullptr;
    // The browser control's frame is preferred, then the splash window. With neither present,
    // nothing is brought forward.
    if (wxHtmlCtrl* control = navController.GetControl())
        window = control->GetFrame();
    else if (navController.GetSplash())
        window = navController.GetSplash();
    if (!window)
        return;
    // Restored from the iconized state first, since Show and Raise alone may leave a minimized
    // window minimized.
    if (window->IsIconized())
        window->Iconize(false);
    window->Show();
    window->Raise();
    window->SetFocus();
}

int HostApp::OnExit() {
    // The result is 1 when wxHtmlCtrl::OnExit returns true and 0 otherwise.
    const int result = wxHtmlCtrl::OnExit() ? 1 : 0;
    // A real X server keeps a changed display mode: restore it now.
    navController.SetDisplayManager(nullptr);
    // Whatever the stop sequence left of a server's process group goes now.
    ProcessGroupReaper::Get().EndAll();
    // Processes of the server that left its group (setsid) are not in it.
    if (const size_t left = LeftoverServers::EndTreeOf(static_cast<pid_t>(getpid())))
        wxLogMessage(wxS("HostApp::OnExit ended %zu processes of the server outside its group"),
                     left);
    // The watchdog is told it is done only after the server's processes were ended above.
    Watchdog::Done();
    m_secondStarts.reset();
    m_stopSignals.reset();
    // Both event sources are dropped before the lock they watch is released.
    m_instance.reset();
    wxLogMessage(wxS("Program exit ... (HostApp::OnExit)"));
    wxLog::SetLogLevel(wxLOG_Message);
    // The target is detached before it is deleted, so no entry is logged into a freed target. The
    // log file is deleted after its target, which writes into it.
    if (m_logTarget) {
        wxLog::SetActiveTarget(nullptr);
        delete m_logTarget;
        m_logTarget = nullptr;
    }
    delete m_logFile;
    m_logFile = nullptr;
    wxApp::OnExit();
    return result;
}

void HostApp::SetOSSpecificParamDefaults() {
    OsVersionInfo version;
    // When the OS version cannot be queried, no defaults are applied.
    if (!OsVersion::Query(version))
        return;
    const wxArrayString detected = OsDefaults::Detect(version);
    for (const wxString& text : detected)
        wxLogMessage(wxS("%s"), text);
    // Any detected default sets the ignore_server_terminate switch; the detected lines themselves
    // are only logged.
    if (!detected.empty())
        HostSwitches::Set(wxS("ignore_server_terminate"));
}
