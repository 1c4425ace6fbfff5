/*
 * Starts, restarts and stops the server process. Start finds a free port, makes a secret when none
 * is set and writes the shared variables into the host's environment; Launch builds the command
 * line and sets the server's own variables only around ServerController::Start, then puts the
 * earlier values back. DoStartAsync runs on each one-shot timer tick: it calls Start, weighs the
 * time taken against the limit, and either arms the timer again or shows a fatal error.
 * DoStopAsync begins a StopSequence on its first call, then asks it for steps and has CarryOut
 * perform them until a wait or the end; m_stopping keeps later start ticks from launching
 * anything.
 */
#include "server/VELTAServerController.h"

#include "server/ServerProcess.h"

#include "config/HostConfig.h"
#include "config/LogFilePath.h"
#include "host/FatalError.h"
#include "host/HostLog.h"
#include "host/HostSwitches.h"
#include "host/UserMessages.h"
#include "platform/PlatformInfo.h"
#include "platform/ProgramPath.h"
#include "platform/UiServices.h"
#include "server/ExitCodeMessages.h"
#include "server/FailureReason.h"
#include "server/HttpGet.h"
#include "server/IServerControllerListener.h"
#include "server/PortProbe.h"
#include "server/ServerToken.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <wx/cmdline.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

namespace {
// The usual tick; EstimatedStartSeconds treats it apart, and DoStopAsync uses it as the check
// interval when there is no configuration.
const unsigned kPollPeriodMs = 1000;
}

VELTAServerController::~VELTAServerController() = default;

// One second per tick plus one: retryCount 4 at 1000 ms gives 5. The product is widened before
// dividing so that a long interval times many retries cannot overflow an unsigned.
unsigned VELTAServerController::EstimatedStartSeconds(int retryCount, unsigned intervalMs) {
    if (intervalMs == kPollPeriodMs)
        return kPollPeriodMs / 1000 + static_cast<unsigned>(retryCount) * (kPollPeriodMs / 1000);
    // Shorter periods each round down to nothing: count them together.
    return static_cast<unsigned>(static_cast<unsigned long long>(intervalMs) *
                                 (1 + static_cast<unsigned>(retryCount)) / 1000);
}

// Example: retryCount 2 at 1000 ms estimates 3 s; a measured 7400 ms is 7 s, and 7 is returned.
unsigned VELTAServerController::ElapsedStartSeconds(int retryCount, long long measuredMs,
                                                    unsigned intervalMs) {
    const unsigned estimate = EstimatedStartSeconds(retryCount, intervalMs);
    // A zero or negative measure, such as a clock that went back, counts as no time.
    const long long measured = measuredMs > 0 ? measuredMs / 1000 : 0;
    return measured > estimate ? static_cast<unsigned>(measured) : estimate;
}

// The time left to the limit, held between 200 and 3000 ms. With a 60 s limit: 58900 ms gone gives
// 1100, 61000 ms gives 200 rather than a negative budget, and 1000 ms gives 3000.
int VELTAServerController::ProbeBudgetMs(long long measuredMs, unsigned limitSeconds) {
    const long long left = static_cast<long long>(limitSeconds) * 1000 - measuredMs;
    return static_cast<int>(std::min(3000LL, std::max(200LL, left)));
}

unsigned VELTAServerController::StartTimeLimit(unsigned configuredTimeout) {
    // 0 stands for no configured limit.
    return configuredTimeout > 0 ? configuredTimeout : 60;
}

// Plain words come back as they are. Others are put in double quotes, with a backslash before each
// quote and backslash: My Apps becomes "My Apps", and a"b becomes "a\"b". An empty argument
// becomes "" so that it stays one word.
wxString VELTAServerController::QuoteArgument(const wxString& argument) {
    if (!argument.empty() && argument.find_first_of(wxS(" \t\n\"'\\")) == wxString::npos)
        return argument;
    wxString quoted = wxS("\"");
    for (const wxUniChar c : argument) {
        if (c == wxS('"') || c == wxS('\\'))
            quoted += wxS('\\');
        quoted += c;
    }
    return quoted + wxS("\"");
}

