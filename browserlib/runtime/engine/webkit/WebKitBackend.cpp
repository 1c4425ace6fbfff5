/*
 * Binds the engine-neutral backend to WebKitGTK. It owns one shared WebKitSettings, one web
 * context per profile directory made lazily by Context(), and an optional spare web view made
 * ahead of the first page. Context-level settings (trusted certificates, routed schemes,
 * languages, spelling, notification permissions, session cookies) are stored so each new context
 * gets them, and the setters also apply them to every existing context. Document rules are
 * compiled asynchronously into a content filter, and views waiting on it are released once the
 * filter, or a failure, arrives. Downloads reach the view's client through an adapter that deletes
 * itself.
 */
#include "browserlib/runtime/engine/webkit/WebKitBackend.h"

#include "browserlib/runtime/engine/DocumentRules.h"
#include "browserlib/runtime/engine/HtmlText.h"
#include "browserlib/runtime/engine/PermissionPolicy.h"
#include "browserlib/runtime/engine/PreferredLanguages.h"
#include "browserlib/runtime/engine/ProxyPlan.h"
#include "browserlib/runtime/engine/webkit/ContentRuleList.h"
#include "browserlib/runtime/engine/webkit/WebKitColorScheme.h"

#include "browserlib/runtime/engine/webkit/WebKitEngineView.h"

#include <functional>
#include <sys/stat.h>
#include <wx/log.h>

namespace {
// A download from the moment the client decides where it goes until it ends.
// It keeps the engine's download alive and deletes itself once it has said
// how the download ended (or at once, when the client did not take it).
class WebKitDownloadAdapter : public EngineDownload {
public:
    WebKitDownloadAdapter(WebKitDownload* download, std::string suggested)
        : m_download(download), m_suggested(std::move(suggested)) {
        // The reference keeps the download object valid for the adapter's whole life.
        g_object_ref(m_download);
    }
    ~WebKitDownloadAdapter() override {
        // Handlers are disconnected before the reference is dropped, so no signal reaches a
        // deleted adapter.
        g_signal_handlers_disconnect_by_data(m_download, this);
        g_object_unref(m_download);
    }
    std::string SuggestedFileName() const override { return m_suggested; }
    std::string SourceUrl() const override {
        WebKitURIRequest* request = webkit_download_get_request(m_download);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        return uri ? uri : "";
    }
    void SaveTo(const std::string& path) override {
        // A path that cannot become a file URI cancels the download. Otherwise overwriting is
        // allowed and the destination set, and only then is saved set and the three signals
        // connected; saved tells OnDecideDestination the adapter is taken and must live until
        // finished.
        gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        if (!uri) {
            Cancel();
            return;
        }
        webkit_download_set_allow_overwrite(m_download, TRUE);
        webkit_download_set_destination(m_download, uri);
        g_free(uri);
        saved = true;
        g_signal_connect(m_download, "received-data", G_CALLBACK(OnReceived), this);
        g_signal_connect(m_download, "failed", G_CALLBACK(OnFailed), this);
        g_signal_connect(m_download, "finished", G_CALLBACK(OnFinished), this);
    }
    void Cancel() override {
        // Once SaveTo has run, Cancel does nothing; Abort is what stops a download in progress.
        if (!saved)
            webkit_download_cancel(m_download);
    }
    void Track(std::function<void(unsigned long long, unsigned long long)> progress,
               std::function<void(bool, const std::string&)> done) override {
        m_progress = std::move(progress);
        m_done = std::move(done);
    }
    void Abort() override {
        // The reason is set before cancelling, so OnFailed, which keeps the first reason, reports
        // cancelled rather than the engine's message.
        m_why = "cancelled";
        webkit_download_cancel(m_download);
    }
    // Public so OnDecideDestination can tell, after the client's call, whether SaveTo ran.
    bool saved = false;

private:
    // Zero while no response is known, and a total of zero skips the length check in OnFinished.
    unsigned long long Total() const {
        WebKitURIResponse* response = webkit_download_get_response(m_download);
        return response ? webkit_uri_response_get_content_length(response) : 0;
    }
    static void OnReceived(WebKitDownload* download, guint64, gpointer data) {
        auto* self = static_cast<WebKitDownloadAdapter*>(data);
        // Progress is the received length against Total, reported only when Track has set a
        // callback.
        if (self->m_progress)
            self->m_progress(webkit_download_get_received_data_length(download), self->Total());
    }
    static void OnFailed(WebKitDownload*, GError* error, gpointer data) {
        // Only marks the failure and keeps the first reason; reporting it is left to OnFinished.
        auto* self = static_cast<WebKitDownloadAdapter*>(data);
        self->m_failed = true;
        if (self->m_why.empty())
            self->m_why = error ? error->message : "failed";
    }
    // Comes after "failed" too: the one place where the download ends.
    static void OnFinished(WebKitDownload* download, gpointer data) {
        auto* self = static_cast<WebKitDownloadAdapter*>(data);
        const unsigned long long received = webkit_download_get_received_data_length(download);
        const unsigned long long total = self->Total();
        bool complete = !self->m_failed;
        // A download that ended without failure but short of the announced size counts as failed:
        // received 600 of total 1000 gives complete false and the reason "the server sent 600 of
        // 1000 bytes".
        if (complete && total > 0 && received != total) {
            complete = false;
            self->m_why = "the server sent " + std::to_string(received) + " of " +
                          std::to_string(total) + " bytes";
        }
        if (self->m_progress)
            self->m_progress(received, total);
        if (self->m_done)
            self->m_done(complete, self->m_why);
        // The last callbacks have run, and the destructor disconnects the handlers and drops the
        // download reference.
        delete self;
    }

