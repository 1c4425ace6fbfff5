/*
 * Keeps a separate watchdog process beside the host, so that server process groups and a changed
 * display mode are cleaned up even when the host dies without doing it. StartWhenNeeded only
 * records the wish to start one. The watchdog is spawned on the first Track or DisplayChanged,
 * through Needed and Start, and from then on Tell writes one text line per event down a pipe whose
 * write end is held in the file-scope globals. Run is the watchdog's side: it feeds each line to
 * Apply, which keeps a State, and exits quietly on "done". When the pipe reaches end of file
 * first, it terminates or kills the live tracked groups, ends stray server processes under the
 * host and restores the recorded display mode.
 */
#include "server/Watchdog.h"

#include "platform/ProcessTable.h"
#include "platform/XRandRDisplayMode.h"
#include "server/LeftoverServers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {
// Write end of the pipe in the host, -1 while no watchdog runs; Start tests it to spawn at most
// once, Tell drops lines while it is -1, and Done puts it back to -1.
int g_pipe = -1;
pid_t g_pid = 0;
// Set by StartWhenNeeded and cleared by Needed before its one attempt, so a failed spawn is not
// tried again.
bool g_wanted = false;
std::string g_logPath;
std::function<void()> g_failed;

void LogLine(const std::string& logPath, const std::string& text) {
    // The host's log as the host opens it: never through a link, the user's alone.
    const int fd =
        logPath.empty()
            ? -1
            : open(logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    std::FILE* out = fd < 0 ? nullptr : fdopen(fd, "a");
    // When fdopen fails no FILE owns the descriptor, so it is closed here; the line then goes to
    // stderr, as it does for an empty path or a failed open.
    if (fd >= 0 && !out)
        close(fd);
    const std::time_t now = std::time(nullptr);
    // Sixteen bytes hold the eight characters of HH:MM:SS and the terminator.
    char stamp[16];
    std::strftime(stamp, sizeof(stamp), "%H:%M:%S", std::localtime(&now));
    std::fprintf(out ? out : stderr, "%s: Watchdog: %s\n", stamp, text.c_str());
    if (out)
        std::fclose(out);
}

bool GroupAlive(pid_t pgid) {
    return !ProcessTable::LiveMembersOfGroup(pgid).empty();
}
} // namespace

// Applies one message line to state. A group id is erased before being pushed back, so repeated
// "group" lines never duplicate it: groups {10, 20} become {20, 10} on "group 10" and then {20} on
// "ended 10". A display size with a zero or negative side is ignored, and unknown verbs change
// nothing.
void Watchdog::Apply(const std::string& line, State& state) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "group" || verb == "ended") {
        long pgid = 0;
        if (!(words >> pgid) || pgid <= 1)
            return; // pid 1 and nonsense are never signalled
        auto& groups = state.groups;
        groups.erase(std::remove(groups.begin(), groups.end(), static_cast<pid_t>(pgid)),
                     groups.end());
        if (verb == "group")
            groups.push_back(static_cast<pid_t>(pgid));
    } else if (verb == "display") {
        int width = 0, height = 0;
        if (words >> width >> height && width > 0 && height > 0) {
            state.displayWidth = width;
            state.displayHeight = height;
        }
    } else if (verb == "display-restored") {
        state.displayWidth = state.displayHeight = 0;
    } else if (verb == "done") {
        state.done = true;
    }
}

// Looks for an executable watchdog beside the host and then in the libexec tree: for
// "/opt/v/bin/host" it tries "/opt/v/bin/velta-watchdog" and then
// "/opt/v/bin/../libexec/velta-host/velta-watchdog"; a name without a slash is looked up under
// ".".
std::string Watchdog::ProgramFor(const std::string& hostProgram) {
    const size_t slash = hostProgram.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : hostProgram.substr(0, slash);
    for (const std::string& candidate :
         {dir + "/velta-watchdog", dir + "/../libexec/velta-host/velta-watchdog"})
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return hostProgram; // it can be its own watchdog, at the price of its libraries
}

bool Watchdog::Start(const std::string& logPath) {
    if (g_pipe >= 0)
        return true;
    int ends[2];
    // Close-on-exec keeps both ends out of programs the host executes later; a write end inherited
    // by a server would keep the pipe open after the host dies, and the watchdog would never see
    // end of file.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    // Above the child's fd 3, so that moving it there clears close-on-exec.
    if (ends[0] < 4) {
        const int moved = fcntl(ends[0], F_DUPFD_CLOEXEC, 4);
        close(ends[0]);
        if (moved < 0) {
            close(ends[1]);
            return false;
        }
        ends[0] = moved;
    }
    char self[4096];
    // readlink does not terminate its result, hence one byte kept free and the terminator written
    // below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    self[n] = '\0';
    const std::string program = ProgramFor(self);
    // The watchdog gets the switch from Switch(), its pipe as descriptor 3 and the host's log
    // path.
    const char* argv[] = {program.c_str(), Switch(), "3", logPath.c_str(), nullptr};
    // Nothing of the host's but the pipe: no window system connection, no log
    // file. Spawned, not forked: no copy of the host's memory map.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    // The child starts with no blocked signals, whatever the calling thread has blocked.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes,
                               const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent keeps only the write end; after this the read end lives in the child alone.
    close(ends[0]);
    if (rc != 0) {
        close(ends[1]);
        return false;
    }
    g_pipe = ends[1];
    g_pid = pid;
    // With SIGPIPE ignored, a write after the watchdog has gone fails with EPIPE in Tell instead
    // of ending the host.
    signal(SIGPIPE, SIG_IGN);
    return true;
}