wxString VELTAServerController::ResolveProgram(const wxString& serverDirectory,
                                               const wxString& program,
                                               const wxString& searchPath) {
    // An absolute path is taken as it is, with no check that it exists.
    if (program.StartsWith(wxS("/")))
        return program;
    wxString directory = serverDirectory;
    // The separator is added so that the folder and the program join into one path.
    if (!directory.empty() && directory.Last() != PlatformInfo::PathSeparator())
        directory += PlatformInfo::PathSeparator();
    const wxString inDirectory = directory + program;
    // With no directory set, inDirectory is just the program, and it is returned unchecked.
    if (directory.empty() || ProgramPath::IsExecutableFile(inDirectory))
        return inDirectory;
    // "jupyter", "node", "java": a program the server folder does not hold is
    // looked up as a shell would.
    if (program.Find(wxS('/')) == wxNOT_FOUND) {
        // Only a bare name is searched for, so bin/run.sh is never looked up on the path.
        const wxString onPath = ProgramPath::Find(program, searchPath);
        if (!onPath.empty())
            return onPath;
    }
    // The path in the folder is returned even though it is missing, so that the start fails with
    // that path.
    return inDirectory;
}

wxString VELTAServerController::BuildCommandLine(const wxString& serverDirectory,
                                                 const wxString& command, int port,
                                                 const wxString& searchPath) {
    wxString line = command;
    // The port goes in before the split, so a placeholder inside a quoted word is replaced too.
    line.Replace(wxS("VELTA_SERVER_PORT"), wxString::Format(wxS("%d"), port));
    const wxArrayString args = wxCmdLineParser::ConvertStringToArgs(line, wxCMD_LINE_SPLIT_UNIX);
    // Only a command with no words is left as it is.
    if (args.empty())
        return line;
    // Every word is quoted where it must be, so that the folder stays one word
    // whatever it holds ("My Apps") and the arguments split as written.
    wxString result = QuoteArgument(ResolveProgram(serverDirectory, args[0], searchPath));
    // Only the first word is resolved. Example: "bin/run.sh --port VELTA_SERVER_PORT" with port
    // 8081 and the folder /opt/My Apps/ gives "/opt/My Apps/bin/run.sh" --port 8081, with the
    // first word in double quotes.
    for (size_t i = 1; i < args.size(); ++i)
        result += wxS(" ") + QuoteArgument(args[i]);
    return result;
}

std::vector<VELTAServerController::EnvironmentEntry>
VELTAServerController::EnvironmentEntries(const wxString& text, int port, const wxString& token,
                                          std::vector<wxString>* refused) {
    std::vector<EnvironmentEntry> entries;
    // Both CR and LF split lines, so Windows line ends give empty tokens, which are skipped.
    wxStringTokenizer lines(text, wxS("\r\n"));
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken().Trim(false).Trim();
        if (line.empty())
            continue;
        const int equals = line.Find(wxS('='));
        EnvironmentEntry entry;
        // The name is what comes before the first '='. A line with no '=', or one that begins with
        // '=', has no name and is refused.
        entry.name = equals > 0 ? line.Left(static_cast<size_t>(equals)).Trim() : wxString();
        // A name must not begin with a digit and may hold only ASCII letters, digits and '_'. The
        // c < 0x80 test removes non-ASCII letters that wxIsalnum might accept.
        bool valid = !entry.name.empty() && !wxIsdigit(entry.name[0]);
        for (const wxUniChar c : entry.name)
            valid = valid && (wxIsalnum(c) || c == wxS('_')) && c < 0x80;
        if (!valid) {
            // For a refused line with a name, only that name and "=..." are logged, never its
            // value. A line with no name is logged whole.
            if (refused)
                refused->push_back(line.Left(static_cast<size_t>(equals > 0 ? equals : 0)) +
                                   (equals > 0 ? wxS("=...") : line));
            continue;
        }
        // The value is everything after the first '=', so A=b=c gives b=c.
        entry.value = line.Mid(static_cast<size_t>(equals) + 1);
        entry.value.Replace(wxS("VELTA_SERVER_PORT"), wxString::Format(wxS("%d"), port));
        // With no token, the placeholder is left in the value as written.
        if (!token.empty())
            entry.value.Replace(wxS("VELTA_SERVER_TOKEN"), token);
        entries.push_back(entry);
    }
    return entries;
}

