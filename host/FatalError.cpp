/*
 * Holds process-wide state for ending the host on an unrecoverable failure: numbered cleanup
 * callbacks, a report context and a source of server output lines. Each lives in a heap object
 * that is never freed, so it outlives other statics at exit. Show runs and empties the cleanups,
 * builds the box's content through Describe, and logs the failure. It then makes termination
 * signals exit with ExitCode, shows the box and exits with ExitCode. Exit does the same without a
 * box. A nonzero pending exit code replaces the event loop's result in HostApp::OnRun.
 */
#include "host/FatalError.h"

#include "host/FatalReport.h"
#include "platform/UiServices.h"

#include <csignal>

#include "platform/StopSignals.h"
#include <cstdlib>
#include <map>
#include <unistd.h>
#include <wx/log.h>

namespace {
std::map<int, std::function<void()>>& Cleanups() {
    // Never destroyed: objects of static storage unregister while the process ends.
    static auto* cleanups = new std::map<int, std::function<void()>>;
    return *cleanups;
}
const size_t kMaxTextLength = 8192;

FatalReport& Report() {
    static auto* report = new FatalReport;
    return *report;
}
std::function<std::vector<wxString>()>& OutputSource() {
    static auto* source = new std::function<std::vector<wxString>()>;
    return *source;
}
} // namespace

void FatalError::SetContext(const wxString& language, const wxString& logPath,
                            const wxString& configPath, const wxString& version) {
    Report().language = language;
    Report().logPath = logPath;
    Report().configPath = configPath;
    Report().version = version;
}

void FatalError::SetOutputSource(std::function<std::vector<wxString>()> source) {
    OutputSource() = std::move(source);
}

int FatalError::AddCleanup(std::function<void()> cleanup) {
    static int nextId = 1;
    // Ids start at 1 and only grow, so an id is never reused, and removing an id that already ran
    // or was never issued erases nothing.
    Cleanups()[nextId] = std::move(cleanup);
    return nextId++;
}

void FatalError::RemoveCleanup(int id) {
    Cleanups().erase(id);
}

void FatalError::RunCleanups() {
    // The map is moved out and cleared before any callback runs. A callback that adds or removes
    // entries, or a nested RunCleanups, never touches the batch being run, so each cleanup runs at
    // most once, in ascending id order.
    auto cleanups = std::move(Cleanups());
    Cleanups().clear();
    for (auto& entry : cleanups)
        entry.second();
}

UiServices::Failure FatalError::Describe(const wxString& caption, const wxString& text,
                                         const wxString& reason) {
    // A copy: the reason and output set below never stick to the shared context used by later
    // boxes.
    FatalReport report = Report();
    report.reason = reason;
    // Asked only when a source was set, since calling an empty std::function throws.
    if (OutputSource())
        report.serverOutput = OutputSource()();
    UiServices::Failure failure;
    failure.caption = caption;
    // The message is capped at 8192 characters, and the clipboard text gets the same capped text.
    failure.text = text.Left(kMaxTextLength);
    failure.details = report.Details();
    failure.copyText = report.CopyText(caption, failure.text);
    failure.logPath = report.logPath;
    failure.copyLabel = report.CopyLabel();
    failure.copiedLabel = report.CopiedLabel();
    failure.openLogLabel = report.OpenLogLabel();
    return failure;
}

namespace {
int g_pendingExitCode = 0;
}

void FatalError::SetExitCode(int code) {
    g_pendingExitCode = code;
}

int FatalError::PendingExitCode() {
    return g_pendingExitCode;
}

void FatalError::Exit() {
    RunCleanups();
    wxLog::FlushActive();
    std::exit(ExitCode);
}

void FatalError::Show(const wxString& caption, const wxString& text, const wxString& reason) {
    RunCleanups();
    const UiServices::Failure failure = Describe(caption, text, reason);
    wxLogError(wxS("FatalError: %s %s%s"), caption, text,
               reason.empty() ? wxString() : wxS(" Reason: ") + reason);
    // Everything is ended and said; a session's end or Ctrl+C while the box
    // waits for the user ends the host the way the box would.
    struct sigaction action = {};
    // A captureless lambda converts to the plain function pointer sa_handler needs. _exit is used
    // because it may be called from a signal handler where std::exit may not.
    action.sa_handler = [](int) { _exit(ExitCode); };
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    // The handlers are installed before StopSignals::Unblock, so any of these signals delivered
    // after it reaches the handler that exits with ExitCode.
    StopSignals::Unblock();
    wxLogMessage(wxS("FatalError: the message waits for the user; a signal ends the host too"));
    wxLog::FlushActive();
    {
        // A log target that shows boxes of its own must not stack one on ours.
        wxLogNull quiet;
        UiServices::Get().ShowFailure(failure);
    }
    // Reached once the box returns, that is, when the user dismisses it.
    std::exit(ExitCode);
}

void ShowFatalError(const wxString& caption, const wxString& text, const wxString& reason) {
    FatalError::Show(caption, text, reason);
}
