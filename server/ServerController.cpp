/*
 * Starts, stops and checks the application server on behalf of a listener. Start replaces any
 * earlier ServerProcess and records the start-failure texts. IsRunning asks CheckServerStatus,
 * which first makes sure the port belongs to the server's own processes, then probes the
 * configured URL with the token cookie and, for https, a certificate pinned from a file. The first
 * answering check while m_starting is set tells the listener the server has started, and
 * OnServerProcessTerminated turns an exit code into failure texts before the listener hears of the
 * stop.
 */
#include "server/ServerController.h"

#include "config/HostConfig.h"
#include "config/LogFilePath.h"
#include "host/UserMessages.h"
#include "platform/PrivateFile.h"
#include "platform/UiServices.h"
#include "server/ExitCodeMessages.h"
#include "server/FailureReason.h"
#include "server/HttpStatusProbe.h"
#include "server/IServerControllerListener.h"
#include "server/ListenerOwner.h"
#include "server/PortProbe.h"
#include "server/ServerOutputTail.h"
#include "server/ServerProcess.h"

#include <algorithm>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/log.h>

ServerController::ServerController() = default;

ServerController::~ServerController() {
    // The child is left running, but its end must no longer reach this object.
    ServerProcess::Release(m_process);
}

void ServerController::Init(wxEvtHandler* parent, IServerControllerListener* listener,
                            HostConfig* config) {
    m_parent = parent;
    m_listener = listener;
    m_config = config;
}

wxString ServerController::Language() const {
    return m_config ? m_config->GetUILanguage() : wxString();
}

bool ServerController::Start(const wxString& commandLine) {
    // Any earlier process is stopped before a new one is created.
    if (m_process)
        Stop();
    // A process object that Stop left in place is not used again.
    ServerProcess::Release(m_process);
    m_process = new ServerProcess(m_parent, this);
    ServerOutputTail::Current().Clear();
    const bool started = m_process->Start(commandLine);
    // The start-failure message is set even when the start worked; a later foreign-listener,
    // certificate or exit result overwrites it.
    m_errorMessage = ExitCodeMessages::StartFailed(Language());
    if (!started) {
        // The program is named by the first word of the command split by Unix shell rules, so
        // "/opt/srv --port 8080" gives "/opt/srv"; an empty split falls back to the whole line.
        const wxArrayString words =
            wxCmdLineParser::ConvertStringToArgs(commandLine, wxCMD_LINE_SPLIT_UNIX);
        m_failureReason =
            FailureReason::NotStartable(words.empty() ? commandLine : words[0], Language());
    }
    return started;
}

bool ServerController::Stop() {
    if (!m_process)
        return false;
    // The process object is released and the pointer cleared whatever Stop returned, so IsRunning
    // reports false afterwards.
    const bool result = m_process->Stop();
    ServerProcess::Release(m_process);
    m_process = nullptr;
    return result;
}

bool ServerController::IsRunning() {
    // No HTTP probe is made once the process is gone.
    if (!m_process || !m_process->IsAlive())
        return false;
    wxString url = m_config ? m_config->GetServerUrl() : wxString();
    if (m_config)
        m_config->ResolveUrl(url);
    const bool running = CheckServerStatus(url);
    // Only the first answering check after a start reaches OnServerStarted, because m_starting is
    // cleared here.
    if (running && m_starting) {
        m_starting = false;
        if (m_listener)
            m_listener->OnServerStarted(true);
    }
    return running;
}

