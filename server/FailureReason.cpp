/*
 * Builds the one-sentence reasons that follow a fatal message when the server is gone, in German
 * or English according to the interface language. Exit turns a child's end status into a sentence
 * about an exit code or a signal, names the codes that ExitCodeMessages knows, and adds whether
 * the server was still starting. The other functions put a count, a port, a program, a URL or a
 * certificate problem into fixed wordings, choosing the language through UserMessages::Pick.
 */
#include "server/FailureReason.h"

#include "host/UserMessages.h"
#include "server/ExitCodeMessages.h"

#include <cstring>

namespace {
// Names only the three known codes; any other code gives an empty string, which Exit reads as "no
// name, fall through".
wxString ContractName(int code, bool german) {
    switch (code) {
    case ExitCodeMessages::InternalError:
        return german ? wxS("interner Fehler") : wxS("internal error");
    case ExitCodeMessages::AlreadyRunning:
        return german ? wxString(L"läuft bereits") : wxS("already running");
    case ExitCodeMessages::DefaultExit:
        // This name is the same in both languages.
        return wxS("EXIT_CODE_DEFAULT");
    default:
        return wxString();
    }
}
} // namespace

wxString FailureReason::Exit(int status, bool whileStarting, const wxString& lang) {
    const bool german = UserMessages::IsGerman(lang);
    // The clause ends the sentence, so each of the three messages built below is missing only this
    // part.
    const wxString when =
        german ? (whileStarting ? L", während er startete."
                                : L", nachdem er "
                                  L"gestartet war.")
               : (whileStarting ? L" while it was starting." : L" after it had started.");
    // The decision is made on the normalized code, but the raw status is what gets shown.
    const int code = ExitCodeMessages::Normalize(status);
    const wxString contract = ContractName(code, german);
    if (!contract.empty()) {
        // A negative status that normalizes to a known code is shown as its low byte: -1 becomes
        // 255; a positive status is shown unchanged.
        const int shown = status < 0 ? status & 0xFF : status;
        return wxString::Format(german ? L"Der Server hat sich mit dem Exit-Code %d (%s) beendet"
                                       : L"The server ended with exit code %d (%s)",
                                shown, contract) +
               when;
    }
    // Any other negative status is a signal: -15 gives "signal 15 (SIGTERM)"; a number with no
    // known abbreviation is shown without the parenthesis.
    if (status < 0) {
        const int signal = -status;
        const char* abbreviation = sigabbrev_np(signal);
        const wxString name =
            abbreviation ? wxS(" (SIG") + wxString::FromUTF8(abbreviation) + wxS(")") : wxString();
        return wxString::Format(german ? L"Der Server wurde durch das Signal %d%s beendet"
                                       : L"The server was ended by signal %d%s",
                                signal, name) +
               when;
    }
    // Every remaining status is a plain exit code with no name, for example "The server ended with
    // exit code 3 while it was starting."
    return wxString::Format(german ? L"Der Server hat sich mit dem Exit-Code %d beendet"
                                   : L"The server ended with exit code %d",
                            status) +
           when;
}

// With an empty url only the first sentence is returned; with a url but an empty `why`, the
// check's words become "?".
wxString FailureReason::NoAnswer(unsigned seconds, const wxString& url, const wxString& why,
                                 const wxString& lang) {
    wxString text = UserMessages::Pick(
        lang, wxString::Format(L"Der Server hat in %u Sekunden nicht geantwortet.", seconds),
        wxString::Format(L"The server did not answer within %u seconds.", seconds));
    // With 30 seconds and a url, the English text reads "The server did not answer within 30
    // seconds. The last check of <url> said: " followed by `why`.
    if (!url.empty())
        text +=
            UserMessages::Pick(lang, wxString::Format(L" Die letzte Prüfung von %s ergab: ", url),
                               wxString::Format(L" The last check of %s said: ", url)) +
            (why.empty() ? wxString(wxS("?")) : why);
    return text;
}

// The program is quoted in the form the caller passed it.
wxString FailureReason::NotStartable(const wxString& program, const wxString& lang) {
    return UserMessages::Pick(
        lang,
        wxString::Format(L"Das Startprogramm des Servers „%s“ kann nicht ausgeführt werden "
                         L"(nicht gefunden oder nicht ausführbar).",
                         program),
        wxString::Format(L"The server's start program '%s' cannot be run (not found or not "
                         L"executable).",
                         program));
}

// `firstPort` is the lowest port that was tried.
wxString FailureReason::NoFreePort(unsigned firstPort, const wxString& lang) {
    return UserMessages::Pick(lang, wxString::Format(L"Kein freier Anschluss ab %u.", firstPort),
                              wxString::Format(L"No free port from %u on.", firstPort));
}

// Names the port another program holds.
wxString FailureReason::ForeignListener(unsigned port, const wxString& lang) {
    return UserMessages::Pick(
        lang,
        wxString::Format(L"Auf dem Anschluss %u wartet ein Programm, das nicht der Server ist.",
                         port),
        wxString::Format(L"A program that is not the server listens on port %u.", port));
}

wxString FailureReason::Certificate(SoupHttpGet::CertificateProblem problem,
                                    const std::string& fingerprint, const wxString& lang) {
    // Every wording ends with this suffix; an empty fingerprint shows as "?".
    const wxString sha = wxS(" (SHA-256 ") +
                         (fingerprint.empty() ? wxString(wxS("?")) : wxString(fingerprint)) +
                         wxS(")");
    using Problem = SoupHttpGet::CertificateProblem;
    switch (problem) {
    case Problem::Different:
        return UserMessages::Pick(
            lang,
            L"Das Zertifikat des Servers ist nicht das, welches die Konfiguration nennt" + sha +
                ".",
            L"The server's certificate is not the one the configuration names" + sha + ".");
    case Problem::NotNamed:
        return UserMessages::Pick(
            lang,
            L"Der Server zeigt ein Zertifikat, das die Konfiguration nicht nennt "
            L"(ServerCertificate) und dem das System nicht vertraut" +
                sha + ".",
            L"The server presents a certificate that the configuration does not name "
            L"(ServerCertificate) and the system does not trust" +
                sha + ".");
    case Problem::Expired:
        return UserMessages::Pick(
            lang, L"Das Zertifikat des Servers ist abgelaufen oder noch nicht gültig" + sha + ".",
            L"The server's certificate has expired or is not valid yet" + sha + ".");
    // None and Other leave the switch and get the generic "not trusted" sentence below, as does
    // any value outside the enum.
    case Problem::None:
    case Problem::Other:
        break;
    }
    return UserMessages::Pick(lang,
                              L"Das System vertraut dem Zertifikat des Servers nicht" + sha + ".",
                              L"The system does not trust the server's certificate" + sha + ".");
}