    WebKitDownload* m_download;
    std::string m_suggested;
    std::function<void(unsigned long long, unsigned long long)> m_progress;
    std::function<void(bool, const std::string&)> m_done;
    bool m_failed = false;
    std::string m_why;
};
} // namespace

std::pair<std::string, std::string> EngineLibraryVersions() {
    // Each library name is followed by its runtime version as major.minor.micro; the first entry
    // also serves as Name().
    const auto dotted = [](unsigned a, unsigned b, unsigned c) {
        return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c);
    };
    return {"WebKitGTK " + dotted(webkit_get_major_version(), webkit_get_minor_version(),
                                  webkit_get_micro_version()),
            "GTK " +
                dotted(gtk_get_major_version(), gtk_get_minor_version(), gtk_get_micro_version())};
}

std::unique_ptr<EngineBackend> CreateWebKitBackend() {
    return std::make_unique<WebKitBackend>();
}

WebKitBackend::WebKitBackend() {
    // Sinking gives the backend a strong reference of its own to the settings shared by all views.
    // Pages may open windows by script, and developer extras stay off until SetInspector turns
    // them on.
    m_settings = webkit_settings_new();
    g_object_ref_sink(m_settings);
    webkit_settings_set_javascript_can_open_windows_automatically(m_settings, TRUE);
    webkit_settings_set_enable_developer_extras(m_settings, FALSE);
    WebKitColorScheme::Follow();
}

WebKitBackend::~WebKitBackend() = default; // the engine's objects live as long as the process

std::string WebKitBackend::Name() const {
    return EngineLibraryVersions().first;
}

