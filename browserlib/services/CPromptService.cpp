/*
 * Answers the runtime's page questions (alerts, confirmations, text and password prompts) with
 * toolkit dialogs. Alert and Confirm go through the replaceable s_messageBox, ConfirmEx builds a
 * generic message dialog itself, and the check and prompt questions load a dialog from the XRC
 * resources through RunDialog. Each modal run made through s_showModal or s_messageBox passes
 * ShownModal, which keeps the dialog in a shared set so that EndAllDialogs can end it with
 * wxID_CANCEL when the host closes. That call also sets a flag under which later alerts,
 * confirmations and prompts are answered at once as refused, until AllowDialogs clears it.
 * ParentWindow maps the asking DOM window to the host's frame, so a dialog sits over the browser
 * window that asked.
 */
#include "browserlib/services/CPromptService.h"

#include "browserlib/MozillaFacade.h"
#include "browserlib/StringConv.h"
#include "browserlib/runtime/xpcom/nsComponentManager.h"
#include "browserlib/runtime/xpcom/nsMemory.h"
#include "config/HostConfig.h"

#include <set>
#include <vector>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
// After the toolkit's message dialog, which it builds on.
#include <wx/generic/msgdlgg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/xrc/xmlres.h>

namespace {
// The page dialogs being shown; a quit ends them as cancelled.
std::set<wxDialog*>& OpenDialogs() {
    // A function-local static, built on first use, so it exists before any dialog is shown
    // whatever the order of static initialisation.
    static std::set<wxDialog*> open;
    return open;
}
// Set by EndAllDialogs and cleared only by AllowDialogs; while it is true, RunDialog, Alert,
// Confirm and ConfirmEx answer without showing anything.
bool g_refuseAll = false;

// True only when a facade exists, it has a host config and the UI language is "de" in any case,
// such as "DE"; everything else gets the English wording.
bool German() {
    MozillaFacade* facade = MozillaFacade::Existing();
    HostConfig* config = facade ? facade->GetHostConfig() : nullptr;
    return config && config->GetUILanguage().Lower() == wxS("de");
}

// The runtime's own texts in the host's language; any other text as it is.
// `window` names the window whose page asks to stay, where one has a title.
wxString Worded(const PRUnichar* text, const wxString& window = wxString()) {
    // A null text is treated as empty, so the comparisons below never build a string from a null
    // pointer.
    const std::u16string given = text ? std::u16string(text) : std::u16string();
    // Only an exact match with the runtime's own constant is reworded; any other text falls
    // through unchanged.
    if (given == kLeavePageText) {
        // With a title "Report" the question starts with “Report” in typographic quotes and a
        // blank line; with no title it stands alone.
        const wxString named = window.empty() ? wxString() : L"\u201C" + window + L"\u201D\n\n";
        return named + (German() ? wxString(L"Diese Seite möchte wissen, ob Sie sie wirklich "
                                            L"verlassen wollen. Eingegebene Daten werden "
                                            L"möglicherweise nicht gespeichert.\n\nSeite "
                                            L"verlassen?")
                                 : wxString(wxS("This page asks you to confirm that you want to "
                                                "leave. Data you have entered may not be "
                                                "saved.\n\nLeave the page?")));
    }
    if (given == kStopDialogsCheckText)
        return German() ? wxString(L"Diese Seite daran hindern, weitere Dialoge zu erzeugen")
                        : wxString(wxS("Prevent this page from creating more dialogs"));
    // Every other text, null included, is converted as it is.
    return StringConv::FromUnicode(text);
}

// Registered before ShowModal and removed once it returns, so the set holds the dialogs whose
// modal loops are still running, nested ones included; EndAllDialogs and OpenDialogCount read it.
int ShownModal(wxDialog* dialog) {
    OpenDialogs().insert(dialog);
    const int answer = dialog->ShowModal();
    OpenDialogs().erase(dialog);
    return answer;
}
} // namespace

