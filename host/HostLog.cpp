/*
 * Formats and routes the host's log lines. Both targets, the standard error stream and the
 * rotating file, share one formatter built on FormatLine. It adds a time and a level prefix for
 * errors and warnings, replaces the registered secret with an ellipsis, cuts overlong words and
 * escapes control characters, so each entry stays on one line. LevelFromName maps configuration
 * names to wx levels.
 */
#include "host/HostLog.h"

#include "host/RotatingLogFile.h"

#include <wx/datetime.h>

namespace {
class HostLogFormatter : public wxLogFormatter {
public:
    wxString Format(wxLogLevel level, const wxString& msg,
                    const wxLogRecordInfo& info) const override {
        return HostLog::FormatLine(level, msg, info.timestamp);
    }
};

class RotatingTarget : public wxLog {
public:
    // The file is not owned here; whoever created it deletes it after this target, as
    // HostApp::OnExit does.
    explicit RotatingTarget(RotatingLogFile* file) : m_file(file) {}

protected:
    void DoLogText(const wxString& text) override {
        const wxScopedCharBuffer utf8 = text.utf8_str();
        std::string line(utf8.data(), utf8.length());
        // One newline per entry; FormatLine already escaped any line break inside the text.
        line += '\n';
        m_file->Write(line);
    }

private:
    RotatingLogFile* m_file;
};
} // namespace

wxLogLevel HostLog::LevelFromName(const wxString& name) {
    // The match ignores case, and any other name, including an empty one, gives wxLOG_Message.
    const wxString lower = name.Lower();
    if (lower == wxS("error"))
        return wxLOG_Error;
    if (lower == wxS("warning"))
        return wxLOG_Warning;
    return wxLOG_Message;
}

void HostLog::ApplyLogLevel(const wxString& name) {
    wxLog::SetLogLevel(LevelFromName(name));
}

namespace {
wxString& Secret() {
    static wxString secret;
    return secret;
}
} // namespace

void HostLog::HideSecret(const wxString& secret) {
    Secret() = secret;
}

wxString HostLog::WithoutSecret(const wxString& text) {
    wxString shown = text;
    // Only a non-empty secret is replaced, and Replace replaces every occurrence.
    if (!Secret().empty())
        shown.Replace(Secret(), wxString(L"\u2026"));
    return shown;
}

wxString HostLog::FormatLine(wxLogLevel level, const wxString& text, time_t when) {
    wxString line = wxDateTime(when).Format(wxS("%X")) + wxS(": ");
    if (level == wxLOG_Error)
        line += wxS("Error: ");
    else if (level == wxLOG_Warning)
        line += wxS("Warning: ");
    // The secret is removed before shortening, so a cut cannot leave a fragment of the secret that
    // no longer matches; escaping comes last.
    return line + OneLine(Shortened(WithoutSecret(text)));
}

wxString HostLog::OneLine(const wxString& text) {
    // What came from outside (arguments, addresses, titles, a server's output)
    // cannot start a line of its own that reads as the host's.
    wxString line;
    line.reserve(text.length());
    for (const wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        if (code == '\n')
            line += wxS("\\n");
        else if (code == '\r')
            line += wxS("\\r");
        else if (code == '\t')
            line += c;
        else if (code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0) || code == 0x2028 ||
                 code == 0x2029)
            line += code > 0xff ? wxString::Format(wxS("\\u%04x"), code)
                                : wxString::Format(wxS("\\x%02x"), code);
        else
            line += c;
    }
    return line;
}

wxLog* HostLog::CreateTarget(FILE* file) {
    wxLog* target = new wxLogStderr(file ? file : stderr, wxConvUTF8);
    // SetFormatter returns the formatter it replaces, which is deleted here.
    delete target->SetFormatter(new HostLogFormatter);
    return target;
}

wxLog* HostLog::CreateRotatingTarget(RotatingLogFile* file) {
    wxLog* target = new RotatingTarget(file);
    delete target->SetFormatter(new HostLogFormatter);
    return target;
}

// Only words longer than most are cut, and whitespace is copied as it is. With most 5, "abcdefgh
// ij" becomes "abcde... (cut, 8 characters) ij".
wxString HostLog::Shortened(const wxString& text, size_t most) {
    if (text.length() <= most)
        return text;
    wxString out;
    size_t start = 0;
    while (start < text.length()) {
        size_t end = start;
        while (end < text.length() && !wxIsspace(text[end]))
            ++end;
        if (end - start > most)
            out << text.substr(start, most)
                << wxString::Format(wxS("... (cut, %zu characters)"), end - start);
        else
            out << text.substr(start, end - start);
        start = end;
        while (start < text.length() && wxIsspace(text[start]))
            out << text[start++];
    }
    return out;
}