WebKitWebContext* WebKitBackend::Context() {
    // Contexts are cached by profile directory, so after UseProfileDirectory changes it the next
    // call builds another context while the old one stays in the map.
    auto it = m_contexts.find(m_profileDirectory);
    if (it != m_contexts.end())
        return it->second;
    WebKitWebContext* context = nullptr;
    // No profile directory gives an ephemeral context. Otherwise data and cache go under
    // <profile>/webkit, and cookies persist in an SQLite file there.
    if (m_profileDirectory.empty()) {
        context = webkit_web_context_new_ephemeral();
    } else {
        const std::string data = m_profileDirectory + "/webkit/data";
        const std::string cache = m_profileDirectory + "/webkit/cache";
        WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        context = webkit_web_context_new_with_website_data_manager(manager);
        g_object_unref(manager);
        WebKitCookieManager* cookies = webkit_web_context_get_cookie_manager(context);
        const std::string cookieFile = m_profileDirectory + "/webkit/cookies.sqlite";
        // The webkit directory is created owner-only before the cookie file is set inside it.
        mkdir((m_profileDirectory + "/webkit").c_str(), 0700);
        webkit_cookie_manager_set_persistent_storage(cookies, cookieFile.c_str(),
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    // Before its first page process: the engine cannot confine one later.
    if (Sandboxed())
        webkit_web_context_set_sandbox_enabled(context, TRUE);
    // Everything recorded before this context existed is replayed onto it: certificates, the
    // download handler, view-source, routed schemes, proxy exceptions, languages, spelling, the
    // notification handler and session cookies.
    for (const auto& [host, pem] : m_trusted)
        AllowCertificate(context, host, pem);
    g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), this);
    // view-source pages are served by OnViewSource, and the scheme is registered as local with the
    // security manager.
    webkit_web_context_register_uri_scheme(context, "view-source", OnViewSource, this, nullptr);
    webkit_security_manager_register_uri_scheme_as_local(
        webkit_web_context_get_security_manager(context), "view-source");
    for (const std::string& scheme : m_routed)
        RegisterRouted(context, scheme);
    KeepLoopbackOffProxies(context);
    ApplyLanguages(context);
    ApplySpelling(context);
    g_signal_connect(context, "initialize-notification-permissions",
                     G_CALLBACK(OnInitializeNotificationPermissions), this);
    for (const Cookie& cookie : m_cookies)
        AddCookieTo(context, cookie);
    m_contexts[m_profileDirectory] = context;
    return context;
}

void WebKitBackend::TrustCertificate(const std::string& host, const std::string& pem) {
    // Recorded through the base class for contexts made later, then applied to each existing one.
    EngineBackend::TrustCertificate(host, pem);
    for (auto& entry : m_contexts)
        AllowCertificate(entry.second, host, pem);
}

void WebKitBackend::AllowCertificate(WebKitWebContext* context, const std::string& host,
                                     const std::string& pem) {
    GError* error = nullptr;
    // A PEM that cannot be parsed is reported through s_warn when one is set and otherwise
    // skipped; the local certificate reference is released after the engine call.
    GTlsCertificate* certificate = g_tls_certificate_new_from_pem(pem.c_str(), -1, &error);
    if (!certificate) {
        if (s_warn)
            s_warn(std::string("WebKitBackend: the certificate for ") + host +
                   " cannot be read: " + (error ? error->message : "no certificate"));
        g_clear_error(&error);
        return;
    }
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, host.c_str());
    g_object_unref(certificate);
}

void WebKitBackend::SetInterfaceLanguage(const std::string& language) {
    // The preferred-language list and the spelling dictionaries both derive from the interface
    // language, so both are reapplied to every context.
    EngineBackend::SetInterfaceLanguage(language);
    for (auto& entry : m_contexts) {
        ApplyLanguages(entry.second);
        ApplySpelling(entry.second);
    }
}

void WebKitBackend::SetInspector(bool enabled) {
    EngineBackend::SetInspector(enabled);
    // The settings object is shared, so every view using it follows the change.
    webkit_settings_set_enable_developer_extras(m_settings, enabled ? TRUE : FALSE);
}