// The default goes through ShownModal so the dialog can be ended by EndAllDialogs; a replacement
// that does not call ShownModal leaves its dialogs out of that set.
int (*CPromptService::s_showModal)(wxDialog*) = [](wxDialog* dialog) { return ShownModal(dialog); };
// Maps the dialog's ids to the wxYES, wxNO, wxOK and wxCANCEL constants, so callers compare the
// answer with those and not with wxID_ values.
int (*CPromptService::s_messageBox)(const wxString&, const wxString&, long, wxWindow*) =
    [](const wxString& text, const wxString& caption, long style, wxWindow* parent) {
        // The toolkit's own message dialog runs a loop of its own that no
        // EndModal reaches; this one ends when the host closes.
        wxGenericMessageDialog box(parent, text, caption, style);
        // The box lives on the stack for the length of the call; ShownModal registers it, so a
        // host close ends it with wxID_CANCEL, which becomes wxCANCEL below.
        const int answer = ShownModal(&box);
        // The answers of wxMessageBox, which this stands for.
        switch (answer) {
        case wxID_YES:
            return static_cast<int>(wxYES);
        case wxID_NO:
            return static_cast<int>(wxNO);
        case wxID_OK:
            return static_cast<int>(wxOK);
        // wxID_CANCEL, and any other id such as the one from closing the box, counts as cancel.
        default:
            return static_cast<int>(wxCANCEL);
        }
    };

// The flag is set before any dialog is ended, so a question that arrives while the others close is
// refused too.
int CPromptService::EndAllDialogs() {
    g_refuseAll = true;
    int open = 0;
    // The loop walks a copy, so the set may change while dialogs are ended without breaking the
    // iteration.
    for (wxDialog* dialog : std::set<wxDialog*>(OpenDialogs()))
        if (dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
            ++open;
        }
    return open;
}

// A dialog ended by EndAllDialogs stays in the set until its ShowModal returns, so this can count
// dialogs that EndAllDialogs no longer counts.
int CPromptService::OpenDialogCount() {
    return static_cast<int>(OpenDialogs().size());
}

bool CPromptService::RefusesDialogs() {
    return g_refuseAll;
}

// The only place that clears the refusal flag; until it is called, every later question keeps
// being answered at once.
void CPromptService::AllowDialogs() {
    g_refuseAll = false;
}

namespace {
// `name` is the XRC id of a text control; `value` points at the caller's string, read as the
// field's starting text and replaced when the dialog is accepted.
struct InputField {
    const char* name;
    PRUnichar** value;
};

// One of the resource dialogs, run for operation `op`.
nsresult RunDialog(CPromptService& service, const char* op, const char* resource,
                   nsIDOMWindow* parent, const PRUnichar* title, const PRUnichar* text,
                   const PRUnichar* checkMsg, PRBool* checkState,
                   const std::vector<InputField>& fields, PRBool* result) {
    // Put at the start of every log line of this call, so each line names the operation.
    const wxString prefix = wxString::Format(wxS("CPromptService::%s, "), op);
    // While refusing, nothing is loaded: `result` becomes false and NS_OK is returned, and
    // checkState and the fields stay as they were.
    if (CPromptService::RefusesDialogs()) {
        // A page that loops dialogs would fill the log: a few lines a second,
        // then how many were left out.
        static long long s_second = -1;
        // These statics are shared by all calls. With 10 refusals in one second, 3 are logged; the
        // first refusal in a later second then logs "7 more" before its own line. The count is
        // written only when such a later refusal comes.
        static unsigned s_inSecond = 0, s_leftOut = 0;
        const long long second = wxGetLocalTimeMillis().GetValue() / 1000;
        if (second != s_second) {
            if (s_leftOut > 0)
                wxLogMessage(wxS("CPromptService: %u more page dialogs answered as cancelled"),
                             s_leftOut);
            s_second = second;
            s_inSecond = 0;
            s_leftOut = 0;
        }
        if (++s_inSecond <= 3)
            wxLogMessage(wxS("%sthe host is closing: answered as cancelled"), prefix);
        else
            ++s_leftOut;
        if (result)
            *result = false;
        return NS_OK;
    }
    // May be null when no frame is found; the null owner is passed on as it is.
    wxWindow* owner = service.ParentWindow(parent);
    // Made empty for LoadDialog to fill: freed with delete if loading fails, since it was never
    // shown, and with Destroy after it has been shown.
    auto* dialog = new wxDialog;
    if (!wxXmlResource::Get()->LoadDialog(dialog, owner, resource)) {
        wxLogMessage(wxS("%s%s dialog not found"), prefix, op);
        delete dialog;
        // A missing resource answers NS_OK and leaves result, checkState and the fields untouched.
        return NS_OK;
    }
    dialog->SetTitle(StringConv::FromUnicode(title));

    // Any kind of window will do here; SetLabelRefit wraps the text only when it is a static text.
    auto* message = dialog->FindWindow(XRCID("textctrlMsg"));
    if (!message)
        wxLogMessage(wxS("%stextctrlMsg not found"), prefix);
    // Null when the control is missing or is not a checkbox. It is logged and the dialog is still
    // shown, but with fields such a dialog can never be accepted.
    auto* check = dynamic_cast<wxCheckBox*>(dialog->FindWindow(XRCID("checkboxUser")));
    if (!check)
        wxLogMessage(wxS("%scheckboxUser not found"), prefix);
    std::vector<wxTextCtrl*> inputs;
    for (const InputField& field : fields) {
        auto* input = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(XRCID(field.name)));
        if (!input)
            wxLogMessage(wxS("%s%s not found"), prefix, field.name);
        // A missing control is pushed as null, so `inputs` stays index for index with `fields`.
        inputs.push_back(input);
    }

