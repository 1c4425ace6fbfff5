/*
 * Implements wxHtmlCtrl's static entry points. Most settings are forwarded to the selected
 * EngineBackend with strings converted to UTF-8, and cookie hosts and routed schemes are
 * lowercased first. Start, stop, browser creation, the close round and the frame list go through
 * MozillaFacade. OnInit enables page dialogs, clears the closing mark that EndPageDialogs sets,
 * and creates the facade; OnExit cancels downloads before the facade shuts down and is deleted.
 */
#include "browserlib/api/wxHtmlCtrl.h"
#include "browserlib/runtime/WebBrowser.h"

#include "browserlib/MozillaFacade.h"
#include "browserlib/api/BrowserFrameOptions.h"
#include "browserlib/api/IMozillaHost.h"
#include "browserlib/frame/CBrowserFrame.h"
#include "browserlib/frame/WindowPlacement.h"
#include "browserlib/profile/winEmbedFileLocProvider.h"
#include "browserlib/runtime/engine/EngineBackend.h"
#include "browserlib/services/CPromptService.h"
#include "browserlib/services/DownloadTracker.h"
#include "config/HostConfig.h"

#include <wx/app.h>
#include <wx/log.h>

// One ZeroHost for the whole process, made on the first call; every caller gets the same pointer.
ZeroHost* ZeroHost::Get() {
    static ZeroHost host;
    return &host;
}

void wxHtmlCtrl::SetProfileRoot(const wxString& directory) {
    // fn_str converts to the platform's file-name encoding, not to UTF-8 as the other setters do.
    winEmbedFileLocProvider::SetProfileRoot(std::string(directory.fn_str()));
}

int wxHtmlCtrl::EndPageDialogs() {
    // The closing flag is set before downloads are cancelled and dialogs ended. Downloads are
    // cancelled without asking, unlike in AskEveryPageToClose, and the result is the count that
    // EndAllDialogs returns.
    WebBrowser::SetEmbedderClosing(true);
    // A quit the user did not answer for (a signal) does not ask: what runs ends.
    DownloadTracker::CancelAll(wxS("the host closes"));
    return CPromptService::EndAllDialogs();
}

int wxHtmlCtrl::OpenPageDialogs() {
    return CPromptService::OpenDialogCount();
}

void wxHtmlCtrl::RouteScheme(const wxString& scheme) {
    // The engine always receives the scheme in lower case.
    EngineBackend::Get().RouteScheme(std::string(scheme.Lower().utf8_str()));
}

void wxHtmlCtrl::Prewarm() {
    // Works only once the facade exists, after a successful OnInit or browser creation; before
    // that it does nothing.
    if (MozillaFacade::Existing())
        EngineBackend::Get().Prewarm();
}

void wxHtmlCtrl::AddSessionCookie(const wxString& host, const wxString& name, const wxString& value,
                                  bool navigations) {
    // Only the host is lowercased; name and value keep their case.
    EngineBackend::Get().AddSessionCookie(std::string(host.Lower().utf8_str()),
                                          std::string(name.utf8_str()),
                                          std::string(value.utf8_str()), navigations);
}

void wxHtmlCtrl::KeepDocumentsTo(const std::vector<DocumentRule>& rules) {
    EngineBackend::Get().SetDocumentRules(rules);
}

void wxHtmlCtrl::SetInterfaceLanguage(const wxString& language) {
    EngineBackend::Get().SetInterfaceLanguage(std::string(language.utf8_str()));
}

void wxHtmlCtrl::SetPermissions(const PermissionSettings& settings) {
    EngineBackend::Get().SetPermissions(settings);
}

wxString wxHtmlCtrl::EngineVersion() {
    return wxString::FromUTF8(EngineLibraryVersions().first.c_str());
}

wxString wxHtmlCtrl::ToolkitVersion() {
    return wxString::FromUTF8(EngineLibraryVersions().second.c_str());
}

void wxHtmlCtrl::SetInspector(bool enabled) {
    EngineBackend::Get().SetInspector(enabled);
}

void wxHtmlCtrl::SetSpellChecking(bool enabled, const wxString& languages) {
    std::vector<std::string> names;
    // Splits at commas with no escape character, trims each name and drops empty ones: " de_DE,
    // ,en_US" gives de_DE and en_US, and an empty string passes an empty list.
    for (const wxString& name : wxSplit(languages, wxS(','), wxS('\0'))) {
        const wxString trimmed = name.Strip(wxString::both);
        if (!trimmed.empty())
            names.push_back(std::string(trimmed.utf8_str()));
    }
    EngineBackend::Get().SetSpellChecking(enabled, names);
}

