/*
 * Wraps one WebKitGTK web view for the host. The constructor takes a view from the backend, stores
 * a pointer back to itself on the widget and connects the engine's signals; static handlers turn
 * them into calls on the EngineViewClient. Navigation can be decided twice: once at the navigation
 * action, and for http, https and routed schemes again at the response, once the frame is known.
 * m_deferred, m_heldStart and m_dropLoad keep the client from seeing loads it refuses. Scripts
 * injected at document start report drag starts, console output and Alt+arrow keys through script
 * message handlers. Detach clears m_client, and most handlers then return early.
 */
#include "browserlib/runtime/engine/webkit/WebKitEngineView.h"

#include "browserlib/runtime/engine/EngineBackend.h"
#include "browserlib/runtime/engine/PermissionPolicy.h"

#include "browserlib/runtime/engine/FailurePage.h"
#include "browserlib/runtime/engine/webkit/WebKitBackend.h"
#include "browserlib/runtime/engine/webkit/WebKitNotifier.h"

#include <wx/log.h>
#include <wx/nativewin.h>

#include <algorithm>
#include <set>

namespace {
// The key under which the constructor stores `this` on the widget, so FromWidget can map a raw web
// view back to its wrapper. The destructor resets it to null, so later lookups find nothing.
const char* kViewKey = "velta-engine-view";

// Turns a nullable C string from the engine into a std::string: null gives an empty string instead
// of being passed to the std::string constructor.
std::string Str(const char* text) {
    return text ? text : "";
}

std::string SchemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(g_ascii_tolower(c));
    return scheme;
}

// The views whose page has a dialog waiting.
std::set<WebKitEngineView*>& DialogViews() {
    // One function-local set shared by every view. OnScriptDialog inserts into it and the
    // destructor erases, so OnWindowDelete never walks a destroyed view.
    static std::set<WebKitEngineView*> views;
    return views;
}

// Case-insensitive prefix match on the first 10 characters: "Attachment; filename=a.pdf" counts,
// "inline" does not. A response without HTTP headers never counts as an attachment.
bool IsAttachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* disposition =
        headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    return disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

// Carries GetSource's callback across the asynchronous read. It lives on the heap until
// OnSourceData deletes it.
struct SourceRequest {
    std::function<void(const std::string&)> done;
};

// Calls done exactly once, then frees the buffer and the request. A failed read yields null bytes,
// which become an empty string. The explicit length keeps any NUL bytes in the source.
void OnSourceData(GObject* resource, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<SourceRequest*>(data);
    gsize length = 0;
    guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result,
                                                        &length, nullptr);
    request->done(bytes ? std::string(reinterpret_cast<char*>(bytes), length) : std::string());
    g_free(bytes);
    delete request;
}

// The view that asked, plus the address of its m_canEdit slot for one command. The completion
// callback writes through `target` only after checking that the widget still maps to `view`.
struct EditQuery {
    WebKitEngineView* view;
    bool* target;
};
} // namespace

namespace {
// A script in every frame of every page from its start, and the handler its
// messages reach the host through.
void AddPageScript(WebKitUserContentManager* content, const char* handler, GCallback received,
                   gpointer data, const char* source) {
    // The handler name becomes webkit.messageHandlers.<handler> in the page. The detailed signal
    // name makes `received` get only that handler's messages, so the three scripts below each
    // reach their own callback.
    webkit_user_content_manager_register_script_message_handler(content, handler);
    g_signal_connect(content, (std::string("script-message-received::") + handler).c_str(),
                     received, data);
    // Injected into every frame at document start, so the hooks exist before any of the page's own
    // script runs.
    WebKitUserScript* script =
        webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager keeps its own reference to the script, so ours is dropped here.
    webkit_user_script_unref(script);
}
} // namespace

