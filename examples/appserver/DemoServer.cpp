/*
 * A test HTTP/1.0 server that listens on loopback only, with its behaviour set by command-line
 * options. ParseArguments fills Options. Run installs signal handling, optionally floods stdout,
 * waits out a start delay, then handles one connection at a time. Each request is read up to its
 * blank line, parsed into method, target and lower-cased headers, and passed to Respond. Respond
 * applies Refusal's host, token and origin checks before routing to fixed endpoints or ServeFile,
 * and every answer closes the connection. The flags simulate a slow start, a server that never
 * answers, a chosen status or exit code, and an ignored shutdown or SIGTERM.
 */
#include "examples/appserver/DemoServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Written only by the SIGTERM handler and polled by Run's loops. A volatile sig_atomic_t is the
// type a handler may portably write.
volatile sig_atomic_t g_terminate = 0;
void OnTerm(int) {
    g_terminate = 1;
}

// Codes not listed get the generic reason "Status", for example 405 from Respond.
std::string StatusText(int code) {
    switch (code) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Each extra header must end in "\r\n", because the text is spliced in directly before the
// Connection line. Content-Length counts the full body even for HEAD, whose body Run cuts off
// later.
std::string Response(int code, const std::string& type, const std::string& body,
                     const std::string& extraHeaders = "") {
    std::ostringstream out;
    out << "HTTP/1.0 " << code << ' ' << StatusText(code) << "\r\n"
        << "Content-Type: " << type << "\r\n"
        << "Content-Length: " << body.size() << "\r\n"
        << "Cache-Control: no-store\r\n"
        << extraHeaders << "Connection: close\r\n\r\n"
        << body;
    return out.str();
}

// Succeeds only when the whole string is a number: "8080" passes, "80x" and an empty string fail.
// value is assigned even on failure.
bool ParseNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

// format must hold exactly one %s, which receives text. Flushing makes each line reach a reading
// process at once.
void Log(const char* format, const std::string& text) {
    std::printf(format, text.c_str());
    std::printf("\n");
    std::fflush(stdout);
}
} // namespace

bool DemoServer::ParseArguments(int argc, char** argv, Options& o, std::string& error) {
    // Read first, so --port overrides it. atoi gives 0 for non-numeric text, which the range check
    // at the end rejects.
    if (const char* env = std::getenv("VELTA_SERVER_PORT"))
        o.port = std::atoi(env);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument only when it parses as a number. Otherwise error names the
        // flag and parsing stops.
        auto next = [&](double& value) {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], value)) {
                error = "missing or bad value after " + arg;
                return false;
            }
            ++i;
            return true;
        };
        double value = 0;
        if (arg == "--port") {
            if (!next(value))
                return false;
            // Fractions are truncated, so "--port 8080.9" gives 8080.
            o.port = static_cast<int>(value);
        } else if (arg == "--root") {
            if (i + 1 >= argc) {
                error = "missing directory after --root";
                return false;
            }
            o.root = argv[++i];
        } else if (arg == "--start-delay") {
            if (!next(o.startDelaySeconds))
                return false;
        } else if (arg == "--never-answer") {
            o.neverAnswer = true;
        } else if (arg == "--status") {
            if (!next(value))
                return false;
            o.statusCode = static_cast<int>(value);
        } else if (arg == "--exit-code") {
            if (!next(value))
                return false;
            o.exitCode = static_cast<int>(value);
        } else if (arg == "--exit-after") {
            if (!next(o.exitAfterSeconds))
                return false;
        } else if (arg == "--ignore-shutdown") {
            o.ignoreShutdown = true;
        } else if (arg == "--ignore-term") {
            o.ignoreTerm = true;
        } else if (arg == "--flood") {
            if (!next(value))
                return false;
            o.floodLines = static_cast<long>(value);
        } else {
            error = "unknown argument " + arg;
            return false;
        }
    }
    // Checked only after all arguments, so the port may come from the environment or from any
    // position on the command line.
    if (o.port <= 0 || o.port > 65535) {
        error = "no port: give --port N or set VELTA_SERVER_PORT";
        return false;
    }
    return true;
}