void VELTAServerController::SetEnv(const wxString& name, const wxString& value, bool allowEmpty) {
    // An empty value is skipped unless allowEmpty is set, so an unset setting leaves the variable
    // the host already has.
    if (value.empty() && !allowEmpty)
        return;
    if (!wxSetEnv(name, value))
        wxLogError(wxS("Could not set %s in environment!"), name);
}

bool VELTAServerController::Launch(int port) {
    // The folder gets a trailing separator so that ResolveProgram can join paths to it.
    wxString directory = m_config->GetServerDirectory();
    m_config->EnsureTrailingSeparator(directory);
    // The port is stored before the launch; Restart reads it back from here.
    m_config->SetServerPort(static_cast<unsigned>(port));
    // The configured PATH, when set, is also where bare program names are looked up.
    const wxString searchPath = m_config->GetPathEnvVar().empty() ? ProgramPath::CurrentSearchPath()
                                                                  : m_config->GetPathEnvVar();
    // The server's own folder by name, for servers that take it as an argument
    // (their working directory is the program's folder): its variables
    // expanded, made when missing, as the log's folder is.
    wxString command = m_config->GetServerStartCommand();
    wxString environment = m_config->GetServerEnvironment();
    const wxString placeholder = wxS("VELTA_SERVER_DIRECTORY");
    // The folder is looked up only when a placeholder asks for it.
    if (command.Contains(placeholder) || environment.Contains(placeholder)) {
        const wxString folder = LogFilePath::Directory(m_config->GetServerDirectory());
        // It is quoted in the command because the command is split into words later; environment
        // values are never split.
        command.Replace(placeholder, QuoteArgument(folder));
        environment.Replace(placeholder, folder);
    }
    const wxString commandLine = BuildCommandLine(directory, command, port, searchPath);
    // Unlike the entries below, this variable stays in the host's environment after the start.
    SetEnv(wxS("VELTA_SERVER_PORT"), wxString::Format(wxS("%d"), port), false);
    const wxArrayString words =
        wxCmdLineParser::ConvertStringToArgs(commandLine, wxCMD_LINE_SPLIT_UNIX);
    // Only the program is logged, not its arguments.
    if (!words.empty())
        wxLogMessage(wxS("VELTAServerController::Start program '%s'"), words[0]);
    // The secret and the configured variables are the server's alone:
    // in the environment for its start, and gone from the host's after it,
    // so that no other program the host starts inherits them.
    std::vector<wxString> refused;
    std::vector<EnvironmentEntry> own =
        EnvironmentEntries(environment, port, m_config->GetServerToken(), &refused);
    for (const wxString& line : refused)
        wxLogWarning(wxS("VELTAServerController::Start: ServerEnvironment line '%s' is no "
                         "NAME=value; left out"),
                     line);
    // The token comes after the configured entries, so it is set last and wins over a
    // ServerEnvironment line of the same name.
    if (!m_config->GetServerToken().empty())
        own.push_back({wxS("VELTA_SERVER_TOKEN"), m_config->GetServerToken()});
    // Each entry records the value it replaces. Because the restore runs in reverse, a name set
    // twice ends at the value it had before the first set.
    std::vector<std::pair<wxString, std::optional<wxString>>> previous;
    for (const EnvironmentEntry& entry : own) {
        wxString value;
        previous.emplace_back(entry.name, wxGetEnv(entry.name, &value)
                                              ? std::optional<wxString>(value)
                                              : std::nullopt);
        // allowEmpty lets a NAME= line set an empty value.
        SetEnv(entry.name, entry.value, true);
    }
    // The server receives its environment when it starts; after this call the values are put back.
    const bool started = ServerController::Start(commandLine);
    for (auto it = previous.rbegin(); it != previous.rend(); ++it) {
        if (it->second)
            wxSetEnv(it->first, *it->second);
        else
            wxUnsetEnv(it->first);
    }
    return started;
}

