/*
 * Drives StopSequence through scripted stories and checks each answer from Next, then confirms
 * that no run of full-length checks can outlast the deadline, and finally checks RestartBudget's
 * allow/deny answers over time. A sequence is used by calling Begin with a Settings and a start
 * time. After that, Next, OnCheck, OnSignal and OnCommandFailed are called with times that never
 * go backwards. OnCheck, OnSignal and OnCommandFailed only record what happened, and the following
 * Next reports what the sequence has decided.
 */
#include "server/StopSequence.h"
#include "server/RestartBudget.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
using Action = StopSequence::Action;

// One line of a stop's story: at `at` ms something happens, or the sequence
// is asked what to do next and must answer `expect`.
struct Event {
    long long at;
    // The default branch below handles 'n' and also any letter other than 'c', 's' or 'f', so such
    // a letter still calls Next.
    char what; // n: next (flag: the server is gone), c: a check (flag: it answered),
               // s: a signal, f: the command cannot be carried out
    bool flag;
    // Checked only for 'n' events; events of the other kinds record something and ask nothing.
    Action expect;
};

struct Story {
    std::string name;
    // These map onto Settings::shutdownCommand and Settings::lookFirst, while every other setting
    // keeps its default.
    bool command, lookFirst;
    std::vector<Event> events;
};

// EXPECT_STREQ compares these texts so that a failure prints readable names, and "?" covers a
// value outside the enumeration.
const char* Name(Action action) {
    switch (action) {
    case Action::Wait:
        return "Wait";
    case Action::SendShutdown:
        return "SendShutdown";
    case Action::CheckStatus:
        return "CheckStatus";
    case Action::Terminate:
        return "Terminate";
    case Action::Kill:
        return "Kill";
    case Action::Finish:
        return "Finish";
    }
    return "?";
}

// The single-letter aliases keep each event in the story tables on one short line.
const Action W = Action::Wait, C = Action::CheckStatus, T = Action::Terminate, K = Action::Kill,
             F = Action::Finish, S = Action::SendShutdown;
} // namespace

// Count-down 10 s, one check a second: the terminate signal at 7 s, the kill
// at 10 s, the end by 11 s at the latest, whatever happens.
TEST(StopSequenceRules, EveryStopEndsByItsDeadline) {
    // Each story starts at 0 ms with the default 10 s count-down, so the terminate falls at 7000,
    // the kill at 10000 and the finish by 11000, as the second story traces step by step.
    const std::vector<Story> stories = {
        {"the server obeys the command",
         true,
         false,
         {{0, 'n', false, S},
          {0, 'n', false, C},
          {0, 'c', true, W},
          {0, 'n', false, W},
          {400, 'n', true, F},
          {400, 'n', false, F}}},
        {"the server ignores the command",
         true,
         false,
         {{0, 'n', false, S},
          {0, 'n', false, C},
          {0, 'c', true, W},
          {1000, 'n', false, C},
          {1000, 'c', true, W},
          {6999, 'n', false, C},
          {6999, 'c', true, W},
          {7000, 'n', false, T},
          {7000, 'n', false, W},
          {7999, 'n', false, C},
          {7999, 'c', true, W},
          {10000, 'n', false, K},
          {10500, 'n', false, W},
          {11000, 'n', false, F}}},
        {"no command: asked by the terminate signal at once",
         false,
         false,
         {{0, 'n', false, T}, {0, 'n', false, C}, {0, 'c', true, W}, {3000, 'n', true, F}}},
        {"stalled after the command: quiet, so no terminate signal, killed at the end",
         true,
         false,
         {{0, 'n', false, S},
          {0, 'n', false, C},
          {1000, 'c', false, W},
          {7000, 'n', false, C},
          {7100, 'c', false, W},
          {7100, 'n', false, W},
          {10000, 'n', false, K},
          {11000, 'n', false, F}}},
        {"stalled, then back and answering: the terminate signal after all",
         true,
         false,
         {{0, 'n', false, S},
          {0, 'n', false, C},
          {1000, 'c', false, W},
          {3000, 'n', false, C},
          {3000, 'c', true, W},
          {7000, 'n', false, T}}},
        {"signals: each one the next stage, a burst counts once",
         true,
         false,
         {{0, 'n', false, S},
          {0, 'n', false, C},
          {0, 'c', true, W},
          {2000, 's', false, W},
          {2000, 'n', false, T},
          {2300, 's', false, W},
          {2300, 'n', false, C},
          {2300, 'c', true, W},
          {3000, 's', false, W},
          {3000, 'n', false, K},
          {3600, 's', false, W},
          {3600, 'n', false, F}}},
        {"a signal right after a signal-begun stop is the same signal",
         true,
         false,
         {{0, 'n', false, S}, {200, 's', false, W}, {200, 'n', false, C}}},
        {"the command cannot be carried out: the terminate signal instead",
         true,
         false,
         {{0, 'n', false, S}, {0, 'f', false, W}, {0, 'n', false, T}}},
        {"begun by a signal without a command: a quiet server is not signalled again",
         false,
         true,
         {{0, 'n', false, C}, {0, 'c', false, W}, {0, 'n', false, W}, {10000, 'n', false, K}}},
        {"begun by a signal without a command: one that answers is asked to end",
         false,
         true,
         {{0, 'n', false, C}, {0, 'c', true, W}, {0, 'n', false, T}}},
    };
    for (const Story& story : stories) {
        StopSequence sequence;
        StopSequence::Settings settings;
        settings.shutdownCommand = story.command;
        settings.lookFirst = story.lookFirst;
        sequence.Begin(0, settings);
        // The deadline is fixed when Begin runs and is the same for every story, whatever the
        // command and lookFirst settings are.
        EXPECT_EQ(sequence.DeadlineMs(), 11000) << story.name;
        for (size_t i = 0; i < story.events.size(); ++i) {
            const Event& e = story.events[i];
            switch (e.what) {
            case 'c':
                sequence.OnCheck(e.at, e.flag);
                break;
            case 's':
                sequence.OnSignal(e.at);
                break;
            case 'f':
                sequence.OnCommandFailed();
                break;
            default: {
                // The flag of an 'n' event is passed to Next as "the server is gone", which is why
                // the first story finishes at 400 ms once it is true.
                const StopSequence::Step step = sequence.Next(e.at, e.flag);
                EXPECT_STREQ(Name(step.action), Name(e.expect))
                    << story.name << ", event " << i << " at " << e.at << " ms";
                // A Wait must advance time, otherwise a caller that loops on Next would spin at
                // the same instant.
                if (step.action == Action::Wait) {
                    EXPECT_GT(step.waitMs, 0) << story.name << ", event " << i;
                }
                // Each check must be given between 100 ms and 1000 ms, which keeps a single status
                // call within the one-check-a-second rhythm.
                if (step.action == Action::CheckStatus) {
                    EXPECT_TRUE(step.checkBudgetMs >= 100 && step.checkBudgetMs <= 1000)
                        << story.name << ", event " << i << ": " << step.checkBudgetMs;
                }
            }
            }
        }
    }
}