bool WebKitBackend::LogsConsoleOf(const std::string& url) const {
    const auto originOf = [](const std::string& address) {
        WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(address.c_str());
        gchar* text = origin ? webkit_security_origin_to_string(origin) : nullptr;
        std::string out = text ? text : "";
        g_free(text);
        if (origin)
            webkit_security_origin_unref(origin);
        return out;
    };
    const std::string page = originOf(url);
    if (page.empty())
        return false;
    for (const std::string& allowed : ConsoleOrigins())
        if (originOf(allowed) == page)
            return true;
    return false;
}

void WebKitBackend::ApplySpelling(WebKitWebContext* context) {
    // Spell checking is switched per context. When it is on, the dictionaries come from the
    // configured spelling languages, the interface language and the locale's language names, in
    // that order of arguments.
    webkit_web_context_set_spell_checking_enabled(context, SpellChecking() ? TRUE : FALSE);
    if (!SpellChecking())
        return;
    std::vector<std::string> locale;
    for (const gchar* const* name = g_get_language_names(); name && *name; ++name)
        locale.push_back(*name);
    const std::vector<std::string> wanted =
        PreferredLanguages::Dictionaries(SpellingLanguages(), InterfaceLanguage(), locale);
    std::vector<const gchar*> list;
    for (const std::string& name : wanted)
        list.push_back(name.c_str());
    // The engine expects a null-terminated array of C strings; the pointers stay valid because
    // wanted outlives the call.
    list.push_back(nullptr);
    webkit_web_context_set_spell_checking_languages(context, list.data());
    // The engine keeps the dictionaries it found; what it left out is said once.
    std::string asked;
    for (const std::string& name : wanted)
        asked += name + " ";
    // m_spellingSaid is shared by all contexts, so applying the same set to several contexts logs
    // once, and a different set logs again.
    if (asked == m_spellingSaid)
        return;
    m_spellingSaid = asked;
    std::string found, missing;
    const gchar* const* used = webkit_web_context_get_spell_checking_languages(context);
    for (const std::string& name : wanted) {
        bool there = false;
        // Each wanted name goes into found or missing by whether the engine's list holds it
        // exactly, joined with commas.
        for (const gchar* const* u = used; u && *u; ++u)
            there = there || name == *u;
        std::string& into = there ? found : missing;
        into += (into.empty() ? "" : ", ") + name;
    }
    wxLogMessage("WebKitBackend: spell checking in %s",
                 found.empty() ? "no language" : found.c_str());
    if (!missing.empty())
        wxLogMessage("WebKitBackend: no dictionary for %s (Debian: hunspell-LANGUAGE); those words "
                     "are not checked",
                     missing.c_str());
}

void WebKitBackend::SetPermissions(const PermissionSettings& settings) {
    // Changed permissions are reapplied to every existing context.
    EngineBackend::SetPermissions(settings);
    for (auto& entry : m_contexts)
        ApplyNotificationPermissions(entry.second);
}

std::string WebKitBackend::PermissionFile() const {
    // Empty without a profile directory, so an ephemeral profile has no permission file.
    return m_profileDirectory.empty() ? std::string() : m_profileDirectory + "/webkit/permissions";
}

void WebKitBackend::OnInitializeNotificationPermissions(WebKitWebContext* context, gpointer data) {
    // The engine raises this per context; it forwards to the same routine SetPermissions uses.
    static_cast<WebKitBackend*>(data)->ApplyNotificationPermissions(context);
}

void WebKitBackend::ApplyNotificationPermissions(WebKitWebContext* context) {
    const PermissionSettings& settings = Permissions();
    // Without an application origin there is nothing to set.
    if (settings.applicationOrigin.empty())
        return;
    // The application's answer as the engine's policy: pages see "granted" or
    // "denied" at once; nothing known leaves "default", and a page asks.
    const PermissionPolicy::Decision decision = PermissionPolicy::Decide(
        "notifications", settings.applicationOrigin, settings, PermissionAnswers());
    if (decision.verdict == PermissionPolicy::Verdict::Ask)
        return;
    WebKitSecurityOrigin* origin =
        webkit_security_origin_new_for_uri(settings.applicationOrigin.c_str());
    // The one origin goes into either the allowed or the disallowed list; the list and the origin
    // are freed here after the call.
    GList* list = g_list_append(nullptr, origin);
    const bool allowed = decision.verdict == PermissionPolicy::Verdict::Allow;
    webkit_web_context_initialize_notification_permissions(context, allowed ? list : nullptr,
                                                           allowed ? nullptr : list);
    g_list_free(list);
    webkit_security_origin_unref(origin);
}

