#pragma once

#include <functional>
#include <vector>
#include <wx/string.h>

class EngineDownload;

// The downloads under way: each writes to a file of its own beside the one the
// user chose, shows its progress in a small window of its own, and takes the
// chosen name only once it is complete. A quit cancels them and leaves nothing
// behind; the log has a line for each start and end.
class DownloadTracker {
public:
    // The file a download to `chosen` is written to until it is complete.
    static wxString TemporaryFor(const wxString& chosen);
    // `download` was saved to `temporary`; from now on it is followed.
    static void Track(EngineDownload& download, const wxString& chosen, const wxString& temporary);
    // The user chose no file: logged.
    static void NotChosen(const wxString& name);

    struct Running {
        wxString name;
        int percent = -1; // -1: the size is not known
    };
    static std::vector<Running> RunningNow();
    // Ends every download under way and removes its files; `why` for the log.
    static void CancelAll(const wxString& why);
    // "big-report.bin (3 %)", "a.bin (3 %), b.bin": for the quit's question.
    static wxString Describe(const std::vector<Running>& running);

    // Whether the progress windows show (the tests of the library turn them off).
    static bool s_windows;
};
