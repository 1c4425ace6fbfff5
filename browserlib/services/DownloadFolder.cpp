/*
 * Finds the folder downloads go to. Named reads XDG_DOWNLOAD_DIR from a user-dirs.dirs text. Find
 * reads that file from the configuration folder and falls back to the environment variable,
 * optionally makes the folder, and returns the home folder when the one named does not exist.
 */
#include "browserlib/services/DownloadFolder.h"

#include <wx/arrstr.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

wxString DownloadFolder::Named(const wxString& userDirs, const wxString& home,
                               const wxString& fromEnvironment) {
    wxString named;
    wxStringTokenizer lines(userDirs, wxS("\n"));
    while (lines.HasMoreTokens()) {
        // Trimmed at both ends; StartsWith with a rest argument leaves only the value after the
        // key.
        wxString line = lines.GetNextToken().Trim(false).Trim();
        if (!line.StartsWith(wxS("XDG_DOWNLOAD_DIR="), &line))
            continue;
        // A shell assignment: "$HOME/Downloads" or an absolute path, quoted.
        if (line.size() >= 2 && line.StartsWith(wxS("\"")) && line.EndsWith(wxS("\"")))
            line = line.Mid(1, line.size() - 2);
        // With home /home/u, "$HOME/Dl" becomes /home/u/Dl.
        if (line.StartsWith(wxS("$HOME"), &line))
            line = home + line;
        named = line; // the last assignment wins, as in the shell
    }
    // No assignment, or an empty one, falls back to `fromEnvironment`, which may itself be empty.
    return named.empty() ? fromEnvironment : named;
}

wxString DownloadFolder::Find(bool create) {
    wxString home;
    // An unset or empty HOME falls back to wxGetHomeDir.
    if (!wxGetEnv(wxS("HOME"), &home) || home.empty())
        home = wxGetHomeDir();
    wxString config;
    if (!wxGetEnv(wxS("XDG_CONFIG_HOME"), &config) || config.empty())
        config = home + wxS("/.config");
    wxString text, environment;
    wxFFile file;
    const wxString path = config + wxS("/user-dirs.dirs");
    // A missing or unreadable file leaves the text empty, so the environment decides.
    if (wxFileExists(path) && file.Open(path, "rb"))
        file.ReadAll(&text);
    wxGetEnv(wxS("XDG_DOWNLOAD_DIR"), &environment);
    wxString named = Named(text, home, environment);
    // Where the desktop names none, the folder browsers use.
    if (named.empty() && create)
        named = home + wxS("/Downloads");
    if (create && !named.empty() && !wxDirExists(named) && wxMkdir(named, 0700))
        wxLogMessage(wxS("DownloadFolder: %s made for the downloads"), named);
    // The folder is returned only when it exists; otherwise the home folder is.
    return !named.empty() && wxDirExists(named) ? named : home;
}