// The order matters: the key and the registration come before any signal is connected, so handlers
// and FromWidget find this wrapper from the first event on.
WebKitEngineView::WebKitEngineView(WebKitBackend& backend, EngineViewClient* client,
                                   WebKitWebView* related)
    : m_backend(backend), m_client(client) {
    // A window a page opens shares its opener's web process, so `opener` works;
    // the first view takes over the process started ahead of it.
    m_view = backend.NewWebView(related);
    // Stored before any handler can fire, because RefreshEditState's callback and OnPrintFailed
    // look the wrapper up through this key.
    g_object_set_data(G_OBJECT(m_view), kViewKey, this);
    backend.Register(this);

    // Every connection passes `this` as data. The destructor disconnects by that data, so a
    // handler connected with other data would outlive the wrapper.
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(m_view, "load-failed-with-tls-errors", G_CALLBACK(OnCertificateRefused), this);
    g_signal_connect(m_view, "print", G_CALLBACK(OnPrintRequested), this);
    g_signal_connect(m_view, "notify::estimated-load-progress", G_CALLBACK(OnProgress), this);
    g_signal_connect(m_view, "notify::title", G_CALLBACK(OnTitle), this);
    g_signal_connect(m_view, "mouse-target-changed", G_CALLBACK(OnMouseTarget), this);
    g_signal_connect(m_view, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(m_view, "ready-to-show", G_CALLBACK(OnReadyToShow), this);
    g_signal_connect(m_view, "close", G_CALLBACK(OnClose), this);
    g_signal_connect(m_view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(m_view, "permission-request", G_CALLBACK(OnPermissionRequest), this);
    g_signal_connect(m_view, "show-notification", G_CALLBACK(OnShowNotification), this);
    g_signal_connect(m_view, "authenticate", G_CALLBACK(OnAuthenticate), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(OnContextMenu), this);
    // After the view's own handler: the page sees each key first, and only a
    // key it left alone (no preventDefault, no editor that took it) comes back
    // here, when the engine hands it on.
    g_signal_connect_after(m_view, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(OnRendererTerminated), this);
    WebKitFindController* finder = webkit_web_view_get_find_controller(m_view);
    g_signal_connect(finder, "found-text", G_CALLBACK(OnFound), this);
    g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(OnNotFound), this);
    // A drag starting in the page is decided in the page itself: the toolkit
    // offers no safe way to call one off once it has begun.
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(m_view);
    // The guard flag keeps a second injection into the same window from adding a second listener.
    // The listener runs in the capture phase, before the page's own listeners. It posts
    // 'dragstart', then refuses the drag if __veltaRefuseDrags is set; that flag holds whatever
    // SetDragsRefused last injected.
    AddPageScript(
        content, "veltaDrag", G_CALLBACK(OnDragMessage), this,
        "(function () { if (window.__veltaDragGuard) return; window.__veltaDragGuard = true;"
        " document.addEventListener('dragstart', function (e) {"
        "  if (window.webkit && webkit.messageHandlers && webkit.messageHandlers.veltaDrag)"
        "   webkit.messageHandlers.veltaDrag.postMessage('dragstart');"
        "  if (window.__veltaRefuseDrags) e.preventDefault(); }, true); })();");
    // The page's console, its uncaught errors and unhandled rejections for the
    // log; the page keeps at most 20 a second itself, the host counts again.
    AddPageScript(
        content, "veltaConsole", G_CALLBACK(OnConsoleMessage), this,
        "(function () { if (window.__veltaConsole) return; window.__veltaConsole = true;"
        " var h = window.webkit && webkit.messageHandlers && webkit.messageHandlers.veltaConsole;"
        " if (!h) return; var second = 0, sent = 0, dropped = 0, due = 0;"
        " function flush() { due = 0; if (dropped) h.postMessage({level: 'dropped', text: '' +"
        "  dropped}); dropped = 0; }"
        " function post(level, text, source, line) { var now = Math.floor(Date.now() / 1000);"
        "  if (now !== second) { if (dropped) flush(); second = now; sent = 0; }"
        "  if (++sent > 20) { ++dropped; if (!due) due = setTimeout(flush, 1000); return; }"
        "  try { h.postMessage({level: level, text: String(text).slice(0, 2000),"
        "   source: String(source || ''), line: line || 0}); } catch (e) {} }"
        " function text(args) { return Array.prototype.map.call(args, function (a) {"
        "  if (typeof a === 'string') return a; if (a instanceof Error) return String(a);"
        "  try { return JSON.stringify(a); } catch (e) { return String(a); } }).join(' '); }"
        " function caller() { var lines = (new Error().stack || '').split('\\n');"
        "  var at = (lines[2] || '').split('@').pop(); var m = /^(.*):(\\d+):\\d+$/.exec(at);"
        "  return m ? [m[1], +m[2]] : ['', 0]; }"
        " ['error', 'warn', 'log', 'info', 'debug'].forEach(function (level) {"
        "  var original = console[level]; console[level] = function () { var c = caller();"
        "   post(level, text(arguments), c[0], c[1]); return original.apply(console, arguments); };"
        " });"
        " window.addEventListener('error', function (e) {"
        "  post('exception', e.message, e.filename, e.lineno); });"
        " window.addEventListener('unhandledrejection', function (e) { var r = e.reason;"
        "  var c = r && r.stack ? /@(.*):(\\d+):\\d+/.exec(r.stack.split('\\n')[0]) : null;"
        "  post('rejection', r instanceof Error ? String(r) : text([r]), c ? c[1] : '',"
        "   c ? +c[2] : 0); });"
        "})();");
    // Alt+Left and Alt+Right: the engine's own default (scrolling) takes them
    // before they could come back, so the page says once its handlers are
    // done whether it left them alone.
    AddPageScript(
        content, "veltaKey", G_CALLBACK(OnKeyMessage), this,
        "(function () { if (window.__veltaKeys) return; window.__veltaKeys = true;"
        " window.addEventListener('keydown', function (e) {"
        "  if (!e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;"
        "  if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;"
        "  setTimeout(function () { if (!e.defaultPrevented && window.webkit &&"
        "   webkit.messageHandlers && webkit.messageHandlers.veltaKey)"
        "   webkit.messageHandlers.veltaKey.postMessage(e.key === 'ArrowLeft' ? 'left' : 'right');"
        "  }, 0); }); })();");
    // A drop from outside the page goes to the client first; see OnDragDrop.
    g_signal_connect(m_view, "drag-drop", G_CALLBACK(OnDragDrop), this);
    // Geometry changes on this view's window properties go to OnGeometry, which forwards them only
    // while the window is on screen.
    g_signal_connect(webkit_web_view_get_window_properties(m_view), "notify::geometry",
                     G_CALLBACK(OnGeometry), this);
}

// The timer goes first because it holds a raw pointer to this object. Detach then clears the
// client and removes the widget. Handlers are disconnected on each object they were connected to
// with `this`, and the key is cleared. Only after that is our own reference to the view dropped;
// the view itself may live on where the engine took a reference in OnCreate.
WebKitEngineView::~WebKitEngineView() {
    if (m_frameCheck)
        g_source_remove(m_frameCheck);
    DialogViews().erase(this);
    Detach();
    m_backend.Unregister(this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_window_properties(m_view), this);
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(m_view), this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(m_view), this);
    g_object_set_data(G_OBJECT(m_view), kViewKey, nullptr);
    if (m_dragFlag)
        webkit_user_script_unref(m_dragFlag);
    g_object_unref(m_view);
}

// Returns null for a null view, for a view that no wrapper made, and for one whose wrapper's
// destructor has cleared the key.
WebKitEngineView* WebKitEngineView::FromWidget(WebKitWebView* view) {
    return view ? static_cast<WebKitEngineView*>(g_object_get_data(G_OBJECT(view), kViewKey))
                : nullptr;
}

// Refuses a null parent and a second attach. The bounds stored by an earlier SetBounds are applied
// to the new native window.
bool WebKitEngineView::Attach(void* parent, int x, int y, int width, int height) {
    auto* window = static_cast<wxWindow*>(parent);
    if (!window || m_native)
        return false;
    // The toolkit holds references of its own; ours keeps the view until we let go.
    m_native = new wxNativeWindow(window, wxID_ANY, GTK_WIDGET(m_view));
    SetBounds(x, y, width, height);
    return true;
}

// The client is cleared first, so signals fired by stopping the load or removing the widget find
// no client and do nothing. m_native is nulled before Destroy, so calls made during destruction
// see no window. Every step tolerates a second call, which the destructor makes after an explicit
// Detach.
void WebKitEngineView::Detach() {
    m_client = nullptr;
    webkit_web_view_stop_loading(m_view);
    if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(m_view)))
        gtk_container_remove(GTK_CONTAINER(parent), GTK_WIDGET(m_view));
    if (m_native) {
        wxWindow* native = m_native;
        m_native = nullptr;
        native->Destroy();
    }
}

void WebKitEngineView::LoadUrl(const std::string& url) {
    // An empty page requests nothing and does not replace the page to come.
    const bool blank = url.rfind("about:", 0) == 0;
    if (m_backend.DocumentRulesPending() && !blank) {
        m_waitingUrl = url;
        return;
    }
    if (!blank)
        m_waitingUrl.clear();
    webkit_web_view_load_uri(m_view, url.c_str());
}

// Moved out before calling LoadUrl, so that if the rules are still pending, LoadUrl stores the URL
// again instead of it being lost.
void WebKitEngineView::LoadWaiting() {
    const std::string url = std::move(m_waitingUrl); // LoadUrl clears it
    if (!url.empty())
        LoadUrl(url);
}