bool VELTAServerController::Restart() {
    // The same port where it can be had: the pages keep their origin, their
    // storage and their requests' address.
    int port = static_cast<int>(m_config->GetServerPort());
    // This is cleared on every restart, so PortMoved speaks only of the last one.
    m_portMoved = false;
    if (PortProbe::IsTaken(static_cast<unsigned>(port))) {
        // The search for another port starts at the configured base port, as it does in Start.
        const int other = GetFreeServerPort(static_cast<int>(m_config->GetBasePort()));
        wxLogWarning(wxS("VELTAServerController::Restart: port %d is taken now; the server starts "
                         "on port %d and the start page is loaded"),
                     port, other);
        port = other;
        m_portMoved = true;
    }
    wxLogMessage(wxS("VELTAServerController::Restart: the server is started again on port %d"),
                 port);
    // All of the start state is reset, so that DoStartAsync's clock, retries and failure reasons
    // begin afresh.
    m_startBeganMs = -1;
    m_retryCount = 0;
    m_startFailed = false;
    m_foreignListener = false;
    m_certificateRefused = false;
    m_config->SetServerCertificatePem(std::string()); // read again: it may be new
    m_failureReason.clear();
    m_exitCode = -1;
    // m_restarting stays true until a DoStartAsync tick finds the server running.
    m_starting = true;
    m_restarting = true;
    // When no free port is found (0 or below), nothing is launched.
    bool started = port > 0 && Launch(port);
    // Messages are set here only for the missing port; a failed launch is left to Launch and
    // ServerController::Start.
    if (!started && port <= 0) {
        m_errorMessage = ExitCodeMessages::StartFailed(Language());
        m_failureReason = FailureReason::NoFreePort(m_config->GetBasePort(), Language());
    }
    return started;
}

bool VELTAServerController::Start() {
    // Repeated ticks during a start do not launch a second server.
    if (IsRunning() || m_starting)
        return true;
    // A set flag makes this call report false once; the flag is cleared, so the next call tries
    // again.
    if (m_startFailed) {
        m_startFailed = false;
        return false;
    }
    // A command line is readable by every user of the machine: the secret
    // never goes into one.
    if (m_config->GetServerStartCommand().Contains(wxS("VELTA_SERVER_TOKEN"))) {
        wxLogError(wxS("VELTAServerController::Start: ServerStartCommand holds "
                       "VELTA_SERVER_TOKEN; a command line is public, the server gets the "
                       "token in its environment"));
        m_errorMessage = UserMessages::Pick(
            Language(),
            L"Die Konfiguration gibt das Geheimnis des Servers (VELTA_SERVER_TOKEN) in seiner "
            L"Befehlszeile weiter, die jeder Benutzer des Rechners lesen kann. Der Server "
            L"erhält es in seiner Umgebung (VELTA_SERVER_TOKEN, ServerEnvironment).",
            L"The configuration passes the server's secret (VELTA_SERVER_TOKEN) on its command "
            L"line, which every user of the computer can read. The server gets it in its "
            L"environment (VELTA_SERVER_TOKEN, ServerEnvironment).");
        return false;
    }
    // A secret is made only when none is set, so a restart keeps the same one.
    if (m_config->GetServerToken().empty()) {
        const wxString token = wxString::FromUTF8(ServerToken::Generate());
        // An empty token is stored as it is: Launch then sets no VELTA_SERVER_TOKEN and leaves the
        // placeholders unreplaced.
        if (token.empty())
            wxLogError(wxS("VELTAServerController::Start: no random bytes from the kernel; "
                           "the server runs without a secret"));
        m_config->SetServerToken(token);
        HostLog::HideSecret(token);
    }
    m_starting = true;
    if (m_listener)
        m_listener->OnServerStarting();

    // These stay in the host's environment. Empty settings are skipped so that the host's own
    // values remain.
    SetEnv(wxS("PATH"), m_config->GetPathEnvVar(), false);
    SetEnv(wxS("JAVA_HOME"), m_config->GetJavaHomeDirectory(), false);
    SetEnv(wxS("CLASS_PATH"), m_config->GetClassPath(), false);
    SetEnv(wxS("CATALINA_HOME"), m_config->GetServerDirectory(), false);

    const int port = GetFreeServerPort(static_cast<int>(m_config->GetBasePort()));
    bool started = false;
    if (port > 0) {
        started = Launch(port);
    } else {
        m_errorMessage = ExitCodeMessages::StartFailed(Language());
        m_failureReason = FailureReason::NoFreePort(m_config->GetBasePort(), Language());
    }
    // This switch turns a failed start into a reported success.
    if (!started && HostSwitches::IsSet(wxS("ignore_server_terminate"))) {
        wxLogMessage(wxS("ServerController::Start failure ignored due to ignore_server_terminate"));
        started = true;
    }
    return started;
}