// Only records what Start needs. The spawn waits until Needed is first reached, so a host that
// never tracks a group or changes the display never starts a watchdog.
void Watchdog::StartWhenNeeded(const std::string& logPath, std::function<void()> failed) {
    g_wanted = true;
    g_logPath = logPath;
    g_failed = std::move(failed);
}

void Watchdog::Needed() {
    if (!g_wanted || g_pipe >= 0)
        return;
    g_wanted = false; // one try; a second would fail the same way
    if (!Start(g_logPath) && g_failed)
        g_failed();
}

// Sends one newline-ended message in a single write, repeated only when a signal interrupts it;
// other results are not checked.
void Watchdog::Tell(const std::string& line) {
    if (g_pipe < 0)
        return;
    const std::string text = line + "\n";
    ssize_t rc;
    do
        rc = write(g_pipe, text.data(), text.size());
    while (rc < 0 && errno == EINTR);
}

pid_t Watchdog::Pid() {
    return g_pid;
}

// Needed comes first so that the very first group is told to a running watchdog.
void Watchdog::Track(pid_t pgid) {
    Needed();
    Tell("group " + std::to_string(pgid));
}

// Without a watchdog there is nothing to forget, so Ended does not start one.
void Watchdog::Ended(pid_t pgid) {
    Tell("ended " + std::to_string(pgid));
}

void Watchdog::DisplayChanged(int originalWidth, int originalHeight) {
    Needed();
    Tell("display " + std::to_string(originalWidth) + " " + std::to_string(originalHeight));
}

void Watchdog::DisplayRestored() {
    Tell("display-restored");
}

// After "done" the watchdog returns without cleaning up; resetting g_pipe turns later Tell calls
// into no-ops.
void Watchdog::Done() {
    Tell("done");
    if (g_pipe >= 0)
        close(g_pipe);
    g_pipe = -1;
}

int Watchdog::Run(int fd, const std::string& logPath) {
    // A terminal's Ctrl+C or hang-up is for the host; the watchdog stays to clean up.
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    // The host's pid is taken before anything else; EndTreeOf later uses it to find server
    // processes below the host.
    const pid_t host = getppid();
    // Leads a new process group, so a signal sent to the host's group does not reach the watchdog.
    setpgid(0, 0);
    prctl(PR_SET_NAME, "velta-watchdog");
    State state;
    std::string pending;
    char buffer[512];
    for (;;) {
        // Reads until end of file or an error, retrying only on EINTR; bytes after the last
        // newline wait in pending for the next read.
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            Apply(pending.substr(0, end), state);
            pending.erase(0, end + 1);
        }
        // Lines after "done" in the same read are still applied, but the watchdog exits once the
        // batch is handled.
        if (state.done)
            return 0;
    }
    // The host is gone without a word.
    std::vector<pid_t> alive;
    // A negative pid signals the whole group; groups already empty get no signal and no log line.
    for (pid_t pgid : state.groups)
        if (GroupAlive(pgid)) {
            alive.push_back(pgid);
            kill(-pgid, SIGTERM);
        }
    if (!alive.empty()) {
        // Short: the whole must be over within two seconds of the host's death.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        // Polls every 20 ms until all signalled groups are empty or 600 ms have passed.
        while (std::chrono::steady_clock::now() < deadline &&
               std::any_of(alive.begin(), alive.end(), GroupAlive))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (pid_t pgid : alive) {
            // A group still alive at the deadline is killed, and the log line tells the two
            // outcomes apart.
            const bool killed = GroupAlive(pgid);
            if (killed)
                kill(-pgid, SIGKILL);
            LogLine(logPath, "the host ended without cleaning up; server process group " +
                                 std::to_string(pgid) + (killed ? " killed" : " terminated"));
        }
    }
    // Logged only when EndTreeOf returns a nonzero count.
    if (const size_t escaped = LeftoverServers::EndTreeOf(host))
        LogLine(logPath,
                std::to_string(escaped) + " processes of the server outside its group ended");
    // A width of zero means no change is pending, either never reported or undone by
    // "display-restored"; without DISPLAY there is no X display to restore.
    if (state.displayWidth > 0 && std::getenv("DISPLAY")) {
        XRandRDisplayMode mode;
        const bool back = mode.Change(state.displayWidth, state.displayHeight);
        LogLine(logPath, "display mode " + std::to_string(state.displayWidth) + "x" +
                             std::to_string(state.displayHeight) +
                             (back ? " restored" : " not restored: " + mode.LastError()));
    }
    return 0;
}
