#pragma once

#include "server/OutputRateLimit.h"

#include <string>
#include <wx/evtloopsrc.h>
#include <wx/process.h>
#include <wx/timer.h>

class ServerController;

// The one child process in which the application server runs.
class ServerProcess : public wxProcess {
public:
    ServerProcess(wxEvtHandler* parent, ServerController* controller);
    ~ServerProcess() override;

    // Launches `commandLine` asynchronously as the leader of a new process group.
    bool Start(const wxString& commandLine);
    // Sends the terminate signal to the server's process group; always true.
    bool Stop();
    // Asks the server's process group to end (SIGTERM), once: false when the
    // host had asked before. The process stays ours.
    bool AskToEnd();
    // Kills what is left of the server's process group (SIGKILL).
    void Kill();
    bool IsAlive() const { return m_pid >= 1; }
    // A process stands behind it (not a failed launch that only counts as one).
    bool IsReal() const { return LaunchedForReal(); }
    long GetPid() const { return m_pid; }

    void OnTerminate(int pid, int status) override;

    // Gives up ownership: deleted now when no child stands behind it, else kept
    // (detached from its controller) until the toolkit reports the child's end.
    static void Release(ServerProcess* process);

    // How a server ended, for the log: its exit code, or its signal and
    // whether the host sent it (`hostSignal`: the last one the host sent, or 0).
    static wxString DescribeEnd(int status, int hostSignal);

    // Whether the program that `commandLine` names can be executed at all.
    static bool CanExecute(const wxString& commandLine);

private:
    // Reads one of the server's pipes when the event loop sees data on it.
    struct PipeWatcher : wxEventLoopSourceHandler {
        ServerProcess* process = nullptr;
        int stream = 0;
        void OnReadWaiting() override { process->DrainStream(stream, false); }
        void OnWriteWaiting() override {}
        void OnExceptionWaiting() override { process->DrainStream(stream, false); }
    };

    void OnDrainTimer(wxTimerEvent& event);
    void Drain(bool final);
    void DrainStream(int stream, bool final);
    void StopWatching();
    bool LaunchedForReal() const { return m_pid > 0 && !m_launchMarker; }

    wxEvtHandler* m_parent;
    long m_pid = -1;
    ServerController* m_controller;
    bool m_launchMarker = false; // m_pid 1: a failed launch that counts as launched
    bool m_released = false;
    int m_sentSignal = 0; // the last signal the host sent the group
    wxTimer m_drainTimer;
    std::string m_pending[2];
    PipeWatcher m_watchers[2];
    wxEventLoopSource* m_sources[2] = {nullptr, nullptr};
    OutputRateLimit m_rate;
};