void wxHtmlCtrl::LogConsoleOf(const wxArrayString& urls) {
    std::vector<std::string> list;
    for (const wxString& url : urls)
        list.push_back(std::string(url.utf8_str()));
    EngineBackend::Get().SetConsoleOrigins(list);
}

void wxHtmlCtrl::SetSandbox(bool confined) {
    EngineBackend::Get().SetSandbox(confined);
}

void wxHtmlCtrl::TrustCertificate(const wxString& host, const std::string& pem) {
    EngineBackend::Get().TrustCertificate(std::string(host.utf8_str()), pem);
}

// Allows dialogs again and clears the closing flag an earlier EndPageDialogs may have set, sends
// engine warnings to the wx log, then starts the facade; returns false if it cannot start.
bool wxHtmlCtrl::OnInit() {
    CPromptService::AllowDialogs();
    EngineBackend::s_warn = [](const std::string& text) {
        wxLogWarning(wxS("%s"), wxString::FromUTF8(text.c_str()));
    };
    WebBrowser::SetEmbedderClosing(false);
    return MozillaFacade::GetFacade() != nullptr;
}

bool wxHtmlCtrl::OnExit() {
    // Downloads are cancelled even when no facade exists, and false is returned then. Otherwise
    // the result is the facade's OnExit, after which the facade is deleted.
    DownloadTracker::CancelAll(wxS("the host ends"));
    MozillaFacade* facade = MozillaFacade::Existing();
    if (!facade)
        return false;
    const bool result = facade->OnExit();
    MozillaFacade::DeleteFacade();
    return result;
}

wxHtmlCtrl* wxHtmlCtrl::createHostedBrowser(wxApp* app, wxWindow* parent, const wxString& name,
                                            HostConfig* config, IMozillaHost* host) {
    MozillaFacade* facade = MozillaFacade::GetFacade();
    if (!facade)
        return nullptr;
    facade->SetHostConfig(config);
    BrowserFrameOptions params;
    params.name = name;
    // Without a config the frame keeps the options' default geometry. A configured rectangle whose
    // width or height is zero or negative is replaced by the default size, centred in the work
    // area around the configured point.
    if (config) {
        wxRect rect = config->GetMainWindowRect();
        if (rect.width <= 0 || rect.height <= 0) {
            // No size configured: a window the user can see, in the middle.
            const wxRect area = WindowPlacement::WorkAreaAround(wxRect(rect.x, rect.y, 1, 1));
            rect = WindowPlacement::Centred(WindowPlacement::DefaultSize(area), area);
            wxLogMessage(wxS("wxHtmlCtrl::createHostedBrowser no window size configured: %dx%d"),
                         rect.width, rect.height);
        }
        params.x = rect.x;
        params.y = rect.y;
        params.width = rect.width;
        params.height = rect.height;
        const HostConfig::ResizeOptions& resize = config->GetResizeOptions();
        params.resizable = resize.enable;
        params.sizebrowser = resize.sizebrowser;
        params.center = resize.center;
        params.scrollbar = resize.scrollbar;
    }
    // With a parent, a hosted frame is made under it; without one, a new frame is made under the
    // app's top window. The result is null on failure.
    CBrowserFrame* frame =
        parent ? facade->CreateHostedBrowserFrame(parent, host, params)
               : facade->CreateNewBrowserFrame(app ? app->GetTopWindow() : nullptr, host, params);
    return frame;
}

wxHtmlCtrl* wxHtmlCtrl::createEmbeddedBrowser(wxApp*, wxWindow* parent, const wxString&,
                                              HostConfig*, IMozillaHost* host) {
    // The parent is checked before the facade is started, so a missing parent does not start the
    // runtime.
    if (!parent) {
        wxLogError(wxS("wxHtmlCtrl::createEmbeddedBrowser: No parent window! Cannot embed."));
        return nullptr;
    }
    MozillaFacade* facade = MozillaFacade::GetFacade();
    BrowserFrameOptions params;
    return facade ? facade->CreateEmbeddedBrowserFrame(parent, host, params) : nullptr;
}

void wxHtmlCtrl::AskEveryPageToClose(std::function<void(bool mayClose)> done) {
    // Without a facade there are no pages to ask, so done hears true at once.
    if (MozillaFacade* facade = MozillaFacade::Existing())
        facade->AskEveryPageToClose(std::move(done));
    else
        done(true);
}

const BrowserFrameList& wxHtmlCtrl::GetFrameList() {
    // The static empty list gives callers a valid reference even when no facade exists.
    static const BrowserFrameList empty;
    MozillaFacade* facade = MozillaFacade::Existing();
    return facade ? facade->Frames() : empty;
}