// Fire and forget: no callback is given, so the result and any script error are dropped. The
// explicit length means the script need not end at a NUL.
void WebKitEngineView::RunScript(const std::string& script) {
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool WebKitEngineView::CanGoBack() const {
    return webkit_web_view_can_go_back(m_view);
}
bool WebKitEngineView::CanGoForward() const {
    return webkit_web_view_can_go_forward(m_view);
}
void WebKitEngineView::GoBack() {
    webkit_web_view_go_back(m_view);
}
void WebKitEngineView::GoForward() {
    webkit_web_view_go_forward(m_view);
}
void WebKitEngineView::Reload() {
    webkit_web_view_reload(m_view);
}
// The engine then emits web-process-terminated with the by-API reason, which OnRendererTerminated
// reports as "ended by the host".
void WebKitEngineView::EndRenderer() {
    webkit_web_view_terminate_web_process(m_view);
}

void WebKitEngineView::Stop() {
    webkit_web_view_stop_loading(m_view);
}
std::string WebKitEngineView::Url() const {
    return Str(webkit_web_view_get_uri(m_view));
}
std::string WebKitEngineView::Title() const {
    return Str(webkit_web_view_get_title(m_view));
}

// The bounds are stored even while detached, so Attach can apply them later. GetBounds returns
// these stored values, not the widget's actual size.
void WebKitEngineView::SetBounds(int x, int y, int width, int height) {
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    if (m_native)
        m_native->SetSize(x, y, width, height);
}

// Any null out-pointer is skipped, so a caller can ask for only some of the values.
void WebKitEngineView::GetBounds(int* x, int* y, int* width, int* height) const {
    if (x)
        *x = m_x;
    if (y)
        *y = m_y;
    if (width)
        *width = m_width;
    if (height)
        *height = m_height;
}

void WebKitEngineView::SetVisible(bool visible) {
    if (m_native)
        m_native->Show(visible);
}

bool WebKitEngineView::IsVisible() const {
    return m_native && m_native->IsShown();
}

// Only gaining focus is acted on; SetFocus(false) does nothing.
void WebKitEngineView::SetFocus(bool focus) {
    if (focus)
        gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

// The query is asynchronous: CanExecute returns what the slot held from an earlier answer, and
// this query's answer serves the next call. For example, a menu opening twice shows Copy's state
// from the first opening on the second.
void WebKitEngineView::RefreshEditState(EditCommand command, const char* name) {
    // The engine answers asynchronously; the answer serves the next question.
    auto* query = new EditQuery{this, &m_canEdit[static_cast<int>(command)]};
    webkit_web_view_can_execute_editing_command(
        m_view, name, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* q = static_cast<EditQuery*>(data);
            const gboolean can = webkit_web_view_can_execute_editing_command_finish(
                WEBKIT_WEB_VIEW(source), result, nullptr);
            // After the destructor has cleared the key, the widget maps to null, so a late answer
            // does not write into the destroyed wrapper's m_canEdit.
            if (WebKitEngineView::FromWidget(WEBKIT_WEB_VIEW(source)) == q->view)
                *q->target = can;
            delete q;
        },
        query);
}

// Only Cut, Copy and Paste are queried. SelectAll and SelectNone are always reported as possible.
bool WebKitEngineView::CanExecute(EditCommand command) {
    switch (command) {
    case EditCommand::Cut:
        RefreshEditState(command, WEBKIT_EDITING_COMMAND_CUT);
        break;
    case EditCommand::Copy:
        RefreshEditState(command, WEBKIT_EDITING_COMMAND_COPY);
        break;
    case EditCommand::Paste:
        RefreshEditState(command, WEBKIT_EDITING_COMMAND_PASTE);
        break;
    default:
        return true;
    }
    return m_canEdit[static_cast<int>(command)];
}

// SelectNone has no engine editing command, so it clears the selection through a script.
void WebKitEngineView::Execute(EditCommand command) {
    switch (command) {
    case EditCommand::Cut:
        webkit_web_view_execute_editing_command(m_view, WEBKIT_EDITING_COMMAND_CUT);
        break;
    case EditCommand::Copy:
        webkit_web_view_execute_editing_command(m_view, WEBKIT_EDITING_COMMAND_COPY);
        break;
    case EditCommand::Paste:
        webkit_web_view_execute_editing_command(m_view, WEBKIT_EDITING_COMMAND_PASTE);
        break;
    case EditCommand::SelectAll:
        webkit_web_view_execute_editing_command(m_view, WEBKIT_EDITING_COMMAND_SELECT_ALL);
        break;
    case EditCommand::SelectNone:
        RunScript("window.getSelection && window.getSelection().removeAllRanges();");
        break;
    }
}

// A single heap std::function is shared by both signal handlers. Whichever fires first calls it
// and empties it, so done runs at most once even if "failed" is followed by "finished". It is
// deleted by the destroy notify of the "finished" connection. A cancelled dialog returns false.
bool WebKitEngineView::Print(bool withDialog, std::function<void(bool printed)> done) {
    WebKitPrintOperation* operation = webkit_print_operation_new(m_view);
    auto* callback = new std::function<void(bool)>(std::move(done));
    // Reports false and empties the callback, so a later "finished" cannot report true as well.
    g_signal_connect(operation, "failed",
                     G_CALLBACK(+[](WebKitPrintOperation*, GError*, gpointer data) {
                         auto* f = static_cast<std::function<void(bool)>*>(data);
                         if (*f)
                             (*f)(false);
                         *f = nullptr;
                     }),
                     callback);
    // The only connection with a destroy notify; it frees the shared callback when the operation
    // drops its handlers.
    g_signal_connect_data(
        operation, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) {
            auto* f = static_cast<std::function<void(bool)>*>(data);
            if (*f)
                (*f)(true);
            *f = nullptr;
        }),
        callback,
        [](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
        G_CONNECT_DEFAULT);
    // The dialog gets the page's toplevel as its parent only if that toplevel is a GtkWindow;
    // otherwise it has no parent.
    if (withDialog) {
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(m_view));
        const WebKitPrintOperationResponse response = webkit_print_operation_run_dialog(
            operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
        if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
            g_object_unref(operation);
            return false;
        }
    } else {
        webkit_print_operation_print(operation);
    }
    g_object_unref(operation);
    return true;
}

// Print preview is not offered by this engine view: it always returns false.
bool WebKitEngineView::PrintPreview(bool) {
    return false;
}

// Without a main resource, done runs at once with an empty string. Otherwise the raw bytes of the
// main resource are read asynchronously; this is the loaded response, not the page's current DOM.
void WebKitEngineView::GetSource(std::function<void(const std::string& source)> done) {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(m_view);
    if (!resource) {
        done(std::string());
        return;
    }
    webkit_web_resource_get_data(resource, nullptr, OnSourceData,
                                 new SourceRequest{std::move(done)});
}

// A size counts only when width and height are both positive, and a position only together with a
// size and away from the origin. For example, 0,0,400,300 gives a size without a position, while
// 100,50,400,300 gives both; a page asking for exactly 0,0 reads as no position.
WindowFeatures WebKitEngineView::Features() const {
    WindowFeatures f;
    WebKitWindowProperties* p = webkit_web_view_get_window_properties(m_view);
    GdkRectangle geometry{0, 0, 0, 0};
    webkit_window_properties_get_geometry(p, &geometry);
    f.hasSize = geometry.width > 0 && geometry.height > 0;
    f.hasPosition = f.hasSize && (geometry.x != 0 || geometry.y != 0);
    f.x = geometry.x;
    f.y = geometry.y;
    f.width = geometry.width;
    f.height = geometry.height;
    f.resizable = webkit_window_properties_get_resizable(p);
    f.toolbar = webkit_window_properties_get_toolbar_visible(p);
    f.menubar = webkit_window_properties_get_menubar_visible(p);
    f.statusbar = webkit_window_properties_get_statusbar_visible(p);
    f.scrollbars = webkit_window_properties_get_scrollbars_visible(p);
    f.locationbar = webkit_window_properties_get_locationbar_visible(p);
    return f;
}

