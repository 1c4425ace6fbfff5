/*
 * Hosts one embedded engine browser inside a wx scrolled window and drives it from the host.
 * Create binds the size, idle, menu and update-UI handlers and then builds the engine browser, its
 * chrome object and its base window, sized to the client area. The engine objects (mWebBrowser,
 * mWebNav, mBaseWindow, m_chrome) are filled in by CreateBrowser and cleared by DestroyBrowser, so
 * every handler checks them for null first. Menu commands, browser keys (navigation, zoom, find),
 * printing and view-source all go through these objects. The engine's pending events are drained
 * on idle and by a one-shot timer that the event queue wakes.
 */
#include "browserlib/frame/CBrowserView.h"

#include "browserlib/MozillaFacade.h"
#include "browserlib/StringConv.h"
#include "browserlib/api/IMozillaHost.h"
#include "browserlib/frame/BrowserFrameGlueObj.h"
#include "browserlib/frame/BrowserKeys.h"
#include "browserlib/frame/CBrowserFrame.h"
#include "browserlib/frame/CBrowserImpl.h"
#include "browserlib/runtime/xpcom/EventQueue.h"
#include "browserlib/runtime/xpcom/nsComponentManager.h"
#include "browserlib/runtime/xpcom/nsMemory.h"
#include "browserlib/services/CPrintProgressDialog.h"
#include "config/HostConfig.h"
#include <wx/textdlg.h>

#include <wx/app.h>
#include <wx/colour.h>
#include <wx/log.h>
#include <wx/timer.h>

namespace {
// These menu ids are bound in Create to both OnCommand and OnUpdateCommand. A case in those
// switches is only reached for an id listed here.
const int kCommandIds[] = {32773, 32774, 32775, 32776, 32777, 32778, 32780, 32781, 32782,
                           32783, 32784, 32785, 32786, 32789, 32790, 32791, 32792, 32813,
                           32814, 32815, 32816, 32817, 32818, 32819, 32820, 32821};

// The engine's deferred work (a page agreeing to close, a window to destroy)
// runs as soon as the loop is free. Idle time alone is not enough: a busy page,
// polling its server or painting, can hold it off until the next input event.
class DeferredWorkTimer : public wxTimer {
public:
    // Drains the main engine queue on the timer tick, even when wx is not idle.
    void Notify() override { EventQueue::Main().ProcessPendingEvents(); }
};

// Installed as the event queue's wake-up hook. It starts a 1 ms one-shot only when none is
// pending, so a burst of wake-ups collapses into a single drain.
void WakeUpDeferredWork() {
    static DeferredWorkTimer* timer = new DeferredWorkTimer; // as long as the process
    if (!timer->IsRunning())
        timer->StartOnce(1);
}
} // namespace

CBrowserView::CBrowserView(CBrowserFrame* frame, BrowserFrameGlueObj* glue)
    : m_frame(frame), m_glue(glue) {}

// DestroyBrowser is guarded by m_browserDestroyed, so this call does nothing if the browser was
// already torn down.
CBrowserView::~CBrowserView() {
    DestroyBrowser();
}

bool CBrowserView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                          long style, const wxString& name) {
    // Only a failure of the base window makes Create return false. A failing CreateBrowser is just
    // logged, leaving a window without an engine browser whose handlers then find null pointers.
    if (!wxScrolledWindow::Create(parent, id, pos, size, style, name))
        return false;
    Bind(wxEVT_SIZE, &CBrowserView::OnSize, this);
    Bind(wxEVT_IDLE, &CBrowserView::OnIdle, this);
    for (int command : kCommandIds) {
        Bind(wxEVT_MENU, &CBrowserView::OnCommand, this, command);
        Bind(wxEVT_UPDATE_UI, &CBrowserView::OnUpdateCommand, this, command);
    }
    // The wake-up hook is process-wide, so each view's Create installs the same function again.
    EventQueue::SetWakeUp(WakeUpDeferredWork);
    if (NS_FAILED(CreateBrowser()))
        wxLogError(wxS("CBrowserView::CreateBrowser failed"));
    return true;
}

