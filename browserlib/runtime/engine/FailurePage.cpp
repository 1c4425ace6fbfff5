/*
 * Builds the page shown in place of a main-frame page that failed to load. KindOf sorts the
 * engine's error into a Kind, and Title and Html turn that Kind into German or English text.
 * CertificateReason puts a certificate's rejection into words that a caller can pass to Html as
 * `reason`. Html escapes every text it shows with HtmlText::Escape, and it writes the failed URL
 * into the "Try again" script through Script.
 */
#include "browserlib/runtime/engine/FailurePage.h"

#include "browserlib/runtime/engine/HtmlText.h"

#include <algorithm>
#include <cctype>

namespace {
// Only the first two characters count, in any case: "de", "DE", "de_AT" and "de-CH" give German,
// while "d" or an empty text gives English.
bool German(const std::string& language) {
    std::string l = language.substr(0, 2);
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
    return l == "de";
}

// `text` as a JavaScript string literal that no HTML parser ends early.
std::string Script(const std::string& text) {
    std::string out = "\"";
    static const char* const hex = "0123456789abcdef";
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&' || c == '\'') {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Case-insensitive only because `text` is lowered; `part` must already be lower case to match.
bool Contains(const std::string& text, const char* part) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find(part) != std::string::npos;
}
} // namespace

// The first test that matches wins, so the order decides. A message "proxy connection timed out"
// gives Proxy, not TimedOut, and domain "g-io-error-quark" with code 24 gives TimedOut unless the
// message names a proxy or a resolve failure. Certificate is never returned here.
FailurePage::Kind FailurePage::KindOf(const std::string& domain, int code,
                                      const std::string& message) {
    // GIO's codes: 24 timed out, 39 connection refused, 41-45 proxy errors.
    if (Contains(message, "proxy") || (domain == "g-io-error-quark" && code >= 41 && code <= 45))
        return Kind::Proxy;
    if (domain == "g-resolver-error-quark" || Contains(message, "resolve") ||
        Contains(message, "not known") || Contains(message, "name or service"))
        return Kind::NoSuchHost;
    if ((domain == "g-io-error-quark" && code == 24) || Contains(message, "timed out") ||
        Contains(message, "timeout"))
        return Kind::TimedOut;
    if ((domain == "g-io-error-quark" && code == 39) || Contains(message, "refused") ||
        Contains(message, "could not connect") || Contains(message, "connection reset") ||
        Contains(message, "connection terminated"))
        return Kind::NoAnswer;
    return Kind::Other;
}

// Other and any value the switch does not name fall through to the general title.
std::string FailurePage::Title(Kind kind, const std::string& language) {
    const bool de = German(language);
    switch (kind) {
    case Kind::NoAnswer:
        return de ? "Die Anwendung antwortet nicht" : "The application does not answer";
    case Kind::Proxy:
        return de ? "Ein Proxy steht im Weg" : "A proxy is in the way";
    case Kind::NoSuchHost:
        return de ? "Die Adresse wurde nicht gefunden" : "The address cannot be found";
    case Kind::TimedOut:
        return de ? "Die Verbindung hat zu lange gedauert" : "The connection timed out";
    case Kind::Certificate:
        return de ? "Die Verbindung ist nicht sicher" : "The connection is not safe";
    case Kind::Other:
        break;
    }
    return de ? "Die Seite konnte nicht geladen werden" : "The page could not be loaded";
}

