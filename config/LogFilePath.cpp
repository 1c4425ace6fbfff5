/*
 * Turns a configured directory and file name into an absolute log file path with "." and ".."
 * folded away, and creates the folder that will hold it. RewriteReferences first swaps HOME and
 * USERPROFILE references for substitutes when those variables are unset. ExpandVariables then
 * replaces %NAME%, ${NAME}, $(NAME) and $NAME references through the injected Lookup, and the
 * Absolute and FoldDots helpers anchor and normalise the result. Rewriting has to run before
 * expansion, because the substitutes are themselves references. The environment and current
 * directory are parameters, and the one-argument overloads bind them to wxGetEnv and wxGetCwd.
 */
#include "config/LogFilePath.h"

#include "config/HostConfig.h"
#include "platform/PlatformInfo.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace {
// Rewrites all three spellings of the one reference, so the later ExpandVariables pass resolves
// them the same way.
void ReplaceAllForms(wxString& text, const wxString& name, const wxString& replacement) {
    text.Replace(wxS("%") + name + wxS("%"), replacement);
    text.Replace(wxS("${") + name + wxS("}"), replacement);
    text.Replace(wxS("$(") + name + wxS(")"), replacement);
}

// Letters, digits and underscore make up a bare $NAME reference, which ends at the first other
// character.
bool IsNameChar(wxUniChar c) {
    return wxIsalnum(c) || c == wxS('_');
}

