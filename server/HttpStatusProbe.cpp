/*
 * Decides whether a server answers a GET with a 1xx, 2xx or 3xx status, and says why when it does
 * not. Check sends https URLs to SoupHttpGet with the pinned certificate and copies back what it
 * found. Other URLs go through ParseUrl into a Target; TcpConnector opens the socket, HostHeader
 * fills the Host line of a hand-written HTTP/1.0 request, and only the first response line is read
 * and judged by IsUpStatusLine. Every path leaves a reason in `why`, so a caller can tell a
 * refused connection from a wrong page or another protocol on the port.
 */
#include "server/HttpStatusProbe.h"

#include "server/TcpConnector.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Converts to unsigned char before the <cctype> calls, whose argument must be representable as
// unsigned char or be EOF; a negative char from a UTF-8 byte would otherwise be out of range.
unsigned char Byte(char c) {
    return static_cast<unsigned char>(c);
}
} // namespace

bool HttpStatusProbe::ParseUrl(const wxString& url, Target& target) {
    const std::string text = url.utf8_string();
    const std::string scheme = "http://";
    if (text.size() <= scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i])
            return false;
    }
    const std::string rest = text.substr(scheme.size());
    // The authority ends at the first '/', '?' or '#'; with none of these, the whole rest is the
    // authority and the path is "/".
    const size_t slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    if (!path.empty() && path[0] != '/')
        path = "/" + path;
    // The fragment is never sent, so "/a#b" becomes "/a".
    const size_t hash = path.find('#');
    if (hash != std::string::npos)
        path.erase(hash);
    // Drops the user info up to the last '@', so "u:p@host:81" leaves "host:81" and the
    // credentials go nowhere.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);

    std::string host = authority;
    unsigned long port = 80;
    // This is a bracketed IPv6 literal: the brackets are stripped from the host, and anything
    // after ']' must be ':' followed by digits.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            return false;
        host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return false;
            const std::string digits = authority.substr(close + 2);
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
                return false;
            // At most the first six digits are converted, which keeps stoul in range; a value
            // above 65535 is still rejected below.
            port = std::stoul(digits.substr(0, 6));
        }
    } else {
        // Without brackets, the last ':' splits the host from the port; at most five digits are
        // allowed, so stoul cannot overflow.
        const size_t colon = authority.rfind(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            const std::string digits = authority.substr(colon + 1);
            if (digits.empty() || digits.size() > 5 ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                return false;
            port = std::stoul(digits);
        }
    }
    if (host.empty() || port == 0 || port > 65535)
        return false;
    target.host = host;
    target.port = static_cast<unsigned short>(port);
    target.path = path;
    return true;
}

bool HttpStatusProbe::IsUpStatusLine(const std::string& line) {
    // "HTTP/" digit "." digit, one space, three digits, then a space or the end.
    if (line.size() < 12 || line.compare(0, 5, "HTTP/") != 0 || !std::isdigit(Byte(line[5])) ||
        line[6] != '.' || !std::isdigit(Byte(line[7])) || line[8] != ' ')
        return false;
    for (size_t i = 9; i < 12; ++i)
        if (!std::isdigit(Byte(line[i])))
            return false;
    // Index 12 must end the code, so "HTTP/1.1 2000" fails rather than being read as 200.
    if (line.size() > 12 && line[12] != ' ')
        return false;
    // Only the first digit of the code decides: "HTTP/1.1 302 Found" is up, "HTTP/1.1 404 Not
    // Found" is not.
    const char first = line[9];
    return first == '1' || first == '2' || first == '3';
}

std::string HttpStatusProbe::HostHeader(const Target& target) {
    // A host that still holds ':' after ParseUrl split off the port is an IPv6 literal and is put
    // back in brackets: host "::1" with port 8080 gives "[::1]:8080", and port 80 is left out.
    const std::string host =
        target.host.find(':') != std::string::npos ? "[" + target.host + "]" : target.host;
    return target.port == 80 ? host : host + ":" + std::to_string(target.port);
}

bool HttpStatusProbe::IsHttps(const wxString& url) {
    return url.Strip(wxString::both).Lower().StartsWith(wxS("https://"));
}

namespace {
// The same answers as the plain client's, from libsoup's.
std::string Reason(const SoupHttpGet::Result& result, bool up) {
    // Gives the same texts as the plain path below: the status line when up, a token-cookie hint
    // for 401 and 403, a URL hint for any other answered code, and libsoup's error when no HTTP
    // status came back (below 100).
    const std::string& line = result.statusLine;
    if (up)
        return line;
    if (result.status == 401 || result.status == 403)
        return line + " (the server refuses the host: does it take VELTA_SERVER_TOKEN "
                      "from the cookie as the host sends it?)";
    if (result.status >= 100)
        return line + " (does ServerUrl name a page the server has?)";
    return result.error;
}
} // namespace

