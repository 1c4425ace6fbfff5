/*
 * Checks a configuration file in the program directory without starting anything, writing one line
 * per result to out as "ok:", "note:" or "problem:". It loads the config, then checks the start
 * URL, the server folder, the start program, a free port, the local splash and icon files, the
 * sandbox, the certificate, the sign-in origins and the log folder. Problems and loader findings
 * are counted. The count decides the closing line and the return value: 1 when anything needs
 * fixing, otherwise 0.
 */
#include "host/ConfigCheck.h"

#include "config/LogFilePath.h"
#include "config/VELTAAppConfig.h"
#include "navigation/SignInOrigins.h"
#include "platform/ProgramPath.h"
#include "platform/SandboxCheck.h"
#include "server/PortProbe.h"
#include "server/SoupHttpGet.h"
#include "server/VELTAServerController.h"

#include <wx/cmdline.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/uri.h>

namespace {
// How many ports from the base one the check looks at, as the start would.
constexpr unsigned kPortsLooked = 10;

// problems counts Problem calls plus loader findings that Run adds directly. Ok and Note lines do
// not count.
struct Report {
    std::ostream& out;
    int problems = 0;
    void Ok(const wxString& text) { out << "ok: " << text.utf8_str() << "\n"; }
    void Note(const wxString& text) { out << "note: " << text.utf8_str() << "\n"; }
    void Problem(const wxString& text) {
        ++problems;
        out << "problem: " << text.utf8_str() << "\n";
    }
};
} // namespace

wxString ConfigCheck::LocalFile(const wxString& setting, const wxString& programDirectory) {
    wxString path = setting.Strip(wxString::both);
    if (path.empty())
        return wxString();
    if (path.Lower().StartsWith(wxS("file:"))) {
        path = wxURI::Unescape(path.substr(5));
        while (path.StartsWith(wxS("//")))
            path = path.substr(1);
    } else if (path.Find(wxS("://")) != wxNOT_FOUND || path.Lower().StartsWith(wxS("about:")) ||
               path.Lower().StartsWith(wxS("data:"))) {
        return wxString();
    }
    wxFileName name(path);
    if (!name.IsAbsolute())
        name.MakeAbsolute(programDirectory);
    return name.GetFullPath();
}

