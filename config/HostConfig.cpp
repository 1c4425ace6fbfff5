/*
 * Turns the XmlConfig document into typed host settings. Load and LoadQuietly both read the file
 * and finish in LoadValues: the first tells the user through the fatal error when reading fails,
 * and the second returns the reason instead. LoadValues copies each configuration key into its
 * field, and numeric attributes change their field only when they parse above zero, so defaults
 * from the header and constructor survive. Save writes back only the fullscreen flag and the main
 * window rectangle. ResolveUrl, ParseRestart, ClampedCheckInterval and EnsureTrailingSeparator
 * normalise single values for the rest of the host.
 */
#include "config/HostConfig.h"

#include "config/ConfigFindings.h"
#include "config/XmlDocumentReader.h"
#include "host/FatalError.h"
#include "host/UserMessages.h"
#include "platform/PlatformInfo.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/log.h>

#include <algorithm>

namespace {
// The class attribute that every key of the host is looked up under.
const wxString kClass = wxS("configuration");

// Only the word true, in any case and without surrounding blanks, counts. This is stricter than
// the enable checks of SpellChecking and Sandbox, which trim and accept anything but false.
bool IsTrue(const wxString& value) {
    return value.Lower() == wxS("true");
}

// The field changes only when the text parses above zero, so "0" or an absent attribute keeps the
// current value.
void ReadNumber(const wxXmlNode* node, const char* attribute, unsigned& field) {
    const unsigned long value = XmlConfig::ParseUnsigned(node->GetAttribute(attribute));
    if (value > 0)
        field = static_cast<unsigned>(value);
}
} // namespace

// For example, 20 becomes 50 and 5000 becomes 1000, each with a warning, while 300 is returned
// unchanged with no log.
unsigned HostConfig::ClampedCheckInterval(unsigned requestedMs) {
    // Faster than 50 ms would only keep the loop busy; slower than the
    // one second of the default would wait longer than any host before.
    const unsigned clamped = std::min(1000u, std::max(50u, requestedMs));
    if (clamped != requestedMs)
        wxLogWarning(wxS("HostConfig::Load ServerUrl intervalMS=\"%u\" is outside 50 to 1000: %u"),
                     requestedMs, clamped);
    return clamped;
}

// The default data folder is the working directory, written with its trailing separator.
HostConfig::HostConfig() : m_bgColor(wxS("BLACK")) {
    m_appDataDirectory = wxS(".");
    // Not the virtual call: this object is not complete yet.
    HostConfig::EnsureTrailingSeparator(m_appDataDirectory);
}

HostConfig::~HostConfig() = default;

bool HostConfig::Load() {
    if (!XmlConfig::Load()) {
        wxLogError(wxS("HostConfig::Load: Could not read host configuration!"));
        // The message language comes from m_uiLanguage as an earlier load left it, because
        // LoadValues has not read this file yet.
        ShowFatalError(UserMessages::FatalCaption(m_uiLanguage),
                       UserMessages::Pick(m_uiLanguage,
                                          wxS("Die Datei zur Programmkonfiguration konnte nicht "
                                              "gelesen werden."),
                                          wxS("Could not read the configuration file.")),
                       GetLoadError());
    }
    return LoadValues();
}

bool HostConfig::LoadQuietly(wxString* error) {
    // This changes the whole process's working directory, so that a relative m_fileName and the
    // later relative paths resolve against m_workDir.
    if (!m_workDir.empty())
        wxSetWorkingDirectory(m_workDir);
    // Tested separately so a missing file gives the reason "no such file" instead of a parser
    // error; error must point to a string.
    if (!wxFileName::FileExists(m_fileName)) {
        *error = wxS("no such file");
        return false;
    }
    if (!XmlDocumentReader::ReadFile(m_fileName, m_document, error))
        return false;
    return LoadValues();
}

