/*
 * Keeps the one installed UiServices object and the base behaviour that subclasses may keep.
 * Console services are installed on first use, the two clocks come from the standard library, and
 * failure and restart boxes fall back to a plain message.
 */
#include "platform/UiServices.h"

#include <chrono>
#include <cstdio>

namespace {
std::unique_ptr<UiServices>& Installed() {
    // A function-local static is built on the first Get or Install, so console services are
    // already in place before the program installs its own.
    static std::unique_ptr<UiServices> services = std::make_unique<ConsoleUiServices>();
    return services;
}
} // namespace

// Without a box of its own, the question is answered at once: the failure is shown, then `choose`
// hears false (Quit) before this returns.
void UiServices::AskRestart(const Failure& failure, const Choices&,
                            std::function<void(bool restart)> choose) {
    ShowFailure(failure);
    choose(false);
}

long long UiServices::NowMillis() const {
    using namespace std::chrono;
    // Steady clock, so the value never jumps back when the wall clock is set; only differences
    // between two readings mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

long long UiServices::NowSeconds() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void UiServices::ShowFailure(const Failure& failure) {
    // The details follow the text after one blank line; with no details the text stands alone.
    ShowMessage(failure.caption,
                failure.details.empty() ? failure.text
                                        : failure.text + wxS("\n\n") + failure.details,
                Icon::Error);
}

UiServices& UiServices::Get() {
    return *Installed();
}

std::unique_ptr<UiServices> UiServices::Install(std::unique_ptr<UiServices> services) {
    // The previous services are moved out first and returned, so a test can put them back when it
    // is done.
    std::unique_ptr<UiServices> previous = std::move(Installed());
    Installed() = std::move(services);
    return previous;
}

void ConsoleUiServices::ShowMessage(const wxString& caption, const wxString& text, Icon) {
    std::fprintf(stderr, "%s: %s\n", caption.utf8_str().data(), text.utf8_str().data());
    std::fflush(stderr);
}

bool ConsoleUiServices::OpenInDefaultBrowser(const wxString& url) {
    std::fprintf(stderr, "open in browser: %s\n", url.utf8_str().data());
    return false;
}