// Returning FALSE lets the engine decide by its default; TRUE means the decision was taken here.
// With no client, every decision falls to the engine.
gboolean WebKitEngineView::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (!self->m_client)
        return FALSE;
    // frameLater is true only for schemes whose load later produces a response decision, which is
    // where the frame is known.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(navigation);
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        EngineNavigation asked;
        asked.url = Str(webkit_uri_request_get_uri(request));
        asked.userGesture = webkit_navigation_action_is_user_gesture(action);
        const char* method = webkit_uri_request_get_http_method(request);
        asked.formPost = method && g_ascii_strcasecmp(method, "POST") == 0;
        const std::string scheme = SchemeOf(asked.url);
        // A response says which frame a load is for; web URLs and routed
        // schemes get one.
        asked.frameLater =
            scheme == "http" || scheme == "https" || self->m_backend.IsRouted(scheme);
        switch (self->m_client->OnDecideNavigation(asked)) {
        // m_pendingUrl stands in for the address in OnLoadChanged while a new window's view has
        // none of its own yet.
        case NavigationVerdict::Allow:
            self->m_pendingUrl = asked.url;
            webkit_policy_decision_use(decision);
            break;
        // Only a load that will produce a response can be decided later with its frame. Any other
        // load is refused here, because no later decision would come.
        case NavigationVerdict::DecideWithFrame:
            if (asked.frameLater) {
                // At most 64 entries are kept; a full queue loses its oldest. For example, the
                // 65th deferred load pushes out the first.
                if (self->m_deferred.size() >= 64) // loads that never answered
                    self->m_deferred.pop_front();
                self->m_deferred.push_back({asked.url, asked.formPost,
                                            webkit_navigation_action_is_redirect(action) != FALSE,
                                            g_get_monotonic_time()});
                // The engine's rules stop what lies outside before it is
                // requested; the rest is decided at its response.
                if (self->m_backend.BlocksDocument(asked.url) && !self->m_frameCheck)
                    self->m_frameCheck = g_timeout_add(250, OnFrameCheck, self);
                webkit_policy_decision_use(decision);
                break;
            }
            webkit_policy_decision_ignore(decision);
            break;
        case NavigationVerdict::Refuse:
            webkit_policy_decision_ignore(decision);
            break;
        }
        return TRUE;
    }
    // A deferred URL is decided here with its frame known, and a refusal ignores the response.
    // Sub-frame responses that pass go to the engine's default. For the main frame, the client
    // chooses between showing the response and downloading it.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* responseDecision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        const bool mainFrame =
            webkit_response_policy_decision_is_main_frame_main_resource(responseDecision);
        WebKitURIResponse* response =
            webkit_response_policy_decision_get_response(responseDecision);
        const std::string url = Str(webkit_uri_response_get_uri(response));
        if (self->IsDeferred(url) && !self->DecideDeferred(url, mainFrame)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (!mainFrame)
            return FALSE;
        const std::string mime = Str(webkit_uri_response_get_mime_type(response));
        if (self->m_client->OnDecideResponse(url, mime, IsAttachment(response)))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_download(decision);
        return TRUE;
    }
    return FALSE; // new windows: the engine asks for one through "create"
}

// Exact string comparison over the whole queue.
bool WebKitEngineView::IsDeferred(const std::string& url) const {
    return std::any_of(m_deferred.begin(), m_deferred.end(),
                       [&](const Deferred& d) { return d.url == url; });
}

// Returns the oldest entry for a URL, so duplicates are taken in the order they were asked.
std::deque<WebKitEngineView::Deferred>::iterator
WebKitEngineView::FindDeferred(const std::string& url) {
    return std::find_if(m_deferred.begin(), m_deferred.end(),
                        [&](const Deferred& d) { return d.url == url; });
}

// Asks the client again with the frame known, carrying over the form-post flag of the oldest
// matching entry, which is then erased. Without an entry, formPost stays false; without a client,
// the load is refused. If the main frame's start was held for this URL, the start is now reported,
// or m_dropLoad hides the load's finish and failures. Returns whether the load may go on.
bool WebKitEngineView::DecideDeferred(const std::string& url, bool mainFrame) {
    EngineNavigation asked;
    const auto found = FindDeferred(url);
    if (found != m_deferred.end()) {
        asked.formPost = found->formPost;
        m_deferred.erase(found);
    }
    asked.url = url;
    asked.frame = mainFrame ? NavigationFrame::Main : NavigationFrame::Sub;
    const bool allowed =
        m_client && m_client->OnDecideNavigation(asked) == NavigationVerdict::Allow;
    if (mainFrame && m_heldStart == url) {
        m_heldStart.clear();
        if (allowed && m_client)
            m_client->OnLoadStarted(url);
        else
            m_dropLoad = true;
    }
    return allowed;
}

// m_deferred is read here, but DecideDeferred erases from it, so the URLs are collected first and
// decided afterwards.
gboolean WebKitEngineView::OnFrameCheck(gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    // A main frame's blocked load fails within moments of its start; one
    // that has not even started by now belongs to a frame inside the page.
    const gint64 settled = g_get_monotonic_time() - 1000 * 1000;
    std::vector<std::string> frames;
    bool waiting = false;
    for (const Deferred& d : self->m_deferred) {
        if (!self->m_backend.BlocksDocument(d.url))
            continue;
        if (d.since > settled || self->m_mainProvisional)
            waiting = true;
        else
            frames.push_back(d.url);
    }
    for (const std::string& url : frames)
        self->DecideDeferred(url, false);
    // While anything waits, the timer fires again in 250 ms. Otherwise m_frameCheck is reset, so a
    // later navigation can start a new timer.
    if (waiting)
        return G_SOURCE_CONTINUE;
    self->m_frameCheck = 0;
    return G_SOURCE_REMOVE;
}

// For example: a load of "a" redirects to "b", and the rules stop "b". The failure reports "a",
// which the rules do not block, so the newest redirect entry they block, "b", is the one decided.
void WebKitEngineView::DecideBlockedMainFrame(const std::string& failedUrl) {
    // The engine reports the address the load began with; a redirect's
    // target it stopped is the latest one asked for that the rules block.
    std::string url = failedUrl;
    if (!m_backend.BlocksDocument(url))
        for (auto it = m_deferred.rbegin(); it != m_deferred.rend(); ++it)
            if (it->redirect && m_backend.BlocksDocument(it->url)) {
                url = it->url;
                break;
            }
    wxLogMessage("WebKitEngineView: the engine kept %s out of the main frame", url.c_str());
    DecideDeferred(url, true);
}

// Anything other than the memory limit or a termination by API, EndRenderer included, is reported
// as a crash.
void WebKitEngineView::OnRendererTerminated(WebKitWebView*,
                                            WebKitWebProcessTerminationReason reason,
                                            gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (!self->m_client)
        return;
    self->m_client->OnRendererGone(
        reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit"
        : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API   ? "ended by the host"
                                                           : "crashed");
}

namespace {
// Returning FALSE lets the engine attach the inspector; the idle callback then detaches it. It
// holds a reference to the inspector until it runs, and detaches only if the inspector is still
// attached by then.
gboolean DetachLater(WebKitWebInspector* inspector, gpointer) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto* attached = static_cast<WebKitWebInspector*>(data);
            if (webkit_web_inspector_is_attached(attached))
                webkit_web_inspector_detach(attached);
            return G_SOURCE_REMOVE;
        },
        g_object_ref(inspector), g_object_unref);
    return FALSE;
}
} // namespace

