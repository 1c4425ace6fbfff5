#pragma once

#include <string>

// The signals that ask the host to stop (SIGINT, SIGTERM, SIGHUP), read from
// the event loop through a descriptor instead of interrupting it.
//
// They are blocked from the start of main(), before any thread exists, so
// every thread and every process the engine starts inherits the mask:
// a signal to the host's whole process group (Ctrl+C, the end of a session)
// reaches the host alone, which then stops its server and its engine in order.
// The host's own children (the server, a browser) get the signals back.
class StopSignals {
public:
    struct Received {
        int signal = 0;     // 0: nothing was pending
        long senderPid = 0; // 0: the kernel (a terminal's Ctrl+C, a hang-up)
    };

    // In main(), before the toolkit starts: blocked here, and restored in
    // the children launched under a Launch guard.
    static void TakeOver();
    // A descriptor that is readable while a stop signal is pending; -1 when
    // the signals were not taken over.
    static int Descriptor();
    // The next pending signal.
    static Received Read();
    // Lets this thread receive them again, through whatever handler is set
    // (a fatal message sets one that ends the host).
    static void Unblock();
    // "SIGTERM from process 1234 (bash)", "SIGINT from the terminal".
    static std::string Describe(const Received& received);

    // While one exists, a child forked on this thread starts with the
    // signals' default actions and nothing blocked.
    class Launch {
    public:
        Launch();
        ~Launch();
        Launch(const Launch&) = delete;
        Launch& operator=(const Launch&) = delete;
    };
};
