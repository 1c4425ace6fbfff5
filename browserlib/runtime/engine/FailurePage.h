#pragma once

#include <string>

// The page shown in place of a main-frame page that failed to load: what went
// wrong in a user's words, in the interface language, and "Try again".
class FailurePage {
public:
    enum class Kind { NoAnswer, Proxy, NoSuchHost, TimedOut, Certificate, Other };

    // Why a certificate was not trusted, in words, from the TLS library's
    // flags (GTlsCertificateFlags' bits); `pinned`: the site's host has a
    // certificate of its own that this one is not.
    enum CertificateFlag : unsigned {
        UnknownIssuer = 1,
        OtherName = 2,
        NotYetValid = 4,
        Expired = 8,
        Revoked = 16,
        Insecure = 32
    };
    static std::string CertificateReason(unsigned flags, bool pinned,
                                         const std::string& fingerprint,
                                         const std::string& language);

    // From the engine's error: its domain's name ("g-io-error-quark", ...), code
    // and message.
    static Kind KindOf(const std::string& domain, int code, const std::string& message);
    // `language` as UILanguage gives it ("de" or anything else for English).
    static std::string Html(Kind kind, const std::string& url, const std::string& reason,
                            const std::string& language);
    static std::string Title(Kind kind, const std::string& language);
};
