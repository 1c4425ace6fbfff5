#include "browserlib/runtime/engine/DocumentRules.h"
#include "browserlib/runtime/engine/webkit/ContentRuleList.h"
#include "navigation/NavigationPolicy.h"

#include <gtest/gtest.h>

#include <regex>

namespace {
using Action = NavigationPolicy::Action;
using Frame = NavigationRequest::Frame;

struct LinkCase {
    const char* name;
    const char* url;
    bool gesture;
    bool post;
    bool blocked;        // the engine never requests it as a document
    Action mainFrame;    // once asked again for the main frame
    const char* outside; // what the desktop is handed
};

// What the engine's own content rules do with an address: each rule's
// expression, as the web process reads it (case ignored), the last match deciding.
bool EngineBlocks(const std::vector<DocumentRule>& rules, const std::string& url) {
    bool blocked = false;
    for (const DocumentRule& rule : rules) {
        const std::regex filter(ContentRuleList::UrlFilter(rule), std::regex::icase);
        if (std::regex_search(url, filter))
            blocked = rule.action == DocumentRule::Action::Block;
    }
    return blocked;
}
} // namespace

TEST(DocumentRulesForTheApplication, EveryLinkCaseIsKeptOutBeforeItsRequest) {
    NavigationPolicy::Settings settings;
    settings.startUrl = "http://127.0.0.1:8470/";
    settings.commandPrefix = "velta:";
    settings.relativeExternalUrls = "docs/;Help Pages/";
    const std::vector<DocumentRule> rules = NavigationPolicy::DocumentRules(settings);
    const LinkCase cases[] = {
        {"clicked link", "http://127.0.0.2:9000/clicked", true, false, true, Action::OpenOutside,
         "http://127.0.0.2:9000/clicked"},
        {"script navigation", "http://127.0.0.2:9000/script", false, false, true,
         Action::OpenOutside, "http://127.0.0.2:9000/script"},
        {"window.open", "http://127.0.0.2:9000/popup", false, false, true, Action::OpenOutside,
         "http://127.0.0.2:9000/popup"},
        {"form GET", "http://127.0.0.2:9000/search?q=blue+sky", false, false, true,
         Action::OpenOutside, "http://127.0.0.2:9000/search?q=blue+sky"},
        {"form POST", "http://127.0.0.2:9000/pay", false, true, true, Action::OpenOutside,
         "http://127.0.0.2:9000/pay"},
        {"302 hop", "http://127.0.0.2:9000/r302", false, false, true, Action::OpenOutside,
         "http://127.0.0.2:9000/r302"},
        {"307 hop of a POST", "http://127.0.0.2:9000/r307", false, true, true, Action::OpenOutside,
         "http://127.0.0.2:9000/r307"},
        {"meta refresh", "http://127.0.0.2:9000/meta", false, false, true, Action::OpenOutside,
         "http://127.0.0.2:9000/meta"},
        {"unreachable host", "http://example.invalid/outside", false, false, true,
         Action::OpenOutside, "http://example.invalid/outside"},
        {"localhost is another name", "http://localhost:8470/", false, false, true,
         Action::OpenOutside, "http://localhost:8470/"},
        {"another port of the application's host", "http://127.0.0.1:9000/inner", false, false,
         false, Action::Allow, ""},
        {"the application itself", "http://127.0.0.1:8470/case/iframe?t=x", false, true, false,
         Action::Allow, ""},
        {"the host's name in capitals", "HTTP://127.0.0.1:8470/A", false, false, false,
         Action::Allow, ""},
        {"the start page", "http://127.0.0.1:8470/", false, false, false, Action::Allow, ""},
        {"a path named external", "http://127.0.0.1:8470/docs/x", false, false, true,
         Action::OpenOutside, "http://127.0.0.1:8470/docs/x"},
        {"a path named external, in other case", "http://127.0.0.1:8470/DOCS/x", false, false, true,
         Action::OpenOutside, "http://127.0.0.1:8470/DOCS/x"},
        {"a named path with a space, as the engine writes it",
         "http://127.0.0.1:8470/Help%20Pages/x", false, false, true, Action::OpenOutside,
         "http://127.0.0.1:8470/Help%20Pages/x"},
        {"user information is no host", "http://127.0.0.1:8470@127.0.0.2/x", false, false, true,
         Action::OpenOutside, "http://127.0.0.1:8470@127.0.0.2/x"},
        {"the host as user information", "http://a@127.0.0.1:8470/x", false, false, false,
         Action::Allow, ""},
        {"a longer host that begins alike", "http://127.0.0.1.evil.example/", false, false, true,
         Action::OpenOutside, "http://127.0.0.1.evil.example/"},
        {"another scheme: decided as before", "mailto:a@b.c", false, false, false,
         Action::OpenOutside, "mailto:a@b.c"},
        {"an empty page", "about:blank", false, false, false, Action::Allow, ""},
    };
    for (const LinkCase& c : cases) {
        EXPECT_EQ(DocumentRules::Blocks(rules, c.url), c.blocked) << c.name << ": " << c.url;
        EXPECT_EQ(EngineBlocks(rules, c.url), c.blocked)
            << c.name << ", as the engine reads the rules: " << c.url;

        NavigationRequest request;
        request.url = c.url;
        request.frame = Frame::Unknown;
        request.frameLater = true;
        request.userGesture = c.gesture;
        request.formPost = c.post;
        request.pageUrl = "http://127.0.0.1:8470/case";
        const NavigationPolicy::Decision first = NavigationPolicy::Decide(request, settings);
        if (c.blocked && !c.gesture) {
            EXPECT_EQ(first.action, Action::DecideWithFrame)
                << c.name << ": what the rules block waits for its frame";
        }
        if (!c.gesture) {
            request.frame = Frame::Main; // the engine stopped it in the main frame
            request.frameLater = false;
        }
        const NavigationPolicy::Decision decision = NavigationPolicy::Decide(request, settings);
        EXPECT_EQ(decision.action, c.mainFrame) << c.name;
        EXPECT_EQ(decision.outside, c.outside) << c.name;
        EXPECT_EQ(decision.formDataDropped, c.post && c.mainFrame == Action::OpenOutside)
            << c.name << ": a form's data never goes with a handed link";
        if (c.blocked) {
            request.frame = Frame::Sub;
            request.userGesture = false;
            EXPECT_EQ(NavigationPolicy::Decide(request, settings).action, Action::Refuse)
                << c.name << ", in a frame";
        }
    }
}

