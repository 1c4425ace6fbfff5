/*
 * Runs one GET on a fresh session inside a main context of its own, pushed for the call and popped
 * at its end. The message's two certificate handlers and the Fetch body share an Exchange record:
 * the pinned certificate, the cancellable, the problem found and the presented fingerprint. A
 * Deadline thread cancels that same cancellable when time runs out. After the send, the result
 * gets the status, headers and a capped body, or an error worded from whichever of problem,
 * cancellation or error kind applies.
 */
#include "server/SoupHttpGet.h"

#include <condition_variable>
#include <libsoup/soup.h>
#include <mutex>
#include <thread>

namespace {
// Hashes the DER bytes with SHA-256 and writes the hex digest in upper case, in pairs joined by
// colons: a digest "ab12…" gives "AB:12:…", so 64 hex digits give 32 pairs and 31 colons. A null
// certificate, or one without DER data, gives an empty string.
std::string FingerprintOf(GTlsCertificate* certificate) {
    if (!certificate)
        return std::string();
    GByteArray* der = nullptr;
    // The array this returns belongs to the caller, which is why it is released right after
    // hashing.
    g_object_get(certificate, "certificate", &der, nullptr);
    if (!der)
        return std::string();
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, der->data, der->len);
    g_byte_array_unref(der);
    std::string out;
    for (const gchar* c = hex; c && *c; c += 2) {
        if (!out.empty())
            out += ':';
        out += static_cast<char>(g_ascii_toupper(c[0]));
        if (c[1])
            out += static_cast<char>(g_ascii_toupper(c[1]));
        else
            break;
    }
    g_free(hex);
    return out;
}

// Lives on Fetch's stack and reaches the handlers as their user data, so the handlers may run only
// while Fetch is sending. Fetch owns `pinned` and frees it. `fingerprint` is set by whichever
// handler sees the certificate first.
struct Exchange {
    GTlsCertificate* pinned = nullptr;
    GCancellable* cancellable = nullptr;
    SoupHttpGet::CertificateProblem problem = SoupHttpGet::CertificateProblem::None;
    std::string fingerprint;
};

// Called only where the TLS library did not trust the certificate itself.
gboolean OnAcceptCertificate(SoupMessage*, GTlsCertificate* presented, GTlsCertificateFlags errors,
                             gpointer data) {
    // The checks run in order: no pin gives NotNamed, a different certificate gives Different, and
    // the pinned one outside its validity gives Expired. Any other flag, such as an unknown issuer
    // or a wrong host name, is accepted for the pinned certificate. FALSE makes the handshake
    // fail.
    auto* exchange = static_cast<Exchange*>(data);
    using Problem = SoupHttpGet::CertificateProblem;
    exchange->fingerprint = FingerprintOf(presented);
    if (!exchange->pinned) {
        exchange->problem = Problem::NotNamed;
        return FALSE;
    }
    if (!g_tls_certificate_is_same(presented, exchange->pinned)) {
        exchange->problem = Problem::Different;
        return FALSE;
    }
    // Pinned: its name and its issuer do not matter, its validity does.
    if (errors & (G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_NOT_ACTIVATED)) {
        exchange->problem = Problem::Expired;
        return FALSE;
    }
    return TRUE;
}

// A certificate the system's store trusts is still not the pinned one: the
// request is cancelled before anything of it is written.
void OnNetworkEvent(SoupMessage*, GSocketClientEvent event, GIOStream* connection, gpointer data) {
    auto* exchange = static_cast<Exchange*>(data);
    // Earlier events, such as resolving and connecting, carry no certificate yet.
    if (event != G_SOCKET_CLIENT_TLS_HANDSHAKED || !G_IS_TLS_CONNECTION(connection))
        return;
    GTlsCertificate* presented =
        g_tls_connection_get_peer_certificate(G_TLS_CONNECTION(connection));
    // When accept-certificate ran first, its fingerprint is kept. A certificate the system trusts
    // is seen only here.
    if (exchange->fingerprint.empty())
        exchange->fingerprint = FingerprintOf(presented);
    // Without a pin, a certificate the system trusts passes untouched. Cancelling makes the send
    // fail, and the recorded problem then words the error as "not accepted".
    if (exchange->pinned && presented && !g_tls_certificate_is_same(presented, exchange->pinned)) {
        exchange->problem = SoupHttpGet::CertificateProblem::Different;
        g_cancellable_cancel(exchange->cancellable);
    }
}

// Cancels the exchange when its time is up, unless it ended before.
class Deadline {
public:
    // The predicate covers spurious wake-ups and a notify that comes before the wait. Only a
    // timeout with `m_over` still false cancels.
    Deadline(GCancellable* cancellable, int ms) {
        m_thread = std::thread([this, cancellable, ms] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_over; }))
                g_cancellable_cancel(cancellable);
        });
    }
    // The join means the thread has finished with the cancellable before Fetch releases it.
    ~Deadline() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_over = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    std::thread m_thread;
};
} // namespace

// A length of -1 means the PEM text runs to its NUL. On failure, `why` gets GLib's message, or "no
// certificate" when no error was set.
std::string SoupHttpGet::Fingerprint(const std::string& pem, std::string* why) {
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_pem(pem.c_str(), -1, &error);
    if (!certificate) {
        if (why)
            *why = error ? error->message : "no certificate";
        g_clear_error(&error);
        return std::string();
    }
    const std::string out = FingerprintOf(certificate);
    g_object_unref(certificate);
    return out;
}