void WebKitBackend::ApplyLanguages(WebKitWebContext* context) {
    std::vector<std::string> locale;
    for (const gchar* const* name = g_get_language_names(); name && *name; ++name)
        locale.push_back(*name);
    // Tags from the interface language and the locale become the context's preferred languages.
    const std::vector<std::string> tags = PreferredLanguages::For(InterfaceLanguage(), locale);
    if (tags.empty())
        return; // the engine's own choice stands
    std::vector<const gchar*> list;
    for (const std::string& tag : tags)
        list.push_back(tag.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context, list.data());
}

// Only when ProxyPlan finds proxy settings of its own in the environment does the context get a
// custom proxy setup. Its default proxy, the http and https proxies and the hosts that bypass them
// are copied from the plan.
void WebKitBackend::KeepLoopbackOffProxies(WebKitWebContext* context) {
    const ProxyPlan plan = ProxyPlan::FromEnvironment([](const char* name) {
        const char* value = g_getenv(name);
        return std::string(value ? value : "");
    });
    if (!plan.custom)
        return; // the desktop's settings, which leave loopback alone by default
    std::vector<const gchar*> ignore;
    for (const std::string& host : plan.ignoreHosts)
        ignore.push_back(host.c_str());
    // Null-terminated for the engine; the host pointers stay valid while plan lives.
    ignore.push_back(nullptr);
    WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(
        plan.defaultProxy.empty() ? nullptr : plan.defaultProxy.c_str(), ignore.data());
    if (!plan.httpProxy.empty())
        webkit_network_proxy_settings_add_proxy_for_scheme(settings, "http",
                                                           plan.httpProxy.c_str());
    if (!plan.httpsProxy.empty())
        webkit_network_proxy_settings_add_proxy_for_scheme(settings, "https",
                                                           plan.httpsProxy.c_str());
    webkit_website_data_manager_set_network_proxy_settings(
        webkit_web_context_get_website_data_manager(context), WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
        settings);
    webkit_network_proxy_settings_free(settings);
}

void WebKitBackend::AddSessionCookie(const std::string& host, const std::string& name,
                                     const std::string& value, bool navigations) {
    // Kept so contexts made later get the cookie too, and added at once to every existing context.
    m_cookies.push_back({host, name, value, navigations});
    for (const auto& entry : m_contexts)
        AddCookieTo(entry.second, m_cookies.back());
}

void WebKitBackend::AddCookieTo(WebKitWebContext* context, const Cookie& cookie) {
    // No expiry: a session cookie, which the cookie store keeps in memory only.
    SoupCookie* soup =
        soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), cookie.host.c_str(), "/", -1);
    // Always HTTP-only; navigations picks the Lax same-site policy, otherwise Strict.
    soup_cookie_set_http_only(soup, TRUE);
    soup_cookie_set_same_site_policy(soup, cookie.navigations ? SOUP_SAME_SITE_POLICY_LAX
                                                              : SOUP_SAME_SITE_POLICY_STRICT);
    webkit_cookie_manager_add_cookie(webkit_web_context_get_cookie_manager(context), soup, nullptr,
                                     nullptr, nullptr);
    soup_cookie_free(soup);
}