// The order matters for the steps that depend on earlier ones. The queue is fetched, the browser
// created and its navigation interface queried, then the chrome is attached as container window
// before the base window is initialised and created. Listeners, configuration and the drag hook
// come only after the content window exists. Each early return leaves the members set so far in
// place, for DestroyBrowser to clean up.
nsresult CBrowserView::CreateBrowser() {
    wxLogMessage(wxS("CBrowserView::CreateBrowser: %d"), GetId());
    nsresult rv = NS_OK;
    nsCOMPtr<nsIEventQueueService> queues =
        do_GetService<nsIEventQueueService>(EventQueueService::CID(), &rv);
    if (!queues) {
        wxLogError(wxS("Failed to create EventQueueService!\n"));
        return NS_FAILED(rv) ? rv : NS_ERROR_FAILURE;
    }
    // OnIdle drains this queue.
    queues->GetThreadEventQueue(NS_CURRENT_THREAD, getter_AddRefs(m_eventQueue));
    if (!m_eventQueue) {
        wxLogError(wxS("Failed to create EventQueue!\n"));
        return NS_OK;
    }
    mWebBrowser =
        do_CreateInstance<nsIWebBrowser>("@mozilla.org/embedding/browser/nsWebBrowser;1", &rv);
    if (!mWebBrowser) {
        wxLogError(wxS("CBrowserView::CreateBrowser do_CreateInstance failed"));
        return NS_FAILED(rv) ? rv : NS_ERROR_FAILURE;
    }
    mWebNav = do_QueryInterface<nsIWebNavigation>(mWebBrowser);
    if (!mWebNav) {
        wxLogError(wxS("CBrowserView::CreateBrowser do_QueryInterface(mWebBrowser) failed"));
        return NS_NOINTERFACE;
    }
    // The new chrome starts at a count of zero; the AddRef below is the view's own reference,
    // dropped by the Release in DestroyBrowser.
    m_chrome = new CBrowserImpl;
    m_chrome->Init(m_glue, mWebBrowser);
    m_chrome->AddRef();
    mWebBrowser->SetContainerWindow(static_cast<nsIWebBrowserChrome*>(m_chrome));

    nsCOMPtr<nsIDocShellTreeItem> item = do_QueryInterface<nsIDocShellTreeItem>(mWebBrowser);
    if (!item) {
        wxLogError(wxS("CBrowserView::CreateBrowser do_QueryInterface(mWebBrowser) failed"));
        return NS_NOINTERFACE;
    }
    item->SetItemType(nsIDocShellTreeItem::typeContentWrapper);

    mBaseWindow = do_QueryInterface<nsIBaseWindow>(mWebBrowser);
    if (!mBaseWindow) {
        wxLogError(
            wxS("CBrowserView::CreateBrowser mBaseWindow = do_QueryInterface(mWebBrowser) failed"));
        return NS_NOINTERFACE;
    }
    const wxSize client = GetClientSize();
    // The engine window is placed at the origin with the current client size; OnSize resizes or
    // centres it later.
    rv = mBaseWindow->InitWindow(static_cast<wxWindow*>(this), nullptr, 0, 0, client.x, client.y);
    if (NS_FAILED(rv)) {
        wxLogError(wxS("CBrowserView::CreateBrowser mBaseWindow->InitWindow failed"));
        return rv;
    }
    rv = mBaseWindow->Create();
    if (NS_FAILED(rv)) {
        wxLogError(wxS("CBrowserView::CreateBrowser mBaseWindow->Create() failed"));
        return rv;
    }

    // The engine's listener list gets only a weak reference, so registering here adds no strong
    // reference to the chrome.
    nsCOMPtr<nsIWeakReference> listener =
        NS_GetWeakReference(static_cast<nsIWebProgressListener*>(m_chrome));
    mWebBrowser->AddWebBrowserListener(listener, NS_GET_IID(nsIWebProgressListener));

    nsCOMPtr<nsIDOMWindow> window;
    mWebBrowser->GetContentDOMWindow(getter_AddRefs(window));
    // Without a content DOM window no parent URI content listener is set, and the drag hook below
    // is skipped as well.
    if (window) {
        nsCOMPtr<nsIScriptGlobalObject> global = do_QueryInterface<nsIScriptGlobalObject>(window);
        if (global && global->GetDocShell())
            global->GetDocShell()->SetParentURIContentListener(
                static_cast<nsIURIContentListener*>(m_chrome));
    }
    if (HostConfig* config = m_frame->GetHostConfig()) {
        SetBackgroundColour(wxColour(config->GetBGColor()));
        // The mapping is an exact, case-sensitive match. "engine" gives CONTEXT_MENU_ENGINE and
        // "none" gives CONTEXT_MENU_NONE; anything else, such as "Engine" or an empty string,
        // gives CONTEXT_MENU_APPLICATION.
        if (nsCOMPtr<nsIWebBrowserSetup> setup = do_QueryInterface<nsIWebBrowserSetup>(mWebBrowser))
            setup->SetProperty(nsIWebBrowserSetup::SETUP_CONTEXT_MENU,
                               config->GetContextMenu() == wxS("engine")
                                   ? nsIWebBrowserSetup::CONTEXT_MENU_ENGINE
                               : config->GetContextMenu() == wxS("none")
                                   ? nsIWebBrowserSetup::CONTEXT_MENU_NONE
                                   : nsIWebBrowserSetup::CONTEXT_MENU_APPLICATION);
    }
    mBaseWindow->SetVisibility(true);
    // DestroyBrowser removes the hook under the matching configuration test.
    if (m_frame->GetHostConfig() && !m_frame->GetHostConfig()->IsDragDropAllowed() && window)
        RunDragDropHookCommand("addhook");
    return NS_OK;
}