bool ServerController::CheckServerStatus(const wxString& url) {
    const long long begin = UiServices::Get().NowSeconds();
    // Splits the probe budget: a third for connecting, clamped to 100 to 1000 ms, and the rest for
    // reading, clamped to 100 to 2000 ms. A budget of 1500 gives 500 and 1000; a budget of 200
    // gives 100 and 100.
    const int connectMs = std::min(1000, std::max(100, m_probeBudgetMs / 3));
    const int readMs = std::min(2000, std::max(100, m_probeBudgetMs - connectMs));
    std::string why;
    // The server answers only its host, which shows it the run's secret; the
    // port is guessable, so first: is it the server that listens there?
    const wxString token = m_config ? m_config->GetServerToken() : wxString();
    // A server that is ending may have closed its socket to a process of its
    // own that goes last: no verdict on it then.
    if (!token.empty() && !m_stopping && m_process && m_process->GetPid() > 0 &&
        ListenerOwner::Of(static_cast<int>(m_config->GetServerPort()), m_process->GetPid()) ==
            ListenerOwner::Verdict::Foreign) {
        // The error is logged only once per controller, while the failure texts are refreshed on
        // every such check.
        if (!m_foreignListener)
            wxLogError(wxS("ServerController::CheckServerStatus: another program listens on port "
                           "%u, not the server: no request with the secret goes to it"),
                       m_config->GetServerPort());
        m_foreignListener = true;
        m_failureReason = FailureReason::ForeignListener(m_config->GetServerPort(), Language());
        m_errorMessage = UserMessages::Pick(
            Language(),
            wxString::Format(L"Ein anderes Programm belegt den Anschluss %u der Anwendung. "
                             L"Bitte beenden Sie es und öffnen Sie die Anwendung erneut.",
                             m_config->GetServerPort()),
            wxString::Format(L"Another program is using the application's port %u. Please "
                             L"end it and open the program again.",
                             m_config->GetServerPort()));
        // Returning before the probe means the token cookie is never sent to the other program.
        return false;
    }
    // With no token no cookie is sent, and the ownership check above is skipped as well.
    const std::string cookie =
        token.empty() ? std::string() : "VELTA_SERVER_TOKEN=" + std::string(token.utf8_str());
    HttpStatusProbe::Tls tls;
    // Pinning applies only to https URLs with a configured ServerCertificate; otherwise tls stays
    // empty and Check passes an empty pinnedPem.
    if (m_config && HttpStatusProbe::IsHttps(url) && !m_config->GetServerCertificate().empty()) {
        // Servers write their certificate at their first start: read until
        // the first answer, then kept (a restart reads it again). Without it
        // nothing, the secret least of all, goes to the port.
        if (m_starting || m_config->GetServerCertificatePem().empty()) {
            std::string read;
            // A missing or unreadable file, or one without a certificate, fails the check with
            // that reason, and no request is sent.
            why = ReadCertificate(CertificatePath(), &read);
            if (!why.empty()) {
                m_lastCheckUrl = url;
                m_lastCheckWhy = wxString::FromUTF8(why.c_str());
                wxLogMessage(wxS("ServerController::CheckServerStatus not up: %s"), m_lastCheckWhy);
                return false;
            }
            // The PEM is stored in the config so that checks after the start skip the file.
            m_config->SetServerCertificatePem(read);
        }
        tls.pinnedPem = m_config->GetServerCertificatePem();
    }
    const bool up = HttpStatusProbe::Check(url, connectMs, readMs, &why, cookie, &tls);
    // A certificate problem seen while stopping is not reported; otherwise the error is logged
    // once and the failure texts are set.
    if (!up && tls.problem != SoupHttpGet::CertificateProblem::None && !m_stopping) {
        if (!m_certificateRefused)
            wxLogError(wxS("ServerController::CheckServerStatus: the server's certificate is not "
                           "accepted (SHA-256 %s); nothing was sent to it"),
                       wxString::FromUTF8(tls.fingerprint.c_str()));
        m_certificateRefused = true;
        m_failureReason = FailureReason::Certificate(tls.problem, tls.fingerprint, Language());
        m_errorMessage = UserMessages::Pick(
            Language(),
            L"Das Programm kann keine sichere Verbindung zu seinem Server herstellen: dem "
            L"Zertifikat des Servers wird nicht vertraut.",
            L"The program cannot connect safely to its server: the server's certificate is not "
            L"trusted.");
    }
    // The duration is measured in whole seconds from UiServices and printed with two digits.
    const long long seconds = UiServices::Get().NowSeconds() - begin;
    wxLogMessage(wxS("ServerController::CheckServerStatus with Url:%s result:%s, duration(s): %s"),
                 url, up ? wxS("True") : wxS("False"), wxString::Format(wxS("%02lld"), seconds));
    if (!up) {
        // The URL and reason of the last failed check are kept; a successful check leaves the
        // earlier ones in place.
        m_lastCheckUrl = url;
        m_lastCheckWhy = wxString::FromUTF8(why.c_str());
        wxLogMessage(wxS("ServerController::CheckServerStatus not up: %s"), m_lastCheckWhy);
    }
    return up;
}

