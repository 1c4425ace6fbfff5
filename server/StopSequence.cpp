#include "server/StopSequence.h"

#include <algorithm>

namespace {
const long long kLongestCheckMs = 1000;
const long long kShortestCheckMs = 100;
// What the terminate signal gets before the kill: enough for a server's own
// clean-up, never more than a third of the count-down.
const long long kTerminateGraceMs = 3000;
} // namespace

void StopSequence::Begin(long long nowMs, const Settings& settings) {
    if (HasBegun())
        return;
    m_settings = settings;
    m_settings.countdownMs = std::max(0LL, settings.countdownMs);
    m_stage = Stage::Asking;
    m_beganMs = nowMs;
}

long long StopSequence::TerminateAtMs() const {
    return KillAtMs() - std::min(kTerminateGraceMs, m_settings.countdownMs / 3);
}

StopSequence::Step StopSequence::After(long long nowMs, long long atMs) const {
    long long next = atMs;
    if (m_lastCheckMs >= 0)
        next = std::min(next, m_lastCheckMs + m_settings.checkIntervalMs);
    Step step;
    step.waitMs = std::max(1LL, next - nowMs);
    return step;
}

StopSequence::Step StopSequence::Next(long long nowMs, bool serverGone) {
    Step step;
    if (m_stage == Stage::NotBegun)
        return step;
    if (m_stage == Stage::Done || serverGone) {
        m_stage = Stage::Done;
        step.action = Action::Finish;
        return step;
    }
    const bool checkDue = m_lastCheckMs < 0 || nowMs - m_lastCheckMs >= m_settings.checkIntervalMs;
    auto check = [&](long long untilMs) {
        step.action = Action::CheckStatus;
        step.checkBudgetMs =
            std::max(kShortestCheckMs,
                     std::min({kLongestCheckMs, m_settings.checkIntervalMs, untilMs - nowMs}));
        return step;
    };
    switch (m_stage) {
    case Stage::Asking: {
        const bool byCommand = m_settings.shutdownCommand && !m_commandFailed;
        if (byCommand && !m_commandSent) {
            m_commandSent = true;
            step.action = Action::SendShutdown;
            return step;
        }
        // Begun by a signal, which may have reached the server too: one look
        // whether it is ending already before it is asked again.
        if (!byCommand && m_settings.lookFirst && m_lastCheckMs < 0)
            return check(TerminateAtMs());
        const bool signalled = m_advance;
        if (!byCommand || signalled || nowMs >= TerminateAtMs()) {
            m_advance = false;
            m_stage = Stage::Terminating;
            // A server that went quiet is ending: it is not interrupted, only
            // killed should it outstay the count-down.
            if (signalled || !m_ending) {
                step.action = Action::Terminate;
                return step;
            }
            return Next(nowMs, serverGone);
        }
        if (checkDue)
            return check(TerminateAtMs());
        return After(nowMs, TerminateAtMs());
    }
    case Stage::Terminating:
        if (m_advance || nowMs >= KillAtMs()) {
            m_advance = false;
            m_stage = Stage::Killing;
            m_killedMs = nowMs;
            step.action = Action::Kill;
            return step;
        }
        if (checkDue)
            return check(KillAtMs());
        return After(nowMs, KillAtMs());
    case Stage::Killing:
        if (m_advance || nowMs >= m_killedMs + m_settings.killWaitMs) {
            m_stage = Stage::Done;
            step.action = Action::Finish;
            return step;
        }
        step.waitMs = std::max(1LL, m_killedMs + m_settings.killWaitMs - nowMs);
        return step;
    default:
        return step;
    }
}

void StopSequence::OnCheck(long long nowMs, bool answered) {
    m_lastCheckMs = nowMs;
    if (m_stage == Stage::Asking || m_stage == Stage::Terminating)
        m_ending = !answered;
}

void StopSequence::OnSignal(long long nowMs) {
    if (m_stage == Stage::NotBegun || m_stage == Stage::Done)
        return;
    // A session's end sends its signals in a burst (TERM, then HUP): one step.
    const long long last = std::max(m_lastSignalMs, m_beganMs);
    m_lastSignalMs = nowMs;
    if (nowMs - last < m_settings.signalFoldMs)
        return;
    m_advance = true;
}
