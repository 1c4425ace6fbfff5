#pragma once

#include <string>

// What a user reports when something goes wrong: the program's version with
// its engine's and toolkit's, and the switches. Needs no display.
class ProgramInfo {
public:
    // "velta-host 0.2.0 (WebKitGTK 2.50.6, wxWidgets 3.2.2, GTK 3.24.38)"
    static std::string VersionLine();
    // The switches, one line each, and where the configuration is described.
    static std::string HelpText();
};