void WebKitBackend::SetDocumentRules(const std::vector<DocumentRule>& rules) {
    // The same rules skip the work only while a filter is in force or a compile is under way.
    // After a refused compile (no filter, none pending) the same rules are compiled again.
    if (rules == m_rules && (m_filter || m_rulesPending))
        return;
    m_rules = rules;
    // The generation lets OnRulesSaved drop a result that a later call has replaced.
    const unsigned generation = ++m_rulesGeneration;
    // Removes the current filter at once, so no rules are in force until the new compile answers;
    // if a compile was pending, this also releases waiting loads before pending is set again
    // below. An empty rule set stops here with no filter.
    UseFilter(nullptr);
    if (rules.empty())
        return;
    if (!m_filterStore) {
        // Compiled anew at every start; kept beside the website data.
        const std::string base = m_profileDirectory.empty()
                                     ? std::string(g_get_user_cache_dir()) + "/velta-host"
                                     : m_profileDirectory + "/webkit";
        const std::string directory = base + "/content-rules";
        g_mkdir_with_parents(directory.c_str(), 0700);
        m_filterStore = webkit_user_content_filter_store_new(directory.c_str());
    }
    // Cleared by UseFilter, which then calls LoadWaiting on every view.
    m_rulesPending = true;
    const std::string json = ContentRuleList::Json(rules);
    GBytes* source = g_bytes_new(json.data(), json.size());
    // Carries the backend and the generation through the async save; OnRulesSaved takes ownership
    // and frees it.
    auto* ticket = new std::pair<WebKitBackend*, unsigned>(this, generation);
    webkit_user_content_filter_store_save(m_filterStore, "velta-documents", source, nullptr,
                                          OnRulesSaved, ticket);
    g_bytes_unref(source);
}

void WebKitBackend::OnRulesSaved(GObject* store, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::pair<WebKitBackend*, unsigned>> ticket(
        static_cast<std::pair<WebKitBackend*, unsigned>*>(data));
    GError* error = nullptr;
    WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    WebKitBackend* self = ticket->first;
    // A stale result drops its filter and error quietly and changes nothing.
    if (ticket->second != self->m_rulesGeneration) { // rules replaced meanwhile
        if (filter)
            webkit_user_content_filter_unref(filter);
        if (error)
            g_error_free(error);
        return;
    }
    // A refused compile is warned about and applied as no filter, which still clears pending and
    // releases waiting loads.
    if (!filter) {
        wxLogWarning("WebKitBackend: the engine refused the document rules (%s); pages are "
                     "decided once they answer",
                     error ? error->message : "no reason given");
        if (error)
            g_error_free(error);
    }
    self->UseFilter(filter);
    // UseFilter took its own reference, so the store's one is dropped.
    if (filter)
        webkit_user_content_filter_unref(filter);
}

void WebKitBackend::UseFilter(WebKitUserContentFilter* filter) {
    std::vector<WebKitWebView*> views;
    // The swap covers every registered view and the spare: the old filter is removed from each
    // content manager before the new one is added, then the backend's reference moves to the new
    // filter.
    for (WebKitEngineView* view : m_views)
        views.push_back(view->Widget());
    if (m_spare)
        views.push_back(m_spare);
    for (WebKitWebView* view : views) {
        WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
        if (m_filter)
            webkit_user_content_manager_remove_filter(content, m_filter);
        if (filter)
            webkit_user_content_manager_add_filter(content, filter);
    }
    if (m_filter)
        webkit_user_content_filter_unref(m_filter);
    m_filter = filter ? webkit_user_content_filter_ref(filter) : nullptr;
    if (filter)
        wxLogMessage("WebKitBackend: %zu document rules in force", m_rules.size());
    // Loads are released only when a compile was pending, and on the next idle cycle rather than
    // inside this call.
    const bool released = m_rulesPending;
    m_rulesPending = false;
    if (released)
        // After the store's callback has returned, as any other load.
        g_idle_add(
            [](gpointer data) -> gboolean {
                auto* self = static_cast<WebKitBackend*>(data);
                // Iterates over a copy of the set, so views that register or unregister during
                // LoadWaiting do not disturb the loop.
                for (WebKitEngineView* view :
                     std::vector<WebKitEngineView*>(self->m_views.begin(), self->m_views.end()))
                    view->LoadWaiting();
                return G_SOURCE_REMOVE;
            },
            this);
}

