/*
 * Puts the toolkit's dialogs and process launching behind UiServices. MessageDialog serves
 * ShowMessage, and FailureDialog serves both the modal ShowFailure and the non-modal AskRestart.
 * AskRestart keeps its open dialog in a weak reference so that WithdrawQuestions can take it back.
 * Programs are started with a resolved path and an argv, under a StopSignals::Launch guard, so the
 * child starts with the stop signals' default actions.
 */
#include "platform/WxUiServices.h"

#include "platform/BrowserCommand.h"
#include "platform/ProgramPath.h"
#include "platform/StopSignals.h"

#include <memory>
#include <vector>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace {
// The toolkit's GTK message dialog has no icon and no placement of its own
// without a window manager; this one shows the icon and sits in the centre.
class MessageDialog : public wxDialog {
public:
    // Has no parent and stays on top, so it is seen even when no other window of the host exists.
    MessageDialog(const wxString& caption, const wxString& text, const wxArtID& art)
        : wxDialog(nullptr, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(
            new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX)), 0,
            wxALL | wxALIGN_TOP, 16);
        auto* label = new wxStaticText(this, wxID_ANY, text);
        // Wrapping at 420 device-independent pixels breaks long messages into lines instead of
        // widening the box.
        label->Wrap(FromDIP(420));
        row->Add(label, 1, wxTOP | wxBOTTOM | wxRIGHT | wxALIGN_CENTER_VERTICAL, 16);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(row, 1, wxEXPAND);
        auto* ok = new wxButton(this, wxID_OK, wxS("OK"));
        ok->SetDefault();
        ok->SetFocus();
        column->Add(ok, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
        SetSizerAndFit(column);
        // Escape ends the box the same way as its only button does.
        SetEscapeId(wxID_OK);
        CentreOnScreen();
    }
};

// Runs `program` with `argument` as one word of an argv, never as shell text.
bool RunWithArgument(const wxString& program, const wxString& argument) {
    // An empty result means the program is not on the current search path, and nothing is started.
    const wxString found = ProgramPath::Find(program, ProgramPath::CurrentSearchPath());
    if (found.empty())
        return false;
    // The buffers are kept in named variables because argv holds their raw pointers until
    // wxExecute returns.
    const wxScopedCharBuffer path = found.utf8_str(), word = argument.utf8_str();
    const char* argv[] = {path.data(), word.data(), nullptr};
    // The guard lives across wxExecute so that the forked child starts with the stop signals'
    // default actions and nothing blocked.
    StopSignals::Launch launch;
    // An asynchronous start returns a positive process id once the program runs; its later exit
    // status is never seen here.
    return wxExecute(const_cast<char**>(argv), wxEXEC_ASYNC) > 0;
}

// The fatal box: the message, the details in a field that can be selected
// and read by a screen reader, and the two things a user then wants.
class FailureDialog : public wxDialog {
public:
    // With `choices`, Restart (the default) and Quit instead of OK.
    explicit FailureDialog(const UiServices::Failure& failure,
                           const UiServices::Choices* choices = nullptr, wxWindow* parent = nullptr)
        : wxDialog(parent, wxID_ANY, failure.caption, wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP | wxRESIZE_BORDER),
          m_failure(failure) {
        // The layout is the error icon, then the wrapped text with the details field under it,
        // then a row with Copy and Open log on the left and the answer buttons on the right.
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticBitmap(this, wxID_ANY,
                                    wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX)),
                 0, wxALL | wxALIGN_TOP, 16);
        auto* text = new wxBoxSizer(wxVERTICAL);
        auto* label = new wxStaticText(this, wxID_ANY, failure.text);
        label->Wrap(FromDIP(480));
        text->Add(label, 0, wxBOTTOM, 10);
        // The field is created only when there are details; read-only and multi-line, so its text
        // can be selected.
        if (!failure.details.empty()) {
            auto* details = new wxTextCtrl(this, wxID_ANY, failure.details, wxDefaultPosition,
                                           FromDIP(wxSize(480, 200)),
                                           wxTE_MULTILINE | wxTE_READONLY | wxTE_BESTWRAP);
            details->SetName(wxS("details"));
            text->Add(details, 1, wxEXPAND);
        }
        row->Add(text, 1, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 16);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        m_copy = new wxButton(this, wxID_ANY, failure.copyLabel);
        m_copy->Bind(wxEVT_BUTTON, &FailureDialog::OnCopy, this);
        buttons->Add(m_copy, 0, wxRIGHT, 8);
        auto* openLog = new wxButton(this, wxID_ANY, failure.openLogLabel);
        openLog->Bind(wxEVT_BUTTON, &FailureDialog::OnOpenLog, this);
        // The button is enabled only when a path is given and the file exists at the moment the
        // dialog is built.
        openLog->Enable(!failure.logPath.empty() && wxFileExists(failure.logPath));
        buttons->Add(openLog, 0);
        buttons->AddStretchSpacer();
        // Quit carries wxID_CANCEL, so the Escape id set below can point at it.
        if (choices) {
            buttons->Add(new wxButton(this, wxID_CANCEL, choices->quitLabel), 0, wxRIGHT, 8);
        }
        // The default button is wxID_OK in both forms; AskRestart binds that id to Restart.
        auto* ok =
            new wxButton(this, wxID_OK, choices ? choices->restartLabel : wxString(wxS("OK")));
        ok->SetDefault();
        ok->SetFocus();
        buttons->Add(ok, 0);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(row, 1, wxEXPAND);
        column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
        SetSizerAndFit(column);
        // Escape means Quit in the question form and OK in the plain box.
        SetEscapeId(choices ? wxID_CANCEL : wxID_OK);
        CentreOnScreen();
    }

