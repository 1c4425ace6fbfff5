#pragma once

#include <cstddef>
#include <string>

// One bounded GET through libsoup, for https: the server's own certificate is
// trusted only where the caller pins it, and nothing of the request (its
// cookie above all) leaves before the certificate was accepted. Never through
// a proxy. Safe to call off the GUI thread: each call has its own session.
class SoupHttpGet {
public:
    enum class CertificateProblem {
        None,
        NotNamed,  // not trusted by the system, and no certificate pinned
        Different, // another certificate than the pinned one
        Expired,   // the pinned one, out of its validity
        Other      // not trusted for another reason (the system's store said no)
    };
    struct Result {
        int status = 0;         // 0: no HTTP answer at all
        std::string statusLine; // "HTTP/1.1 200 OK"
        std::string contentType;
        std::string body;
        std::string error; // why there is no answer
        CertificateProblem problem = CertificateProblem::None;
        std::string fingerprint; // the presented certificate's, where there was one
    };
    // Within `timeoutMs` from the first byte to the last; a body over
    // `maxBytes` is cut there. `pinnedPem`: the only certificate trusted.
    static Result Fetch(const std::string& url, int timeoutMs, size_t maxBytes,
                        const std::string& cookie, const std::string& pinnedPem);
    // The certificate in `pem` as "AB:CD:…" (SHA-256 of its DER form); empty
    // with `why` when `pem` holds no certificate.
    static std::string Fingerprint(const std::string& pem, std::string* why = nullptr);
};