bool WebKitBackend::BlocksDocument(const std::string& url) const {
    // A URL counts as blocked only while a filter is in force, even when rules are set.
    return m_filter && DocumentRules::Blocks(m_rules, url);
}

void WebKitBackend::RouteScheme(const std::string& scheme) {
    // Empty or already routed schemes are ignored; a new one is kept for later contexts and
    // registered on each existing one.
    if (scheme.empty() || !m_routed.insert(scheme).second)
        return;
    for (const auto& [directory, context] : m_contexts)
        RegisterRouted(context, scheme);
}

void WebKitBackend::RegisterRouted(WebKitWebContext* context, const std::string& scheme) {
    // The engine refuses to take over its own schemes; those are decided as they are.
    static const char* const own[] = {"http", "https",      "file",        "about", "data",
                                      "blob", "javascript", "view-source", "ws",    "wss"};
    for (const char* name : own)
        if (scheme == name)
            return;
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), OnRoutedScheme, this, nullptr);
}

void WebKitBackend::OnRoutedScheme(WebKitURISchemeRequest* request, gpointer) {
    // An empty answer: its response is where the frame becomes known, and it
    // is never shown (see WebKitEngineView::OnDecidePolicy).
    GInputStream* empty = g_memory_input_stream_new();
    webkit_uri_scheme_request_finish(request, empty, 0, "text/plain");
    g_object_unref(empty);
}

std::unique_ptr<EngineView> WebKitBackend::CreateView(EngineViewClient* client,
                                                      EngineView* relatedTo) {
    // A view opened from another of our views is built on that view's widget and never takes the
    // spare.
    if (auto* opener = dynamic_cast<WebKitEngineView*>(relatedTo))
        return std::make_unique<WebKitEngineView>(*this, client, opener->Widget());
    WebKitWebView* spare = m_spare;
    m_spare = nullptr;
    // The spare is handed over only if it belongs to the current profile's context; calling
    // Context() here may create that context.
    if (spare && webkit_web_view_get_context(spare) != Context()) {
        g_object_unref(spare); // made for a profile no longer in use
        spare = nullptr;
    }
    auto view = std::make_unique<WebKitEngineView>(*this, client, spare);
    if (spare)
        g_object_unref(spare); // its process now belongs to the new view
    return view;
}

void WebKitBackend::Prewarm() {
    if (m_spare)
        return;
    // The web process starts with the spare view's first load, the network
    // process with the first question for it; both take a good part of a
    // second that the first page would otherwise wait for.
    m_spare = NewWebView(nullptr);
    webkit_web_view_load_uri(m_spare, "about:blank");
    webkit_web_context_prefetch_dns(Context(), "localhost");
}

WebKitWebView* WebKitBackend::NewWebView(WebKitWebView* related) {
    // Each view gets its own user content manager, so filters are managed per view, and the
    // current filter is added at creation. A related view takes its context from that view, any
    // other from Context(). The manager reference is dropped once the view holds it, and the view
    // is sunk so the caller owns a strong reference.
    WebKitUserContentManager* own = webkit_user_content_manager_new();
    GObject* view =
        related ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                                        m_settings, "user-content-manager", own, nullptr))
                : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", Context(), "settings",
                                        m_settings, "user-content-manager", own, nullptr));
    if (m_filter)
        webkit_user_content_manager_add_filter(own, m_filter);
    g_object_unref(own);
    g_object_ref_sink(view);
    return WEBKIT_WEB_VIEW(view);
}

