/*
 * Translates calls from the engine's chrome into actions on one CBrowserFrame and its
 * CBrowserView, and passes navigation news on to the host's navigation listener when one is set.
 * Window geometry, title and visibility are read from or written to the frame itself. Progress and
 * the current address are only stored here, for the header's accessors. New windows are made
 * through MozillaFacade, and a first navigation or a close goes through the frame's own
 * OnStartURIOpen and close logic.
 */
#include "browserlib/frame/BrowserFrameGlueObj.h"

#include "browserlib/api/NavigationRequest.h"
#include "browserlib/frame/WindowPlacement.h"

#include "browserlib/MozillaFacade.h"
#include "browserlib/StringConv.h"
#include "browserlib/api/IHtmlControlNavigationListener.h"
#include "browserlib/api/IMozillaHost.h"
#include "browserlib/frame/CBrowserFrame.h"
#include "browserlib/frame/CBrowserView.h"
#include "browserlib/runtime/xpcom/nsMemory.h"
#include "browserlib/services/CPromptService.h"
#include "config/HostConfig.h"

#include <wx/msgdlg.h>

#include <wx/log.h>

namespace {
// Returns an empty string when the request is null or its name cannot be read. Otherwise it
// converts the engine-allocated name and frees it with nsMemory::Free.
wxString RequestName(nsIRequest* request) {
    char* name = nullptr;
    if (!request || NS_FAILED(request->GetName(&name)))
        return wxString();
    const wxString result = StringConv::FromNarrow(name);
    nsMemory::Free(name);
    return result;
}
} // namespace

// The view's navigation content is cleared before the listener hears of the new navigation, so the
// listener never reads the previous page's content.
void BrowserFrameGlueObj::OnBeforeNavigate(nsIRequest* request) {
    const wxString name = RequestName(request);
    wxLogMessage(wxS("BrowserFrameGlueObj::OnBeforeNavigate: %s"), name);
    m_frame->GetView()->ClearNavigationContent();
    if (IHtmlControlNavigationListener* listener = m_frame->Host()->m_NavigationListener)
        listener->OnBeforeNavigate(name);
}

// The same order as above, for document content: it is cleared first, then the listener's
// OnDocumentComplete gets the request name.
void BrowserFrameGlueObj::OnNavigateComplete(nsIRequest* request) {
    const wxString name = RequestName(request);
    wxLogMessage(wxS("BrowserFrameGlueObj::OnNavigateComplete: %s"), name);
    m_frame->GetView()->ClearDocumentContent();
    if (IHtmlControlNavigationListener* listener = m_frame->Host()->m_NavigationListener)
        listener->OnDocumentComplete(name);
}

void BrowserFrameGlueObj::UpdateStatusBarText(const PRUnichar* text) {
    wxLogMessage(wxS("BrowserFrameGlueObj::UpdateStatusBarText: %s"),
                 StringConv::FromUnicode(text));
}

// Stored as given. CBrowserImpl already clamps the current value to the maximum and turns an
// unknown maximum of 0 into INT_MAX.
void BrowserFrameGlueObj::UpdateProgress(PRInt32 progress, PRInt32 progressMax) {
    m_progress = progress;
    m_progressMax = progressMax;
}

void BrowserFrameGlueObj::UpdateBusyState(PRBool busy) {
    wxLogMessage(wxS("BrowserFrameGlueObj::UpdateBusyState: %s"),
                 busy ? wxS("busy") : wxS("not busy"));
    m_frame->GetView()->SetBusy(busy ? 1 : 0);
}

void BrowserFrameGlueObj::UpdateCurrentURI(nsIURI* uri) {
    wxLogMessage(wxS("BrowserFrameGlueObj::UpdateCurrentURI"));
    char* spec = nullptr;
    if (uri && NS_SUCCEEDED(uri->GetSpec(&spec))) {
        m_currentUri = StringConv::FromNarrow(spec);
        nsMemory::Free(spec);
        wxLogMessage(wxS("BrowserFrameGlueObj::UpdateCurrentURI set to %s"), m_currentUri);
    }
}

void BrowserFrameGlueObj::UpdateSecurityStatus(PRInt32) {
    wxLogMessage(wxS("BrowserFrameGlueObj::UpdateSecurityStatus"));
}