// When the browser has no page closer, or TryClose fails, done(true) runs at once. Otherwise the
// callback is handed to TryClose.
void CBrowserView::AskPageToClose(std::function<void(bool mayClose)> done) {
    nsCOMPtr<nsIPageCloser> closer = do_QueryInterface<nsIPageCloser>(mWebBrowser);
    if (!closer || NS_FAILED(closer->TryClose(done)))
        done(true);
}

bool CBrowserView::HasLiveRenderer() const {
    nsCOMPtr<nsIPageCloser> closer = do_QueryInterface<nsIPageCloser>(mWebBrowser);
    return closer && closer->HasRenderer();
}

// The value is kept even when the setup interface is missing, so later zoom keys step from it.
void CBrowserView::SetZoomPercent(int percent) {
    m_zoomPercent = percent;
    nsCOMPtr<nsIWebBrowserSetup> setup = do_QueryInterface<nsIWebBrowserSetup>(mWebBrowser);
    if (setup)
        setup->SetProperty(nsIWebBrowserSetup::SETUP_ZOOM_PERCENT, static_cast<PRUint32>(percent));
    wxLogMessage(wxS("CBrowserView::SetZoomPercent %d%%"), percent);
}

// Returns true whenever the key maps to an action, even if the needed engine interface is missing,
// which marks the key as consumed. It returns false when there is no browser, browser keys are off
// in the configuration, or the key maps to None. m_finding is passed so the mapping can depend on
// whether a find is in progress.
bool CBrowserView::OnBrowserKey(const wxString& name, unsigned modifiers) {
    HostConfig* config = m_frame ? m_frame->GetHostConfig() : nullptr;
    if (!mWebBrowser || (config && !config->AreBrowserKeysOn()))
        return false;
    const BrowserKeys::Action action = BrowserKeys::ActionFor(name, modifiers, m_finding);
    if (action == BrowserKeys::Action::None)
        return false;
    wxLogMessage(wxS("CBrowserView::OnBrowserKey %s%s%s%s"),
                 modifiers & BrowserKeys::Ctrl ? wxS("ctrl+") : wxS(""),
                 modifiers & BrowserKeys::Alt ? wxS("alt+") : wxS(""),
                 modifiers & BrowserKeys::Shift ? wxS("shift+") : wxS(""), name);
    nsCOMPtr<nsIWebNavigation> navigation = do_QueryInterface<nsIWebNavigation>(mWebBrowser);
    nsCOMPtr<nsIWebBrowserSetup> setup = do_QueryInterface<nsIWebBrowserSetup>(mWebBrowser);
    nsCOMPtr<nsIWebBrowserFind> find = do_QueryInterface<nsIWebBrowserFind>(mWebBrowser);
    switch (action) {
    case BrowserKeys::Action::Reload:
        if (navigation)
            navigation->Reload(0);
        break;
    case BrowserKeys::Action::Back:
        if (navigation)
            navigation->GoBack();
        break;
    case BrowserKeys::Action::Forward:
        if (navigation)
            navigation->GoForward();
        break;
    case BrowserKeys::Action::ZoomIn:
    case BrowserKeys::Action::ZoomOut:
    case BrowserKeys::Action::ZoomReset:
        // The step is +1 for ZoomIn, -1 for ZoomOut and 0 for ZoomReset, and the new value is
        // computed from the current m_zoomPercent.
        m_zoomPercent =
            BrowserKeys::NextZoom(m_zoomPercent, action == BrowserKeys::Action::ZoomIn    ? 1
                                                 : action == BrowserKeys::Action::ZoomOut ? -1
                                                                                          : 0);
        if (setup)
            setup->SetProperty(nsIWebBrowserSetup::SETUP_ZOOM_PERCENT,
                               static_cast<PRUint32>(m_zoomPercent));
        wxLogMessage(wxS("CBrowserView::OnBrowserKey zoom %d%%"), m_zoomPercent);
        break;
    case BrowserKeys::Action::Find:
        // Not inside the engine's key callback: the dialog runs an event loop.
        CallAfter([this] { AskAndFind(); });
        break;
    case BrowserKeys::Action::FindNext:
    case BrowserKeys::Action::FindPrevious:
        // Without a remembered search text, FindNext and FindPrevious open the dialog instead.
        if (m_findText.empty()) {
            CallAfter([this] { AskAndFind(); });
        } else if (find) {
            m_finding = true;
            const std::u16string text = StringConv::ToUnicode(m_findText);
            find->Find(text.c_str(), action == BrowserKeys::Action::FindPrevious);
        }
        break;
    case BrowserKeys::Action::EndFind:
        // Leaves find mode and calls Find with an empty string.
        m_finding = false;
        if (find)
            find->Find(u"", false);
        break;
    case BrowserKeys::Action::None:
        break;
    }
    return true;
}

