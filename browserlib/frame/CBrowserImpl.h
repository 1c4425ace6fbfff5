/*
 * Acts as the embedding chrome for one browser: a single reference-counted object that the engine
 * reaches through each interface it inherits, covering window and site-window requests, focus,
 * progress, context menus, URI content, clipboard and drag hooks, keys and renderer loss.
 * CBrowserView creates it with new, takes one AddRef, calls Init with its glue and browser, and
 * then registers the same object in several roles. It becomes the container window, a weak
 * progress listener, the docshell's parent URI content listener and, when the host disallows drag
 * and drop, the clipboard drag-drop hook.
 */
#pragma once

#include "browserlib/runtime/nsEmbeddingInterfaces.h"
#include "browserlib/runtime/xpcom/nsCOMPtr.h"
#include "browserlib/runtime/xpcom/nsWeakReference.h"

// Only a pointer to the glue is stored, so a forward declaration is enough here.
class BrowserFrameGlue;

// The chrome around one browser: the engine's calls about the window, its
// progress and its navigations, forwarded to the frame's glue.
class CBrowserImpl : public nsIInterfaceRequestor,
                     public nsIWebBrowserChrome,
                     public nsIWebBrowserChromeFocus,
                     public nsIEmbeddingSiteWindow,
                     public nsIWebProgressListener,
                     public nsIContextMenuListener,
                     public nsIRequestObserver,
                     public nsIURIContentListener,
                     public nsIClipboardDragDropHooks,
                     public nsIBrowserKeyListener,
                     public nsIRendererListener,
                     public nsSupportsWeakReference {
public:
    // The count starts at zero, so the creator must AddRef once before handing the object out;
    // CBrowserView does this right after new.
    CBrowserImpl() = default;

    nsresult QueryInterface(const nsIID& iid, void** result) override;
    // Returns the count after the increment, read from the same atomic step.
    nsrefcnt AddRef() override { return ++m_refCount; }
    nsrefcnt Release() override;

    // Stores the glue and browser that the callbacks forward to. CBrowserView calls this before
    // registering the object with the engine.
    nsresult Init(BrowserFrameGlue* glue, nsIWebBrowser* webBrowser);

    // nsIInterfaceRequestor
    nsresult GetInterface(const nsIID& iid, void** result) override;
    // nsIWebBrowserChrome
    nsresult SetStatus(PRUint32 statusType, const PRUnichar* status) override;
    nsresult GetWebBrowser(nsIWebBrowser** browser) override;
    nsresult SetWebBrowser(nsIWebBrowser* browser) override;
    nsresult GetChromeFlags(PRUint32* flags) override;
    nsresult SetChromeFlags(PRUint32 flags) override;
    nsresult DestroyBrowserWindow() override;
    nsresult SizeBrowserTo(PRInt32 cx, PRInt32 cy) override;
    nsresult ShowAsModal() override;
    nsresult IsWindowModal(PRBool* modal) override;
    nsresult ExitModalEventLoop(nsresult status) override;
    // nsIWebBrowserChromeFocus
    nsresult FocusNextElement() override;
    nsresult FocusPrevElement() override;
    // nsIEmbeddingSiteWindow
    nsresult SetDimensions(PRUint32 flags, PRInt32 x, PRInt32 y, PRInt32 cx, PRInt32 cy) override;
    nsresult GetDimensions(PRUint32 flags, PRInt32* x, PRInt32* y, PRInt32* cx,
                           PRInt32* cy) override;
    nsresult SetFocus() override;
    nsresult GetVisibility(PRBool* visible) override;
    nsresult SetVisibility(PRBool visible) override;
    nsresult GetTitle(PRUnichar** title) override;
    nsresult SetTitle(const PRUnichar* title) override;
    nsresult GetSiteWindow(void** siteWindow) override;
    // nsIWebProgressListener
    nsresult OnStateChange(nsIWebProgress* progress, nsIRequest* request, PRUint32 stateFlags,
                           nsresult status) override;
    nsresult OnProgressChange(nsIWebProgress* progress, nsIRequest* request,
                              PRInt32 curSelfProgress, PRInt32 maxSelfProgress,
                              PRInt32 curTotalProgress, PRInt32 maxTotalProgress) override;
    nsresult OnLocationChange(nsIWebProgress* progress, nsIRequest* request,
                              nsIURI* location) override;
    nsresult OnStatusChange(nsIWebProgress* progress, nsIRequest* request, nsresult status,
                            const PRUnichar* message) override;
    nsresult OnSecurityChange(nsIWebProgress* progress, nsIRequest* request,
                              PRUint32 state) override;
    // nsIContextMenuListener
    nsresult OnShowContextMenu(PRUint32 contextFlags, nsIDOMEvent* event,
                               nsIDOMNode* node) override;
    // nsIRequestObserver
    nsresult OnStartRequest(nsIRequest* request, nsISupports* context) override;
    nsresult OnStopRequest(nsIRequest* request, nsISupports* context, nsresult status) override;
    // nsIURIContentListener
    nsresult OnStartURIOpen(nsIURI* uri, PRBool* abort) override;
    // nsIBrowserKeyListener
    nsresult OnKey(const char* name, PRUint32 modifiers, PRBool* handled) override;
    // nsIRendererListener
    nsresult OnRendererLost(const char* reason, PRBool repeated, PRBool* reload) override;
    nsresult OnRendererEndedAtClose(const char* reason) override;
    nsresult OnCloseDuringDialog() override;
    // DoContent through SetParentContentListener belong to nsIURIContentListener, together with
    // OnStartURIOpen. CBrowserView registers this object as the content docshell's parent URI
    // content listener.
    nsresult DoContent(const char* contentType, PRBool isContentPreferred, nsIRequest* request,
                       nsIStreamListener** handler, PRBool* abort) override;
    nsresult IsPreferred(const char* contentType, char** desiredContentType,
                         PRBool* canHandle) override;
    nsresult CanHandleContent(const char* contentType, PRBool isContentPreferred,
                              char** desiredContentType, PRBool* canHandle) override;
    nsresult GetLoadCookie(nsISupports** cookie) override;
    nsresult SetLoadCookie(nsISupports* cookie) override;
    nsresult GetParentContentListener(nsIURIContentListener** parent) override;
    nsresult SetParentContentListener(nsIURIContentListener* parent) override;
    // nsIClipboardDragDropHooks
    nsresult AllowStartDrag(nsIDOMEvent* event, PRBool* allow) override;
    // The clipboard drag-drop hooks only take effect once CBrowserView runs
    // "cmd_clipboardDragDropHook" with "addhook" on this object, which it does only when the host
    // configuration disallows drag and drop.
    nsresult AllowDrop(nsIDOMEvent* event, nsIDragSession* session, PRBool* allow) override;
    nsresult OnCopyOrDrag(nsIDOMEvent* event, nsITransferable* trans, PRBool* result) override;
    nsresult OnPasteOrDrop(nsIDOMEvent* event, nsITransferable* trans, PRBool* result) override;

protected:
    // A protected destructor stops code outside the class hierarchy from deleting the object
    // directly, so its lifetime has to go through the reference count.
    ~CBrowserImpl() override = default;
    // The class inherits nsISupports through many bases, so the weak-reference identity is pinned
    // to one of them, the nsIWebBrowserChrome subobject.
    nsISupports* WeakReferent() override { return static_cast<nsIWebBrowserChrome*>(this); }

private:
    // Atomic, so each AddRef increment is one indivisible read-modify-write even when calls come
    // from different threads.
    std::atomic<nsrefcnt> m_refCount{0};
    // Not owned and not reference-counted; the glue must outlive this chrome object.
    BrowserFrameGlue* m_glue = nullptr;
    // A counted reference to the browser this chrome serves, supplied through Init.
    nsCOMPtr<nsIWebBrowser> mWebBrowser;
};
