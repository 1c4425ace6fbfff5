#pragma once

#include <functional>
#include <wx/frame.h>
#include <wx/timer.h>

class wxButton;
class wxStaticText;

// A download's own small window: its name, how much has come and how fast,
// Cancel; once complete, Open and Show in folder, and it closes by itself.
class DownloadWindow : public wxFrame {
public:
    DownloadWindow(const wxString& name, const wxString& path, bool german,
                   std::function<void()> cancel);

    void ShowProgress(unsigned long long received, unsigned long long total, double bytesPerSecond);
    void ShowEnd(bool complete, const wxString& why);

    // "1.5 MB", "20 KB", "512 bytes"
    static wxString Size(unsigned long long bytes, bool german);
    // "12 s", "3 min", "2 h"
    static wxString Duration(double seconds, bool german);

    static constexpr int kCloseAfterMs = 5000;

private:
    void Open(const wxString& what);

    wxString m_path;
    bool m_german;
    std::function<void()> m_cancel;
    wxStaticText* m_amount = nullptr;
    wxStaticText* m_speed = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxButton* m_open = nullptr;
    wxButton* m_folder = nullptr;
    wxTimer m_closeTimer;
};
