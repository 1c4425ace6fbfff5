/*
 * Lets through at most the per-second limit of console lines in each one-second window.
 */
#include "browserlib/runtime/engine/ConsoleRateLimit.h"

bool ConsoleRateLimit::Admit(long long nowMs, unsigned* leftOut) {
    *leftOut = 0;
    // A clock that goes backwards also restarts the window, e.g. start 5000, now 4000.
    if (m_windowStart < 0 || nowMs - m_windowStart >= 1000 || nowMs < m_windowStart) {
        *leftOut = m_dropped;
        m_windowStart = nowMs;
        m_written = 0;
        m_dropped = 0;
    }
    if (m_written < m_perSecond) {
        ++m_written;
        return true;
    }
    ++m_dropped;
    return false;
}