bool WebKitBackend::CanShowMimeType(const std::string& mimeType) {
    // Answered in this process; any view of ours will do, none needs its own.
    WebKitWebView* probe = m_spare;
    if (!probe && !m_views.empty())
        probe = (*m_views.begin())->Widget();
    // With no view at all, a probe view is made once and kept for later questions.
    if (!probe) {
        if (!m_probe) {
            m_probe = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(Context()));
            g_object_ref_sink(m_probe);
        }
        probe = m_probe;
    }
    return webkit_web_view_can_show_mime_type(probe, mimeType.c_str());
}

void WebKitBackend::UseProfileDirectory(const std::string& directory) {
    // Only records the directory: the next Context() call uses it, and existing contexts stay as
    // they are.
    m_profileDirectory = directory;
}

void WebKitBackend::SetFontSizes(int variable, int fixed) {
    // The preferences count in points as the engine's CSS pixels at 96 dpi.
    webkit_settings_set_default_font_size(m_settings, static_cast<guint32>(variable));
    webkit_settings_set_default_monospace_font_size(m_settings, static_cast<guint32>(fixed));
}

void WebKitBackend::OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    // Each download gets this backend's destination handler as soon as it starts.
    g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), self);
}

gboolean WebKitBackend::OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
    WebKitEngineView* view = WebKitEngineView::FromWidget(webkit_download_get_web_view(download));
    // A download from no view of ours, or from one without a client, is cancelled.
    if (!view || !view->Client()) {
        webkit_download_cancel(download);
        return TRUE;
    }
    // The name the server gave it, as it gave it: newer engines put an
    // extension of their own on the suggestion (work.ipynb became work.json).
    WebKitURIResponse* response = webkit_download_get_response(download);
    const char* given = response ? webkit_uri_response_get_suggested_filename(response) : nullptr;
    std::string name = given && *given ? given : (suggested ? suggested : "download");
    // Keeps only what follows the last slash, e.g. "a/b/report.pdf" becomes "report.pdf"; an
    // empty, "." or ".." result falls back to the engine's suggestion or "download".
    name =
        name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    if (name.empty() || name == "." || name == "..")
        name = suggested ? suggested : "download";
    // The client takes the download by calling SaveTo, which sets saved; a taken adapter lives
    // until OnFinished deletes it.
    auto* adapter = new WebKitDownloadAdapter(download, name);
    view->Client()->OnDownload(*adapter);
    if (!adapter->saved)
        delete adapter; // not taken: cancelled, nothing more to say
    // TRUE tells the engine the destination has been decided here.
    return TRUE;
}

void WebKitBackend::OnViewSource(WebKitURISchemeRequest* request, gpointer self) {
    auto* backend = static_cast<WebKitBackend*>(self);
    // Cuts off the 12 characters of "view-source:". The last registered view whose URL matches is
    // asked for its source, and the reply is an HTML page with the escaped text or a not-available
    // notice.
    const std::string target = std::string(webkit_uri_scheme_request_get_uri(request)).substr(12);
    WebKitEngineView* source = nullptr;
    for (WebKitEngineView* view : backend->m_views)
        if (view->Url() == target)
            source = view;
    // GetSource may answer after this call returns, so the request stays referenced until finish
    // releases it.
    g_object_ref(request);
    auto finish = [request, target](const std::string& text, bool found) {
        std::string html =
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
            HtmlText::Escape(target) +
            "</title></head><body><pre style=\"white-space: pre-wrap\">" +
            (found ? HtmlText::Escape(text) : "The source of this page is not available.") +
            "</pre></body></html>";
        gsize size = html.size();
        // The stream gets a copy of the HTML and frees it with g_free when done.
        GInputStream* stream = g_memory_input_stream_new_from_data(
            g_strndup(html.data(), size), static_cast<gssize>(size), g_free);
        webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), "text/html");
        g_object_unref(stream);
        g_object_unref(request);
    };
    if (!source) {
        finish("", false);
        return;
    }
    source->GetSource([finish](const std::string& text) { finish(text, true); });
}