// Folds "." and ".." of an absolute path; ".." at the root stays at the root.
wxString FoldDots(const wxString& absolute) {
    const wxChar sep = PlatformInfo::PathSeparator();
    // Empty parts from leading, doubled or trailing separators are skipped in the loop below, so
    // "/a//b/" yields "/a/b".
    wxArrayString parts = wxSplit(absolute, sep, 0);
    wxArrayString kept;
    for (const wxString& part : parts) {
        if (part.empty() || part == wxS("."))
            continue;
        if (part == wxS("..")) {
            // A ".." with nothing kept is dropped, so "/a/../../b" returns "/b".
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    wxString result;
    for (const wxString& part : kept)
        result << sep << part;
    // When every part folds away, as in "/..", the lone root separator is returned.
    return result.empty() ? wxString(sep) : result;
}
} // namespace

// The Lookup is called with a null value pointer, so it serves only as an existence test here.
wxString LogFilePath::RewriteReferences(const wxString& directory, const Lookup& environment) {
    wxString d = directory;
    // With HOME unset, its references become %USERPROFILE% and so also fall under the USERPROFILE
    // rule below.
    if (!environment(wxS("HOME"), nullptr))
        ReplaceAllForms(d, wxS("HOME"), wxS("%USERPROFILE%"));
    if (!environment(wxS("USERPROFILE"), nullptr)) {
        const wxChar sep = PlatformInfo::PathSeparator();
        if (environment(wxS("WINDIR"), nullptr) && environment(wxS("USERNAME"), nullptr))
            ReplaceAllForms(d, wxS("USERPROFILE"),
                            wxString(wxS("%WINDIR%")) + sep + wxS("Profiles") + sep +
                                wxS("%USERNAME%"));
        else
            ReplaceAllForms(d, wxS("USERPROFILE"), wxS("%TEMP%"));
    }
    // This literal is replaced by a fixed folder name, not looked up, and before expansion runs.
    d.Replace(wxS("${data.dir}"), wxS("velta"));
    return d;
}

// Single left-to-right pass. A substituted value is appended and never rescanned, so references
// inside a value stay literal.
wxString LogFilePath::ExpandVariables(const wxString& text, const Lookup& environment) {
    wxString out;
    size_t i = 0;
    while (i < text.size()) {
        const wxUniChar c = text[i];
        size_t nameStart = 0, nameEnd = 0, next = 0;
        bool reference = false;
        if (c == wxS('%')) {
            const size_t close = text.find(wxS('%'), i + 1);
            // "%%" (close == i + 1) is not a reference: the first '%' is copied alone and scanning
            // resumes at the second one.
            if (close != wxString::npos && close > i + 1) {
                nameStart = i + 1;
                nameEnd = close;
                next = close + 1;
                reference = true;
            }
        } else if (c == wxS('$') && i + 1 < text.size()) {
            const wxUniChar open = text[i + 1];
            if (open == wxS('{') || open == wxS('(')) {
                const size_t close = text.find(open == wxS('{') ? wxS('}') : wxS(')'), i + 2);
                // An unclosed "${" or "$(" is not a reference, and its '$' is copied as a plain
                // character.
                if (close != wxString::npos) {
                    nameStart = i + 2;
                    nameEnd = close;
                    next = close + 1;
                    reference = true;
                }
            } else if (IsNameChar(open)) {
                size_t end = i + 1;
                while (end < text.size() && IsNameChar(text[end]))
                    ++end;
                nameStart = i + 1;
                nameEnd = end;
                next = end;
                reference = true;
            }
        }
        wxString value;
        if (reference && environment(text.substr(nameStart, nameEnd - nameStart), &value)) {
            out += value;
            i = next;
        } else if (reference) {
            out += text.substr(i, next - i);
            i = next;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

namespace {
// `path` with a leading "~" as the home folder, relative to `currentDirectory`.
wxString Absolute(const wxString& expanded, const LogFilePath::Lookup& environment,
                  const wxString& currentDirectory) {
    const wxChar sep = PlatformInfo::PathSeparator();
    wxString path = expanded;
    // Only "~" alone or "~" followed by a separator means home. When HOME is unset, the "~" stays
    // and the path is then treated as relative.
    if (path.StartsWith(wxS("~")) && (path.size() == 1 || path[1] == sep)) {
        wxString home;
        if (environment(wxS("HOME"), &home))
            path = home + path.Mid(1);
    }
    // Any path not starting with the separator is joined to currentDirectory, and FoldDots later
    // removes any "." or ".." this creates.
    if (!path.StartsWith(wxString(sep)))
        path = currentDirectory + sep + path;
    return path;
}
} // namespace

wxString LogFilePath::Build(const wxString& directory, const wxString& fileName,
                            const Lookup& environment, const wxString& currentDirectory) {
    const wxChar sep = PlatformInfo::PathSeparator();
    wxString path = ExpandVariables(RewriteReferences(directory, environment), environment);
    // An empty expanded directory gets no separator, leaving only the file name, which Absolute
    // then places under currentDirectory.
    if (!path.empty() && path.Last() != sep)
        path += sep;
    path += fileName.empty() ? wxString(wxS("wxHostApp.log")) : fileName;
    path = FoldDots(Absolute(path, environment, currentDirectory));

    // A file directly under the root, such as "/x.log", yields an empty dir, and no folder is
    // created.
    const wxString dir = path.BeforeLast(sep);
    if (!dir.empty() && !wxDirExists(dir)) {
        // wxLogNull silences wxWidgets log output while it is in scope. A Mkdir failure goes
        // unreported, and the path is returned either way.
        wxLogNull quiet;
        wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    }
    return path;
}

wxString LogFilePath::Directory(const wxString& directory, const Lookup& environment,
                                const wxString& currentDirectory) {
    const wxChar sep = PlatformInfo::PathSeparator();
    wxString path =
        Absolute(ExpandVariables(RewriteReferences(directory, environment), environment),
                 environment, currentDirectory);
    // Appending a separator before folding keeps a root-only result. The loop below strips
    // trailing separators but never the lone root.
    path = FoldDots(path + sep);
    while (path.length() > 1 && path.Last() == sep)
        path.RemoveLast();
    if (!wxDirExists(path)) {
        wxLogNull quiet;
        // Creates missing parents as well, with owner-only permissions 0700.
        wxFileName::Mkdir(path, 0700, wxPATH_MKDIR_FULL);
    }
    return path;
}

wxString LogFilePath::Directory(const wxString& directory) {
    const Lookup environment = [](const wxString& name, wxString* value) {
        return wxGetEnv(name, value);
    };
    return Directory(directory, environment, wxGetCwd());
}

// Reads the directory and file name from the config and resolves them against the live process
// environment and working directory.
wxString LogFilePath::Build(const HostConfig& config) {
    const Lookup environment = [](const wxString& name, wxString* value) {
        return wxGetEnv(name, value);
    };
    return Build(config.GetAppDataDirectory(), config.GetLoggingFile(), environment, wxGetCwd());
}

wxString BuildLogFilePath(const HostConfig& config) {
    return LogFilePath::Build(config);
}
