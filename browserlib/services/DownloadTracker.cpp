/*
 * Follows engine downloads from Track to their end. Each download is an Item in a shared list of
 * shared_ptrs. The window's cancel callback and the engine's progress and end callbacks hold only
 * weak pointers, so once Forget removes an item, later callbacks find nothing and return. A
 * complete download takes the chosen name only if the temporary file's size matches the bytes
 * received; any other end removes the temporary files. RunningNow and Describe read the list for a
 * quit's question, and CancelAll ends every entry at once without waiting for the engine's answer.
 */
#include "browserlib/services/DownloadTracker.h"

#include "browserlib/MozillaFacade.h"
#include "browserlib/runtime/engine/EngineView.h"
#include "browserlib/services/DownloadWindow.h"
#include "config/HostConfig.h"

#include <cstdio>
#include <list>
#include <memory>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/time.h>
#include <wx/weakref.h>

// On unless changed; read by Track for each new download.
bool DownloadTracker::s_windows = true;

namespace {
// `engine` is cleared at the end so Abort is never called on a finished download; `ended` makes a
// second end, such as the engine's answer after CancelAll, do nothing.
struct Item {
    wxString name, chosen, temporary, source;
    EngineDownload* engine = nullptr; // until it ended
    unsigned long long received = 0, total = 0;
    long long startMs = 0, lastLogMs = 0, lastShownMs = 0;
    bool cancelled = false;
    bool ended = false; // said and cleaned up
    wxWeakRef<DownloadWindow> window;
};

std::list<std::shared_ptr<Item>>& Items() {
    // Allocated and never freed, so the list outlives static destruction at exit.
    static auto* items = new std::list<std::shared_ptr<Item>>;
    return *items;
}

long long Now() {
    return wxGetLocalTimeMillis().GetValue();
}

bool German() {
    MozillaFacade* facade = MozillaFacade::Existing();
    HostConfig* config = facade ? facade->GetHostConfig() : nullptr;
    return config && config->GetUILanguage().Lower() == wxS("de");
}

// A download's files other than the chosen one: the engine writes to a file
// of its own beside the one it was given until it is complete.
void RemoveFiles(const Item& item) {
    // Removes the temporary file and the same name with ".wkdownload"; files that are missing are
    // skipped, and unlink errors are ignored.
    for (const wxString& path : {item.temporary, item.temporary + wxS(".wkdownload")})
        if (wxFileName::FileExists(path))
            unlink(path.fn_str());
}

wxString WithoutQuery(const wxString& url) {
    return url.BeforeFirst(wxS('?')).BeforeFirst(wxS('#'));
}

void Forget(const std::shared_ptr<Item>& item) {
    Items().remove(item);
}
} // namespace

// "/home/u/Dl/report.pdf" gives "/home/u/Dl/.report.pdf.part": a hidden file in the same folder,
// so the final rename stays within one file system.
wxString DownloadTracker::TemporaryFor(const wxString& chosen) {
    const wxFileName file(chosen);
    return file.GetPathWithSep() + wxS(".") + file.GetFullName() + wxS(".part");
}

void DownloadTracker::NotChosen(const wxString& name) {
    wxLogMessage(wxS("DownloadTracker: %s: no file chosen, not downloaded"), name);
}

