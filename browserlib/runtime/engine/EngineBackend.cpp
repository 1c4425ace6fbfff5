/*
 * Chooses one engine back end per process from the environment and holds the settings its views
 * share, including the user's kept permission answers. Get creates the back end once and returns
 * it on every later call. PermissionAnswers reads the answers file on first use and again only
 * when PermissionFile names another file. KeepPermissionAnswer loads the answers first, so a new
 * answer joins those already on disk before the whole map is written back.
 */
#include "browserlib/runtime/engine/EngineBackend.h"

#include "platform/PrivateFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

std::string EngineBackend::SelectedName() {
    const char* choice = std::getenv("VELTA_BROWSER_ENGINE");
    // Only the exact text "headless" selects that engine; an unset variable, "Headless" or any
    // other value gives "webkit".
    return choice && std::string(choice) == "headless" ? "headless" : "webkit";
}

EngineBackend& EngineBackend::Get() {
    // A function-local static: the variable is read on the first Get alone, so changing it later
    // changes nothing.
    static std::unique_ptr<EngineBackend> backend =
        SelectedName() == "headless" ? CreateHeadlessBackend() : CreateWebKitBackend();
    return *backend;
}

void EngineBackend::SetPermissions(const PermissionSettings& settings) {
    m_permissions = settings;
    // An empty origin keeps the given text as it was.
    const std::string origin = PermissionPolicy::OriginOf(settings.applicationOrigin);
    if (!origin.empty())
        m_permissions.applicationOrigin = origin;
}

void (*EngineBackend::s_warn)(const std::string& text) = nullptr;

const PermissionPolicy::Answers& EngineBackend::PermissionAnswers() {
    const std::string file = PermissionFile();
    if (!m_answersRead || file != m_answersFrom) {
        m_answersRead = true;
        m_answersFrom = file;
        // Cleared before reading, so a missing or damaged file leaves no answers, not those of the
        // file read before.
        m_answers.clear();
        std::string text, why;
        struct stat info;
        // A file that does not exist simply means no answers yet, with no warning.
        if (!file.empty() && lstat(file.c_str(), &info) == 0) {
            if (PrivateFile::Read(file, kMostAnswerBytes, &text, &why)) {
                m_answers = PermissionPolicy::Parse(text);
            } else {
                // Never read without end (a link to a device), never trusted
                // half: set aside, and the questions are asked again.
                const bool aside = std::rename(file.c_str(), (file + ".damaged").c_str()) == 0;
                // Without s_warn set the damage goes unreported.
                if (s_warn)
                    s_warn("EngineBackend: the kept permission answers in " + file +
                           " are damaged (" + why + ")" + (aside ? ", set aside as .damaged" : "") +
                           "; the configuration's answers hold");
            }
        }
    }
    return m_answers;
}

void EngineBackend::KeepPermissionAnswer(const std::string& origin, const std::string& kind,
                                         bool allowed) {
    // Loads from the file first, or the write below would drop answers kept there.
    PermissionAnswers();
    m_answers[PermissionPolicy::Key(origin, kind)] = allowed;
    const std::string file = PermissionFile();
    if (file.empty())
        return;
    // Written beside the file and renamed over it: never half a file, never
    // through a link at its name.
    PrivateFile::Replace(file, PermissionPolicy::Format(m_answers));
}