private:
    void OnCopy(wxCommandEvent&) {
        // If the clipboard cannot be opened, nothing is copied and the label stays as it was.
        if (!wxTheClipboard->Open())
            return;
        wxTheClipboard->SetData(new wxTextDataObject(m_failure.copyText));
        // The clipboard is closed before Flush, as Flush needs it closed.
        wxTheClipboard->Close();
        // Kept by a clipboard manager after the host is gone, where there is one.
        wxTheClipboard->Flush();
        m_copy->SetLabel(m_failure.copiedLabel);
        // The new label may have a different width, so the button row is laid out again.
        Layout();
    }
    void OnOpenLog(wxCommandEvent&) {
        // Only a failed start rings the bell; what xdg-open then does with the file is not seen.
        if (!RunWithArgument(wxS("xdg-open"), m_failure.logPath))
            wxBell();
    }

    // The dialog holds its own copy, because the handlers still read copyText, copiedLabel and
    // logPath after the constructor's argument is gone.
    UiServices::Failure m_failure;
    wxButton* m_copy = nullptr;
};
} // namespace

// Any icon other than Warning or Information gets the error art.
void WxUiServices::ShowMessage(const wxString& caption, const wxString& text, Icon icon) {
    wxArtID art = wxART_ERROR;
    if (icon == Icon::Warning)
        art = wxART_WARNING;
    else if (icon == Icon::Information)
        art = wxART_INFORMATION;
    // The dialog lives on the stack: ShowModal blocks until it is dismissed, and it is destroyed
    // at the end of the scope.
    MessageDialog dialog(caption, text, art);
    dialog.ShowModal();
}

void WxUiServices::ShowFailure(const Failure& failure) {
    FailureDialog dialog(failure);
    dialog.ShowModal();
}

namespace {
// The weak reference turns null once the dialog is actually destroyed, so a later withdrawal never
// touches a freed window.
wxWeakRef<wxDialog> g_question;
}

void WxUiServices::AskRestart(const Failure& failure, const Choices& choices,
                              std::function<void(bool restart)> choose) {
    // Only one question is open at a time; an open one is destroyed first, and its `choose` is not
    // called, because Destroy sends no close event.
    WithdrawQuestions();
    // Not modal: the application's windows stay usable (their text can be
    // selected and copied) while the user decides.
    auto* dialog = new FailureDialog(failure, &choices, wxTheApp->GetTopWindow());
    g_question = dialog;
    // Shared by all three handlers, so that only the first of a button click or a close answers,
    // even if another event arrives before the deferred destruction.
    auto answered = std::make_shared<bool>(false);
    auto answer = [dialog, choose, answered](bool restart) {
        if (*answered)
            return;
        *answered = true;
        // Hidden at once, because Destroy on a top-level window waits until the loop is idle.
        dialog->Hide();
        dialog->Destroy();
        // `choose` runs last, after the dialog is already on its way out.
        choose(restart);
    };
    // These handlers do not Skip, so the dialog's own handling of wxID_OK and wxID_CANCEL does not
    // run.
    dialog->Bind(
        wxEVT_BUTTON, [answer](wxCommandEvent&) { answer(true); }, wxID_OK);
    // Escape goes to wxID_CANCEL, so it arrives here as Quit too.
    dialog->Bind(
        wxEVT_BUTTON, [answer](wxCommandEvent&) { answer(false); }, wxID_CANCEL);
    dialog->Bind(wxEVT_CLOSE_WINDOW, [answer](wxCloseEvent&) { answer(false); });
    // Shown non-modally and raised, so it comes to the front without blocking the other windows.
    dialog->Show();
    dialog->Raise();
}

void WxUiServices::WithdrawQuestions() {
    if (g_question)
        g_question->Destroy();
    // Cleared even when the dialog still waits for its deferred destruction, so it is not
    // destroyed twice.
    g_question = nullptr;
}

bool WxUiServices::OpenInDefaultBrowser(const wxString& url) {
    // The URL is one argument of an argv, never shell text.
    wxString variable;
    // The BROWSER value is left empty when the variable is unset, and it goes with the url to
    // Candidates.
    wxGetEnv("BROWSER", &variable);
    const wxString searchPath = ProgramPath::CurrentSearchPath();
    wxString tried;
    for (const wxArrayString& command : BrowserCommand::Candidates(variable, url)) {
        // Every candidate's first word is recorded, found or not; with two candidates A and B, the
        // log reads "A, B".
        tried += (tried.empty() ? wxS("") : wxS(", ")) + command[0];
        // The resolved path replaces command[0] in the argv; a program that is not found skips to
        // the next candidate.
        const wxString program = ProgramPath::Find(command[0], searchPath);
        if (program.empty())
            continue;
        // `words` keeps the UTF-8 buffers alive while argv points into them.
        std::vector<wxScopedCharBuffer> words;
        words.push_back(program.utf8_str());
        for (size_t i = 1; i < command.size(); ++i)
            words.push_back(command[i].utf8_str());
        std::vector<const char*> argv;
        for (const wxScopedCharBuffer& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // There is one guard for each attempt, alive only while this candidate is forked.
        StopSignals::Launch launch;
        // The first candidate that starts wins; the browser's own result is not waited for.
        if (wxExecute(argv.data(), wxEXEC_ASYNC) > 0)
            return true;
    }
    // Reached when no candidate started, including when Candidates gave none, in which case
    // `tried` is empty.
    wxLogError(wxS("WxUiServices::OpenInDefaultBrowser could not open %s: none of %s could be "
                   "started"),
               url, tried);
    return false;
}
