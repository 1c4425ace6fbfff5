/*
 * Remembers the main window's place, size, maximized flag and zoom between runs in a small text
 * file. Save turns a State into "name=value" lines with Format and writes them through
 * PrivateFile::Replace. Load reads them back through PrivateFile::Read and Parse, which rejects
 * sizes no window could have. Clamp moves a rectangle onto the work areas it is given.
 */
#include "navigation/WindowMemory.h"

#include "platform/PrivateFile.h"

#include <cstdio>
#include <sys/stat.h>

#include <algorithm>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

namespace {
bool Number(const wxString& text, long* value) {
    // Empty text is refused before conversion, so "x=" does not count as a value.
    return !text.empty() && text.ToLong(value);
}
} // namespace

WindowMemory::State WindowMemory::Parse(const wxString& text) {
    State state;
    long x = 0, y = 0, width = 0, height = 0, zoom = 100;
    // Bits 1, 2, 4 and 8 mark x, y, width and height, and all four must be seen (15) for the state
    // to be valid. A key given twice keeps its last value.
    int found = 0;
    wxStringTokenizer lines(text, wxS("\n"));
    while (lines.HasMoreTokens()) {
        // Both ends are trimmed, which also drops the '\r' of a CRLF line.
        const wxString line = lines.GetNextToken().Trim().Trim(false);
        const wxString name = line.BeforeFirst(wxS('='));
        const wxString value = line.AfterFirst(wxS('='));
        long number = 0;
        if (name == wxS("maximized")) {
            // Any value other than exactly "true" means not maximized.
            state.maximized = value == wxS("true");
        } else if (name == wxS("zoom") && Number(value, &number)) {
            zoom = number;
        } else if (Number(value, &number)) {
            if (name == wxS("x"))
                x = number, found |= 1;
            else if (name == wxS("y"))
                y = number, found |= 2;
            else if (name == wxS("width"))
                width = number, found |= 4;
            else if (name == wxS("height"))
                height = number, found |= 8;
        }
    }
    // A size the toolkit could not give a window is no memory of one.
    if (found != 15 || width < 100 || height < 100 || width > 100000 || height > 100000)
        return State();
    state.valid = true;
    state.rect = wxRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                        static_cast<int>(height));
    // Zoom is bounded to 30..300 percent: zoom=500 gives 300, and a zoom line that is missing or
    // not a number leaves 100.
    state.zoomPercent = static_cast<int>(std::clamp(zoom, 30L, 300L));
    return state;
}

wxString WindowMemory::Format(const State& state) {
    // Writes every field Parse reads, so Parse gives a formatted state back whenever its size is
    // in range.
    return wxString::Format(wxS("x=%d\ny=%d\nwidth=%d\nheight=%d\nmaximized=%s\nzoom=%d\n"),
                            state.rect.x, state.rect.y, state.rect.width, state.rect.height,
                            state.maximized ? wxS("true") : wxS("false"), state.zoomPercent);
}

wxRect WindowMemory::Clamp(const wxRect& rect, const std::vector<wxRect>& workAreas) {
    if (workAreas.empty())
        return rect;
    const wxRect* best = &workAreas.front();
    long bestOverlap = -1;
    for (const wxRect& area : workAreas) {
        const wxRect overlap = area.Intersect(rect);
        const long size = overlap.IsEmpty() ? 0 : static_cast<long>(overlap.width) * overlap.height;
        // An area counts only when its overlap is at least kGrab by kGrab pixels, so a 20-pixel
        // sliver on a screen does not count.
        const bool grabbable = overlap.width >= kGrab && overlap.height >= kGrab;
        if (grabbable && size > bestOverlap) {
            best = &area;
            bestOverlap = size;
        }
    }
    wxRect placed = rect;
    placed.width = std::min(placed.width, best->width);
    placed.height = std::min(placed.height, best->height);
    if (bestOverlap < 0) {
        // Nowhere to be grabbed (a screen that is gone): the middle of the first.
        placed.x = best->x + (best->width - placed.width) / 2;
        placed.y = best->y + (best->height - placed.height) / 2;
        return placed;
    }
    // GetRight is the last pixel column, hence the +1. Example: area (0,0,1920,1080) and rect
    // (1800,100,400,300) overlap 120 by 300, so the rect is grabbable; x is then clamped to
    // 0..1520, giving 1520.
    placed.x = std::clamp(placed.x, best->x, best->GetRight() + 1 - placed.width);
    placed.y = std::clamp(placed.y, best->y, best->GetBottom() + 1 - placed.height);
    return placed;
}

wxString WindowMemory::FileIn(const wxString& appDataDirectory) {
    // An empty folder gives "./window-state" in the current directory.
    wxFileName file(appDataDirectory.empty() ? wxString(wxS("./")) : appDataDirectory,
                    wxS("window-state"));
    return file.GetFullPath();
}

WindowMemory::State WindowMemory::Load(const wxString& path) {
    const std::string name(path.fn_str());
    struct stat info;
    // A missing file means there is no saved state: the default State is returned with no warning.
    if (lstat(name.c_str(), &info) != 0)
        return State();
    std::string text, why;
    // Read refuses links, non-regular files and files over kMostBytes, so each of those is renamed
    // aside as well.
    if (!PrivateFile::Read(name, kMostBytes, &text, &why)) {
        // Set aside, so the next run starts clean and the user can look at it.
        const bool aside = std::rename(name.c_str(), (name + ".damaged").c_str()) == 0;
        wxLogWarning(wxS("WindowMemory: %s is damaged (%s)%s; the window starts where the "
                         "configuration says"),
                     path, wxString::FromUTF8(why.c_str()),
                     aside ? wxS(", set aside as .damaged") : wxS(""));
        return State();
    }
    return Parse(wxString::FromUTF8(text.c_str()));
}

bool WindowMemory::Save(const wxString& path, const State& state, wxString* why) {
    std::string failure;
    const bool saved = PrivateFile::Replace(std::string(path.fn_str()),
                                            std::string(Format(state).utf8_str()), &failure);
    // why is written only on failure, and only when the caller passed one.
    if (!saved && why)
        *why = wxString::FromUTF8(failure.c_str());
    return saved;
}