void VELTAServerController::DoStartAsync(wxTimer& timer) {
    if (m_stopping)
        return; // the host is on its way out: nothing is started again
    // A server that accepts and never answers makes every check last its
    // whole time-out: the limit is measured on the clock, not in ticks.
    const long long now = UiServices::Get().NowMillis();
    // The first tick fixes the start time; Restart sets it back to -1.
    if (m_startBeganMs < 0)
        m_startBeganMs = now;
    const unsigned limit = StartTimeLimit(m_config->GetStartTimeout());
    // The budget is set before IsRunning and Start run, and put back to 3000 after them. Example:
    // with a 60 s limit and 59.5 s gone, it is 500 ms.
    m_probeBudgetMs = ProbeBudgetMs(now - m_startBeganMs, limit);
    // The server is up: the restart is over and the timer is not armed again.
    if (IsRunning()) {
        m_restarting = false;
        return;
    }
    bool goOn = Start();
    const unsigned interval = m_config->GetStatusCheckIntervalMS();
    const unsigned elapsed =
        ElapsedStartSeconds(m_retryCount, UiServices::Get().NowMillis() - m_startBeganMs, interval);
    m_probeBudgetMs = 3000;
    if (m_foreignListener || m_certificateRefused) {
        goOn = false; // the message says why; waiting changes nothing
    } else if (elapsed >= limit) {
        wxLogError(wxS("VELTAServerController::DoStartAsync. max retries exceeded"));
        m_errorMessage = UserMessages::Pick(
            Language(),
            L"Das Zeitlimit zum Starten der Anwendung wurde überschritten. Bitte führen Sie "
            L"einen Neustart Ihres Computer aus und starten Sie anschließend die Anwendung "
            L"erneut.",
            L"The time limit for starting the program has been exceeded. Please restart your "
            L"computer and open the program again.");
        // A server that ended is said by its end; one that runs and never answers here.
        if (GetProcess() && GetProcess()->IsAlive())
            m_failureReason =
                FailureReason::NoAnswer(limit, m_lastCheckUrl, m_lastCheckWhy, Language());
        goOn = false;
    }
    // Up between this tick's two checks: the start is over, no further tick
    // (one would start a second server once this one is stopped).
    if (goOn && !m_starting && GetProcess())
        return;
    // The retry is counted after the timer is armed, so the next tick's estimate includes this
    // one.
    if (goOn) {
        timer.StartOnce(static_cast<int>(interval));
        ++m_retryCount;
        return;
    }
    // Every start that does not go on ends here, including a Start that returned false with
    // messages set elsewhere.
    ShowFatalError(UserMessages::FatalCaption(Language()), m_errorMessage, m_failureReason);
}

bool VELTAServerController::Stop() {
    // The stop as one step at a time; the sequence keeps its deadlines.
    if (!m_sequence.HasBegun())
        return IsRunning();
    return !m_stopDone;
}

void VELTAServerController::BeginStop(bool bySignal) {
    // Once a signal has asked for the stop, later calls cannot clear it.
    m_stopBySignal = m_stopBySignal || bySignal;
}

void VELTAServerController::OnStopSignal() {
    m_sequence.OnSignal(UiServices::Get().NowMillis());
}

bool VELTAServerController::ServerGone() const {
    // A missing process, or one that has ended, leaves nothing to wait for.
    if (!m_process || !m_process->IsAlive())
        return true;
    // A launch that only counts as launched has no process to wait for: its
    // server is gone once it no longer answers.
    return !m_process->IsReal() && m_sequence.ServerEnding();
}

