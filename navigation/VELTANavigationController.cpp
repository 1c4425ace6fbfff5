/*
 * Decides, for each navigation the web engine reports, whether it goes ahead, is refused, runs an
 * application command or opens in the desktop's browser. It also sends the shutdown command when
 * stopping. FilterUrl fills a NavigationRequest with defaults and hands it to FilterNavigation,
 * which asks NavigationPolicy::Decide and acts on the returned Decision. Obey carries out the
 * application commands and OpenExternal hands addresses to the desktop's browser.
 */
#include "navigation/VELTANavigationController.h"

#include "config/HostConfig.h"
#include "navigation/MainFrame.h"
#include "navigation/NavigationPolicy.h"
#include "navigation/UrlClassifier.h"
#include "navigation/WebUrl.h"
#include "platform/UiServices.h"

#include <wx/log.h>

bool VELTANavigationController::Start() {
    return NavigationController::Start();
}

bool VELTANavigationController::Stop() {
    if (m_hostConfig && m_MozillaHtmlCtrl) {
        wxString command = m_hostConfig->GetAppCommandShutdown();
        // The command is resolved in place, and only when it is a web URL. Loading it in the page
        // is what delivers the shutdown, and LoadURL's result becomes Stop's result.
        if (WebUrl(command).IsWeb())
            m_hostConfig->ResolveUrl(command); // it may name the server's port
        wxLogMessage(wxS("VELTANavigationController::Stop: the page carries the shutdown "
                         "command %s"),
                     command);
        return m_MozillaHtmlCtrl->LoadURL(command);
    }
    return NavigationController::Stop();
}

bool VELTANavigationController::FilterUrl(const wxString& url) {
    // Without more from the engine: the main frame, showing the application.
    NavigationRequest request;
    request.url = url;
    request.frame = NavigationRequest::Frame::Main;
    if (m_hostConfig) {
        // The page URL is the resolved start URL, so the policy judges the navigation as coming
        // from the application's own page. Without a config the page URL stays empty.
        request.pageUrl = m_hostConfig->GetStartUrl();
        m_hostConfig->ResolveUrl(request.pageUrl);
    }
    return FilterNavigation(request);
}

// Returns false to let the engine load the URL and true when the navigation is handled here
// instead, as the Allow case and the other cases show. The request is taken by reference so that
// decideWithFrame reaches the caller.
bool VELTANavigationController::FilterNavigation(NavigationRequest& request) {
    const wxString& url = request.url;
    wxLogMessage(wxS("VELTANavigationController::FilterUrl %s"), url);
    // Without a host configuration nothing is decided and false is returned, the same answer Allow
    // gives.
    if (!m_hostConfig) {
        wxLogError(wxS("VELTANavigationController::FilterUrl host config == null!"));
        return false;
    }
    const NavigationPolicy::Decision decision = NavigationPolicy::Decide(request, PolicySettings());
    switch (decision.action) {
    case NavigationPolicy::Action::Allow:
        return false;
    case NavigationPolicy::Action::DecideWithFrame:
        request.decideWithFrame = true;
        return true;
    case NavigationPolicy::Action::Refuse:
        // The decision chooses whether a refusal is logged as a warning or as an ordinary message.
        if (decision.warning)
            wxLogWarning(wxS("VELTANavigationController::FilterUrl refused %s: %s"), url,
                         decision.reason);
        else
            wxLogMessage(wxS("VELTANavigationController::FilterUrl refused %s: %s"), url,
                         decision.reason);
        return true;
    case NavigationPolicy::Action::Command:
        wxLogMessage(
            wxS("VELTANavigationController::FilterUrl has detected an internal command --> abort"));
        Obey(decision.command);
        // A command may also carry an address for the desktop's browser. That address is opened
        // only when the decision asks for it and the address is not empty.
        if (decision.alsoOutside && !decision.outside.empty())
            OpenExternal(decision.outside);
        return true;
    case NavigationPolicy::Action::OpenOutside:
        wxLogMessage(wxS("VELTANavigationController::FilterUrl has external Url --> abort"));
        if (decision.formDataDropped)
            wxLogWarning(wxS("VELTANavigationController::FilterUrl a form sent to %s: the "
                             "desktop's browser gets its address alone; the form's data was not "
                             "sent"),
                         url);
        OpenExternal(decision.outside);
        return true;
    }
    // Reached only for an action value that none of the cases names.
    return false;
}

void VELTANavigationController::Obey(UrlClassifier::Command command) {
    switch (command) {
    case UrlClassifier::Command::Fullscreen:
        SetFullScreenMode(true);
        break;
    case UrlClassifier::Command::Windowmode:
        SetFullScreenMode(false);
        break;
    case UrlClassifier::Command::Quit:
        if (m_mainFrame) {
            // Posting queues the close, so the frame closes after the current navigation callback
            // returns rather than inside it. With no main frame, a Quit is dropped.
            wxCloseEvent close(wxEVT_CLOSE_WINDOW, 0);
            close.SetEventObject(m_mainFrame);
            wxPostEvent(m_mainFrame, close);
        }
        break;
    default:
        break;
    }
}

bool VELTANavigationController::CheckRelativeExternalUrls(const wxString& startUrl,
                                                          const wxString& url) {
    wxLogMessage(wxS("CheckRelativeExternalUrls url: %s startUrl %s"), url, startUrl);
    if (!m_hostConfig)
        return false;
    // Returns true only when the matcher returns a non-empty URL; that URL itself is only logged.
    const wxString testUrl = UrlClassifier::MatchingRelativeExternal(
        startUrl, url, m_hostConfig->GetRelativeExternalUrls());
    if (testUrl.empty())
        return false;
    wxLogMessage(wxS("CheckRelativeExternalUrls detected external url: %s testUrl %s"), url,
                 testUrl);
    return true;
}

bool VELTANavigationController::OpenExternal(const wxString& url) {
    return UiServices::Get().OpenInDefaultBrowser(url);
}