void DownloadTracker::Track(EngineDownload& download, const wxString& chosen,
                            const wxString& temporary) {
    auto item = std::make_shared<Item>();
    item->name = wxFileName(chosen).GetFullName();
    item->chosen = chosen;
    item->temporary = temporary;
    item->source = WithoutQuery(wxString::FromUTF8(download.SourceUrl().c_str()));
    item->engine = &download;
    item->startMs = Now();
    Items().push_back(item);
    wxLogMessage(wxS("DownloadTracker: %s started from %s to %s"), item->name, item->source,
                 chosen);
    const bool german = German();
    // Cancel acts only while an engine is set, and it marks the item cancelled before Abort so the
    // end callback logs a cancellation rather than a failure.
    if (s_windows) {
        std::weak_ptr<Item> weak = item;
        auto* window = new DownloadWindow(item->name, chosen, german, [weak] {
            if (std::shared_ptr<Item> running = weak.lock())
                if (running->engine) {
                    running->cancelled = true;
                    running->engine->Abort();
                }
        });
        // The weak reference turns null when the user closes the window, so later updates skip it.
        item->window = window;
        window->Show();
    }
    std::weak_ptr<Item> weak = item;
    download.Track(
        [weak, german](unsigned long long received, unsigned long long total) {
            std::shared_ptr<Item> item = weak.lock();
            if (!item)
                return;
            item->received = received;
            item->total = total;
            const long long now = Now();
            const double seconds = (now - item->startMs) / 1000.0;
            // Speed stays 0 for the first 0.2 s, when a tiny elapsed time would give wild figures;
            // 100000 bytes after 0.5 s give 200000 bytes a second.
            const double speed = seconds > 0.2 ? received / seconds : 0;
            // The window is updated at most every 200 ms and the log at most once a second,
            // however often the engine reports.
            if (item->window && now - item->lastShownMs >= 200) {
                item->lastShownMs = now;
                item->window->ShowProgress(received, total, speed);
            }
            if (now - item->lastLogMs >= 1000) {
                item->lastLogMs = now;
                wxLogMessage(wxS("DownloadTracker: %s: %llu of %llu bytes"), item->name, received,
                             total);
            }
        },
        [weak, german](bool complete, const std::string& why) {
            std::shared_ptr<Item> item = weak.lock();
            // Also returns after CancelAll, which already cleaned up.
            if (!item || item->ended)
                return;
            item->ended = true;
            // Cleared first, so the window's cancel button does nothing from now on.
            item->engine = nullptr;
            wxString said = wxString::FromUTF8(why.c_str());
            if (complete) {
                // Only now, and only what the server sent in full, takes the
                // chosen name.
                wxFileName file(item->temporary);
                const unsigned long long size =
                    file.FileExists() ? static_cast<unsigned long long>(file.GetSize().GetValue())
                                      : 0;
                // 900 bytes on disk after 1000 received makes the download a failure, reported as
                // "the file holds 900 of 1000 bytes".
                if (size != item->received) {
                    complete = false;
                    said = wxString::Format(wxS("the file holds %llu of %llu bytes"), size,
                                            item->received);
                } else if (std::rename(item->temporary.fn_str(), item->chosen.fn_str()) != 0) {
                    complete = false;
                    said = wxString::Format(wxS("cannot be named %s: %s"), item->chosen,
                                            wxSysErrorMsg());
                }
            }
            if (complete) {
                wxLogMessage(wxS("DownloadTracker: %s finished: %llu bytes in %s"), item->name,
                             item->received, item->chosen);
            } else {
                // Any end that is not complete removes only the download's own files; the chosen
                // path is not touched.
                RemoveFiles(*item);
                if (item->cancelled)
                    wxLogMessage(wxS("DownloadTracker: %s cancelled after %llu of %llu bytes; "
                                     "nothing is kept"),
                                 item->name, item->received, item->total);
                else
                    wxLogWarning(wxS("DownloadTracker: %s failed after %llu bytes: %s; nothing "
                                     "is kept"),
                                 item->name, item->received, said);
            }
            // A cancelled download shows the word Cancelled in the UI language; a failed one shows
            // the reason.
            if (item->window)
                item->window->ShowEnd(
                    complete, item->cancelled
                                  ? (german ? wxString(L"Abgebrochen") : wxString(wxS("Cancelled")))
                                  : said);
            // Drops the list's reference; the item itself goes when this callback's local pointer
            // does.
            Forget(item);
        });
}

std::vector<DownloadTracker::Running> DownloadTracker::RunningNow() {
    std::vector<Running> running;
    for (const auto& item : Items()) {
        Running r;
        r.name = item->name;
        // Integer division: 3 of 7 bytes gives 42; a total of 0 gives -1.
        r.percent = item->total > 0 ? static_cast<int>(item->received * 100 / item->total) : -1;
        running.push_back(r);
    }
    return running;
}

// Entries are joined with ", ", and a percentage is added only where it is known.
wxString DownloadTracker::Describe(const std::vector<Running>& running) {
    wxString text;
    for (const Running& r : running) {
        if (!text.empty())
            text += wxS(", ");
        text += r.name;
        if (r.percent >= 0)
            text += wxString::Format(wxS(" (%d %%)"), r.percent);
    }
    return text;
}

void DownloadTracker::CancelAll(const wxString& why) {
    // Ended here and now, files and all: the process may not see the engine's answer.
    for (const auto& item : std::list<std::shared_ptr<Item>>(Items())) {
        item->cancelled = true;
        // Marked ended, and the engine pointer cleared, before Abort, so an end callback that
        // Abort may run returns at once.
        item->ended = true;
        if (item->engine) {
            EngineDownload* engine = item->engine;
            item->engine = nullptr;
            engine->Abort();
        }
        RemoveFiles(*item);
        wxLogMessage(wxS("DownloadTracker: %s cancelled after %llu of %llu bytes (%s); nothing "
                         "is kept"),
                     item->name, item->received, item->total, why);
        // The window is destroyed outright rather than showing an end.
        if (item->window)
            item->window->Destroy();
        Forget(item);
    }
}
