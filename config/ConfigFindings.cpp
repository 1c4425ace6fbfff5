/*
 * Checks a parsed host configuration document against the keys the host knows and collects
 * findings as pairs of a line number and a message. Of gives up on an unreadable document or on a
 * root configuration meant for another os, then Walk descends through plain elements. At each
 * object or object_ref element, Walk requires class "configuration", a name from Keys and only
 * attributes that key takes. CheckValues then tests particular attribute values and says what the
 * host uses instead. Nearest, built on the edit distance of Distance, adds "did you mean"
 * suggestions to unknown names, and Format renders one finding as file:line: text.
 */
#include "config/ConfigFindings.h"

#include "config/HostConfig.h"
#include "config/XmlConfig.h"

#include <algorithm>
#include <map>

namespace {
using Finding = ConfigFindings::Finding;

// Ends in nullptr so the loop in CheckValues can stop there; the entries in Keys take the range
// kRect to kRect + 4, which leaves the terminator out.
const char* const kRect[] = {"x", "y", "dx", "dy", nullptr};

// Every key of class "configuration" and the attributes it takes besides
// name, class and os.
const std::map<wxString, std::vector<const char*>>& Keys() {
    // Built once on first use and shared by every Walk. As a std::map it iterates in sorted order,
    // so the key list Walk builds for suggestions is sorted.
    static const std::map<wxString, std::vector<const char*>> keys = {
        {"StartUrl", {"timeout", "useexternalbrowserforexternalurls"}},
        {"TempDirectory", {}},
        {"JavaHomeDirectory", {}},
        {"PathEnvVar", {}},
        {"SplashScreenStart", {}},
        {"SplashScreenEnd", {}},
        {"ServerDirectory", {}},
        {"ServerStartCommand", {"restart"}},
        {"MaxWindows", {}},
        {"ServerEnvironment", {}},
        {"ServerUrl", {"intervalMS"}},
        {"ServerPort", {"baseport"}},
        {"CommandPrefix", {}},
        {"AppCommandShutdown", {}},
        {"BGColor", {}},
        {"IconUrl", {}},
        {"ClassPath", {}},
        {"RelativeExternalUrls", {}},
        {"UILanguage", {}},
        {"AppDataDirectory", {}},
        {"BrowserDataDirectory", {}},
        {"OpenUrl", {}},
        {"Permissions",
         {"notifications", "geolocation", "camera", "microphone", "clipboard", "persistentstorage",
          "deviceinfo", "pointerlock", "mediakeys", "storageaccess", "mediaplugins", "screen"}},
        {"UrlSchemes", {}},
        {"Sandbox", {"enable"}},
        {"Inspector", {"enable"}},
        {"SpellChecking", {"enable", "languages"}},
        {"ServerCertificate", {}},
        {"SignInOrigins", {}},
        {"MainWindowRect", {kRect, kRect + 4}},
        {"BrowserWindowRect", {kRect, kRect + 4}},
        {"SplashWindowRect", {kRect, kRect + 4}},
        {"MainWindowMode",
         {"fullscreen", "center", "keepresolution", "browserkeys", "contextmenu", "refreshDelayMS",
          "remember"}},
        {"Resize", {"enable", "sizebrowser", "center", "scrollbar"}},
        {"Logging", {"enable", "file", "level"}},
    };
    return keys;
}

// Levenshtein distance kept in a single row: after pass i, row[j] is the cost of turning the first
// i letters of a into the first j of b. For example, "eror" and "error" give 1, because of one
// insertion.
size_t Distance(const wxString& a, const wxString& b) {
    std::vector<size_t> row(b.length() + 1);
    for (size_t j = 0; j <= b.length(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.length(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.length(); ++j) {
            // The old value is saved before it is overwritten because it becomes the diagonal for
            // the next column.
            const size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.length()];
}

// Blanks at either end are ignored, and at least one digit with nothing else is required. " 42 "
// passes, while "", "-1" and "4.5" fail.
bool IsNumber(const wxString& text) {
    const wxString t = text.Strip(wxString::both);
    return !t.empty() &&
           std::all_of(t.begin(), t.end(), [](wxUniChar c) { return c >= '0' && c <= '9'; });
}

// At most one leading sign is removed before the digit test, so "-5" and "+5" pass but "-" and
// "+-5" fail.
bool IsSignedNumber(const wxString& text) {
    wxString t = text.Strip(wxString::both);
    if (t.StartsWith(wxS("-")) || t.StartsWith(wxS("+")))
        t = t.substr(1);
    return IsNumber(t);
}

// Gives, for example, "StarUrl: unknown key; did you mean StartUrl?", or only the first part when
// Nearest finds nothing close enough.
wxString Unknown(const wxString& what, const wxString& name, const wxArrayString& known) {
    const wxString nearest = ConfigFindings::Nearest(name, known);
    return nearest.empty()
               ? name + wxS(": unknown ") + what
               : name + wxS(": unknown ") + what + wxS("; did you mean ") + nearest + wxS("?");
}

// Each finding carries the element's line. A check fires only when the attribute is present, so a
// missing attribute is never reported here.
void CheckValues(const wxXmlNode* node, const wxString& key, std::vector<Finding>& out) {
    const int line = node->GetLineNumber();
    auto add = [&](const wxString& text) { out.push_back({line, text}); };
    auto number = [&](const char* attribute, const wxString& instead) {
        wxString value;
        if (node->GetAttribute(attribute, &value) && !IsNumber(value))
            add(key + wxS(" ") + attribute + wxS("=\"") + value + wxS("\": not a number; ") +
                instead);
    };
    // The fallback in the message is whatever ParseUnsigned makes of the same bad text, so the
    // message states the value the host will really use.
    if (key == wxS("ServerPort"))
        number("baseport",
               wxS("the host uses ") +
                   wxString::Format(wxS("%lu"),
                                    XmlConfig::ParseUnsigned(node->GetAttribute(wxS("baseport")))));
    if (key == wxS("StartUrl"))
        number("timeout", wxS("the host uses its own limit"));
    if (key == wxS("ServerUrl"))
        number("intervalMS", wxS("the host checks once a second"));
    if (key == wxS("MainWindowMode"))
        number("refreshDelayMS", wxS("the host uses none"));
    // Every attribute except name and class must be allow, deny or ask in any case. For example,
    // camera="yes" is reported as refused, while notifications="yes" is reported as asked.
    if (key == wxS("Permissions"))
        for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
            const wxString value = a->GetValue().Lower();
            if (a->GetName() == wxS("name") || a->GetName() == wxS("class") ||
                value == wxS("allow") || value == wxS("deny") || value == wxS("ask"))
                continue;
            add(wxS("Permissions ") + a->GetName() + wxS("=\"") + a->GetValue() +
                wxS("\": none of allow, deny, ask; the host ") +
                (a->GetName() == wxS("notifications") ? wxS("asks") : wxS("refuses")));
        }
    // ParseRestart trims and lowercases, so restart=" Auto " is accepted and only other words are
    // reported.
    if (key == wxS("ServerStartCommand")) {
        wxString restart;
        if (node->GetAttribute(wxS("restart"), &restart) &&
            HostConfig::ParseRestart(restart) == HostConfig::Restart::Unknown)
            add(wxS("ServerStartCommand restart=\"") + restart +
                wxS("\": none of ask, auto, never; the host asks"));
    }
    if (key == wxS("OpenUrl") && !node->GetNodeContent().Contains(wxS("VELTA_OPEN_ARG")))
        add(wxS("OpenUrl: holds no VELTA_OPEN_ARG; the application is not told what to open"));
    // Applies to every key ending in Rect. Each coordinate that is not a signed number is reported
    // with the value ParseSigned gives it, and a negative width or height is reported once for the
    // pair.
    if (key.EndsWith(wxS("Rect"))) {
        for (const char* const* a = kRect; *a; ++a) {
            wxString value;
            if (node->GetAttribute(*a, &value) && !IsSignedNumber(value))
                add(key + wxS(" ") + *a + wxS("=\"") + value +
                    wxS("\": not a number; the host uses ") +
                    wxString::Format(wxS("%ld"), XmlConfig::ParseSigned(value)));
        }
        const long dx = XmlConfig::ParseSigned(node->GetAttribute(wxS("dx")));
        const long dy = XmlConfig::ParseSigned(node->GetAttribute(wxS("dy")));
        if (dx < 0 || dy < 0)
            add(key + wxS(": a negative size (") + wxString::Format(wxS("%ld x %ld"), dx, dy) +
                wxS("); the host uses its default size instead"));
    }
    if (key == wxS("Logging")) {
        wxString level;
        if (node->GetAttribute(wxS("level"), &level)) {
            const wxString lower = level.Lower();
            // The comparison ignores case, so "Warning" is accepted. For example, "eror" misses
            // all three levels and gets the suggestion "error", because its distance 1 is below
            // the threshold 4 / 3 + 1 = 2.
            if (lower != wxS("error") && lower != wxS("warning") && lower != wxS("message")) {
                wxArrayString levels;
                levels.Add(wxS("error"));
                levels.Add(wxS("warning"));
                levels.Add(wxS("message"));
                const wxString nearest = ConfigFindings::Nearest(level, levels);
                add(wxS("Logging level=\"") + level +
                    wxS("\": none of error, warning, message; the host logs messages") +
                    (nearest.empty() ? wxString() : wxS(" (did you mean ") + nearest + wxS("?)")));
            }
        }
    }
}

// Recurses through elements that are neither object nor object_ref, so keys may sit at any depth.
// Children of an object element are not visited.
void Walk(const wxXmlNode* parent, const wxString& os, std::vector<Finding>& out) {
    wxArrayString keys, classes;
    for (const auto& [name, attributes] : Keys())
        keys.Add(name);
    classes.Add(wxS("configuration"));
    for (const wxXmlNode* node = parent->GetChildren(); node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        wxString nodeOs;
        // A configuration element whose os differs is skipped together with everything under it.
        // An element with no os attribute is walked for every system.
        if (node->GetName() == wxS("configuration") && node->GetAttribute(wxS("os"), &nodeOs) &&
            nodeOs != os)
            continue; // another system's section
        if (node->GetName() != wxS("object") && node->GetName() != wxS("object_ref")) {
            Walk(node, os, out);
            continue;
        }
        const int line = node->GetLineNumber();
        const wxString name = node->GetAttribute(wxS("name"));
        const wxString cls = node->GetAttribute(wxS("class"));
        // The only class suggested is "configuration", and an element without a class is shown as
        // "(no class)".
        if (cls != wxS("configuration")) {
            out.push_back({line, Unknown(wxS("class"),
                                         cls.empty() ? wxString(wxS("(no class)")) : cls, classes) +
                                     wxS(" (key ") + name + wxS(")")});
            continue;
        }
        // The lookup is exact, while Nearest ignores case. For example, "starturl" is reported as
        // unknown with the suggestion StartUrl.
        const auto known = Keys().find(name);
        if (known == Keys().end()) {
            out.push_back({line, Unknown(wxS("key"), name, keys)});
            continue;
        }
        wxArrayString attributes;
        for (const char* a : known->second)
            attributes.Add(a);
        // name, class and os are accepted on every key. wxArrayString::Index compares
        // case-sensitively by default, so timeout="5" written as Timeout is reported with "did you
        // mean timeout?".
        for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
            const wxString attribute = a->GetName();
            if (attribute == wxS("name") || attribute == wxS("class") || attribute == wxS("os") ||
                attributes.Index(attribute) != wxNOT_FOUND)
                continue;
            out.push_back(
                {line, name + wxS(" ") + Unknown(wxS("attribute"), attribute, attributes)});
        }
        // Runs for every known key of the right class, even after its unknown attributes have been
        // reported.
        CheckValues(node, name, out);
    }
}
} // namespace