    if (message)
        CPromptService::SetLabelRefit(dialog, message, StringConv::FromUnicode(text));
    if (check) {
        // Starts unchecked when checkState is null.
        check->SetValue(checkState && *checkState);
        CPromptService::SetLabelRefit(dialog, check, Worded(checkMsg));
        // A box without a label asks nothing the user could answer.
        if (!checkMsg || !*checkMsg) {
            check->Hide();
            // Re-fits the dialog to the controls still shown.
            if (wxSizer* top = dialog->GetSizer())
                top->SetSizeHints(dialog);
        }
    }
    // A field gets starting text only when its control exists and the caller's string is not null.
    for (size_t i = 0; i < fields.size(); ++i)
        if (inputs[i] && *fields[i].value)
            inputs[i]->SetValue(StringConv::FromUnicode(*fields[i].value));
    dialog->Centre();

    // Anything but wxID_OK, including the wxID_CANCEL from EndAllDialogs, counts as refused.
    const bool ok = CPromptService::s_showModal(dialog) == wxID_OK;
    // With no fields (AlertCheck, ConfirmCheck), the checkbox is written back only on OK, and
    // `result` tells whether OK was pressed.
    if (fields.empty()) {
        if (check && ok && checkState)
            *checkState = check->GetValue();
        if (result)
            *result = ok;
    } else {
        // Fields need the checkbox and every input. If any is missing, nothing is written back and
        // `result` is false even when OK was pressed.
        bool complete = check != nullptr;
        for (wxTextCtrl* input : inputs)
            complete = complete && input;
        if (complete && ok) {
            for (size_t i = 0; i < fields.size(); ++i) {
                // The caller's old string is released with nsMemory::Free and replaced by the one
                // StringConv::NewUnicode returns; checkState follows only after all fields are
                // written.
                nsMemory::Free(*fields[i].value);
                *fields[i].value = StringConv::NewUnicode(inputs[i]->GetValue());
            }
            if (checkState)
                *checkState = check->GetValue();
        }
        if (result)
            *result = complete && ok;
    }
    // Destroy lets the toolkit free the dialog once its pending events are handled, rather than
    // deleting it at once.
    dialog->Destroy();
    return NS_OK;
}
} // namespace

// QueryInterface answers nsIPromptService and nsISupports only.
NS_INTERFACE_MAP_BEGIN(CPromptService)
NS_INTERFACE_MAP_ENTRY(nsIPromptService)
NS_INTERFACE_MAP_ENTRY(nsISupports)
NS_INTERFACE_MAP_END

CPromptService::CPromptService()
    : m_windowWatcher(do_GetService<nsIWindowWatcher>("@mozilla.org/embedcomp/window-watcher;1")) {}