gboolean WebKitEngineView::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (!self->m_client)
        return FALSE;
    const gchar* name = gdk_keyval_name(gdk_keyval_to_lower(event->keyval));
    if (!name)
        return FALSE;
    EngineKey key;
    key.name = name;
    for (char& c : key.name)
        c = static_cast<char>(g_ascii_tolower(c));
    key.ctrl = event->state & GDK_CONTROL_MASK;
    key.alt = event->state & GDK_MOD1_MASK;
    key.shift = event->state & GDK_SHIFT_MASK;
    // Alt+Left and Alt+Right without Ctrl or Shift are reported only through OnKeyMessage;
    // reporting them here too would deliver them twice.
    if (key.alt && !key.ctrl && !key.shift && (key.name == "left" || key.name == "right"))
        return FALSE; // the page's script tells (OnKeyMessage)
    if (self->m_backend.InspectorEnabled() &&
        ((key.ctrl && key.shift && !key.alt && key.name == "i") ||
         (!key.ctrl && !key.shift && !key.alt && key.name == "f12"))) {
        wxLogMessage("WebKitEngineView: the Web Inspector opens for %s",
                     Str(webkit_web_view_get_uri(self->m_view)).c_str());
        WebKitWebInspector* inspector = webkit_web_view_get_inspector(self->m_view);
        // In a window of its own, never inside the application's page: the
        // engine attaches it once its page has loaded, and it is detached then.
        g_signal_handlers_disconnect_by_func(inspector, reinterpret_cast<gpointer>(DetachLater),
                                             nullptr);
        g_signal_connect(inspector, "attach", G_CALLBACK(DetachLater), nullptr);
        webkit_web_inspector_show(inspector);
        return TRUE;
    }
    return self->m_client->OnKey(key);
}

// The key script listens only for Alt+ArrowLeft and Alt+ArrowRight without other modifiers. It
// waits a zero-delay timeout so the page's own handlers run first, then posts 'left' or 'right'
// only if none of them prevented the default. Only those two strings are accepted here, with alt
// set and the other modifiers left at their defaults.
void WebKitEngineView::OnKeyMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                    gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!self->m_client || !jsc_value_is_string(value))
        return;
    gchar* text = jsc_value_to_string(value);
    EngineKey key;
    key.name = text;
    key.alt = true;
    g_free(text);
    if (key.name == "left" || key.name == "right")
        self->m_client->OnKey(key);
}

// The console script wraps console.error, warn, log, info and debug and listens for uncaught
// errors and unhandled rejections. It posts {level, text, source, line}, with text cut to 2000
// characters. Past 20 posts in a second, it counts the rest and later posts them as one 'dropped'
// message. Unlike the other handlers, this one does not consult the client.
void WebKitEngineView::OnConsoleMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                        gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_object(value))
        return;
    // Foreign pages' consoles are theirs: only the application's go to the log.
    const std::string page = Str(webkit_web_view_get_uri(self->m_view));
    if (!self->m_backend.LogsConsoleOf(page))
        return;
    const auto field = [value](const char* name) {
        JSCValue* v = jsc_value_object_get_property(value, name);
        gchar* text = v && !jsc_value_is_undefined(v) ? jsc_value_to_string(v) : nullptr;
        std::string out = text ? text : "";
        g_free(text);
        if (v)
            g_object_unref(v);
        return out;
    };
    unsigned leftOut = 0;
    // Admit gets the time in milliseconds. Any count it reports in leftOut is logged even when
    // this message is admitted.
    const bool admitted = self->m_consoleLimit.Admit(g_get_monotonic_time() / 1000, &leftOut);
    if (leftOut)
        wxLogWarning("Page %s: %u more console lines left out (over 20 a second)", page.c_str(),
                     leftOut);
    if (!admitted)
        return;
    const std::string level = field("level");
    // Cut to 2000 characters again, with newlines and tabs turned into spaces, so each page entry
    // stays on one log line.
    std::string text = field("text").substr(0, 2000);
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    // A 'dropped' message carries the count from the page's own limit as its text.
    if (level == "dropped") {
        wxLogWarning("Page %s: %s more console lines left out (over 20 a second)", page.c_str(),
                     text.c_str());
        return;
    }
    const std::string source = field("source"), line = field("line");
    const std::string where =
        source.empty() ? std::string() : " (" + source + (line == "0" ? "" : ":" + line) + ")";
    const bool warning =
        level == "error" || level == "warn" || level == "exception" || level == "rejection";
    const std::string what = level == "exception"   ? "uncaught exception"
                             : level == "rejection" ? "unhandled rejection"
                                                    : "console." + level;
    if (warning)
        wxLogWarning("Page %s: %s: %s%s", page.c_str(), what.c_str(), text.c_str(), where.c_str());
    else
        wxLogMessage("Page %s: %s: %s%s", page.c_str(), what.c_str(), text.c_str(), where.c_str());
}

// The factor is passed through unchanged as the engine's zoom level, where 1.0 is the normal size.
void WebKitEngineView::SetZoom(double factor) {
    webkit_web_view_set_zoom_level(m_view, factor);
}

// Empty text ends the search and forgets it. The same text again steps to the next or previous
// match. New text starts a case-insensitive, wrap-around search, with no limit on the matches
// counted.
void WebKitEngineView::Find(const std::string& text, bool backwards) {
    WebKitFindController* finder = webkit_web_view_get_find_controller(m_view);
    if (text.empty()) {
        webkit_find_controller_search_finish(finder);
        m_findText.clear();
        return;
    }
    if (text == m_findText) {
        if (backwards)
            webkit_find_controller_search_previous(finder);
        else
            webkit_find_controller_search_next(finder);
        return;
    }
    m_findText = text;
    guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    if (backwards)
        options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
    webkit_find_controller_search(finder, text.c_str(), options, G_MAXUINT);
}

void WebKitEngineView::OnFound(WebKitFindController*, guint count, gpointer data) {
    wxLogMessage("WebKitEngineView find '%s': %u found",
                 static_cast<WebKitEngineView*>(data)->m_findText.c_str(), count);
}

void WebKitEngineView::OnNotFound(WebKitFindController*, gpointer data) {
    wxLogMessage("WebKitEngineView find '%s': not found",
                 static_cast<WebKitEngineView*>(data)->m_findText.c_str());
}

