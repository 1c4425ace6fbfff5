/*
 * Reads a list of sign-in origins from text, one per line, and answers whether a URL falls on one
 * of them. OriginOf reduces any URL to its scheme, its host and a port that is not the scheme's
 * default. Parse runs each line through OriginOf, keeps the accepted origins in first-seen order
 * and records a reason for each refused line. Contains compares a URL's origin against the kept
 * list.
 */
#include "navigation/SignInOrigins.h"

#include "navigation/WebUrl.h"

#include <algorithm>
#include <wx/tokenzr.h>

wxString SignInOrigins::OriginOf(const wxString& url) {
    const WebUrl web(url.Strip(wxString::both));
    if (!web.IsWeb() || web.Port() <= 0)
        return wxString();
    wxString origin = web.Scheme() + wxS("://") + web.Host();
    // The port is appended only when it differs from WebUrl::DefaultPort of the scheme, so the
    // default-port and portless forms of an address reduce to the same origin.
    if (web.Port() != WebUrl::DefaultPort(web.Scheme()))
        origin += wxString::Format(wxS(":%d"), web.Port());
    return origin;
}

SignInOrigins SignInOrigins::Parse(const wxString& text, const wxString& startUrl) {
    SignInOrigins out;
    const WebUrl start(startUrl);
    wxStringTokenizer lines(text, wxS("\r\n"), wxTOKEN_STRTOK);
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken().Strip(wxString::both);
        if (line.empty() || line.StartsWith(wxS("#")))
            continue;
        const wxString origin = OriginOf(line);
        // Nothing after the authority but one slash: an origin, not a page.
        wxString rest = line.Mid(line.Find(wxS("://")) + 3);
        rest = rest.Find(wxS('/')) == wxNOT_FOUND ? wxString() : rest.Mid(rest.Find(wxS('/')));
        if (origin.empty())
            out.m_refused.push_back(line + wxS(": not an http or https origin"));
        else if (!rest.empty() && rest != wxS("/"))
            out.m_refused.push_back(line + wxS(": an origin has no path; ") + origin +
                                    wxS(" is meant?"));
        else if (start.IsWeb() && WebUrl(origin).Host() == start.Host())
            out.m_refused.push_back(line +
                                    wxS(": on the application's own host, whose pages are the "
                                        "application's and carry the server's secret"));
        else if (std::find(out.m_origins.begin(), out.m_origins.end(), origin) ==
                 out.m_origins.end())
            out.m_origins.push_back(origin);
    }
    return out;
}

bool SignInOrigins::Contains(const wxString& url) const {
    // Any path on a kept origin matches, since only the reduced origin is compared. A URL with no
    // origin never matches.
    const wxString origin = OriginOf(url);
    return !origin.empty() &&
           std::find(m_origins.begin(), m_origins.end(), origin) != m_origins.end();
}
