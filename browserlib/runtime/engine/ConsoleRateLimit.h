#pragma once

// How many of a page's console lines reach the log: at most `perSecond` in
// each second, then one line that counts what was left out, so that a page
// that floods its console fills neither the disk nor the host's time.
class ConsoleRateLimit {
public:
    explicit ConsoleRateLimit(unsigned perSecond = 20) : m_perSecond(perSecond) {}

    // Whether a line arriving at `nowMs` is written. `leftOut` hears how many
    // lines the last full second dropped, once, when it is over (0 otherwise).
    bool Admit(long long nowMs, unsigned* leftOut);
    // Lines dropped in the second now running, counted until it is over.
    unsigned Dropping() const { return m_dropped; }

private:
    unsigned m_perSecond;
    long long m_windowStart = -1;
    unsigned m_written = 0;
    unsigned m_dropped = 0;
};