// None returns TRUE, so no menu is shown; Engine returns FALSE, so the engine's own menu is shown
// unchanged. Otherwise the menu is rebuilt from scratch. For example, an editable field with two
// spelling guesses gives "guess guess cut copy paste select-all" in the log, with a separator
// before the clipboard entries.
gboolean WebKitEngineView::OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                         WebKitHitTestResult* hit, gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (self->m_contextMenu == ContextMenuKind::None)
        return TRUE;
    if (self->m_contextMenu == ContextMenuKind::Engine)
        return FALSE;
    // The application's: in a text field the spelling guesses, then the
    // clipboard, in the interface language; elsewhere nothing (with the
    // inspector, "Inspect Element" alone). Nothing of browsing, windows or files.
    const bool german = self->m_backend.InterfaceLanguage().substr(0, 2) == "de";
    static const struct {
        WebKitContextMenuAction action;
        const char* name;
        const char* english;
        const char* german;
    } kClipboard[] = {
        {WEBKIT_CONTEXT_MENU_ACTION_CUT, "cut", "Cu_t", "Aus_schneiden"},
        {WEBKIT_CONTEXT_MENU_ACTION_COPY, "copy", "_Copy", "_Kopieren"},
        {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "paste", "_Paste", "_Einfügen"},
        {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "select-all", "Select _All", "Alles _auswählen"}};
    const bool editable = hit && webkit_hit_test_result_context_is_editable(hit);
    // The list is copied and each item is referenced before remove_all, so the kept spelling
    // guesses and the inspect item survive the menu being emptied. The references are dropped
    // again at the end.
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* it = items; it; it = it->next)
        g_object_ref(it->data);
    webkit_context_menu_remove_all(menu);
    std::string names;
    const auto said = [&names](const std::string& name) {
        names += names.empty() ? name : " " + name;
    };
    WebKitContextMenuItem* inspect = nullptr;
    for (GList* it = items; it; it = it->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(it->data);
        const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
        if (editable && action == WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS) {
            webkit_context_menu_append(menu, item);
            said("guess");
        } else if (action == WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT &&
                   self->m_backend.InspectorEnabled()) {
            inspect = item;
        }
    }
    // A separator is added only after something, so the menu never starts with one.
    const auto separate = [menu] {
        if (webkit_context_menu_get_n_items(menu) > 0)
            webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    };
    if (editable) {
        separate();
        for (const auto& entry : kClipboard) {
            webkit_context_menu_append(menu,
                                       webkit_context_menu_item_new_from_stock_action_with_label(
                                           entry.action, german ? entry.german : entry.english));
            said(entry.name);
        }
    }
    if (inspect) {
        separate();
        webkit_context_menu_append(menu, inspect);
        said("inspect-element");
    }
    g_list_free_full(items, g_object_unref);
    wxLogMessage("WebKitEngineView context menu: %s", names.empty() ? "(none)" : names.c_str());
    // TRUE when nothing is left, which keeps an empty menu from showing.
    return webkit_context_menu_get_n_items(menu) == 0; // nothing left: no menu
}

// A new window's first load may have no address yet; m_pendingUrl, set when the navigation was
// allowed, stands in for it.
void WebKitEngineView::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (!self->m_client)
        return;
    std::string url = Str(webkit_web_view_get_uri(view));
    if (url.empty()) // a new window's first load has no address of its own yet
        url = self->m_pendingUrl;
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        self->m_mainProvisional = true;
        self->m_failed = false;
        self->m_dropLoad = false;
        // A deferred URL's start is held back until its response is decided; DecideDeferred then
        // either reports it or marks the load as dropped.
        if (self->IsDeferred(url)) {
            self->m_heldStart = url;
            break;
        }
        self->m_client->OnLoadStarted(url);
        break;
    case WEBKIT_LOAD_COMMITTED: {
        self->m_mainProvisional = false;
        self->m_documentShown = true;
        self->m_client->OnLocationChanged(url, true);
        GTlsCertificateFlags errors = static_cast<GTlsCertificateFlags>(0);
        GTlsCertificate* certificate = nullptr;
        // Secure only with TLS information, a certificate and no errors. A plain http page has no
        // TLS information, so it is reported as not secure.
        self->m_client->OnSecurityChanged(
            webkit_web_view_get_tls_info(view, &certificate, &errors) && certificate &&
            errors == 0);
        break;
    }
    case WEBKIT_LOAD_FINISHED:
        self->m_mainProvisional = false;
        // Neither a refused load nor one whose start was never released reaches OnLoadFinished;
        // the flags are reset for the next load.
        if (self->m_dropLoad || !self->m_heldStart.empty()) {
            // A load refused once its frame was known, or one that failed
            // before: the page that was there stays, as if nothing happened.
            self->m_dropLoad = false;
            self->m_heldStart.clear();
            break;
        }
        // m_failed was set by OnLoadFailed or OnCertificateRefused during this load and is reset
        // at the next load start.
        self->m_client->OnLoadFinished(url, self->m_failed);
        break;
    default:
        break;
    }
}

// Returning FALSE leaves the failure to the engine's default handling; TRUE means it was handled
// here.
gboolean WebKitEngineView::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                        gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    // Not among the engine's named codes: a load its content rules stopped.
    constexpr int kBlockedByContentRules = 104;
    // A main-frame load stopped by the rules goes to DecideBlockedMainFrame, which asks the client
    // with the frame known.
    if (error && error->domain == WEBKIT_POLICY_ERROR && error->code == kBlockedByContentRules &&
        uri && self->m_client) {
        self->DecideBlockedMainFrame(uri);
        return TRUE; // nothing was requested, nothing to show: the page stays
    }
    self->m_failed = true;
    // No error page for a load the client never let be shown.
    if (self->m_dropLoad || !self->m_heldStart.empty())
        return TRUE;
    // A load the user or the page stopped, or one that became a download,
    // is no failure to explain.
    if (!error || !uri || error->domain == WEBKIT_POLICY_ERROR ||
        error->domain == WEBKIT_DOWNLOAD_ERROR ||
        (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED))
        return FALSE;
    // The failure page is loaded with the failed URI as its address, so the address stays the one
    // that failed, and the engine shows no page of its own.
    const std::string domain = g_quark_to_string(error->domain);
    const FailurePage::Kind kind = FailurePage::KindOf(domain, error->code, error->message);
    wxLogError("WebKitEngineView: the page %s failed to load: %s (%s %d)", uri, error->message,
               domain.c_str(), error->code);
    const std::string language = self->m_backend.InterfaceLanguage();
    const std::string html = FailurePage::Html(kind, uri, error->message, language);
    webkit_web_view_load_alternate_html(self->m_view, html.c_str(), uri, nullptr);
    return TRUE;
}

// The fingerprint is the SHA-256 of the certificate's DER bytes, in uppercase hex pairs joined by
// colons. For example, "ab12..." gives "AB:12:...". A refused or held load shows nothing; only
// m_failed is set.
gboolean WebKitEngineView::OnCertificateRefused(WebKitWebView*, gchar* uri,
                                                GTlsCertificate* certificate,
                                                GTlsCertificateFlags errors, gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    self->m_failed = true;
    if (self->m_dropLoad || !self->m_heldStart.empty() || !uri)
        return TRUE;
    std::string fingerprint;
    GByteArray* der = nullptr;
    if (certificate)
        g_object_get(certificate, "certificate", &der, nullptr);
    if (der) {
        gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, der->data, der->len);
        // Steps two hex digits at a time and stops if an odd digit is left over.
        for (size_t i = 0; hex && hex[i] && hex[i + 1]; i += 2)
            fingerprint += std::string(i ? ":" : "") + static_cast<char>(g_ascii_toupper(hex[i])) +
                           static_cast<char>(g_ascii_toupper(hex[i + 1]));
        g_free(hex);
        g_byte_array_unref(der);
    }
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    const std::string host = parsed && g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    if (parsed)
        g_uri_unref(parsed);
    const std::string language = self->m_backend.InterfaceLanguage();
    // The reason also depends on whether a certificate is already trusted for this host, which is
    // shown by a non-empty TrustedCertificate.
    const std::string reason = FailurePage::CertificateReason(
        static_cast<unsigned>(errors), !self->m_backend.TrustedCertificate(host).empty(),
        fingerprint, language);
    wxLogError("WebKitEngineView: the page %s failed to load: %s", uri, reason.c_str());
    const std::string html =
        FailurePage::Html(FailurePage::Kind::Certificate, uri, reason, language);
    webkit_web_view_load_alternate_html(self->m_view, html.c_str(), uri, nullptr);
    return TRUE;
}