// The title is used twice, in the title element and the h1. The URL is escaped as HTML for display
// and passed through Script for the button, which loads that URL again. `reason` is shown in
// Details only.
std::string FailurePage::Html(Kind kind, const std::string& url, const std::string& reason,
                              const std::string& language) {
    const bool de = German(language);
    std::string explain;
    switch (kind) {
    case Kind::NoAnswer:
        explain = de ? "Der Server der Anwendung nimmt keine Verbindung an. Vielleicht startet "
                       "er noch, oder er wurde beendet."
                     : "The application's server does not accept connections. It may still be "
                       "starting, or it has ended.";
        break;
    case Kind::Proxy:
        explain = de ? "Die Verbindung läuft über einen Proxy, der nicht antwortet. Prüfen Sie "
                       "die Proxy-Einstellungen (http_proxy, no_proxy)."
                     : "The connection goes through a proxy that does not answer. Check the "
                       "proxy settings (http_proxy, no_proxy).";
        break;
    case Kind::NoSuchHost:
        explain = de ? "Der Name des Rechners in der Adresse ist unbekannt."
                     : "The computer named in the address is not known.";
        break;
    case Kind::TimedOut:
        explain = de ? "Der Server hat nicht rechtzeitig geantwortet."
                     : "The server did not answer in time.";
        break;
    case Kind::Certificate:
        explain = de ? "Dem Zertifikat, das die Seite vorzeigt, wird nicht vertraut. Es wurde "
                       "nichts an sie gesendet."
                     : "The certificate the site presents is not trusted. Nothing was sent "
                       "to it.";
        break;
    case Kind::Other:
        explain = de ? "Beim Laden der Seite ist ein Fehler aufgetreten."
                     : "Something went wrong while the page loaded.";
        break;
    }
    // Each label is chosen once here and escaped where it is inserted below.
    const std::string again = de ? "Erneut versuchen" : "Try again";
    const std::string details = de ? "Einzelheiten" : "Details";
    return "<!doctype html><html lang=\"" + std::string(de ? "de" : "en") +
           "\"><head><meta charset=\"utf-8\"><title>" + HtmlText::Escape(Title(kind, language)) +
           "</title><style>body{font:15px/1.5 sans-serif;margin:12vh auto;max-width:36em;"
           "padding:0 1em;color:#222;background:#fafafa}h1{font-size:1.4em;font-weight:600}"
           "button{font:inherit;padding:.4em 1.2em}details{margin-top:2em;color:#555}"
           "code{word-break:break-all}</style></head><body><h1>" +
           HtmlText::Escape(Title(kind, language)) + "</h1><p>" + HtmlText::Escape(explain) +
           "</p><p><button id=\"again\" autofocus>" + HtmlText::Escape(again) +
           "</button></p><details><summary>" + HtmlText::Escape(details) + "</summary><p><code>" +
           HtmlText::Escape(url) + "</code></p><p>" + HtmlText::Escape(reason) +
           "</p></details><script>document.getElementById(\"again\").onclick=function(){"
           "location.href=" +
           Script(url) + "};</script></body></html>";
}

// A pinned mismatch overrides every flag. An empty fingerprint prints "?". For example, flags 9
// (Expired | UnknownIssuer), English and not pinned give "The site's certificate is not accepted:
// it has expired; its issuer is not trusted (SHA-256 ?)."
std::string FailurePage::CertificateReason(unsigned flags, bool pinned,
                                           const std::string& fingerprint,
                                           const std::string& language) {
    const bool de = German(language);
    const std::string sha = " (SHA-256 " + (fingerprint.empty() ? "?" : fingerprint) + ")";
    if (pinned)
        return (de ? "Das Zertifikat des Servers ist nicht das, welches die Konfiguration nennt"
                   : "The server's certificate is not the one the configuration names") +
               sha + ".";
    std::string words;
    // Joins the reasons with "; ", in the order of the tests below rather than the order of the
    // bit values.
    const auto add = [&](const char* german, const char* english) {
        words += (words.empty() ? "" : "; ") + std::string(de ? german : english);
    };
    if (flags & Expired)
        add("es ist abgelaufen", "it has expired");
    if (flags & NotYetValid)
        add("es ist noch nicht gültig", "it is not valid yet");
    if (flags & Revoked)
        add("es wurde widerrufen", "it has been revoked");
    if (flags & OtherName)
        add("es gilt für einen anderen Namen", "it is for another name");
    if (flags & UnknownIssuer)
        add("sein Aussteller ist nicht vertrauenswürdig", "its issuer is not trusted");
    if (flags & Insecure)
        add("es verwendet ein unsicheres Verfahren", "it uses an insecure algorithm");
    // Flags of 0, or only bits not named above such as 64, still get a general reason.
    if (words.empty())
        add("es ist ungültig", "it is not valid");
    return (de ? "Das Zertifikat der Seite wird nicht anerkannt: "
               : "The site's certificate is not accepted: ") +
           words + sha + ".";
}