// A null out-pointer fails before anything else. `*webBrowser` is set to null first, so every
// later failure leaves the caller with null. The new frame is parented to this frame. Without a
// facade host it gets ZeroHost. On success the browser is AddRef'd, so the caller holds its own
// reference.
PRBool BrowserFrameGlueObj::CreateNewBrowserFrame(PRUint32 chromeMask, PRInt32 x, PRInt32 y,
                                                  PRInt32 cx, PRInt32 cy,
                                                  nsIWebBrowser** webBrowser) {
    if (!webBrowser)
        return false;
    wxLogMessage(wxS("BrowserFrameGlueObj::CreateNewBrowserFrame"));
    *webBrowser = nullptr;
    MozillaFacade* facade = MozillaFacade::GetFacade();
    if (!facade)
        return false;
    BrowserFrameOptions params(chromeMask, x, y, cy, cx);
    params.name = wxS("New window");
    IMozillaHost* host = facade->GetHost() ? facade->GetHost() : ZeroHost::Get();
    CBrowserFrame* frame = facade->CreateNewBrowserFrame(m_frame, host, params);
    if (!frame || !frame->GetView()->GetWebBrowser())
        return false;
    *webBrowser = frame->GetView()->GetWebBrowser();
    (*webBrowser)->AddRef();
    return true;
}

// The engine is released before the close. Close(false) can be vetoed, so CBrowserFrame::OnClose
// may first ask the page whether it may go, unless the page already agreed or the frame is
// closing.
void BrowserFrameGlueObj::DestroyBrowserFrame() {
    wxLogMessage(wxS("BrowserFrameGlueObj::DestroyBrowserFrame"));
    m_frame->GetView()->ReleaseEngine();
    m_frame->Close(false);
}

// `*title` is left untouched when the pointer is null or the frame's title is empty.
void BrowserFrameGlueObj::GetBrowserFrameTitle(PRUnichar** title) {
    wxLogMessage(wxS("BrowserFrameGlueObj::GetBrowserFrameTitle"));
    const wxString current = m_frame->GetTitle();
    if (title && !current.empty())
        *title = StringConv::NewUnicode(current);
}

// A null title is logged as empty but leaves the frame's title as it was. An empty, non-null title
// does clear it.
void BrowserFrameGlueObj::SetBrowserFrameTitle(const PRUnichar* title) {
    const wxString text = title ? StringConv::FromUnicode(title) : wxString();
    wxLogMessage(wxS("BrowserFrameGlueObj::SetBrowserFrameTitle: %s"), text);
    if (title)
        m_frame->SetTitle(text);
}

void BrowserFrameGlueObj::GetBrowserFramePosition(PRInt32* x, PRInt32* y) {
    const wxPoint p = m_frame->GetPosition();
    wxLogMessage(wxS("BrowserFrameGlueObj::GetBrowserFramePosition: %d , %d"), p.x, p.y);
    if (x)
        *x = p.x;
    if (y)
        *y = p.y;
}

void BrowserFrameGlueObj::SetBrowserFramePosition(PRInt32 x, PRInt32 y) {
    wxLogMessage(wxS("BrowserFrameGlueObj::SetBrowserFramePosition: %d, %d"), x, y);
    m_frame->Move(x, y);
}

void BrowserFrameGlueObj::GetBrowserFrameSize(PRInt32* cx, PRInt32* cy) {
    const wxSize s = m_frame->GetSize();
    wxLogMessage(wxS("BrowserFrameGlueObj::GetBrowserFrameSize: %d, %d"), s.x, s.y);
    if (cx)
        *cx = s.x;
    if (cy)
        *cy = s.y;
}

// Keeps the frame's current position and takes only the new outer size. The frame gets whatever
// WindowPlacement::Fitted returns for that rectangle and the work area around it.
void BrowserFrameGlueObj::SetBrowserFrameSize(PRInt32 cx, PRInt32 cy) {
    wxLogMessage(wxS("BrowserFrameGlueObj::SetBrowserFrameSize: %d , %d"), cx, cy);
    const wxRect asked(m_frame->GetPosition(), wxSize(cx, cy));
    m_frame->SetSize(WindowPlacement::Fitted(asked, WindowPlacement::WorkAreaAround(asked)));
}

void BrowserFrameGlueObj::GetBrowserFramePositionAndSize(PRInt32* x, PRInt32* y, PRInt32* cx,
                                                         PRInt32* cy) {
    const wxRect r = m_frame->GetRect();
    wxLogMessage(
        wxS("BrowserFrameGlueObj::GetBrowserFramePositionAndSize: x=%d, y=%d, dx=%d, dy=%d"), r.x,
        r.y, r.width, r.height);
    if (x)
        *x = r.x;
    if (y)
        *y = r.y;
    if (cx)
        *cx = r.width;
    if (cy)
        *cy = r.height;
}