// Returning FALSE lets the engine run its own print dialog. g_signal_connect_object ties the
// failure handler to the view, so the handler is dropped once the view is finalized.
gboolean WebKitEngineView::OnPrintRequested(WebKitWebView* view, WebKitPrintOperation* operation,
                                            gpointer) {
    // The engine's own dialog, for the window the page asked in; a failure
    // (no printer, a file that cannot be written) is said and logged.
    g_signal_connect_object(operation, "failed", G_CALLBACK(OnPrintFailed), view,
                            static_cast<GConnectFlags>(0));
    return FALSE;
}

// The wrapper is found again through the widget and may already be gone; the message is then in
// English. The dialog is not modal and is destroyed on any response.
void WebKitEngineView::OnPrintFailed(WebKitPrintOperation*, GError* error, gpointer data) {
    WebKitWebView* view = WEBKIT_WEB_VIEW(data);
    WebKitEngineView* self = FromWidget(view);
    const std::string reason = error ? error->message : "unknown";
    wxLogError("WebKitEngineView: printing %s failed: %s",
               Str(webkit_web_view_get_uri(view)).c_str(), reason.c_str());
    const bool german = self && self->m_backend.InterfaceLanguage().substr(0, 2) == "de";
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWidget* box = gtk_message_dialog_new(
        GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, GTK_DIALOG_DESTROY_WITH_PARENT,
        GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
        german ? "Die Seite konnte nicht gedruckt werden" : "The page could not be printed");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", reason.c_str());
    g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(box);
}

// The estimate goes to the client as the engine gives it, a fraction between 0 and 1.
void WebKitEngineView::OnProgress(GObject* view, GParamSpec*, gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (self->m_client)
        self->m_client->OnProgress(
            webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(view)));
}

// Titles go to the client only while it is attached.
void WebKitEngineView::OnTitle(GObject* view, GParamSpec*, gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (self->m_client)
        self->m_client->OnTitleChanged(Str(webkit_web_view_get_title(WEBKIT_WEB_VIEW(view))));
}

// Hovering anything that is not a link sends an empty status text, which clears the status.
void WebKitEngineView::OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint,
                                     gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (self->m_client)
        self->m_client->OnStatusText(webkit_hit_test_result_context_is_link(hit)
                                         ? Str(webkit_hit_test_result_get_link_uri(hit))
                                         : std::string());
}

// The client creates the window with empty features; the real features reach it later through
// OnReadyToShow. Returning null refuses the window. A client view from another backend also
// refuses it, because the dynamic_cast fails.
GtkWidget* WebKitEngineView::OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (!self->m_client)
        return nullptr;
    auto* created =
        dynamic_cast<WebKitEngineView*>(self->m_client->OnCreateWindow(WindowFeatures{}));
    if (!created)
        return nullptr;
    // The engine takes a reference of its own to the view it is handed.
    g_object_ref(created->m_view);
    return GTK_WIDGET(created->m_view);
}

// By ready-to-show the engine knows the features the page asked for, such as size and toolbars.
void WebKitEngineView::OnReadyToShow(WebKitWebView*, gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (self->m_client)
        self->m_client->OnReadyToShow(self->Features());
}

// Only while the window is on screen; before that, the geometry reaches the client as part of the
// features sent by OnReadyToShow.
void WebKitEngineView::OnGeometry(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (self->m_client && self->m_native && self->m_native->IsShownOnScreen())
        self->m_client->OnGeometryRequest(self->Features());
}

void WebKitEngineView::OnClose(WebKitWebView*, gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (self->m_client)
        self->m_client->OnCloseRequested();
}

namespace {
// The kind of a request as the configuration names it; empty: one the host
// does not know, refused.
std::string PermissionKind(WebKitPermissionRequest* request) {
    // Display capture is checked before audio and video, so screen sharing reports "screen". A
    // media request that is neither audio, video nor display falls through to "microphone".
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
        return "notifications";
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
        return "geolocation";
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        const bool audio = webkit_user_media_permission_is_for_audio_device(media);
        const bool video = webkit_user_media_permission_is_for_video_device(media);
        if (webkit_user_media_permission_is_for_display_device(media))
            return "screen";
        return video && audio ? "camera+microphone" : video ? "camera" : "microphone";
    }
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request))
        return "clipboard";
    if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request))
        return "deviceinfo";
    if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request))
        return "pointerlock";
    if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request))
        return "mediakeys";
    if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request))
        return "storageaccess";
    if (WEBKIT_IS_INSTALL_MISSING_MEDIA_PLUGINS_PERMISSION_REQUEST(request))
        return "mediaplugins";
    return std::string();
}
} // namespace

// Uses the global backend's permissions and stored answers, not m_backend. The loop stops at the
// first kind that is not allowed, and that kind's reason is logged. For example, with camera
// allowed and microphone denied, "camera+microphone" is refused with the microphone's reason. The
// request is always answered here, so TRUE is returned.
gboolean WebKitEngineView::OnPermissionRequest(WebKitWebView* view,
                                               WebKitPermissionRequest* request, gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    const std::string kind = PermissionKind(request);
    const char* uri = webkit_web_view_get_uri(view);
    const std::string origin = PermissionPolicy::OriginOf(uri ? uri : "");
    EngineBackend& backend = EngineBackend::Get();
    // Camera and microphone at once: both must be granted.
    std::vector<std::string> kinds;
    if (kind == "camera+microphone")
        kinds = {"camera", "microphone"};
    else
        kinds = {kind};
    bool allowed = !kind.empty();
    std::string why = kind.empty() ? "a kind the host does not know" : std::string();
    for (const std::string& one : kinds) {
        if (!allowed)
            break;
        PermissionPolicy::Decision decision = PermissionPolicy::Decide(
            one, origin, backend.Permissions(), backend.PermissionAnswers());
        if (decision.verdict == PermissionPolicy::Verdict::Ask) {
            // The application by its name; before the host knows it, by its page's title.
            std::string name = backend.Permissions().applicationName;
            const char* title = webkit_web_view_get_title(view);
            if (name.empty() && title)
                name = title;
            const bool yes =
                self->m_client &&
                self->m_client->OnAskPermission(
                    name, PermissionPolicy::Question(one, name, backend.InterfaceLanguage()),
                    PermissionPolicy::AllowLabel(backend.InterfaceLanguage()),
                    PermissionPolicy::DenyLabel(backend.InterfaceLanguage()));
            // Every answer is kept per origin and kind; without a client the answer is no, and
            // that is kept too.
            backend.KeepPermissionAnswer(origin, one, yes);
            decision.verdict =
                yes ? PermissionPolicy::Verdict::Allow : PermissionPolicy::Verdict::Deny;
            decision.why = yes ? "the user allowed it" : "the user refused it";
        }
        allowed = decision.verdict == PermissionPolicy::Verdict::Allow;
        why = decision.why;
    }
    if (allowed) {
        wxLogMessage("WebKitEngineView: permission %s for %s granted: %s", kind.c_str(),
                     origin.c_str(), why.c_str());
        webkit_permission_request_allow(request);
    } else {
        wxLogMessage("WebKitEngineView: permission %s for %s refused: %s",
                     kind.empty() ? G_OBJECT_TYPE_NAME(request) : kind.c_str(),
                     origin.empty() ? "(no origin)" : origin.c_str(), why.c_str());
        webkit_permission_request_deny(request);
    }
    return TRUE;
}

