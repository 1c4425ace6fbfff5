/*
 * Keeps the set of server process groups the host started and ends them. KillAfterGrace arms a
 * one-shot wx timer whose handler kills any group still alive, while EndAll terminates, waits and
 * kills every tracked group synchronously. Track also hands each group to Watchdog and the
 * leftover record, and registers EndAll once as a fatal-error cleanup. Alive and Signal handle a
 * child that has not yet become its group's leader.
 */
#include "server/ProcessGroupReaper.h"

#include "host/FatalError.h"
#include "platform/ProcessTable.h"
#include "server/LeftoverServers.h"
#include "server/Watchdog.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <wx/log.h>

ProcessGroupReaper& ProcessGroupReaper::Get() {
    static ProcessGroupReaper* reaper = new ProcessGroupReaper; // outlives static teardown
    return *reaper;
}

ProcessGroupReaper::ProcessGroupReaper() {
    m_timer.SetOwner(this);
    Bind(wxEVT_TIMER, &ProcessGroupReaper::OnGraceOver, this);
}

void ProcessGroupReaper::Track(pid_t pgid) {
    if (pgid <= 1)
        return;
    m_groups.insert(pgid);
    Watchdog::Track(pgid);
    LeftoverServers::Record(pgid);
    // The cleanup is added once, on the first tracked group, and reaches the reaper through Get()
    // rather than by capturing this.
    if (!m_cleanupRegistered) {
        m_cleanupRegistered = true;
        FatalError::AddCleanup([] { Get().EndAll(); });
    }
}

bool ProcessGroupReaper::Alive(pid_t pgid) {
    if (!ProcessTable::LiveMembersOfGroup(pgid).empty())
        return true;
    // A child just forked may not lead its own group yet: it is there all the same.
    std::ifstream stat("/proc/" + std::to_string(pgid) + "/stat");
    std::string line;
    ProcessTable::Entry entry;
    // Falls back to the process whose pid equals the group id; a zombie or dead one counts as
    // gone.
    return std::getline(stat, line) && ProcessTable::ParseStatLine(line, entry) &&
           entry.state != 'Z' && entry.state != 'X';
}

int ProcessGroupReaper::Signal(pid_t pgid, int signal) {
    if (pgid <= 1)
        return -1;
    // A negative id signals the whole group; ESRCH means no such group exists yet, so the would-be
    // leader is signalled alone.
    const int result = ::kill(-pgid, signal);
    if (result != 0 && errno == ESRCH)
        return ::kill(pgid, signal); // not yet its group's leader
    return result;
}

void ProcessGroupReaper::KillAfterGrace(pid_t pgid) {
    if (pgid <= 1)
        return;
    m_groups.insert(pgid);
    m_terminated.insert(pgid);
    // StartOnce restarts the single timer, so groups terminated in quick succession share one
    // grace, counted from the last call.
    m_timer.StartOnce(GraceMs);
}

void ProcessGroupReaper::OnGraceOver(wxTimerEvent&) {
    for (pid_t pgid : m_terminated) {
        if (Alive(pgid)) {
            wxLogMessage(wxS("ServerProcess group %ld still alive after the terminate signal, "
                             "killing it"),
                         static_cast<long>(pgid));
            Signal(pgid, SIGKILL);
        } else {
            // A group found gone is dropped from tracking; a killed one stays tracked, so EndAll
            // checks it again later.
            Watchdog::Ended(pgid);
            m_groups.erase(pgid);
        }
    }
    m_terminated.clear();
}

void ProcessGroupReaper::EndAll(int graceMs) {
    // Stops any pending grace so that OnGraceOver cannot run during or after this.
    m_timer.Stop();
    std::set<pid_t> alive;
    for (pid_t pgid : m_groups) {
        if (Alive(pgid)) {
            alive.insert(pgid);
            Signal(pgid, SIGTERM);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (!alive.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (auto it = alive.begin(); it != alive.end();) {
            if (!Alive(*it))
                it = alive.erase(it);
            else
                ++it;
        }
    }
    for (pid_t pgid : alive) {
        wxLogMessage(wxS("ServerProcess group %ld did not end, killing it"),
                     static_cast<long>(pgid));
        Signal(pgid, SIGKILL);
    }
    // Every tracked group is reported to Watchdog as ended, killed or not; the record file is
    // removed only when something was tracked.
    for (pid_t pgid : m_groups)
        Watchdog::Ended(pgid);
    if (!m_groups.empty())
        LeftoverServers::Forget();
    m_groups.clear();
    m_terminated.clear();
}