int ConfigCheck::Run(const wxString& programDirectory, std::ostream& out) {
    // Silences wxWidgets log output for the whole check, so results reach the caller only through
    // out.
    wxLogNull quiet;
    Report report{out};
    VELTAAppConfig config;
    config.SetWorkingDirectory(programDirectory);
    wxFileName file(programDirectory, config.GetFileName());
    const wxString path = file.GetFullPath();
    wxString error;
    // An unreadable config ends the check at once with 1, and nothing else is checked.
    if (!config.LoadQuietly(&error)) {
        report.Problem(path + wxS(": cannot be read: ") + error);
        return 1;
    }
    report.Ok(wxS("read ") + path);
    // Each loader finding is printed in its own format and counted as a problem.
    for (const ConfigFindings::Finding& finding : config.Findings()) {
        ++report.problems;
        out << ConfigFindings::Format(path, finding).utf8_str() << "\n";
    }

    if (config.GetStartUrl().empty())
        report.Problem(wxS("StartUrl: none set; the host would show an empty page"));

    const wxString command = config.GetServerStartCommand();
    // The server folder, start program and port are checked only when a start command is
    // configured.
    if (!command.empty()) {
        wxString directory = config.GetServerDirectory();
        if (!directory.empty()) {
            wxFileName folder = wxFileName::DirName(directory);
            if (!folder.IsAbsolute())
                folder.MakeAbsolute(programDirectory);
            directory = folder.GetFullPath();
            if (wxFileName::DirExists(directory))
                report.Ok(wxS("server folder ") + directory);
            else
                report.Problem(wxS("ServerDirectory: no such folder: ") + directory);
        }
        // The program is the first word of the command, split Unix-style. It is looked up in the
        // server folder and then on the PathEnvVar setting, or on the current search path when
        // that setting is empty.
        const wxArrayString words =
            wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
        const wxString searchPath = config.GetPathEnvVar().empty()
                                        ? ProgramPath::CurrentSearchPath()
                                        : config.GetPathEnvVar();
        if (!words.empty()) {
            wxString folder = directory;
            config.EnsureTrailingSeparator(folder);
            const wxString program =
                VELTAServerController::ResolveProgram(folder, words[0], searchPath);
            if (ProgramPath::IsExecutableFile(program))
                report.Ok(wxS("start program ") + program);
            else
                report.Problem(wxS("ServerStartCommand: the start program '") + words[0] +
                               wxS("' is not found (in the server folder or on ") + searchPath +
                               wxS(")"));
        }
        const unsigned base = config.GetBasePort();
        unsigned free = 0;
        // Scans at most ten ports from the base, never past 65535, and stops at the first free
        // one. With base 8080 taken and 8081 free, the report names 8081. With all ten taken, it
        // names the range 8080 to 8089.
        for (unsigned port = base; port < base + kPortsLooked && port <= 65535 && !free; ++port)
            if (!PortProbe::IsTaken(port, 300))
                free = port;
        if (free == base)
            report.Ok(wxString::Format(wxS("base port %u is free"), base));
        else if (free)
            report.Ok(wxString::Format(wxS("base port %u is taken; the server would get %u"), base,
                                       free));
        else
            report.Problem(wxString::Format(wxS("ServerPort: ports %u to %u are all taken"), base,
                                            base + kPortsLooked - 1));
    }

    const struct {
        const char* key;
        wxString value;
    } files[] = {{"SplashScreenStart", config.GetSplashScreenStart()},
                 {"SplashScreenEnd", config.GetSplashScreenEnd()},
                 {"IconUrl", config.GetIconUrl()}};
    for (const auto& f : files) {
        const wxString local = LocalFile(f.value, programDirectory);
        // Settings that are not local files, such as web URLs, are skipped rather than reported.
        if (local.empty())
            continue;
        if (wxFileName::FileExists(local))
            report.Ok(wxString(f.key) + wxS(" ") + local);
        else
            report.Problem(wxString(f.key) + wxS(": no such file: ") + local);
    }

    // Sandbox results are notes and never count as problems.
    if (!config.IsSandboxEnabled())
        report.Note(wxS("Sandbox enable=\"false\": the engine's page processes run unconfined"));
    else if (const std::string why = SandboxCheck::WhyNot(); !why.empty())
        report.Note(wxS("sandbox: the engine's page processes would run unconfined here: ") +
                    wxString::FromUTF8(why.c_str()));
    else
        report.Ok(wxS("sandbox: bubblewrap confines the engine's page processes"));

    if (!config.GetServerCertificate().empty()) {
        // The controller is built only to derive the certificate path from the config. An
        // unreadable certificate is a note, because a server may create it later.
        ServerController paths;
        paths.Init(nullptr, nullptr, &config);
        const wxString certificate = paths.CertificatePath();
        std::string pem;
        const std::string why = ServerController::ReadCertificate(certificate, &pem);
        if (why.empty())
            report.Ok(wxS("ServerCertificate ") + certificate + wxS(" (SHA-256 ") +
                      wxString::FromUTF8(SoupHttpGet::Fingerprint(pem).c_str()) + wxS(")"));
        else
            report.Note(wxS("ServerCertificate: ") + wxString::FromUTF8(why.c_str()) +
                        wxS(" (a server may write it at its first start)"));
    }
    {
        wxString start = config.GetStartUrl();
        // The start URL is resolved first, because sign-in origins are parsed relative to it. Each
        // refused entry counts as a problem.
        config.ResolveUrl(start);
        const SignInOrigins origins = SignInOrigins::Parse(config.GetSignInOrigins(), start);
        for (const wxString& refused : origins.Refused())
            report.Problem(wxS("SignInOrigins: ") + refused);
        for (const wxString& origin : origins.Origins())
            report.Ok(wxS("sign-in origin ") + origin);
    }

    if (config.IsLoggingEnabled()) {
        wxFileName log(BuildLogFilePath(config));
        log.MakeAbsolute(programDirectory);
        const wxString folder = log.GetPath();
        // An existing log folder must be writable. A missing one is actually created, with mode
        // 0700, as the test of whether it can be.
        if (wxFileName::DirExists(folder) ? wxFileName::IsDirWritable(folder)
                                          : wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL))
            report.Ok(wxS("log ") + log.GetFullPath());
        else
            report.Problem(wxS("Logging: the log folder cannot be written: ") + folder);
    }
    // The closing line reads, for example, "to fix: 3" or "nothing to fix".
    out << (report.problems ? "to fix: " : "nothing to fix");
    if (report.problems)
        out << report.problems;
    out << "\n";
    return report.problems ? 1 : 0;
}
