/*
 * Declares the engine view that wraps one WebKitWebView placed in a toolkit window and serves it
 * through the EngineView interface. The static On… functions have GLib and GTK callback
 * signatures, each ending in a gpointer user-data argument, so the state they act on has to be
 * reached through that pointer or through FromWidget. Navigation handling works through shared
 * members: a queue of deferred navigations, a held start event, a drop flag and a main-frame
 * provisional flag. Further fields hold the last bounds, edit-command availability, find text and
 * the count of open page dialogs.
 */
#pragma once

#include "browserlib/runtime/engine/ConsoleRateLimit.h"
#include <deque>

#include "browserlib/runtime/engine/EngineView.h"

#include <memory>

#include <webkit2/webkit2.h>
#include <wx/weakref.h>
#include <wx/window.h>

// WebKitEngineView stores this only as a reference, so the backend must outlive every view made
// from it.
class WebKitBackend;

// One WebKitWebView, embedded in a toolkit window.
class WebKitEngineView : public EngineView {
public:
    WebKitEngineView(WebKitBackend& backend, EngineViewClient* client, WebKitWebView* related);
    ~WebKitEngineView() override;

    // Maps a raw WebKitWebView back to its wrapping object, so that callbacks given only the
    // widget can reach the view's fields.
    static WebKitEngineView* FromWidget(WebKitWebView* view);
    WebKitWebView* Widget() const { return m_view; }
    EngineViewClient* Client() const { return m_client; }

    bool Attach(void* parent, int x, int y, int width, int height) override;
    void Detach() override;
    void LoadUrl(const std::string& url) override;
    void RunScript(const std::string& script) override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    void GoBack() override;
    void GoForward() override;
    void Reload() override;
    void Stop() override;
    void EndRenderer() override;
    std::string Url() const override;
    std::string Title() const override;
    void SetBounds(int x, int y, int width, int height) override;
    void GetBounds(int* x, int* y, int* width, int* height) const override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void SetFocus(bool focus) override;
    bool CanExecute(EditCommand command) override;
    void Execute(EditCommand command) override;
    bool Print(bool withDialog, std::function<void(bool printed)> done) override;
    bool PrintPreview(bool on) override;
    void GetSource(std::function<void(const std::string& source)> done) override;
    void SetDragsRefused(bool refused) override;
    void SetContextMenu(ContextMenuKind kind) override { m_contextMenu = kind; }
    void SetZoom(double factor) override;
    // WebKit may run the page's unload handling first and emits the view's close signal only if
    // the page lets it close, so the view may stay open.
    void TryClose() override { webkit_web_view_try_close(m_view); }
    void Find(const std::string& text, bool backwards) override;
    // Runs the load asked for while the engine's document rules were compiled.
    void LoadWaiting();

private:
    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer);
    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
    // Has the GSourceFunc shape, so it runs from an idle or timeout source, and returning FALSE
    // removes that source.
    static gboolean ReleaseDialogGrab(gpointer);
    // Has the GSignalEmissionHook shape, so it is called for every emission of the hooked signal
    // rather than for one instance, and its return value decides whether the hook stays installed.
    static gboolean OnWindowDelete(GSignalInvocationHint*, guint, const GValue*, gpointer);
    static gboolean OnPrintRequested(WebKitWebView* view, WebKitPrintOperation* operation,
                                     gpointer);
    static void OnPrintFailed(WebKitPrintOperation*, GError* error, gpointer data);
    static gboolean OnCertificateRefused(WebKitWebView*, gchar* uri, GTlsCertificate* certificate,
                                         GTlsCertificateFlags errors, gpointer data);
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer);
    static void OnProgress(GObject*, GParamSpec*, gpointer);
    static void OnTitle(GObject*, GParamSpec*, gpointer);
    static void OnMouseTarget(WebKitWebView*, WebKitHitTestResult*, guint, gpointer);
    static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer);
    static void OnReadyToShow(WebKitWebView*, gpointer);
    static void OnGeometry(GObject*, GParamSpec*, gpointer);
    static void OnClose(WebKitWebView*, gpointer);
    static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
    static gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest*, gpointer);
    static gboolean OnShowNotification(WebKitWebView*, WebKitNotification*, gpointer);
    static gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest*, gpointer);
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer);
    static void OnRendererTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey*, gpointer);
    static void OnFound(WebKitFindController*, guint, gpointer);
    static void OnNotFound(WebKitFindController*, gpointer);
    static void OnDragMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
    static void OnKeyMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
    // Returns a gboolean as GTK drag-drop handlers do: TRUE claims the drop, and FALSE leaves it
    // to other handlers.
    static gboolean OnDragDrop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);

    WindowFeatures Features() const;
    void RefreshEditState(EditCommand command, const char* name);

    WebKitBackend& m_backend;
    EngineViewClient* m_client;
    // Null until the widget exists, so uses made before creation must not dereference it.
    WebKitWebView* m_view = nullptr;
    // A weak reference, so it turns null by itself when the wx window is destroyed instead of
    // dangling.
    wxWeakRef<wxWindow> m_native;
    bool m_failed = false;
    std::string m_pendingUrl;
    // Navigations let start until their frame is known; the main frame's load
    // events are held back meanwhile, and dropped when it is then refused.
    struct Deferred {
        std::string url;
        bool formPost = false;
        bool redirect = false;
        gint64 since = 0; // monotonic microseconds
    };
    // Searched by URL through FindDeferred and IsDeferred, so matching depends on the URL string
    // given when the entry was queued.
    std::deque<Deferred> m_deferred;
    std::string m_heldStart;
    bool m_dropLoad = false;
    // Between a main-frame load's start and its commit or end.
    bool m_mainProvisional = false;
    // A load the engine's rules keep out leaves no trace unless it was the
    // main frame's: what is left after a while was a frame's.
    guint m_frameCheck = 0;
    // Its pending source id is kept in m_frameCheck, where zero means none is pending, since GLib
    // never hands out source id zero.
    static gboolean OnFrameCheck(gpointer);
    void DecideBlockedMainFrame(const std::string& url);
    std::string m_waitingUrl;
    // Starts as Engine, and SetContextMenu only stores the new kind here for later menu requests.
    ContextMenuKind m_contextMenu = ContextMenuKind::Engine;
    ConsoleRateLimit m_consoleLimit;
    static void OnConsoleMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                 gpointer data);
    std::string m_findText;
    bool IsDeferred(const std::string& url) const;
    bool DecideDeferred(const std::string& url, bool mainFrame);
    std::deque<Deferred>::iterator FindDeferred(const std::string& url);
    bool m_dragsRefused = false;
    WebKitUserScript* m_dragFlag = nullptr;
    bool m_documentShown = false;
    int m_dialogs = 0; // page dialogs waiting now
    // Integer bounds that start at zero, so GetBounds reports zeros until something stores a size
    // here.
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    // Holds five flags, one slot per command handled by RefreshEditState. Only the fourth and
    // fifth start true, and the other three stay false until refreshed.
    bool m_canEdit[5] = {false, false, false, true, true};
};