// Each step can fail: no watcher, no window and no active one, no chrome or site window, no native
// handle, or no facade. Any failure gives null, and the dialog then has no parent.
wxWindow* CPromptService::ParentWindow(nsIDOMWindow* window) {
    if (!m_windowWatcher)
        return nullptr;
    // Copied into a smart pointer so that GetActiveWindow can fill the same variable when the
    // caller passed null.
    nsCOMPtr<nsIDOMWindow> target = window;
    if (!target)
        m_windowWatcher->GetActiveWindow(getter_AddRefs(target));
    if (!target)
        return nullptr;
    nsCOMPtr<nsIWebBrowserChrome> chrome;
    m_windowWatcher->GetChromeForWindow(target, getter_AddRefs(chrome));
    nsCOMPtr<nsIEmbeddingSiteWindow> site = do_QueryInterface<nsIEmbeddingSiteWindow>(chrome);
    void* handle = nullptr;
    if (!site || NS_FAILED(site->GetSiteWindow(&handle)) || !handle)
        return nullptr;
    MozillaFacade* facade = MozillaFacade::Existing();
    return facade ? facade->FindWindowByHwnd(handle) : nullptr;
}

// Used by RunDialog for the message and the checkbox label before the dialog is shown.
void CPromptService::SetLabelRefit(wxDialog* dialog, wxWindow* control, const wxString& label) {
    control->SetLabel(label);
    // The wrap width is 480 device-independent pixels, scaled by FromDIP for the dialog's display.
    if (auto* staticText = dynamic_cast<wxStaticText*>(control))
        staticText->Wrap(dialog->FromDIP(480)); // long messages wrap instead of widening the box
    // The item's minimum size follows the new label (what the old toolkit's
    // adjust-min-size flag asked for).
    if (wxSizer* containing = control->GetContainingSizer()) {
        // The item's minimum size is set from the new best size so the sizer lays out the new
        // label and not the old one.
        if (wxSizerItem* item = containing->GetItem(control))
            item->SetMinSize(control->GetBestSize());
    }
    // The whole dialog re-fits: fitting it to the inner row alone would cut
    // off the rest of it.
    if (wxSizer* top = dialog->GetSizer())
        top->SetSizeHints(dialog);
}

// While refusing, the alert is skipped; the box's answer is ignored.
nsresult CPromptService::Alert(nsIDOMWindow* parent, const PRUnichar* title,
                               const PRUnichar* text) {
    if (RefusesDialogs())
        return NS_OK;
    s_messageBox(StringConv::FromUnicode(text), StringConv::FromUnicode(title),
                 wxOK | wxICON_INFORMATION, ParentWindow(parent));
    return NS_OK;
}

// `result` is null, so RunDialog writes only checkState, and only on OK.
nsresult CPromptService::AlertCheck(nsIDOMWindow* parent, const PRUnichar* title,
                                    const PRUnichar* text, const PRUnichar* checkMsg,
                                    PRBool* checkState) {
    return RunDialog(*this, "AlertCheck", "AlertCheck", parent, title, text, checkMsg, checkState,
                     {}, nullptr);
}

// While refusing, the answer is "no".
nsresult CPromptService::Confirm(nsIDOMWindow* parent, const PRUnichar* title,
                                 const PRUnichar* text, PRBool* result) {
    if (RefusesDialogs()) {
        if (result)
            *result = false;
        return NS_OK;
    }
    // Several windows may be asked in turn when the application closes: the
    // question says which one, over that window.
    wxWindow* owner = nullptr;
    wxString window;
    // Only the leave-page question looks up the owner and its title; any other text leaves `owner`
    // null, and its box has no parent.
    if (text && std::u16string(text) == kLeavePageText) {
        owner = ParentWindow(parent);
        if (wxWindow* top = owner ? wxGetTopLevelParent(owner) : nullptr) {
            window = top->GetLabel();
            // A hidden frame is not used as the parent, but its title still names the window in
            // the question.
            owner = top->IsShown() ? top : nullptr;
        }
        wxLogMessage(wxS("CPromptService: a page with unsaved work asks before it goes: \"%s\""),
                     window);
    }
    const int answer = s_messageBox(Worded(text, window), StringConv::FromUnicode(title),
                                    wxYES_NO | wxICON_EXCLAMATION, owner);
    // True only for wxYES; the wxCANCEL that a host close produces counts as no.
    if (result)
        *result = answer == wxYES;
    return NS_OK;
}

