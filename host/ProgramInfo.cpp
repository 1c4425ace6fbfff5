/*
 * Builds the texts printed for -version and -help. The version line joins the program's version
 * with the browser engine's version, the wxWidgets version and the toolkit's own version. The help
 * text starts with that same line. Both are plain strings put together without a display, so they
 * can be printed before any toolkit starts.
 */
#include "host/ProgramInfo.h"

#include "browserlib/api/wxHtmlCtrl.h"

#include <wx/utils.h>

std::string ProgramInfo::VersionLine() {
    // The wxWidgets numbers come from the library itself and are joined as major.minor.micro. The
    // engine and toolkit names arrive as wxString and are converted to UTF-8 before being
    // appended.
    const wxVersionInfo toolkit = wxGetLibraryVersionInfo();
    return std::string("velta-host ") + VELTA_VERSION + " (" +
           std::string(wxHtmlCtrl::EngineVersion().utf8_str()) + ", wxWidgets " +
           std::to_string(toolkit.GetMajor()) + "." + std::to_string(toolkit.GetMinor()) + "." +
           std::to_string(toolkit.GetMicro()) + ", " +
           std::string(wxHtmlCtrl::ToolkitVersion().utf8_str()) + ")";
}

std::string ProgramInfo::HelpText() {
    // Starting with VersionLine means any pasted help output also names every version involved.
    // The rest is a fixed block, one switch per line.
    return VersionLine() +
           "\n"
           "Usage: velta-host [switch ...] [link or file ...]\n"
           "Starts the application that app.config.xml beside the program describes;\n"
           "a link or file is handed to it (to the running one, if there is one).\n"
           "\n"
           "  -d              log everything (message level), whatever the configuration says\n"
           "  -inspect        the Web Inspector: Ctrl+Shift+I or F12 in a window, and\n"
           "                  \"Inspect Element\" in the right-click menu\n"
           "  -check_config   check app.config.xml and this machine, print what is wrong, exit\n"
           "  -no_server      show the start page without starting the server\n"
           "  -ignore_server_terminate  a server that cannot be started counts as started,\n"
           "                  and its end is not reported\n"
           "  -no_redirect    the server's output goes to this terminal, not into the log\n"
           "  -version        print the version line and exit\n"
           "  -help           print this text and exit\n"
           "\n"
           "The configuration and the log: README.md, \"Configuration reference\" and\n"
           "\"Log file\" (installed as /usr/share/doc/velta-host/README.md.gz).\n";
}