void VELTAServerController::ShutdownCommandFailed(const wxString& why) {
    wxLogWarning(wxS("VELTAServerController: the shutdown command cannot be carried out (%s): "
                     "the server is asked to end with SIGTERM"),
                 why);
    // The sequence then has the terminate signal ask instead.
    m_sequence.OnCommandFailed();
}

void VELTAServerController::SendShutdownItself(const wxString& url) {
    // The time up to the kill; inside the thread it is raised to at least 500 ms, even when the
    // kill time has passed.
    const long long left = m_sequence.KillAtMs() - UiServices::Get().NowMillis();
    // The token goes in a cookie, and only when there is one.
    const std::string cookie =
        m_config->GetServerToken().empty()
            ? std::string()
            : "VELTA_SERVER_TOKEN=" + std::string(m_config->GetServerToken().utf8_str());
    wxLogMessage(wxS("VELTAServerController: the host sends the shutdown command %s itself"), url);
    // On a thread of its own: a stalled server must not stall the event loop.
    // Its answer is only for the log; the process's end is what counts.
    const std::string target(url.utf8_str());
    const std::string pinned = m_config->GetServerCertificatePem();
    // The shared pointer is copied, so the Answer outlives the controller while the thread still
    // writes to it.
    auto answer = m_shutdownAnswer;
    // Everything the thread uses is captured by value; nothing refers to the controller.
    std::thread([target, cookie, left, answer, pinned] {
        const HttpGet::Response response =
            HttpGet::Fetch(wxString::FromUTF8(target.c_str()),
                           static_cast<int>(std::max(500LL, left)), 4096, cookie, pinned);
        std::lock_guard<std::mutex> lock(answer->mutex);
        // A nonzero status is recorded as "status N"; otherwise the transport error text is
        // recorded.
        answer->text =
            response.status ? "status " + std::to_string(response.status) : response.error;
    }).detach();
}

void VELTAServerController::ShutdownWithoutPage(const wxString& why) {
    wxString command = m_config->GetAppCommandShutdown();
    const wxString scheme = command.BeforeFirst(wxS(':')).Trim(false).Lower();
    if (scheme == wxS("http") || scheme == wxS("https")) {
        // The command is resolved in place before it is sent.
        m_config->ResolveUrl(command);
        wxLogMessage(wxS("VELTAServerController: the shutdown command: %s"), why);
        SendShutdownItself(command);
    } else {
        ShutdownCommandFailed(why);
    }
}

void VELTAServerController::ShutdownCarrierGone() {
    // This acts only while a page carries the command and the sequence is still asking. Clearing
    // the flag makes a second call do nothing.
    if (!m_commandInPage || m_sequence.GetStage() != StopSequence::Stage::Asking)
        return;
    m_commandInPage = false;
    ShutdownWithoutPage(wxS("the renderer of the page that carried it ended"));
}

void VELTAServerController::CarryOut(const StopSequence::Step& step) {
    switch (step.action) {
    case StopSequence::Action::SendShutdown: {
        // A page that can carry the command sends it. m_commandInPage lets ShutdownCarrierGone
        // take over if that page's renderer ends.
        if (m_listener && m_listener->CanCarryShutdownCommand()) {
            m_commandInPage = true;
            m_listener->OnServerStopping();
            break;
        }
        ShutdownWithoutPage(wxS("no page with a live renderer carries it"));
        break;
    }
    case StopSequence::Action::CheckStatus: {
        wxString url = m_config ? m_config->GetServerUrl() : wxString();
        if (m_config)
            m_config->ResolveUrl(url);
        // The check gets the budget the sequence allows; 3000 is put back afterwards for the
        // start's checks.
        m_probeBudgetMs = static_cast<int>(step.checkBudgetMs);
        const bool up = CheckServerStatus(url);
        m_probeBudgetMs = 3000;
        // The answer goes to the sequence, which decides whether the server is ending.
        m_sequence.OnCheck(UiServices::Get().NowMillis(), up);
        break;
    }
    case StopSequence::Action::Terminate:
        // Only a real process receives the signal; a launch with no process is left to the status
        // checks.
        if (m_process && m_process->IsReal()) {
            if (!m_process->AskToEnd())
                wxLogMessage(wxS("VELTAServerController::Stop. the server was asked to end "
                                 "before: no second SIGTERM"));
        }
        break;
    case StopSequence::Action::Kill:
        wxLogError(wxS("VELTAServerController::Stop. timeout over -> full stop."));
        m_errorMessage = UserMessages::Pick(Language(),
                                            L"Das Zeitlimit zum Beenden der Anwendung wurde "
                                            L"überschritten.",
                                            L"The time limit for closing the program has been "
                                            L"exceeded.");
        // The process is killed, and the listener is told with false.
        if (m_process)
            m_process->Kill();
        if (m_listener)
            m_listener->OnServerStopped(false);
        break;
    default:
        break;
    }
}

