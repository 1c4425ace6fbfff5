/*
 * Puts the toolkit's dialogs behind the UiServices facade: blocking message and failure boxes, a
 * withdrawable non-modal restart question, and browser launching.
 */
#pragma once

#include "platform/UiServices.h"

// The toolkit's message boxes and default browser.
class WxUiServices : public UiServices {
public:
    void ShowMessage(const wxString& caption, const wxString& text, Icon icon) override;
    void ShowFailure(const Failure& failure) override;
    void AskRestart(const Failure& failure, const Choices& choices,
                    std::function<void(bool restart)> choose) override;
    void WithdrawQuestions() override;
    bool OpenInDefaultBrowser(const wxString& url) override;
};