// Both sides are lowercased, but the name returned keeps the casing found in known. Among equally
// close names, the first in known wins because the comparison is strict.
wxString ConfigFindings::Nearest(const wxString& word, const wxArrayString& known) {
    const wxString lower = word.Lower();
    wxString best;
    // For example, a word of 7 letters gets a threshold of 7 / 3 + 1 = 3, so only names at
    // distance 0 to 2 are suggested.
    size_t bestDistance = lower.length() / 3 + 1; // a third of its letters, and at least one
    for (const wxString& name : known) {
        const size_t distance = Distance(lower, name.Lower());
        if (distance < bestDistance || (distance == 0 && best.empty())) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

std::vector<Finding> ConfigFindings::Of(const wxXmlDocument& document, const wxString& os) {
    std::vector<Finding> findings;
    // A document that failed to parse yields no findings rather than an error.
    const wxXmlNode* root = document.IsOk() ? document.GetRoot() : nullptr;
    wxString rootOs;
    if (!root || (root->GetName() == wxS("configuration") &&
                  root->GetAttribute(wxS("os"), &rootOs) && rootOs != os))
        return findings;
    Walk(root, os, findings);
    return findings;
}

wxString ConfigFindings::Format(const wxString& file, const Finding& finding) {
    return wxString::Format(wxS("%s:%d: %s"), file, finding.line, finding.text);
}
