/*
 * Turns locale names and the interface language into the tags pages are told the user prefers, and
 * into the names of spell-checking dictionaries. Both lists pass each name through Tag, skip what
 * it rejects and keep only the first of each duplicate. Dictionaries uses the configured names
 * alone whenever any of them survive Tag.
 */
#include "browserlib/runtime/engine/PreferredLanguages.h"

#include <algorithm>
#include <cctype>

namespace {
// "de_DE.UTF-8@euro" -> "de-DE"; empty for C, POSIX and what is no tag.
std::string Tag(const std::string& name) {
    // Cuts at the first '.' or '@', so the encoding and any modifier go.
    std::string tag = name.substr(0, name.find_first_of(".@"));
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (tag.empty() || tag == "C" || tag == "POSIX")
        return std::string();
    for (char c : tag)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return std::string();
    // Before the first dash the letters are lowered and after it they are raised, so "de_de"
    // becomes "de-DE" and "sr_Latn_RS" becomes "sr-LATN-RS". With no dash (npos) the whole tag is
    // lowered: "DE" becomes "de".
    const size_t dash = tag.find('-');
    for (size_t i = 0; i < tag.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(tag[i]);
        tag[i] = static_cast<char>(i < dash ? std::tolower(c) : std::toupper(c));
    }
    return tag;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

std::vector<std::string> PreferredLanguages::For(const std::string& interfaceLanguage,
                                                 const std::vector<std::string>& localeNames) {
    std::vector<std::string> tags;
    auto add = [&tags](const std::string& tag) {
        if (tag.empty())
            return;
        // Compared without case, the earlier entry keeps its place; the interface language is
        // added first, so it stays first.
        for (const std::string& known : tags)
            if (Lower(known) == Lower(tag))
                return;
        tags.push_back(tag);
    };
    add(Tag(interfaceLanguage));
    for (const std::string& name : localeNames)
        add(Tag(name));
    return tags;
}

std::vector<std::string>
PreferredLanguages::Dictionaries(const std::vector<std::string>& configured,
                                 const std::string& interfaceLanguage,
                                 const std::vector<std::string>& localeNames) {
    std::vector<std::string> names;
    auto add = [&names](std::string tag) {
        if (tag.empty())
            return;
        // Only a bare language gets a country: "de" becomes "de_DE", while "de_AT" and languages
        // not in this table stay as given.
        static const char* const kUsual[][2] = {{"de", "de_DE"}, {"en", "en_US"}, {"fr", "fr_FR"},
                                                {"es", "es_ES"}, {"it", "it_IT"}, {"nl", "nl_NL"}};
        std::replace(tag.begin(), tag.end(), '-', '_');
        for (const auto& usual : kUsual)
            if (Lower(tag) == usual[0])
                tag = usual[1];
        // Tag has already normalized case, so an exact comparison is enough to drop repeats.
        if (std::find(names.begin(), names.end(), tag) == names.end())
            names.push_back(tag);
    };
    for (const std::string& name : configured)
        add(Tag(name));
    // When every configured name is rejected by Tag (for example "C"), the interface language and
    // locale are used instead.
    if (!names.empty())
        return names;
    add(Tag(interfaceLanguage));
    for (const std::string& name : localeNames)
        add(Tag(name));
    return names;
}
