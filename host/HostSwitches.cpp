/*
 * Keeps four process-wide on/off switches in file-local flags: the command line turns them on at
 * start, and any code reads them by name through IsSet. Set only ever turns a flag on; ResetAll is
 * the only way back to off.
 */
#include "host/HostSwitches.h"

namespace {
bool s_ignoreServerTerminate = false;
bool s_noServer = false;
bool s_noRedirect = false;
bool s_inspect = false;

// Maps a switch name to its flag. An unknown name gives null, so IsSet reports false for it and
// Set leaves everything as it was.
bool* Flag(const wxString& name) {
    if (name == wxS("ignore_server_terminate"))
        return &s_ignoreServerTerminate;
    if (name == wxS("no_server"))
        return &s_noServer;
    if (name == wxS("no_redirect"))
        return &s_noRedirect;
    if (name == wxS("inspect"))
        return &s_inspect;
    return nullptr;
}
} // namespace

bool HostSwitches::IsSet(const wxString& name) {
    const bool* flag = Flag(name);
    return flag && *flag;
}

void HostSwitches::Set(const wxString& name) {
    if (bool* flag = Flag(name))
        *flag = true;
}

void HostSwitches::ResetAll() {
    s_ignoreServerTerminate = s_noServer = s_noRedirect = s_inspect = false;
}

bool HostSwitches::ApplyCommandLine(const wxArrayString& args) {
    bool debug = false;
    // Walks from the last argument down to index 1, so the program name at index 0 is never read.
    // Order does not matter because flags only turn on. Unknown arguments are skipped, and -d is
    // returned to the caller rather than stored.
    for (size_t i = args.size(); i > 1; --i) {
        const wxString& arg = args[i - 1];
        if (arg == wxS("-d"))
            debug = true;
        else if (arg == wxS("-ignore_server_terminate"))
            Set(wxS("ignore_server_terminate"));
        else if (arg == wxS("-no_server"))
            Set(wxS("no_server"));
        else if (arg == wxS("-no_redirect"))
            Set(wxS("no_redirect"));
        else if (arg == wxS("-inspect"))
            Set(wxS("inspect"));
    }
    return debug;
}