nsresult CPromptService::ConfirmCheck(nsIDOMWindow* parent, const PRUnichar* title,
                                      const PRUnichar* text, const PRUnichar* checkMsg,
                                      PRBool* checkState, PRBool* result) {
    return RunDialog(*this, "ConfirmCheck", "ConfirmCheck", parent, title, text, checkMsg,
                     checkState, {}, result);
}

// buttonFlags, button2, checkMsg and checkState are not read. `pressed` is set to 1 first, so a
// refusal and an early return both report the refusing button.
nsresult CPromptService::ConfirmEx(nsIDOMWindow* parent, const PRUnichar* title,
                                   const PRUnichar* text, PRUint32, const PRUnichar* button0,
                                   const PRUnichar* button1, const PRUnichar*, const PRUnichar*,
                                   PRBool*, PRInt32* pressed) {
    // Two answers with words of the caller's own: button 0 agrees, button 1
    // (and Escape, and closing the box) refuses.
    if (pressed)
        *pressed = 1;
    if (RefusesDialogs())
        return NS_OK;
    wxWindow* owner = ParentWindow(parent);
    // As in Confirm: the top-level frame owns the box only while it is shown.
    if (wxWindow* top = owner ? wxGetTopLevelParent(owner) : nullptr)
        owner = top->IsShown() ? top : nullptr;
    wxGenericMessageDialog box(owner, text ? StringConv::FromUnicode(text) : wxString(),
                               title ? StringConv::FromUnicode(title) : wxString(),
                               wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    // Caller labels replace Yes and No only when both are given; otherwise the toolkit's own
    // labels stay.
    if (button0 && button1)
        box.SetYesNoLabels(StringConv::FromUnicode(button0), StringConv::FromUnicode(button1));
    // Escape answers wxID_NO, and wxNO_DEFAULT makes No the default button, so every way out but
    // pressing button 0 gives 1.
    box.SetEscapeId(wxID_NO);
    // Shown through s_showModal, so it is registered and a host close ends it; its wxID_CANCEL
    // becomes 1.
    const int answer = s_showModal(&box);
    if (pressed)
        *pressed = answer == wxID_YES ? 0 : 1;
    return NS_OK;
}

// Only a null `value` pointer is an error; a null *value starts the field empty.
nsresult CPromptService::Prompt(nsIDOMWindow* parent, const PRUnichar* title, const PRUnichar* text,
                                PRUnichar** value, const PRUnichar* checkMsg, PRBool* checkState,
                                PRBool* result) {
    if (!value)
        return NS_ERROR_NULL_POINTER;
    return RunDialog(*this, "Prompt", "Prompt", parent, title, text, checkMsg, checkState,
                     {{"ID_TEXTCTRL_USERINPUT", value}}, result);
}

// The resource name differs from the operation name; the operation name appears only in the log
// lines.
nsresult CPromptService::PromptUsernameAndPassword(nsIDOMWindow* parent, const PRUnichar* title,
                                                   const PRUnichar* text, PRUnichar** username,
                                                   PRUnichar** password, const PRUnichar* checkMsg,
                                                   PRBool* checkState, PRBool* result) {
    if (!username || !password)
        return NS_ERROR_NULL_POINTER;
    return RunDialog(*this, "PromptUsernameAndPassword", "PromptUserNamePassword", parent, title,
                     text, checkMsg, checkState,
                     {{"ID_TEXTCTRL_USERNAME", username}, {"ID_TEXTCTRL_PASSWORD", password}},
                     result);
}

nsresult CPromptService::PromptPassword(nsIDOMWindow* parent, const PRUnichar* title,
                                        const PRUnichar* text, PRUnichar** password,
                                        const PRUnichar* checkMsg, PRBool* checkState,
                                        PRBool* result) {
    if (!password)
        return NS_ERROR_NULL_POINTER;
    return RunDialog(*this, "PromptPassword", "PromptPassword", parent, title, text, checkMsg,
                     checkState, {{"ID_TEXTCTRL_PASSWORD", password}}, result);
}

// No dialog is shown, whether or not dialogs are being refused.
nsresult CPromptService::Select(nsIDOMWindow*, const PRUnichar*, const PRUnichar*, PRUint32,
                                const PRUnichar**, PRInt32*, PRBool*) {
    return NS_ERROR_NOT_IMPLEMENTED;
}