SoupHttpGet::Result SoupHttpGet::Fetch(const std::string& url, int timeoutMs, size_t maxBytes,
                                       const std::string& cookie, const std::string& pinnedPem) {
    Result result;
    Exchange exchange;
    // An empty `pinnedPem` means there is no pin: only certificates the system trusts pass, and
    // any other ends with NotNamed.
    if (!pinnedPem.empty()) {
        GError* error = nullptr;
        exchange.pinned = g_tls_certificate_new_from_pem(pinnedPem.c_str(), -1, &error);
        if (!exchange.pinned) {
            result.error = std::string("the pinned certificate cannot be read: ") +
                           (error ? error->message : "no certificate");
            g_clear_error(&error);
            return result;
        }
    }
    // A string that does not parse as a URI gives null here. The pin is freed before returning,
    // because nothing later would free it.
    SoupMessage* message = soup_message_new("GET", url.c_str());
    if (!message) {
        result.error = "not a URL";
        g_clear_object(&exchange.pinned);
        return result;
    }
    // A thread's own context: nothing of the caller's loop runs inside.
    GMainContext* context = g_main_context_new();
    // Makes the session's blocking I/O run on this context. It is popped and released only after
    // the session is gone.
    g_main_context_push_thread_default(context);
    SoupSession* session = soup_session_new();
    soup_session_set_proxy_resolver(session, nullptr);
    soup_session_set_user_agent(session, "velta-host");
    // A 3xx answer comes back as it is, with its own status and body, and is not followed.
    soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    if (!cookie.empty())
        soup_message_headers_append(soup_message_get_request_headers(message), "Cookie",
                                    cookie.c_str());
    // One cancellable serves the deadline, the handshake handler and the body reads, so any of
    // them cuts the whole exchange.
    exchange.cancellable = g_cancellable_new();
    g_signal_connect(message, "accept-certificate", G_CALLBACK(OnAcceptCertificate), &exchange);
    g_signal_connect(message, "network-event", G_CALLBACK(OnNetworkEvent), &exchange);
    {
        // The deadline covers sending and reading the body. At the closing brace its destructor
        // stops the timer thread.
        Deadline deadline(exchange.cancellable, timeoutMs);
        GError* error = nullptr;
        GInputStream* stream = soup_session_send(session, message, exchange.cancellable, &error);
        if (stream) {
            result.status = static_cast<int>(soup_message_get_status(message));
            const SoupHTTPVersion version = soup_message_get_http_version(message);
            const char* phrase = soup_message_get_reason_phrase(message);
            result.statusLine = std::string(version == SOUP_HTTP_1_0   ? "HTTP/1.0 "
                                            : version == SOUP_HTTP_2_0 ? "HTTP/2.0 "
                                                                       : "HTTP/1.1 ") +
                                std::to_string(result.status) +
                                (phrase && *phrase ? std::string(" ") + phrase : std::string());
            const char* type = soup_message_headers_get_one(
                soup_message_get_response_headers(message), "Content-Type");
            result.contentType = type ? type : "";
            char buffer[8192];
            // Stops at the end of the body, on an error, or once `maxBytes` is reached. The last
            // read can overshoot by up to 8191 bytes: with maxBytes 10000, two reads make 16384,
            // which the resize below cuts to 10000.
            while (result.body.size() < maxBytes) {
                const gssize n = g_input_stream_read(stream, buffer, sizeof(buffer),
                                                     exchange.cancellable, &error);
                if (n <= 0)
                    break;
                result.body.append(buffer, static_cast<size_t>(n));
            }
            if (result.body.size() > maxBytes)
                result.body.resize(maxBytes);
            // The error comes from a failed read, such as the deadline's cancel. The status and
            // the body read so far are kept.
            if (error)
                result.error = "answer cut at its time or size limit";
            g_clear_error(&error);
            g_input_stream_close(stream, nullptr, nullptr);
            g_object_unref(stream);
        } else {
            // A certificate problem is worded first, because a refused or cancelled handshake also
            // shows up as a TLS error or a cancellation.
            if (exchange.problem != CertificateProblem::None)
                result.error = "the certificate was not accepted";
            else if (g_cancellable_is_cancelled(exchange.cancellable))
                result.error = "no answer within " + std::to_string(timeoutMs) + " ms";
            else if (error && error->domain == G_TLS_ERROR)
                result.error = std::string("TLS: ") + error->message;
            else if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED))
                result.error = "cannot connect: Connection refused";
            else if (g_error_matches(error, SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING) ||
                     g_error_matches(error, SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_ENCODING))
                result.error = "no HTTP answer (another program on the port?)";
            else
                result.error = error ? error->message : "no answer";
            // The system's store refused it (expired, another name) without a pin.
            if (error && error->domain == G_TLS_ERROR &&
                exchange.problem == CertificateProblem::None)
                exchange.problem = CertificateProblem::Other;
            g_clear_error(&error);
        }
    }
    // These are copied on success too, so the caller also sees the fingerprint of an accepted
    // pinned certificate.
    result.problem = exchange.problem;
    result.fingerprint = exchange.fingerprint;
    g_object_unref(message);
    g_object_unref(session);
    g_object_unref(exchange.cancellable);
    g_clear_object(&exchange.pinned);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return result;
}