bool HostConfig::LoadValues() {
    ReadValue(wxS("StartUrl"), kClass, m_startUrl);
    ReadValue(wxS("TempDirectory"), kClass, m_tempDirectory);
    ReadValue(wxS("JavaHomeDirectory"), kClass, m_javaHomeDirectory);
    ReadValue(wxS("PathEnvVar"), kClass, m_pathEnvVar);
    ReadValue(wxS("SplashScreenStart"), kClass, m_splashScreenStart);
    ReadValue(wxS("SplashScreenEnd"), kClass, m_splashScreenEnd);
    ReadValue(wxS("ServerDirectory"), kClass, m_serverDirectory);
    ReadValue(wxS("ServerStartCommand"), kClass, m_serverStartCommand);
    {
        // Read as text and parsed here, so a value of 0 or an absent key keeps the current limit.
        // Larger values are capped, so 5000 becomes 1000.
        wxString most;
        ReadValue(wxS("MaxWindows"), kClass, most);
        const unsigned long parsed = XmlConfig::ParseUnsigned(most);
        if (parsed > 0)
            m_maxWindows = static_cast<unsigned>(std::min(parsed, 1000UL));
    }
    if (const wxXmlNode* node = FindKey(wxS("ServerStartCommand"), kClass)) {
        // A missing restart attribute counts as ask, and an unrecognised word also falls back to
        // Ask; ConfigFindings reports that word.
        const Restart restart = ParseRestart(node->GetAttribute(wxS("restart"), wxS("ask")));
        m_serverRestart = restart == Restart::Unknown ? Restart::Ask : restart;
    }
    ReadValue(wxS("ServerEnvironment"), kClass, m_serverEnvironment);
    ReadValue(wxS("ServerUrl"), kClass, m_serverUrl);
    ReadValue(wxS("CommandPrefix"), kClass, m_commandPrefix);
    ReadValue(wxS("AppCommandShutdown"), kClass, m_appCommandShutdown);
    ReadValue(wxS("BGColor"), kClass, m_bgColor);
    ReadValue(wxS("IconUrl"), kClass, m_iconUrl);
    ReadValue(wxS("ClassPath"), kClass, m_classPath);
    ReadValue(wxS("RelativeExternalUrls"), kClass, m_relativeExternalUrls);
    ReadValue(wxS("UILanguage"), kClass, m_uiLanguage);
    ReadValue(wxS("AppDataDirectory"), kClass, m_appDataDirectory);
    ReadValue(wxS("BrowserDataDirectory"), kClass, m_browserDataDirectory);
    ReadValue(wxS("OpenUrl"), kClass, m_openUrl);
    ReadValue(wxS("UrlSchemes"), kClass, m_urlSchemes);
    ReadValue(wxS("ServerCertificate"), kClass, m_serverCertificate);
    ReadValue(wxS("SignInOrigins"), kClass, m_signInOrigins);
    if (const wxXmlNode* node = FindKey(wxS("Inspector"), kClass))
        m_inspector = IsTrue(node->GetAttribute(wxS("enable")));
    // Spell checking stays on unless enable reads false after trimming, so a missing attribute,
    // being empty, leaves it on.
    if (const wxXmlNode* node = FindKey(wxS("SpellChecking"), kClass)) {
        m_spellChecking =
            node->GetAttribute(wxS("enable")).Lower().Trim().Trim(false) != wxS("false");
        m_spellCheckingLanguages = node->GetAttribute(wxS("languages"));
    }
    if (const wxXmlNode* node = FindKey(wxS("Sandbox"), kClass))
        m_sandbox = node->GetAttribute(wxS("enable")).Lower().Trim().Trim(false) != wxS("false");
    // Runs after AppDataDirectory is read, so a configured folder also ends in a separator; here
    // the virtual call is wanted.
    EnsureTrailingSeparator(m_appDataDirectory);

    ReadRect(wxS("MainWindowRect"), kClass, m_mainWindowRect);
    ReadRect(wxS("BrowserWindowRect"), kClass, m_browserWindowRect);
    ReadRect(wxS("SplashWindowRect"), kClass, m_splashWindowRect);

    if (const wxXmlNode* node = FindKey(wxS("MainWindowMode"), kClass)) {
        m_fullscreen = IsTrue(node->GetAttribute(wxS("fullscreen")));
        m_mainWindowCenter = IsTrue(node->GetAttribute(wxS("center")));
        m_rememberWindow = IsTrue(node->GetAttribute(wxS("remember")));
        m_keepResolution = IsTrue(node->GetAttribute(wxS("keepresolution")));
        // browserkeys stays on unless it is exactly false in any case. An unknown contextmenu
        // leaves the previous value and only logs, and an empty one changes nothing silently.
        m_browserKeys = node->GetAttribute(wxS("browserkeys")).Lower() != wxS("false");
        const wxString menu = node->GetAttribute(wxS("contextmenu")).Lower();
        if (menu == wxS("engine") || menu == wxS("application") || menu == wxS("none"))
            m_contextMenu = menu;
        else if (!menu.empty())
            wxLogWarning(wxS("HostConfig::Load MainWindowMode contextmenu=\"%s\" is none of "
                             "engine, application, none: application"),
                         menu);
        ReadNumber(node, "refreshDelayMS", m_refreshDelayMS);
    }
    if (const wxXmlNode* node = FindKey(wxS("ServerUrl"), kClass)) {
        unsigned interval = 0;
        ReadNumber(node, "intervalMS", interval);
        // The clamp applies only to a positive interval; otherwise the one-second default or the
        // earlier value stays.
        if (interval > 0)
            m_statusCheckIntervalMS = ClampedCheckInterval(interval);
    }
    if (const wxXmlNode* node = FindKey(wxS("ServerPort"), kClass))
        ReadNumber(node, "baseport", m_basePort);
    if (const wxXmlNode* node = FindKey(wxS("StartUrl"), kClass)) {
        ReadNumber(node, "timeout", m_startTimeout);
        m_useExternalBrowser =
            node->GetAttribute(wxS("useexternalbrowserforexternalurls")).Lower() != wxS("false");
    }
    if (const wxXmlNode* node = FindKey(wxS("Resize"), kClass)) {
        m_resize.enable = IsTrue(node->GetAttribute(wxS("enable")));
        m_resize.sizebrowser = IsTrue(node->GetAttribute(wxS("sizebrowser")));
        m_resize.center = IsTrue(node->GetAttribute(wxS("center")));
        m_resize.scrollbar = IsTrue(node->GetAttribute(wxS("scrollbar")));
    }
    // Cleared before refilling so that a reload drops kinds no longer in the file. Names and
    // values are lowercased, so Camera="Allow" is stored as camera -> allow.
    m_permissions.clear();
    if (const wxXmlNode* node = FindKey(wxS("Permissions"), kClass))
        for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
            if (a->GetName() != wxS("name") && a->GetName() != wxS("class"))
                m_permissions[a->GetName().Lower()] = a->GetValue().Lower();
    if (const wxXmlNode* node = FindKey(wxS("Logging"), kClass)) {
        m_loggingEnable = IsTrue(node->GetAttribute(wxS("enable")));
        // Missing attributes fall back to wxHostApp.log and warning. When the key is absent, all
        // three fields keep their earlier values.
        m_loggingFile = node->GetAttribute(wxS("file"), wxS("wxHostApp.log"));
        m_loggingLevel = node->GetAttribute(wxS("level"), wxS("warning"));
    }
    return true;
}