std::string DemoServer::ContentType(const std::string& path) {
    const size_t dot = path.rfind('.');
    // The extension is whatever follows the last dot anywhere in the path, so "/a.b/file" yields
    // "b/file" and falls back to octet-stream.
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    if (ext == "html" || ext == "htm")
        return "text/html; charset=utf-8";
    if (ext == "css")
        return "text/css; charset=utf-8";
    if (ext == "js")
        return "text/javascript; charset=utf-8";
    if (ext == "png")
        return "image/png";
    if (ext == "svg")
        return "image/svg+xml";
    if (ext == "txt")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// Packs each three input bytes into one 24-bit number and emits four 6-bit table indexes, padding
// a final one or two bytes with '='. Used to build the expected Basic authorization header.
std::string DemoServer::Base64(const std::string& text) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        const unsigned n = (static_cast<unsigned char>(text[i]) << 16) |
                           (static_cast<unsigned char>(text[i + 1]) << 8) |
                           static_cast<unsigned char>(text[i + 2]);
        for (int shift : {18, 12, 6, 0})
            out += table[(n >> shift) & 63];
    }
    if (i < text.size()) {
        unsigned n = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size())
            n |= static_cast<unsigned char>(text[i + 1]) << 8;
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        // One leftover byte gives two characters plus "==", and two give three characters plus
        // "=". For example, a 4-byte input encodes to 8 characters.
        out += i + 1 < text.size() ? table[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string DemoServer::ServeFile(const std::string& path) const {
    // No way out of the root: reject any ".." segment.
    if (path.find("..") != std::string::npos)
        return Response(404, "text/plain", "not found\n");
    // The request path is appended directly to the root, so root "site" and "/a.css" give
    // "site/a.css".
    std::string file = m_options.root + path;
    // A trailing '/' names a folder, which is served through its index.html.
    if (!file.empty() && file.back() == '/')
        file += "index.html";
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Response(404, "text/plain", "not found\n");
    std::ostringstream body;
    body << in.rdbuf();
    // Files that are found are sent with the configured status code, not a fixed 200.
    return Response(m_options.statusCode, ContentType(file), body.str());
}

// Every byte of expected is compared whatever differs earlier, so the time spent does not depend
// on where the first mismatch lies. An empty expected secret never matches.
bool DemoServer::SameSecret(const std::string& given, const std::string& expected) {
    // As long as the expected secret, whatever was given.
    unsigned char differ = given.size() == expected.size() ? 0 : 1;
    for (size_t i = 0; i < expected.size(); ++i)
        differ |= static_cast<unsigned char>((i < given.size() ? given[i] : 0) ^ expected[i]);
    return differ == 0 && !expected.empty();
}

// Returns 0 to let the request through, or the status code to refuse it with. An empty token turns
// every check off.
int DemoServer::Refusal(const std::string& method,
                        const std::map<std::string, std::string>& headers, const std::string& token,
                        int port) {
    if (token.empty())
        return 0;
    const auto header = [&](const char* name) {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    };
    // A page whose name resolves to this machine (DNS rebinding) sends its own name.
    const std::string suffix = ":" + std::to_string(port);
    const std::string host = header("host");
    // The Host header must include the port: with port 8080, "localhost:8080" passes but a bare
    // "localhost" gets 403.
    if (host != "127.0.0.1" + suffix && host != "localhost" + suffix)
        return 403;
    std::string given;
    const std::string cookies = header("cookie");
    // Splits the Cookie header on ';' and trims leading spaces. The loop runs to the end, so the
    // last token cookie wins. 19 is the length of its prefix.
    for (size_t at = 0; at < cookies.size();) {
        size_t end = cookies.find(';', at);
        if (end == std::string::npos)
            end = cookies.size();
        std::string pair = cookies.substr(at, end - at);
        pair.erase(0, pair.find_first_not_of(' '));
        if (pair.rfind("VELTA_SERVER_TOKEN=", 0) == 0)
            given = pair.substr(19);
        at = end + 1;
    }
    const std::string authorization = header("authorization");
    // The Bearer token is used only when no cookie supplied one.
    if (given.empty() && authorization.rfind("Bearer ", 0) == 0)
        given = authorization.substr(7);
    if (!SameSecret(given, token))
        return 401;
    // Another site's form or fetch (cross-site request forgery) says where it comes from.
    const bool changesState =
        method == "POST" || method == "PUT" || method == "DELETE" || !header("upgrade").empty();
    const std::string origin = header("origin");
    // A state-changing request that sends no Origin header passes. A WebSocket-style upgrade also
    // counts as state-changing.
    if (changesState && !origin.empty() && origin != "http://127.0.0.1" + suffix &&
        origin != "http://localhost" + suffix)
        return 403;
    return 0;
}

std::string DemoServer::Respond(const std::string& method, const std::string& target,
                                const std::map<std::string, std::string>& headers,
                                bool& shutdown) const {
    // Cleared first, so callers see true only for an honoured /shutdown.
    shutdown = false;
    if (const int refused = Refusal(method, headers, m_options.token, m_options.port))
        return Response(refused, "text/plain",
                        refused == 401 ? "this server answers its desktop host only\n"
                                       : "not for this host or origin\n");
    // The query string is dropped and routing uses the path alone. Run still logs the full target.
    std::string path = target.substr(0, target.find('?'));
    if (method != "GET" && method != "HEAD" && method != "POST")
        return Response(405, "text/plain", "method not allowed\n");
    if (path == "/status")
        return Response(m_options.statusCode, "text/plain", "up\n");
    if (path == "/shutdown") {
        // The reply is sent even when shutdown happens, and Run exits after sending it. The
        // wildcard CORS header lets a page from any origin read the reply.
        shutdown = !m_options.ignoreShutdown;
        return Response(200, "text/plain", shutdown ? "shutting down\n" : "ignored\n",
                        "Access-Control-Allow-Origin: *\r\n");
    }
    // What a page keeps on the server as its user types (the request line,
    // with the text, is in the log).
    if (path == "/save" && method == "POST")
        return Response(200, "text/plain", "saved\n");
    if (path == "/protected/" || path == "/protected/index.html") {
        const auto it = headers.find("authorization");
        const std::string expected =
            "Basic " + Base64(m_options.authUser + ":" + m_options.authPassword);
        // Credentials must match the header exactly. On success the request falls through to
        // ServeFile, which serves the protected page from disk.
        if (it == headers.end() || it->second != expected)
            return Response(401, "text/html; charset=utf-8",
                            "<html><body><h1>401</h1></body></html>",
                            "WWW-Authenticate: Basic realm=\"Velta demo\"\r\n");
    }
    if (path == "/download/report.txt") {
        // Generated rather than read from disk: a title line plus 100 numbered lines, offered as
        // an attachment.
        std::string body = "Velta demo report\n";
        for (int i = 1; i <= 100; ++i)
            body += "line " + std::to_string(i) + "\n";
        return Response(200, "application/octet-stream", body,
                        "Content-Disposition: attachment; filename=\"report.txt\"\r\n");
    }
    return ServeFile(path);
}

// The return value is the process exit status: 1 when listening fails, the configured code on a
// timed exit, and 0 on shutdown or SIGTERM.
int DemoServer::Run() {
    struct sigaction sa {};
    sa.sa_handler = m_options.ignoreTerm ? SIG_IGN : OnTerm;
    sigaction(SIGTERM, &sa, nullptr);
    // Ignoring SIGPIPE keeps a client that disconnects mid-send from killing the process.
    signal(SIGPIPE, SIG_IGN);

    std::printf("velta demo server %d starting on port %d\n", static_cast<int>(getpid()),
                m_options.port);
    std::fflush(stdout);
    for (long i = 0; i < m_options.floodLines; ++i)
        std::printf("flood line %ld of %ld: the quick brown fox jumps over the lazy dog\n", i + 1,
                    m_options.floodLines);
    std::fflush(stdout);

    const auto begin = std::chrono::steady_clock::now();
    auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    auto exitDue = [&] {
        // A negative exitAfterSeconds disables the timed exit. The clock starts before the start
        // delay, so the delay counts toward the deadline.
        return m_options.exitAfterSeconds >= 0 && seconds() >= m_options.exitAfterSeconds;
    };
    // Sleeps in 20 ms steps so SIGTERM and the exit deadline still apply. Nothing is bound yet, so
    // connection attempts during the delay are refused.
    while (seconds() < m_options.startDelaySeconds && !g_terminate && !exitDue())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_options.port));
    // Only loopback clients can connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, 16) != 0) {
        Log("cannot listen: %s", std::strerror(errno));
        return 1;
    }
    Log("listening%s", m_options.neverAnswer ? " (never answering)" : "");

    // These sockets are never read or closed while the loop runs, so their clients wait until they
    // give up or the process ends.
    std::vector<int> silent; // connections held open without an answer
    while (!g_terminate) {
        if (exitDue()) {
            Log("ending with the requested exit code%s", "");
            return m_options.exitCode;
        }
        pollfd p{listener, POLLIN, 0};
        // The 50 ms timeout rechecks the terminate flag and exit deadline about twenty times a
        // second even when idle.
        if (poll(&p, 1, 50) != 1)
            continue;
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        if (m_options.neverAnswer) {
            silent.push_back(client);
            continue;
        }
        std::string request;
        char buffer[4096];
        // Reads until the blank line ending the headers or 64 KiB, waiting at most 2 s per read.
        // Body bytes are only those that arrived with the headers.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd c{client, POLLIN, 0};
            if (poll(&c, 1, 2000) != 1)
                break;
            const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        std::istringstream lines(request);
        std::string method, target, line;
        lines >> method >> target;
        // Consumes the rest of the request line, including the protocol and its "\r".
        std::getline(lines, line);
        std::map<std::string, std::string> headers;
        // std::getline strips only "\n", so the blank line ending the headers appears as "\r".
        while (std::getline(lines, line) && line != "\r" && !line.empty()) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string name = line.substr(0, colon);
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            if (!value.empty() && value.back() == '\r')
                value.pop_back();
            // Duplicate header names keep their last value.
            headers[name] = value;
        }
        bool shutdown = false;
        std::string response = Respond(method, target, headers, shutdown);
        if (method == "HEAD")
            response = response.substr(0, response.find("\r\n\r\n") + 4);
        send(client, response.data(), response.size(), MSG_NOSIGNAL);
        close(client);
        Log("%s", method + " " + target);
        if (shutdown) {
            Log("shutdown requested%s", "");
            return 0;
        }
    }
    Log("terminate signal%s", "");
    return 0;
}