// However the server behaves, asking again and again never passes the
// deadline: the sequence finishes by count-down plus the kill's wait.
TEST(StopSequenceRules, NoServerHoldsTheStopPastItsDeadline) {
    // All four combinations of a server that answers or stays silent, with or without a shutdown
    // command, must finish.
    for (const bool answers : {true, false})
        for (const bool command : {true, false}) {
            StopSequence sequence;
            StopSequence::Settings settings;
            settings.shutdownCommand = command;
            settings.countdownMs = 4000;
            settings.checkIntervalMs = 300;
            sequence.Begin(1000, settings);
            long long now = 1000;
            StopSequence::Step step;
            // The 1000-step cap makes a sequence that never finishes fail this test rather than
            // hang it.
            for (int i = 0; i < 1000 && step.action != Action::Finish; ++i) {
                step = sequence.Next(now, false);
                if (step.action == Action::CheckStatus) {
                    // A check that uses its whole budget is the slowest case a server can force.
                    now += step.checkBudgetMs; // a check that takes all it may
                    sequence.OnCheck(now, answers);
                } else if (step.action == Action::Wait) {
                    now += step.waitMs;
                }
            }
            EXPECT_EQ(step.action, Action::Finish) << answers << command;
            // The bound is the start at 1000 plus the 4000 ms count-down plus the 1000 ms kill
            // wait, with one 300 ms check interval of slack.
            EXPECT_LE(now, 1000 + 4000 + 1000 + 300) << answers << command;
        }
}

// A server that keeps ending is started again three times in ten minutes
// without asking; the fourth asks; an old restart no longer counts.
TEST(RestartBudgetRules, ThreeInTenMinutesThenAsk) {
    RestartBudget budget;
    const long long minute = 60 * 1000;
    const struct {
        long long at;
        bool allowed;
    } steps[] = {
        {0, true},           {2000, true},        {4000, true},         {6000, false},
        {9 * minute, false}, {10 * minute, true}, {10 * minute, false}, {10 * minute + 2000, true},
        {30 * minute, true}};
    // Three restarts at 0, 2000 and 4000 use up the window, so 6000 and 9 min are refused. At 10
    // min the restart from 0 no longer counts and a restart is allowed, but at 10 min again the
    // three from 2000, 4000 and 10 min fill it. At 10 min plus 2000 the 2000 ms one has aged out.
    // Refused calls count for nothing.
    for (const auto& step : steps)
        EXPECT_EQ(budget.Allow(step.at), step.allowed) << "at " << step.at << " ms";
}
