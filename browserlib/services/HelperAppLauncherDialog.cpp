/*
 * Handles the engine's download question by always saving to disk; opening with another program is
 * never offered. Show clears the paths left from any earlier download and asks the launcher to
 * save. It then either hands the chosen and temporary paths to DownloadTracker or reports the
 * download as not chosen. PromptForSaveToFile asks the user through s_chooseFile and fills those
 * two paths, which is how the two methods share state for the download being decided.
 */
#include "browserlib/services/HelperAppLauncherDialog.h"

#include "browserlib/StringConv.h"
#include "browserlib/runtime/engine/EngineView.h"
#include "browserlib/runtime/xpcom/LocalFile.h"
#include "browserlib/runtime/xpcom/nsComponentManager.h"
#include "browserlib/services/CPromptService.h"
#include "browserlib/services/DownloadFolder.h"
#include "browserlib/services/DownloadTracker.h"

#include <wx/filedlg.h>

NS_INTERFACE_MAP_BEGIN(HelperAppLauncherDialog)
NS_INTERFACE_MAP_ENTRY(nsIHelperAppLauncherDialog)
NS_INTERFACE_MAP_ENTRY(nsISupports)
NS_INTERFACE_MAP_END

wxString (*HelperAppLauncherDialog::s_chooseFile)(const wxString&) =
    [](const wxString& defaultName) {
        // A refusal yields the empty path, which PromptForSaveToFile turns into NS_ERROR_FAILURE
        // without any dialog being shown.
        if (CPromptService::RefusesDialogs())
            return wxString(); // the host is closing
        // The dialog opens in the folder DownloadFolder::Find gives and asks before replacing an
        // existing file.
        wxFileDialog dialog(nullptr, wxS("Download"), DownloadFolder::Find(true), defaultName,
                            wxS("*.*"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        // One of the page's dialogs: a quit ends it as cancelled.
        return CPromptService::s_showModal(&dialog) == wxID_OK ? dialog.GetPath() : wxString();
    };

HelperAppLauncherDialog::HelperAppLauncherDialog()
    : m_windowWatcher(do_GetService<nsIWindowWatcher>("@mozilla.org/embedcomp/window-watcher;1")) {}

nsresult HelperAppLauncherDialog::Show(nsIHelperAppLauncher* launcher, nsISupports*) {
    if (!launcher)
        return NS_ERROR_NULL_POINTER;
    // Cleared first so that a path left by an earlier download is never tracked for this one; only
    // PromptForSaveToFile fills them again.
    m_chosen.clear();
    m_temporary.clear();
    const nsresult rv = launcher->SaveToDisk(nullptr, false);
    // The data goes to a file of its own beside the chosen one, which gets
    // the chosen name only once it is complete.
    if (NS_SUCCEEDED(rv) && !m_chosen.empty()) {
        if (EngineDownload* download = launcher->GetEngineDownload())
            DownloadTracker::Track(*download, m_chosen, m_temporary);
    } else if (NS_FAILED(rv)) {
        nsCOMPtr<nsIURI> source;
        launcher->GetSource(getter_AddRefs(source));
        // A failed save is reported with the engine's suggested file name, or with an empty name
        // when the launcher has no engine download.
        DownloadTracker::NotChosen(
            launcher->GetEngineDownload()
                ? wxString::FromUTF8(launcher->GetEngineDownload()->SuggestedFileName())
                : wxString());
    }
    return rv;
}

nsresult HelperAppLauncherDialog::PromptForSaveToFile(nsIHelperAppLauncher*, nsISupports*,
                                                      const PRUnichar* defaultFile,
                                                      const PRUnichar*, nsILocalFile** result) {
    if (!result)
        return NS_ERROR_NULL_POINTER;
    *result = nullptr;
    const wxString path = s_chooseFile(StringConv::FromUnicode(defaultFile));
    if (path.empty())
        return NS_ERROR_FAILURE;
    // The launcher is handed the temporary path, not the chosen one; m_chosen keeps the final name
    // so that Show can pass both to DownloadTracker.
    m_chosen = path;
    m_temporary = DownloadTracker::TemporaryFor(path);
    return NS_NewNativeLocalFile(std::string(m_temporary.fn_str()), false, result);
}
