/*
 * Builds the small always-on-top frame for one download: the file name, an amount line and a speed
 * line, and a button row whose Cancel runs the callback the tracker gave. ShowProgress rewrites
 * the two lines from byte counts through Size and Duration. ShowEnd turns Cancel into Close, shows
 * Open and Show in folder after a success, and starts a timer that closes the frame. Open launches
 * xdg-open from the search path. A new window is placed above the download windows already shown
 * at the bottom right of the work area.
 */
#include "browserlib/services/DownloadWindow.h"

#include "platform/ProgramPath.h"
#include "platform/StopSignals.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace {
wxString Pick(bool german, const wxString& de, const wxString& en) {
    return german ? de : en;
}
} // namespace

DownloadWindow::DownloadWindow(const wxString& name, const wxString& path, bool german,
                               std::function<void()> cancel)
    : wxFrame(nullptr, wxID_ANY, name, wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP),
      m_path(path), m_german(german), m_cancel(std::move(cancel)) {
    // Later download windows find this one by this name when they work out where to stack.
    SetName(wxS("download"));
    auto* panel = new wxPanel(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(panel, wxID_ANY, name);
    title->SetFont(title->GetFont().Bold());
    column->Add(title, 0, wxALL, 10);
    m_amount = new wxStaticText(panel, wxID_ANY, Pick(german, L"Wird gestartet …", L"Starting …"));
    m_amount->SetName(wxS("amount"));
    column->Add(m_amount, 0, wxLEFT | wxRIGHT, 10);
    m_speed = new wxStaticText(panel, wxID_ANY, wxS(" "));
    m_speed->SetName(wxS("speed"));
    column->Add(m_speed, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_open = new wxButton(panel, wxID_ANY, Pick(german, L"Öffnen", L"Open"));
    m_folder = new wxButton(panel, wxID_ANY, Pick(german, L"Im Ordner zeigen", L"Show in folder"));
    m_cancelButton = new wxButton(panel, wxID_CANCEL, Pick(german, L"Abbrechen", L"Cancel"));
    // Hidden until ShowEnd reports a complete download.
    m_open->Hide();
    m_folder->Hide();
    buttons->Add(m_open, 0, wxRIGHT, 8);
    buttons->Add(m_folder, 0, wxRIGHT, 8);
    buttons->AddStretchSpacer();
    buttons->Add(m_cancelButton, 0);
    column->Add(buttons, 0, wxEXPAND | wxALL, 10);
    // The column is at least 380 DIP wide whatever the length of the name.
    column->SetMinSize(FromDIP(wxSize(380, -1)));
    panel->SetSizer(column);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(outer);
    // Calls through the member, so when ShowEnd replaces it, the same button closes the window.
    m_cancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (m_cancel)
            m_cancel();
    });
    m_open->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Open(m_path); });
    m_folder->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Open(wxFileName(m_path).GetPath()); });
    // Closing it while the download runs does not end the download.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    // Out of the application's way, where the desktop shows its notifications:
    // the bottom right of the work area, above the download windows before it.
    const int display = wxDisplay::GetFromPoint(wxGetMousePosition());
    // The display under the mouse, or the first display when the point is on none.
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea();
    int above = 0;
    for (wxWindow* window : wxTopLevelWindows)
        if (window != this && window->GetName() == wxS("download") && window->IsShown())
            above += window->GetSize().y + FromDIP(8);
    const wxSize size = GetSize();
    SetPosition(wxPoint(area.GetRight() - size.x - FromDIP(16),
                        std::max(area.y, area.GetBottom() - size.y - FromDIP(16) - above)));
    // The timer's events go to this frame, where the binding below handles them.
    m_closeTimer.SetOwner(this);
    // Close(true) cannot be vetoed, and the close handler then destroys the frame.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Close(true); });
}

// Uses 1024 steps: 2048 gives "2 KB" and 1572864 gives "1.5 MB", or "1,5 MB" in German.
wxString DownloadWindow::Size(unsigned long long bytes, bool german) {
    const double value = static_cast<double>(bytes);
    wxString text;
    if (bytes < 1024)
        text = wxString::Format(german ? wxS("%llu Byte") : wxS("%llu bytes"), bytes);
    else if (bytes < 1024ULL * 1024)
        text = wxString::Format(wxS("%.0f KB"), value / 1024);
    else if (bytes < 1024ULL * 1024 * 1024)
        text = wxString::Format(wxS("%.1f MB"), value / (1024 * 1024));
    else
        text = wxString::Format(wxS("%.2f GB"), value / (1024.0 * 1024 * 1024));
    if (german)
        text.Replace(wxS("."), wxS(","));
    return text;
}

wxString DownloadWindow::Duration(double seconds, bool german) {
    if (seconds < 60)
        return wxString::Format(wxS("%.0f s"), seconds < 1 ? 1.0 : seconds);
    if (seconds < 3600)
        return wxString::Format(wxS("%.0f min"), seconds / 60);
    return wxString::Format(german ? wxS("%.0f Std.") : wxS("%.0f h"), seconds / 3600);
}

void DownloadWindow::ShowProgress(unsigned long long received, unsigned long long total,
                                  double bytesPerSecond) {
    if (total > 0) {
        const int percent = static_cast<int>(received * 100 / total);
        m_amount->SetLabel(
            wxString::Format(Pick(m_german, L"%s von %s (%d %%)", L"%s of %s (%d %%)"),
                             Size(received, m_german), Size(total, m_german), percent));
    } else {
        m_amount->SetLabel(Size(received, m_german));
    }
    wxString speed;
    if (bytesPerSecond > 0) {
        speed = Size(static_cast<unsigned long long>(bytesPerSecond), m_german) + wxS("/s");
        // Time left is added only when the total is known and larger than what arrived; 10 MB left
        // at 1 MB/s gives "10 s".
        if (total > received)
            speed += wxString::Format(Pick(m_german, L", noch %s", L", %s left"),
                                      Duration((total - received) / bytesPerSecond, m_german));
    }
    // A space rather than empty text, so the label keeps a line's height.
    m_speed->SetLabel(speed.empty() ? wxString(wxS(" ")) : speed);
    Layout();
}

void DownloadWindow::ShowEnd(bool complete, const wxString& why) {
    m_cancelButton->SetLabel(Pick(m_german, L"Schließen", L"Close"));
    // From now on the button only closes the window.
    m_cancel = [this] { Close(true); };
    if (complete) {
        m_speed->SetLabel(Pick(m_german, L"Fertig", L"Done"));
        m_open->Show();
        m_folder->Show();
        m_open->SetDefault();
    } else {
        m_speed->SetLabel(why);
    }
    // Fit, because the shown buttons and the new labels change the size.
    GetSizer()->Fit(this);
    Layout();
    m_closeTimer.StartOnce(kCloseAfterMs);
}

void DownloadWindow::Open(const wxString& what) {
    const wxString program = ProgramPath::Find(wxS("xdg-open"), ProgramPath::CurrentSearchPath());
    // Without xdg-open on the search path, the user only hears a bell.
    if (program.empty()) {
        wxBell();
        return;
    }
    // The UTF-8 buffers stay in scope while argv points into them.
    const wxScopedCharBuffer path = program.utf8_str(), word = what.utf8_str();
    const char* argv[] = {path.data(), word.data(), nullptr};
    StopSignals::Launch launch;
    // Asynchronous: the window does not wait for the program.
    wxExecute(const_cast<char**>(argv), wxEXEC_ASYNC);
}