// The labels are German when the UI language is "de" in any letter case, for example "DE". The
// dialog is prefilled with the last search text, and Cancel leaves that text and find mode
// untouched.
void CBrowserView::AskAndFind() {
    HostConfig* config = m_frame ? m_frame->GetHostConfig() : nullptr;
    const bool german = config && config->GetUILanguage().Lower() == wxS("de");
    wxTextEntryDialog ask(wxGetTopLevelParent(this), german ? wxS("Suchen nach:") : wxS("Find:"),
                          german ? wxS("Im Dokument suchen") : wxS("Find in page"), m_findText);
    // mWebBrowser is checked only after the modal loop returns, since the browser may have been
    // destroyed while the dialog was open.
    if (ask.ShowModal() != wxID_OK || !mWebBrowser)
        return;
    nsCOMPtr<nsIWebBrowserFind> find = do_QueryInterface<nsIWebBrowserFind>(mWebBrowser);
    m_findText = ask.GetValue();
    // An empty entry ends find mode but is still passed to Find.
    m_finding = !m_findText.empty();
    wxLogMessage(wxS("CBrowserView::AskAndFind '%s'"), m_findText);
    if (find) {
        const std::u16string text = StringConv::ToUnicode(m_findText);
        find->Find(text.c_str(), false);
    }
}