// The repaint flag is ignored. The asked rectangle goes through the same WindowPlacement fitting
// as a size-only change.
void BrowserFrameGlueObj::SetBrowserFramePositionAndSize(PRInt32 x, PRInt32 y, PRInt32 cx,
                                                         PRInt32 cy, PRBool) {
    wxLogMessage(
        wxS("BrowserFrameGlueObj::SetBrowserFramePositionAndSize: x=%d, y=%d, dx=%d, dy=%d"), x, y,
        cx, cy);
    const wxRect asked(x, y, cx, cy);
    m_frame->SetSize(WindowPlacement::Fitted(asked, WindowPlacement::WorkAreaAround(asked)));
}

// Ignored until the frame's first navigation is decided, because CBrowserFrame::OnStartURIOpen
// then shows the window or destroys it. Also ignored once the frame is closing, so a dying window
// does not reappear.
void BrowserFrameGlueObj::ShowBrowserFrame(PRBool show) {
    wxLogMessage(wxS("BrowserFrameGlueObj::ShowBrowserFrame: %s"),
                 show ? wxS("true") : wxS("false"));
    if (!m_frame->IsFirstNavigationPending() && !m_frame->IsClosing())
        m_frame->Show(show);
}

void BrowserFrameGlueObj::SetFocus() {}

// The same value is written to `*visible` (when given) and returned.
PRBool BrowserFrameGlueObj::GetBrowserFrameVisibility(PRBool* visible) {
    wxLogMessage(wxS("BrowserFrameGlueObj::GetBrowserFrameVisibility"));
    const bool shown = m_frame->IsShown();
    if (visible)
        *visible = shown;
    return shown;
}

void BrowserFrameGlueObj::ShowContextMenu(PRUint32, nsIDOMNode*) {}

wxWindow* BrowserFrameGlueObj::GetBrowserFrameNativeWnd() {
    wxLogMessage(wxS("BrowserFrameGlueObj::GetBrowserFrameNativeWnd"));
    return m_frame;
}

// Forwards only when a frame is set, and CBrowserFrame reports to the host only for the hosted
// window.
void BrowserFrameGlueObj::RendererEndedAtClose() {
    if (m_frame)
        m_frame->RendererEndedAtClose();
}

void BrowserFrameGlueObj::CloseDuringDialog() {
    if (m_frame)
        m_frame->CloseDuringDialog();
}

// German text is picked when the host config's UI language is "de" in any case. Every other
// language, or no config, gets English. The message box is parented to this frame, and only a Yes
// answer returns true.
bool BrowserFrameGlueObj::AskReloadAfterCrashes() {
    HostConfig* config = m_frame->GetHostConfig();
    const bool german = config && config->GetUILanguage().Lower() == wxS("de");
    const wxString text =
        german ? wxString(L"Die Seite ist mehrmals kurz nacheinander abgestürzt.\n\nNeu laden? "
                          L"(Nein beendet das Programm.)")
               : wxString(wxS("The page has crashed several times in a short while.\n\nReload "
                              "it? (No quits the program.)"));
    const int answer = CPromptService::s_messageBox(
        text, german ? wxString(wxS("Fehler")) : wxString(wxS("Error")), wxYES_NO | wxICON_ERROR,
        m_frame);
    wxLogMessage(wxS("BrowserFrameGlueObj::AskReloadAfterCrashes: %s"),
                 answer == wxYES ? wxS("reload") : wxS("quit"));
    return answer == wxYES;
}

// False when the frame has no view, so the key goes back to the page.
bool BrowserFrameGlueObj::OnBrowserKey(const wxString& name, PRUint32 modifiers) {
    CBrowserView* view = m_frame->GetView();
    return view && view->OnBrowserKey(name, modifiers);
}

// The frame may rewrite `request.frame` to Main for a new window's first address. It may destroy
// itself when that first address is aborted, so nothing of the frame should be used after this
// returns true.
PRBool BrowserFrameGlueObj::OnStartURIOpen(NavigationRequest& request) {
    wxLogMessage(wxS("BrowserFrameGlueObj::OnStartURIOpen: %s"), request.url);
    return m_frame->OnStartURIOpen(request);
}