wxString ServerController::CertificatePath() const {
    if (!m_config)
        return wxString();
    // An empty setting gives an empty path. Otherwise the directory placeholder becomes the folder
    // that LogFilePath::Directory derives from the server directory, references and variables are
    // expanded from the process environment, and a relative result is placed under that folder.
    wxString text = m_config->GetServerCertificate();
    text.Trim().Trim(false);
    if (text.empty())
        return text;
    const wxString folder = LogFilePath::Directory(m_config->GetServerDirectory());
    text.Replace(wxS("VELTA_SERVER_DIRECTORY"), folder);
    const LogFilePath::Lookup environment = [](const wxString& name, wxString* value) {
        return wxGetEnv(name, value);
    };
    text = LogFilePath::ExpandVariables(LogFilePath::RewriteReferences(text, environment),
                                        environment);
    if (!text.StartsWith(wxS("/")))
        text = folder + wxS("/") + text;
    return text;
}

std::string ServerController::ReadCertificate(const wxString& path, std::string* pem) {
    const std::string name(path.utf8_str());
    std::string text, why;
    // Checks run in order: the file exists, PrivateFile reads it within 256 KiB, and SoupHttpGet
    // can fingerprint it. *pem is written only when all three pass, and an empty return means
    // success.
    if (!wxFileName::Exists(path))
        return "the certificate file " + name + " (ServerCertificate) is not there yet";
    if (!PrivateFile::Read(name, 256 * 1024, &text, &why))
        return "the certificate file " + name + " (ServerCertificate) cannot be read: " + why;
    if (SoupHttpGet::Fingerprint(text, &why).empty())
        return "the certificate file " + name + " (ServerCertificate) holds no certificate: " + why;
    *pem = text;
    return std::string();
}

int ServerController::GetFreeServerPort(int firstPort) {
    // Scans upward from firstPort, treating values below 1 as 1; it returns the first port
    // PortProbe does not report as taken, or 0 when none up to 65535 is free.
    for (int port = firstPort < 1 ? 1 : firstPort; port <= 65535; ++port) {
        if (!PortProbe::IsTaken(static_cast<unsigned>(port))) {
            wxLogMessage(wxS("ServerController::GetFreeServerPort found port=%d"), port);
            return port;
        }
    }
    wxLogError(wxS("ServerController::GetFreeServerPort no free port in %d-65535"), firstPort);
    return 0;
}

void ServerController::OnServerProcessTerminated(int exitCode) {
    // The reason is derived before m_starting is cleared, so an exit during start is told apart
    // from a later one.
    m_failureReason = FailureReason::Exit(exitCode, m_starting, Language());
    if (m_starting) {
        m_startFailed = true;
        m_starting = false;
    }
    m_stopping = false;
    m_exitCode = exitCode;
    // Set before the listener hears it: the listener may tell the user.
    m_errorMessage = ExitCodeMessages::ForExitCode(exitCode, Language());
    m_retryCount = 0;
    if (m_listener)
        m_listener->OnServerStopped(true);
}