TEST(DocumentRulesForTheApplication, OtherStartsAndOddText) {
    NavigationPolicy::Settings settings;
    settings.startUrl = "http://[::1]:8470/app/";
    std::vector<DocumentRule> rules = NavigationPolicy::DocumentRules(settings);
    EXPECT_FALSE(EngineBlocks(rules, "http://[::1]:9/x")) << "an IPv6 host, any port";
    EXPECT_TRUE(EngineBlocks(rules, "http://[::2]:8470/app/"));

    // A start page whose query carries the server's secret: the rules the
    // engine keeps on disk never hold it, and the page is still the application.
    settings.startUrl = "http://127.0.0.1:8888/tree?token=s3cr3t";
    settings.relativeExternalUrls = "/docs";
    rules = NavigationPolicy::DocumentRules(settings);
    for (const DocumentRule& rule : rules)
        EXPECT_EQ(rule.text.find("s3cr3t"), std::string::npos) << rule.text;
    EXPECT_FALSE(EngineBlocks(rules, "http://127.0.0.1:8888/tree?token=s3cr3t"));
    settings.relativeExternalUrls.clear();
    settings.startUrl = "http://[::1]:8470/app/";

    settings.useExternalBrowser = false;
    EXPECT_TRUE(NavigationPolicy::DocumentRules(settings).empty())
        << "external addresses shown inside: nothing to keep out";

    settings.useExternalBrowser = true;
    settings.startUrl = "file:///opt/app/index.html";
    rules = NavigationPolicy::DocumentRules(settings);
    EXPECT_TRUE(EngineBlocks(rules, "http://127.0.0.1/")) << "a file start: every web page";
    EXPECT_FALSE(EngineBlocks(rules, "file:///opt/app/other.html"));

    // Text the engine's expressions would read as syntax, or could not read.
    DocumentRule odd;
    odd.action = DocumentRule::Action::Block;
    odd.match = DocumentRule::Match::Prefix;
    odd.text = "http://h/a+b(c)[d]?e*f.g|h^i$j\\k{l}/Grüße\"";
    const std::string filter = ContentRuleList::UrlFilter(odd);
    for (const unsigned char c : filter)
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "ASCII only: " << filter;
    EXPECT_TRUE(EngineBlocks({odd}, "http://h/a+b(c)[d]?e*f.g|h^i$j\\k{l}/Gr%C3%BC%C3%9Fe\"z"));
    EXPECT_FALSE(EngineBlocks({odd}, "http://h/aab(c)[d]?e*f.g|h^i$j\\k{l}/"));
    const std::string json = ContentRuleList::Json({odd});
    EXPECT_NE(json.find("\\\\+"), std::string::npos) << "escaped for JSON: " << json;
    EXPECT_EQ(ContentRuleList::Json({}), "[]");
}