bool HostConfig::Save() {
    WriteAttribute(wxS("MainWindowMode"), kClass, wxS("fullscreen"),
                   m_fullscreen ? wxS("true") : wxS("false"));
    WriteRect(wxS("MainWindowRect"), kClass, m_mainWindowRect);
    return XmlConfig::Save();
}

void HostConfig::ResolveUrl(wxString& url) {
    if (url.empty())
        return;
    wxString probe = url;
    probe.Trim(false);
    probe.MakeLower();
    for (const char* scheme : {"http:", "https:", "file:", "about:"}) {
        if (probe.StartsWith(scheme))
            return;
    }
    wxFileName path(url);
    path.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    url = wxFileSystem::FileNameToURL(path);
}

HostConfig::Restart HostConfig::ParseRestart(const wxString& value) {
    // Trimmed at both ends and lowercased, so " Never " gives Never, while an empty value gives
    // Unknown.
    const wxString lower = value.Lower().Trim().Trim(false);
    if (lower == wxS("ask"))
        return Restart::Ask;
    if (lower == wxS("auto"))
        return Restart::Auto;
    if (lower == wxS("never"))
        return Restart::Never;
    return Restart::Unknown;
}

void HostConfig::EnsureTrailingSeparator(wxString& path) {
    // An empty path stays empty rather than becoming a lone separator.
    if (!path.empty() && path.Last() != PlatformInfo::PathSeparator())
        path += PlatformInfo::PathSeparator();
}