// Requires mWebBrowser to be non-null, since it is dereferenced unchecked; both callers ensure
// this. The argument names the parameter ("addhook" or "removehook"), and its value is the chrome
// as drag-drop hooks. The call silently does nothing if the window, command manager or params
// object is unavailable.
void CBrowserView::RunDragDropHookCommand(const char* which) {
    nsCOMPtr<nsIDOMWindow> window;
    mWebBrowser->GetContentDOMWindow(getter_AddRefs(window));
    nsCOMPtr<nsIInterfaceRequestor> requestor =
        do_QueryInterface<nsIInterfaceRequestor>(mWebBrowser);
    nsCOMPtr<nsICommandManager> commands;
    if (requestor)
        requestor->GetInterface(NS_GET_IID(nsICommandManager), commands.StartAssignmentVoid());
    nsCOMPtr<nsICommandParams> params =
        do_CreateInstance<nsICommandParams>("@mozilla.org/embedcomp/command-params;1");
    if (!window || !commands || !params)
        return;
    params->SetISupportsValue(which, static_cast<nsIClipboardDragDropHooks*>(m_chrome));
    commands->DoCommand("cmd_clipboardDragDropHook", params, window);
}

nsresult CBrowserView::DestroyBrowser() {
    if (m_browserDestroyed)
        return NS_OK;
    // The flag is set first, so a re-entrant or later call returns immediately.
    m_browserDestroyed = true;
    wxLogMessage(wxS("CBrowserView::DestroyBrowser: %d"), GetId());
    // The hook is removed while m_chrome is still alive, because the command passes it as the hook
    // object.
    if (m_frame && m_frame->GetHostConfig() && !m_frame->GetHostConfig()->IsDragDropAllowed() &&
        mWebBrowser && m_chrome)
        RunDragDropHookCommand("removehook");
    if (mWebNav) {
        mWebNav->Stop(nsIWebNavigation::STOP_ALL);
        mWebNav = nullptr;
    }
    if (m_chrome) {
        m_chrome->Release();
        m_chrome = nullptr;
    }
    if (mBaseWindow) {
        mBaseWindow->Destroy();
        mBaseWindow = nullptr;
    }
    mWebBrowser = nullptr;
    // With m_frame cleared, a later OnSize logs an error and skips resizing.
    m_frame = nullptr;
    return NS_OK;
}

// Stops loading and destroys the base window but keeps the chrome and browser and leaves
// m_browserDestroyed unset. A later DestroyBrowser therefore still releases them, skipping the
// steps whose members are already null.
void CBrowserView::ReleaseEngine() {
    if (mWebNav) {
        mWebNav->Stop(nsIWebNavigation::STOP_ALL);
        mWebNav = nullptr;
    }
    if (mBaseWindow) {
        mBaseWindow->Destroy();
        mBaseWindow = nullptr;
    }
}

void CBrowserView::LoadURL(const wxString& url) {
    if (!mWebNav)
        return;
    // The UTF-16 buffer lives until LoadURI returns.
    const std::u16string text = StringConv::ToUnicode(url);
    mWebNav->LoadURI(text.c_str(), nsIWebNavigation::LOAD_FLAGS_NONE, nullptr, nullptr, nullptr);
}

// The engine is told only about transitions, so repeated Activate(true) calls activate once. If
// the focus interface is missing, m_active is not updated.
void CBrowserView::Activate(bool active) {
    wxLogMessage(wxS("Activate %s"), active ? wxS("true") : wxS("false"));
    nsCOMPtr<nsIWebBrowserFocus> focus = do_QueryInterface<nsIWebBrowserFocus>(mWebBrowser);
    if (!focus)
        return;
    if (active && !m_active)
        focus->Activate();
    else if (!active && m_active)
        focus->Deactivate();
    m_active = active;
}