bool HttpStatusProbe::Check(const wxString& url, int connectTimeoutMs, int readTimeoutMs,
                            std::string* why, const std::string& cookie, Tls* tls) {
    std::string ignored;
    // Binds reason to a local string when the caller passed no `why`, so every branch below can
    // assign to it without a check.
    std::string& reason = why ? *why : ignored;
    if (IsHttps(url)) {
        // The connect and read limits are added into one overall limit for libsoup.
        const SoupHttpGet::Result result = SoupHttpGet::Fetch(
            std::string(url.Strip(wxString::both).utf8_str()), connectTimeoutMs + readTimeoutMs, 0,
            cookie, tls ? tls->pinnedPem : std::string());
        // The certificate verdict and fingerprint are copied back so that a caller can report a
        // refused certificate.
        if (tls) {
            tls->problem = result.problem;
            tls->fingerprint = result.fingerprint;
        }
        // Up means status 100 to 399, the same range that IsUpStatusLine accepts by the first
        // digit.
        const bool up = result.status >= 100 && result.status < 400;
        reason = Reason(result, up);
        return up;
    }
    Target target;
    if (!ParseUrl(url, target)) {
        reason = "not an http:// URL";
        return false;
    }
    const int fd = TcpConnector::Connect(target.host, target.port, connectTimeoutMs);
    if (fd < 0) {
        // errno, as left by the failed Connect, picks the text: ETIMEDOUT gives the time-limit
        // message, anything else gives strerror's.
        reason = errno == ETIMEDOUT
                     ? "no connection within " + std::to_string(connectTimeoutMs) + " ms"
                     : std::string("cannot connect: ") + std::strerror(errno);
        return false;
    }
    reason = "connection closed without an answer";

    // HTTP/1.0 with Connection: close makes the server end the connection after one answer; the
    // path keeps any query.
    std::string request = "GET " + target.path + " HTTP/1.0\r\nHost: " + HostHeader(target) +
                          "\r\nConnection: close\r\n";
    if (!cookie.empty())
        request += "Cookie: " + cookie + "\r\n";
    request += "\r\n";
    bool up = false;
    // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE in the host; a short
    // send counts as a failure.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
        // Only the status line matters; read until its end within the time limit.
        std::string received;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(readTimeoutMs);
        // Reads until a newline arrives or 1024 bytes have piled up; each wait gets only the time
        // left to the single deadline, so data that trickles in cannot stretch the read past
        // readTimeoutMs.
        while (received.find('\n') == std::string::npos && received.size() < 1024) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0 || !TcpConnector::WaitReadable(fd, static_cast<int>(left)))
                break;
            char buffer[512];
            const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            // 0 means the peer closed and a negative value means an error; both end the loop with
            // whatever has arrived.
            if (n <= 0)
                break;
            received.append(buffer, static_cast<size_t>(n));
        }
        // The first '\r' or '\n' ends the status line; bytes that arrived without either are
        // treated as another protocol.
        const size_t end = received.find_first_of("\r\n");
        if (end != std::string::npos) {
            // The reason text is capped at 80 characters, but the whole line is judged.
            const std::string line = received.substr(0, std::min<size_t>(end, 80));
            up = IsUpStatusLine(received.substr(0, end));
            if (up)
                reason = line;
            else if (line.compare(0, 5, "HTTP/") == 0 && line.size() > 12 &&
                     (line.compare(9, 3, "401") == 0 || line.compare(9, 3, "403") == 0))
                reason = line + " (the server refuses the host: does it take VELTA_SERVER_TOKEN "
                                "from the cookie as the host sends it?)";
            else if (line.compare(0, 5, "HTTP/") == 0)
                // A 404 or 405 is a wrong ServerUrl, not a slow server.
                reason = line + " (does ServerUrl name a page the server has?)";
            else
                reason = "no HTTP answer (another program on the port?)";
        } else if (!received.empty()) {
            reason = "no HTTP answer (another program on the port?)";
        } else {
            // Nothing arrived at all, either before the deadline or before the peer closed.
            reason = "no answer within " + std::to_string(readTimeoutMs) + " ms";
        }
    } else {
        reason = std::string("cannot send the request: ") + std::strerror(errno);
    }
    // The socket is closed on every path once Connect has succeeded.
    close(fd);
    return up;
}
