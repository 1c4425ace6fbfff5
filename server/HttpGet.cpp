/*
 * Fetches one URL with a GET and returns its status, content type, body and an error text. HTTPS
 * URLs go to SoupHttpGet together with the cookie and the pinned certificate. Plain http is
 * handled here: a TCP connection, an HTTP/1.0 request, and reading until the server closes, the
 * deadline passes or the size cap is reached, after which the head is parsed by hand. An error
 * text can come with a status and a partial body.
 */
#include "server/HttpGet.h"

#include "server/HttpStatusProbe.h"
#include "server/TcpConnector.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

HttpGet::Response HttpGet::Fetch(const wxString& url, int timeoutMs, size_t maxBytes,
                                 const std::string& cookie, const std::string& pinnedPem) {
    Response response;
    if (HttpStatusProbe::IsHttps(url)) {
        // The URL is trimmed of surrounding whitespace before it is handed on; the result's fields
        // are copied over unchanged.
        const SoupHttpGet::Result result =
            SoupHttpGet::Fetch(std::string(url.Strip(wxString::both).utf8_str()), timeoutMs,
                               maxBytes, cookie, pinnedPem);
        response.status = result.status;
        response.contentType = result.contentType;
        response.body = result.body;
        response.error = result.error;
        return response;
    }
    HttpStatusProbe::Target target;
    if (!HttpStatusProbe::ParseUrl(url, target)) {
        response.error = "not a plain http URL";
        return response;
    }
    // The deadline starts before the connect, so time spent connecting shortens the wait for the
    // answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto left = [&] {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now())
                                    .count());
    };
    const int fd = TcpConnector::Connect(target.host, target.port, timeoutMs);
    if (fd < 0) {
        response.error = "no connection";
        return response;
    }
    const std::string request =
        "GET " + target.path + " HTTP/1.0\r\nHost: " + HttpStatusProbe::HostHeader(target) +
        (cookie.empty() ? "" : "\r\nCookie: " + cookie) + "\r\nConnection: close\r\n\r\n";
    std::string received;
    bool complete = false;
    // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE; a short or failed send
    // reads nothing and leads to "no answer in time".
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
        char buffer[8192];
        // The cap leaves 16384 bytes of room for the head: with maxBytes 1000, reading stops once
        // 17384 bytes or more have been gathered, possibly one buffer beyond.
        while (received.size() < maxBytes + 16384) {
            const int wait = left();
            if (wait <= 0 || !TcpConnector::WaitReadable(fd, wait))
                break;
            const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                // Only an orderly close counts as complete; a receive error leaves `complete`
                // false.
                complete = n == 0;
                break;
            }
            received.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    const size_t lineEnd = received.find("\r\n");
    const size_t headEnd = received.find("\r\n\r\n");
    // Without a full head and a status line starting with "HTTP/", `complete` decides the wording
    // of the error.
    if (lineEnd == std::string::npos || headEnd == std::string::npos ||
        received.compare(0, 5, "HTTP/") != 0) {
        response.error = complete ? "not an HTTP answer" : "no answer in time";
        return response;
    }
    const size_t space = received.find(' ');
    if (space != std::string::npos && space < lineEnd)
        response.status = std::atoi(received.c_str() + space + 1);
    size_t at = lineEnd + 2;
    // Because the head's end was found, every line inside it has its own CRLF; the last header
    // ends at headEnd, and `at` then moves past it and ends the loop.
    while (at < headEnd) {
        const size_t end = received.find("\r\n", at);
        const std::string line = received.substr(at, end - at);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The name is compared in lower case; when Content-Type is repeated the last one wins,
            // and leading spaces and tabs are dropped from its value.
            if (name == "content-type") {
                const size_t value = line.find_first_not_of(" \t", colon + 1);
                response.contentType = value == std::string::npos ? "" : line.substr(value);
            }
        }
        at = end + 2;
    }
    // The body starts after the blank line and is cut to maxBytes; a head with no body gives an
    // empty string.
    response.body = received.substr(headEnd + 4, maxBytes);
    if (!complete)
        response.error = "answer cut at its time or size limit";
    return response;
}
