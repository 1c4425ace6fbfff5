#pragma once

// What the host's stop does next, decided from the clock and what is known of
// the server: the shutdown command, status checks while the count-down runs,
// one terminate signal, the kill at the count-down's end, and the end. Every
// stage has its deadline, so the stop ends whatever the server or the page do.
// Pure: the caller carries each action out and asks again.
class StopSequence {
public:
    enum class Stage { NotBegun, Asking, Terminating, Killing, Done };
    enum class Action {
        Wait,         // ask again in `waitMs`, or sooner when something happens
        SendShutdown, // the shutdown command, once
        CheckStatus,  // one status check, within `checkBudgetMs`
        Terminate,    // the terminate signal to the server's group, once
        Kill,         // the kill signal to what is left of it
        Finish        // the stop is over: close the windows and exit
    };
    struct Settings {
        long long countdownMs = 10000;    // from the stop's begin to the kill
        long long checkIntervalMs = 1000; // at most one status check per interval
        long long killWaitMs = 1000;      // after the kill, how long its end is awaited
        long long signalFoldMs = 500;     // signals this close together count once
        bool shutdownCommand = true;      // false: the terminate signal asks the server
        bool lookFirst = false;           // without a command: one check before the signal
    };
    struct Step {
        Action action = Action::Wait;
        long long waitMs = 0;
        long long checkBudgetMs = 0;
    };

    void Begin(long long nowMs, const Settings& settings);
    // The next thing to do. `serverGone`: nothing is left to wait for.
    Step Next(long long nowMs, bool serverGone);

    // What happened since the last step.
    void OnCheck(long long nowMs, bool answered);
    // The shutdown command cannot be carried out: the terminate signal asks instead.
    void OnCommandFailed() { m_commandFailed = true; }
    // A signal to the host: the next stage at once (signals in one burst count once).
    void OnSignal(long long nowMs);

    Stage GetStage() const { return m_stage; }
    bool HasBegun() const { return m_stage != Stage::NotBegun; }
    // The server stopped answering: it is on its way out.
    bool ServerEnding() const { return m_ending; }
    long long TerminateAtMs() const;
    long long KillAtMs() const { return m_beganMs + m_settings.countdownMs; }
    // When the stop is over at the latest.
    long long DeadlineMs() const { return KillAtMs() + m_settings.killWaitMs; }

private:
    Step After(long long nowMs, long long atMs) const;

    Settings m_settings;
    Stage m_stage = Stage::NotBegun;
    long long m_beganMs = 0;
    long long m_lastCheckMs = -1;
    long long m_killedMs = -1;
    long long m_lastSignalMs = -1;
    bool m_commandSent = false;
    bool m_commandFailed = false;
    bool m_ending = false;
    bool m_advance = false; // a signal asks for the next stage
};