// TRUE when the notifier showed the notification. FALSE leaves it to the engine's default
// handling.
gboolean WebKitEngineView::OnShowNotification(WebKitWebView* view, WebKitNotification* notification,
                                              gpointer) {
    const PermissionSettings& settings = EngineBackend::Get().Permissions();
    std::string name = settings.applicationName;
    const char* title = webkit_web_view_get_title(view);
    if (name.empty() && title)
        name = title;
    return WebKitNotifier::Get().Show(notification, GTK_WIDGET(view), name,
                                      settings.applicationIcon)
               ? TRUE
               : FALSE;
}

// The client call is synchronous. The dialog is referenced for its duration, and m_dialogs counts
// nested dialogs, so the view leaves DialogViews only when the last one returns. The emission hook
// is added once per process, on the first dialog. Returning FALSE lets the engine show its own
// dialog.
gboolean WebKitEngineView::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog,
                                          gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (!self->m_client)
        return FALSE;
    ScriptDialogType type = ScriptDialogType::Alert;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        type = ScriptDialogType::Confirm;
        break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        type = ScriptDialogType::Prompt;
        break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        type = ScriptDialogType::BeforeUnload;
        break;
    default:
        break;
    }
    const std::string message = Str(webkit_script_dialog_get_message(dialog));
    const std::string defaultText = type == ScriptDialogType::Prompt
                                        ? Str(webkit_script_dialog_prompt_get_default_text(dialog))
                                        : "";
    bool confirmed = false;
    std::string text;
    webkit_script_dialog_ref(dialog);
    // While the dialog waits, the toolkit ignores the window manager's close
    // of the page's window (its handler stops the signal): an emission hook
    // sees it before any handler does.
    static const gulong s_hook = g_signal_add_emission_hook(
        g_signal_lookup("delete-event", GTK_TYPE_WIDGET), 0, OnWindowDelete, nullptr, nullptr);
    (void)s_hook;
    DialogViews().insert(self);
    ++self->m_dialogs;
    // The toolkit's modal dialog grabs all input, and the toolkit then drops
    // a close of any other window before a signal is emitted. The dialog's
    // window keeps its place and the page's window stays insensitive; only
    // the grab goes, once the dialog is up.
    const guint release = g_timeout_add(30, ReleaseDialogGrab, self);
    const bool handled =
        self->m_client->OnScriptDialog(type, message, defaultText, &confirmed, &text);
    if (--self->m_dialogs == 0)
        DialogViews().erase(self);
    // The timer may already have removed itself by returning G_SOURCE_REMOVE, so it is looked up
    // first; removing an id that no longer exists makes GLib print a warning.
    if (GSource* pending = g_main_context_find_source_by_id(nullptr, release))
        if (!g_source_is_destroyed(pending))
            g_source_remove(release);
    // Confirm and before-unload dialogs get the yes/no answer; a prompt gets its text only when
    // confirmed; an alert needs no answer.
    if (handled) {
        if (type == ScriptDialogType::Confirm || type == ScriptDialogType::BeforeUnload)
            webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
        else if (type == ScriptDialogType::Prompt && confirmed)
            webkit_script_dialog_prompt_set_text(dialog, text.c_str());
    }
    webkit_script_dialog_unref(dialog);
    return handled;
}

// Removes the modal flag from any visible modal window that is transient for the page's toplevel.
// It keeps polling every 30 ms until it finds one.
gboolean WebKitEngineView::ReleaseDialogGrab(gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(self->m_view));
    GList* windows = gtk_window_list_toplevels();
    bool released = false;
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (gtk_window_get_modal(window) && gtk_widget_get_visible(GTK_WIDGET(window)) &&
            GTK_WIDGET(gtk_window_get_transient_for(window)) == top) {
            gtk_window_set_modal(window, FALSE);
            released = true;
        }
    }
    g_list_free(windows);
    return released ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// The dialog set is copied because a client callback may change it, and each view's membership is
// checked again before use. Returning TRUE keeps the emission hook; the signal itself is not
// stopped.
gboolean WebKitEngineView::OnWindowDelete(GSignalInvocationHint*, guint count, const GValue* values,
                                          gpointer) {
    auto* window = count > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
    for (WebKitEngineView* view : std::set<WebKitEngineView*>(DialogViews()))
        if (DialogViews().count(view) && view->m_client &&
            G_OBJECT(gtk_widget_get_toplevel(GTK_WIDGET(view->m_view))) == window)
            view->m_client->OnCloseDuringDialog();
    return TRUE; // the hook stays
}

// The credential lasts for the session. A refusal from the client cancels the request. FALSE, when
// the client did not handle it, lets the engine decide.
gboolean WebKitEngineView::OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                          gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (!self->m_client)
        return FALSE;
    std::string user, password;
    bool ok = false;
    g_object_ref(request);
    const bool handled = self->m_client->OnAuthenticate(
        Str(webkit_authentication_request_get_host(request)),
        Str(webkit_authentication_request_get_realm(request)), &user, &password, &ok);
    if (handled) {
        if (ok) {
            WebKitCredential* credential = webkit_credential_new(
                user.c_str(), password.c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
            webkit_authentication_request_authenticate(request, credential);
            webkit_credential_free(credential);
        } else {
            webkit_authentication_request_cancel(request);
        }
    }
    g_object_unref(request);
    return handled;
}

// The message carries nothing that is used; only the client's answer matters, and a false answer
// refuses drags.
void WebKitEngineView::OnDragMessage(WebKitUserContentManager*, WebKitJavascriptResult*,
                                     gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (self->m_client)
        self->SetDragsRefused(!self->m_client->OnDragStart());
}

// Does nothing if the state is unchanged. Otherwise it replaces the document-start script, so
// pages and frames loaded later start with the new flag.
void WebKitEngineView::SetDragsRefused(bool refused) {
    if (refused == m_dragsRefused)
        return;
    m_dragsRefused = refused;
    const std::string flag =
        std::string("window.__veltaRefuseDrags = ") + (refused ? "true" : "false") + ";";
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(m_view);
    if (m_dragFlag) {
        webkit_user_content_manager_remove_script(content, m_dragFlag);
        webkit_user_script_unref(m_dragFlag);
    }
    m_dragFlag =
        webkit_user_script_new(flag.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, m_dragFlag);
    // Only a page already shown needs telling: a script run with no page at
    // all would start the script engine's timers for nothing.
    if (m_documentShown)
        RunScript(flag);
}

// A refused drop is finished as failed, and TRUE keeps the view from taking it. FALSE lets the
// view handle the drop as usual.
gboolean WebKitEngineView::OnDragDrop(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                                      gpointer data) {
    auto* self = static_cast<WebKitEngineView*>(data);
    if (self->m_client && !self->m_client->OnDrop()) {
        gtk_drag_finish(context, FALSE, FALSE, time);
        return TRUE;
    }
    return FALSE;
}
