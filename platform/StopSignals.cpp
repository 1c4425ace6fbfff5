#include "platform/StopSignals.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <pthread.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
int g_fd = -1;
std::atomic<int> g_launches{0};
pid_t g_mainThread = 0;

// A thread some library started with every signal open may be picked to take
// one: it hands the signal, as it came, to the main thread's descriptor.
void HandOn(int signal, siginfo_t* info, void*) {
    if (g_mainThread <= 0)
        return;
    // Only a queued signal may be handed on by another thread; the sender stays.
    siginfo_t copy = *info;
    if (copy.si_code >= 0)
        copy.si_code = SI_QUEUE;
    if (syscall(SYS_rt_tgsigqueueinfo, getpid(), g_mainThread, signal, &copy) != 0)
        syscall(SYS_tgkill, getpid(), g_mainThread, signal);
}

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals)
        sigaddset(&set, signal);
    return set;
}

// Runs in the child of a fork: only async-signal-safe calls.
void RestoreInChild() {
    if (g_launches.load() == 0)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    if (g_fd >= 0)
        close(g_fd);
}
} // namespace

void StopSignals::TakeOver() {
    if (g_fd >= 0)
        return;
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // Blocked: the kernel keeps them pending for the descriptor, and a child
    // that inherits the mask never acts on them.
    g_mainThread = static_cast<pid_t>(syscall(SYS_gettid));
    struct sigaction action = {};
    action.sa_sigaction = HandOn;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigfillset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    g_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    pthread_atfork(nullptr, nullptr, RestoreInChild);
}

int StopSignals::Descriptor() {
    return g_fd;
}

StopSignals::Received StopSignals::Read() {
    Received received;
    if (g_fd < 0)
        return received;
    signalfd_siginfo info;
    if (read(g_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        received.signal = static_cast<int>(info.ssi_signo);
        received.senderPid = info.ssi_code == SI_USER || info.ssi_code == SI_QUEUE
                                 ? static_cast<long>(info.ssi_pid)
                                 : 0;
    }
    return received;
}

void StopSignals::Unblock() {
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

std::string StopSignals::Describe(const Received& received) {
    const char* name = sigabbrev_np(received.signal);
    std::string text = std::string("SIG") + (name ? name : "?");
    if (received.senderPid <= 0)
        return text + " from the terminal or the kernel";
    std::string command;
    std::ifstream comm("/proc/" + std::to_string(received.senderPid) + "/comm");
    std::getline(comm, command);
    text += " from process " + std::to_string(received.senderPid);
    return command.empty() ? text : text + " (" + command + ")";
}

StopSignals::Launch::Launch() {
    ++g_launches;
}

StopSignals::Launch::~Launch() {
    --g_launches;
}