void CBrowserView::OnSize(wxSizeEvent& event) {
    wxLogMessage(wxS("OnSize"));
    if (!m_frame) {
        wxLogError(wxS("CBrowserView::OnSize without parent frame detected"));
        event.Skip();
        return;
    }
    const wxSize size = event.GetSize();
    // With sizebrowser, the engine window is made 16 pixels wider than the view, for example
    // 800x600 becomes 816x600.
    if (m_frame->Options().sizebrowser && mBaseWindow)
        mBaseWindow->SetSize(size.x + 16, size.y, true);
    else if (m_frame->FillsFrame() && mBaseWindow)
        mBaseWindow->SetSize(size.x, size.y, true);
    if (m_frame->Options().center && m_frame->IsHosted() && m_frame->GetHostConfig() &&
        !m_frame->FillsFrame())
        CentreBrowser(size, m_frame->GetHostConfig()->GetBrowserWindowRect());
    event.Skip();
}

// Offsets are halved with a shift and clamped at 0. For example, a parent width of 1024 against an
// extent of 800 gives (1024-800)>>1 = 112, while a parent of 700 gives 0.
void CBrowserView::CentreBrowser(const wxSize& parentSize, const wxRect& browserRect) {
    wxLogMessage(
        wxS("CBrowserView::CentreBrowser with parentSize x=%d, y=%d, browserRect={%d,%d,%d,%d}"),
        parentSize.x, parentSize.y, browserRect.x, browserRect.y,
        browserRect.x + browserRect.width - 1, browserRect.y + browserRect.height - 1);
    if (!mBaseWindow)
        return;
    PRInt32 oldX = 0, oldY = 0;
    mBaseWindow->GetPosition(&oldX, &oldY);
    const int ew = browserRect.width - browserRect.x;
    const int eh = browserRect.height - browserRect.y;
    const int newX = parentSize.x > ew ? (parentSize.x - ew) >> 1 : 0;
    const int newY = parentSize.y > eh ? (parentSize.y - eh) >> 1 : 0;
    mBaseWindow->SetPosition(newX, newY);
    // Repainting only on an actual move avoids a refresh on every size event that leaves the
    // position unchanged.
    if (newX != oldX || newY != oldY)
        Refresh(true);
}

// Skip lets other idle handlers run too.
void CBrowserView::OnIdle(wxIdleEvent& event) {
    if (m_eventQueue)
        m_eventQueue->ProcessPendingEvents();
    event.Skip();
}

void CBrowserView::Print() {
    if (nsCOMPtr<nsIPref> prefs = do_GetService<nsIPref>("@mozilla.org/preferences;1")) {
        prefs->SetBoolPref("print.use_native_print_dialog", true);
        prefs->SetBoolPref("print.show_print_progress", false);
    }
    nsCOMPtr<nsIWebBrowserPrint> print = do_QueryInterface<nsIWebBrowserPrint>(mWebBrowser);
    if (!print)
        return;
    auto* dialog = new CPrintProgressDialog(nullptr, mWebBrowser, m_printSettings);
    // m_printing stays true while the modal dialog runs, which makes OnUpdateCommand disable
    // ID_PRINT.
    m_printing = true;
    dialog->DoModal();
    m_printing = false;
    dialog->Destroy();
}

void CBrowserView::PrintPreview(bool on) {
    nsCOMPtr<nsIWebBrowserPrint> print = do_QueryInterface<nsIWebBrowserPrint>(mWebBrowser);
    if (!print)
        return;
    if (on)
        print->PrintPreview(m_printSettings, nullptr, nullptr);
    else
        print->ExitPrintPreview();
}

void CBrowserView::ViewSource() {
    if (!mWebNav)
        return;
    nsCOMPtr<nsIURI> uri;
    char* spec = nullptr;
    // GetSpec allocates the spec, and it is freed with nsMemory::Free right after the conversion
    // below.
    if (NS_FAILED(mWebNav->GetCurrentURI(getter_AddRefs(uri))) || !uri ||
        NS_FAILED(uri->GetSpec(&spec)))
        return;
    const wxString url = wxS("view-source:") + StringConv::FromNarrow(spec);
    nsMemory::Free(spec);
    BrowserFrameOptions params;
    params.chromeFlags = 0x40A;
    params.name = wxS("View source");
    MozillaFacade* facade = MozillaFacade::GetFacade();
    if (!facade)
        return;
    // Falls back to ZeroHost when the facade has no host.
    IMozillaHost* host = facade->GetHost() ? facade->GetHost() : ZeroHost::Get();
    if (CBrowserFrame* frame = facade->CreateNewBrowserFrame(
            wxTheApp ? wxTheApp->GetTopWindow() : nullptr, host, params))
        frame->LoadURL(url);
}

