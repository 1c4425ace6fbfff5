#pragma once

#include <vector>
#include <wx/string.h>

// The identity providers' origins whose pages stay in the application's
// windows while the user signs in (SignInOrigins, one origin a line).
class SignInOrigins {
public:
    // Lines that are no http(s) origin, or that lie on the application's own
    // host (whose pages are the application's and carry the server's
    // secret), are refused with the reason.
    static SignInOrigins Parse(const wxString& text, const wxString& startUrl);

    // "scheme://host[:port]", lower-cased, without the scheme's default port;
    // empty for anything that is no http(s) URL with a host.
    static wxString OriginOf(const wxString& url);

    bool Contains(const wxString& url) const;
    bool Empty() const { return m_origins.empty(); }
    const std::vector<wxString>& Origins() const { return m_origins; }
    // "line: why" for each line that was left out.
    const std::vector<wxString>& Refused() const { return m_refused; }

private:
    std::vector<wxString> m_origins;
    std::vector<wxString> m_refused;
};
