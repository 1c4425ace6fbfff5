/*
 * Counts restarts in a sliding window: times older than windowMs drop out before the count is
 * checked.
 */
#include "server/RestartBudget.h"

bool RestartBudget::Allow(long long nowMs) {
    while (!m_restarts.empty() && nowMs - m_restarts.front() >= m_windowMs)
        m_restarts.pop_front();
    if (static_cast<int>(m_restarts.size()) >= m_most)
        return false;
    m_restarts.push_back(nowMs);
    return true;
}