void CBrowserView::OnCommand(wxCommandEvent& event) {
    nsCOMPtr<nsIClipboardCommands> clipboard = do_QueryInterface<nsIClipboardCommands>(mWebBrowser);
    switch (event.GetId()) {
    case CBrowserFrame::ID_BACK:
        if (mWebNav)
            mWebNav->GoBack();
        break;
    case CBrowserFrame::ID_FORWARD:
        if (mWebNav)
            mWebNav->GoForward();
        break;
    case CBrowserFrame::ID_HOME:
        // Home loads the frame's configured url and does nothing when it is empty.
        if (m_frame && !m_frame->Options().url.empty())
            LoadURL(m_frame->Options().url);
        break;
    case CBrowserFrame::ID_RELOAD:
        if (mWebNav)
            mWebNav->Reload(0);
        break;
    case CBrowserFrame::ID_STOP:
        if (mWebNav)
            mWebNav->Stop(nsIWebNavigation::STOP_ALL);
        break;
    case CBrowserFrame::ID_VIEW_SOURCE:
        ViewSource();
        break;
    case CBrowserFrame::ID_CUT:
        if (clipboard)
            clipboard->CutSelection();
        break;
    case CBrowserFrame::ID_COPY:
        if (clipboard)
            clipboard->CopySelection();
        break;
    case CBrowserFrame::ID_PASTE:
        if (clipboard)
            clipboard->Paste();
        break;
    case CBrowserFrame::ID_SELECT_ALL:
        if (clipboard)
            clipboard->SelectAll();
        break;
    case CBrowserFrame::ID_SELECT_NONE:
        if (clipboard)
            clipboard->SelectNone();
        break;
    case CBrowserFrame::ID_PRINT:
        Print();
        break;
    case CBrowserFrame::ID_PRINT_PREVIEW:
        PrintPreview(true);
        break;
    default:
        break;
    }
}

void CBrowserView::OnUpdateCommand(wxUpdateUIEvent& event) {
    nsCOMPtr<nsIClipboardCommands> clipboard = do_QueryInterface<nsIClipboardCommands>(mWebBrowser);
    // can starts false, so a missing navigation or clipboard interface leaves the item disabled.
    PRBool can = false;
    switch (event.GetId()) {
    case CBrowserFrame::ID_BACK:
        if (mWebNav)
            mWebNav->GetCanGoBack(&can);
        event.Enable(can);
        break;
    case CBrowserFrame::ID_FORWARD:
        if (mWebNav)
            mWebNav->GetCanGoForward(&can);
        event.Enable(can);
        break;
    case CBrowserFrame::ID_STOP:
        // Stop stays enabled while m_busy is above zero.
        event.Enable(m_busy > 0);
        break;
    case CBrowserFrame::ID_CUT:
        if (clipboard)
            clipboard->CanCutSelection(&can);
        event.Enable(can);
        break;
    case CBrowserFrame::ID_COPY:
        if (clipboard)
            clipboard->CanCopySelection(&can);
        event.Enable(can);
        break;
    case CBrowserFrame::ID_PASTE:
        if (clipboard)
            clipboard->CanPaste(&can);
        event.Enable(can);
        break;
    case CBrowserFrame::ID_PRINT:
        event.Enable(!m_printing);
        break;
    case CBrowserFrame::ID_HOME:
    case CBrowserFrame::ID_RELOAD:
    case CBrowserFrame::ID_VIEW_SOURCE:
    case CBrowserFrame::ID_SELECT_ALL:
    case CBrowserFrame::ID_SELECT_NONE:
    case CBrowserFrame::ID_PRINT_PREVIEW:
        event.Enable(true);
        break;
    // Ids not handled here keep their current enabled state.
    default:
        break;
    }
}