void VELTAServerController::DoStopAsync(wxTimer& timer) {
    UiServices& clock = UiServices::Get();
    if (!m_sequence.HasBegun()) {
        const unsigned interval = m_config ? m_config->GetStatusCheckIntervalMS() : kPollPeriodMs;
        StopSequence::Settings settings;
        // The count-down is m_stopCountdown intervals: 10 at 1000 ms gives 10000 ms. killWaitMs
        // and signalFoldMs keep their defaults.
        settings.checkIntervalMs = interval;
        settings.countdownMs = static_cast<long long>(m_stopCountdown) * interval;
        // A page carries the command only once the application shows; a
        // server still starting has none to hear it.
        settings.shutdownCommand =
            m_config && !m_config->GetAppCommandShutdown().empty() && !m_starting;
        // One that is still starting does not answer yet: that says nothing.
        settings.lookFirst = m_stopBySignal && !m_starting;
        // The sequence's clock starts here, and m_stopping makes later start ticks return at once.
        m_sequence.Begin(clock.NowMillis(), settings);
        m_stopping = true;
        wxLogMessage(wxS("VELTAServerController: the stop begins%s: the command %s, SIGTERM "
                         "at %lld ms, SIGKILL at %lld ms, the end by %lld ms"),
                     m_stopBySignal ? wxS(" (a signal)") : wxS(""),
                     settings.shutdownCommand ? wxS("first") : wxS("none"),
                     m_sequence.TerminateAtMs() - clock.NowMillis(),
                     m_sequence.KillAtMs() - clock.NowMillis(),
                     m_sequence.DeadlineMs() - clock.NowMillis());
        // This is logged only when the missing URL is what rules the command out.
        if (!settings.shutdownCommand && m_config && m_config->GetAppCommandShutdown().empty() &&
            !m_starting)
            wxLogMessage(wxS("VELTAServerController::Stop. no shutdown URL: the server is "
                             "asked to end (SIGTERM)"));
    }
    // Each action is followed at once by the next decision; only a wait
    // leaves the loop, and the number of actions before one is small.
    for (int actions = 0; actions < 8; ++actions) {
        // ServerGone is asked on every step, because an action may just have ended the server.
        const StopSequence::Step step = m_sequence.Next(clock.NowMillis(), ServerGone());
        if (step.action == StopSequence::Action::Wait) {
            // A wait re-enters through the timer, and no wait is longer than 60 s.
            timer.StartOnce(static_cast<int>(std::min<long long>(step.waitMs, 60000)));
            return;
        }
        if (step.action == StopSequence::Action::Finish) {
            timer.Stop();
            // The log lines are written once; later calls only stop the timer again.
            if (!m_stopDone) {
                // The lock is needed because the detached request thread may still be writing the
                // answer.
                std::lock_guard<std::mutex> lock(m_shutdownAnswer->mutex);
                if (!m_shutdownAnswer->text.empty())
                    wxLogMessage(wxS("VELTAServerController: the host's shutdown command was "
                                     "answered: %s"),
                                 wxString::FromUTF8(m_shutdownAnswer->text.c_str()));
                wxLogMessage(wxS("VELTAServerController::DoStopAsync. serverController. Stop "
                                 "reported false, not running anymore."));
            }
            m_stopDone = true;
            return;
        }
        CarryOut(step);
    }
    // After eight actions with no wait, the loop goes on from a 1 ms timer instead of holding the
    // event loop.
    timer.StartOnce(1);
}
