#pragma once

#include <deque>

// How often a server that keeps ending is started again without asking: at
// most `most` times within `windowMs`, then the user is asked.
class RestartBudget {
public:
    explicit RestartBudget(int most = 3, long long windowMs = 10 * 60 * 1000)
        : m_most(most), m_windowMs(windowMs) {}
    // Whether a restart at `nowMs` may go without asking; counts it when so.
    bool Allow(long long nowMs);
    int Used() const { return static_cast<int>(m_restarts.size()); }

private:
    int m_most;
    long long m_windowMs;
    std::deque<long long> m_restarts;
};
