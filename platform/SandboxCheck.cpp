/*
 * Tells whether the engine's bubblewrap sandbox can run here, with a reason when it cannot. WhyNot
 * looks for bwrap on the PATH and requires xdg-dbus-proxy when a session bus is set. It then runs
 * bwrap once with the namespaces the engine uses. An empty string means every check passed.
 */
#include "platform/SandboxCheck.h"

#include "platform/StopSignals.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {
std::string OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // An unset or empty PATH falls back to a fixed list of folders.
    std::string list = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    // An empty entry, including one after a trailing colon, stands for the current directory; the
    // "<=" lets that last empty entry be tried.
    while (begin <= list.size()) {
        const size_t end = list.find(':', begin);
        const std::string folder =
            list.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    return std::string();
}

// The namespaces the engine asks bubblewrap for, on a read-only view of the
// system: what fails here fails for the engine's page processes too.
std::string TryBubblewrap(const std::string& bwrap) {
    const char* const argv[] = {bwrap.c_str(),
                                "--ro-bind",
                                "/",
                                "/",
                                "--dev",
                                "/dev",
                                "--proc",
                                "/proc",
                                "--unshare-pid",
                                "--unshare-ipc",
                                "--unshare-uts",
                                "--unshare-cgroup-try",
                                "--die-with-parent",
                                "--",
                                "/bin/true",
                                nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // All three standard streams go to /dev/null, so bwrap's messages do not reach the user's
    // terminal.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned;
    {
        StopSignals::Launch launch; // its signals back, as any child of ours
        spawned =
            posix_spawn(&pid, bwrap.c_str(), &files, nullptr, const_cast<char**>(argv), environ);
    }
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return bwrap + " cannot be started: " + std::strerror(spawned);
    // Bounded: a machine where it hangs is one where it does not work.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    for (;;) {
        // The child is polled every 5 ms instead of waited on with blocking, so the 5-second limit
        // can be enforced.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return bwrap + " cannot be waited for";
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The killed child is reaped so that no zombie is left behind.
            waitpid(pid, &status, 0);
            return bwrap + " did not end within 5 s";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Exit code 0 from /bin/true inside the sandbox means the namespaces could be made.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return std::string();
    if (WIFEXITED(status))
        return bwrap + " cannot make the namespaces here (exit code " +
               std::to_string(WEXITSTATUS(status)) + "; user namespaces off, or a container)";
    return bwrap + " ended by signal " + std::to_string(WTERMSIG(status));
}
} // namespace

std::string SandboxCheck::WhyNot() {
    const std::string bwrap = OnPath("bwrap");
    if (bwrap.empty())
        return "bwrap (bubblewrap) is not installed";
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus && *bus && OnPath("xdg-dbus-proxy").empty())
        return "xdg-dbus-proxy is not installed, which filters the session bus for the pages";
    return TryBubblewrap(bwrap);
}
