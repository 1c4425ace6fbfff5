/*
 * Checks the URL rules through tables of cases, each fed to a static function and compared with
 * the expected result. WebUrl reads scheme, host and port; UrlClassifier decides whether a URL
 * leaves the start page's host and encodes what goes to the desktop. NavigationPolicy turns a
 * NavigationRequest plus Settings into an action, with SignInOrigins widening what a sign-in may
 * visit. OpenRequest sorts command-line candidates into URLs, files or ignored ones and builds the
 * address that carries one.
 */
#include "navigation/NavigationPolicy.h"
#include "navigation/OpenRequest.h"
#include "navigation/SignInOrigins.h"
#include "navigation/UrlClassifier.h"
#include "navigation/WebUrl.h"

#include <gtest/gtest.h>

namespace {
struct HostCase {
    const char* url;
    const char* host;
    // A port of -1 marks one that cannot be read, as opposed to an empty port, which takes the
    // scheme's default.
    int port;
};

struct ExternalCase {
    const char* url;
    const char* start;
    bool external;
    // This text is printed with any failure so that a reader can see which rule broke.
    const char* why;
};
} // namespace

TEST(WebUrlParts, HostAndPortAsABrowserReadsThem) {
    // Hosts come out lowercased, with any trailing dot dropped and percent escapes decoded.
    // Everything up to the last '@' before the path is treated as user information, backslashes
    // count as slashes, and a ':' or '@' inside the path or query has no effect. An empty port
    // falls back to 80 or 443, and a signed or out-of-range port gives -1.
    const HostCase cases[] = {
        {"http://localhost:8080/app/", "localhost", 8080},
        {"http://LOCALHOST/", "localhost", 80},
        {"https://Example.ORG./x", "example.org", 443},
        {"http://user:pw@other-host/page", "other-host", 80},
        {"http://localhost:8080:x@other-host:81/", "other-host", 81},
        {"http://[::1]:8080/", "[::1]", 8080},
        {"http://[::1]/", "[::1]", 80},
        {"http://%6Cocalhost/", "localhost", 80},
        {"http:\\\\other\\path", "other", 80},
        {"http://host:/", "host", 80},
        {"http://host:99999/", "host", -1},
        {"http://host:+80/", "host", -1},
        {"http://host/a:b@c?d=http://x:1/", "host", 80},
    };
    for (const HostCase& c : cases) {
        const WebUrl url(c.url);
        EXPECT_TRUE(url.IsWeb()) << c.url;
        EXPECT_EQ(url.Host(), c.host) << c.url;
        EXPECT_EQ(url.Port(), c.port) << c.url;
    }
    // A URL is not web when it has no host, has an unclosed IPv6 bracket, or uses a scheme other
    // than http or https.
    for (const char* notWeb :
         {"mailto:a@b", "http://", "http://[::1/", "velta:quit", "", "file:///x"})
        EXPECT_FALSE(WebUrl(notWeb).IsWeb()) << notWeb;
    // SchemeOf skips leading space and lowercases. It returns nothing when a '/' comes before the
    // colon or when the text starts with a digit.
    EXPECT_EQ(WebUrl::SchemeOf(" MailTo:x"), "mailto");
    EXPECT_EQ(WebUrl::SchemeOf("/relative:path"), "");
    EXPECT_EQ(WebUrl::SchemeOf("1http://x"), "");
}

TEST(UrlRules, ExternalMeansAnotherHost) {
    const ExternalCase cases[] = {
        {"http://other-host/", "http://localhost/app/", true, "both without a port"},
        {"http://localhost:8080:x@other-host/page", "http://localhost:8080/", true,
         "user information is no host"},
        {"http://localhost:8080/page?time=12:30", "http://localhost:8080/", false,
         "a colon in the query"},
        {"http://localhost:8080/a/http://other:1/", "http://localhost:8080/", false,
         "another host's name in the path"},
        {"http://localhost:9999/x", "http://localhost:8080/", false, "same host, any port"},
        {"https://localhost/x", "http://localhost:8080/", false, "same host, other scheme"},
        {"http://LOCALHOST./x", "http://localhost:8080/", false, "case and trailing dot"},
        {"http://%6c%6fcalhost/x", "http://localhost/", false, "percent-encoded host"},
        {"http://[::1]:8080/x", "http://[::1]:8080/", false, "IPv6 literal"},
        {"http://[::2]:8080/x", "http://[::1]:8080/", true, "another IPv6 literal"},
        {"http://127.0.0.1:8080/", "http://localhost:8080/", true, "hosts compare as written"},
        {"http://example.org/x", "http://localhost:8080/", true, "plainly elsewhere"},
        {"http:///nohost", "http://localhost:8080/", true, "no readable host"},
        {"http://example.org/", "file:///opt/app/index.html", true, "a file start page"},
    };
    for (const ExternalCase& c : cases)
        EXPECT_EQ(UrlClassifier::DiffersFromStart(c.url, c.start), c.external)
            << c.why << ": " << c.url;
}

TEST(UrlRules, WhatIsHandedToTheDesktopIsOneHarmlessArgument) {
    // Space, quotes, backticks, newlines and non-ASCII UTF-8 bytes are percent-encoded, while
    // characters such as ';', '$', '(' and ')' are left as they are. The result stays one argument
    // because nothing in it can split it.
    EXPECT_EQ(UrlClassifier::ForDesktop("mailto:a@b.c?subject=Hi there"),
              "mailto:a@b.c?subject=Hi%20there");
    EXPECT_EQ(UrlClassifier::ForDesktop("https://x/?q=\"a\"'b'`c`"),
              "https://x/?q=%22a%22%27b%27%60c%60");
    EXPECT_EQ(UrlClassifier::ForDesktop("tel:1;$(rm -rf ~)\n--help"),
              "tel:1;$(rm%20-rf%20~)%0A--help")
        << "no shell ever sees it; white space cannot split it";
    EXPECT_EQ(UrlClassifier::ForDesktop(wxString::FromUTF8("mailto:m\xc3\xbcller@x.de")),
              "mailto:m%C3%BCller@x.de");
    // A leading dash, or text with no scheme, gives an empty result, so nothing handed out can be
    // read as an option.
    EXPECT_EQ(UrlClassifier::ForDesktop("--version"), "") << "never read as an option";
    EXPECT_EQ(UrlClassifier::ForDesktop("-mailto:x"), "");
    EXPECT_EQ(UrlClassifier::ForDesktop("no scheme at all"), "");
}

namespace {
using Frame = NavigationRequest::Frame;
using Action = NavigationPolicy::Action;

struct PolicyCase {
    const char* url;
    Frame frame;
    // later means that the frame becomes known only afterwards, and page is the URL of the page
    // that asks.
    bool later;
    bool gesture;
    const char* page;
    Action expected;
    const char* why;
};
} // namespace

TEST(NavigationPolicyRules, WhoMayCommandAndWhatGoesOutside) {
    NavigationPolicy::Settings settings;
    settings.startUrl = "http://localhost:8470/";
    settings.commandPrefix = "velta:";
    // With this setting, a same-host path under docs/ opens outside, as the "a path named
    // external" case below shows.
    settings.relativeExternalUrls = "docs/";
    const char* app = "http://localhost:8470/index.html";
    // A velta: command is obeyed only from the main frame of a page on the start host. An unknown
    // frame that will be known later gets DecideWithFrame unless a click sends an external page
    // out at once. Sub-frames launch nothing outside, unrouted schemes go out only when clicked,
    // and about:, data: and javascript: stay with the engine.
    const PolicyCase cases[] = {
        {"velta:quit", Frame::Main, false, false, app, Action::Command, "the application's page"},
        {"velta:quit", Frame::Unknown, true, true, app, Action::DecideWithFrame,
         "a click, but the frame is still unknown"},
        {"velta:quit", Frame::Sub, false, false, app, Action::Refuse, "a frame inside the page"},
        {"velta:quit", Frame::Main, false, false, "http://evil.example/", Action::Refuse,
         "another host's page"},
        {"velta:quit", Frame::Main, false, false, "", Action::Refuse, "no page at all"},
        {"http://localhost:8470/page?time=12:30", Frame::Unknown, true, false, app, Action::Allow,
         "inside, colon and all"},
        {"http://localhost:8470/docs/x", Frame::Main, false, false, app, Action::OpenOutside,
         "a path named external"},
        {"http://other/", Frame::Unknown, true, true, app, Action::OpenOutside,
         "the user's click goes out at once"},
        {"http://other/", Frame::Unknown, true, false, app, Action::DecideWithFrame,
         "a load nobody clicked waits for its frame"},
        {"http://other/", Frame::Sub, false, false, app, Action::Refuse,
         "an external frame launches nothing"},
        {"http://other/", Frame::Main, false, false, app, Action::OpenOutside, "the page itself"},
        {"mailto:a@b.c", Frame::Main, false, false, app, Action::OpenOutside, "to the desktop"},
        {"mailto:a@b.c", Frame::Sub, false, false, app, Action::Refuse, "not from a frame"},
        {"mailto:a@b.c", Frame::Unknown, true, false, app, Action::DecideWithFrame, "routed"},
        {"foo:bar", Frame::Unknown, false, true, app, Action::OpenOutside, "unrouted, clicked"},
        {"foo:bar", Frame::Unknown, false, false, app, Action::Refuse, "unrouted, not clicked"},
        {"about:blank", Frame::Sub, false, false, app, Action::Allow, "the engine shows it"},
        {"data:text/html,x", Frame::Sub, false, false, app, Action::Allow, "the engine shows it"},
        {"javascript:void(0)", Frame::Main, false, false, app, Action::Allow, "a script"},
    };
    for (const PolicyCase& c : cases) {
        NavigationRequest request;
        request.url = c.url;
        request.frame = c.frame;
        request.frameLater = c.later;
        request.userGesture = c.gesture;
        request.pageUrl = c.page;
        EXPECT_EQ(NavigationPolicy::Decide(request, settings).action, c.expected)
            << c.why << ": " << c.url;
    }

    NavigationRequest command;
    command.url = "velta:quit";
    command.frame = Frame::Sub;
    command.pageUrl = app;
    // A command that is refused also carries a warning, here the one from a sub-frame.
    EXPECT_TRUE(NavigationPolicy::Decide(command, settings).warning) << "refused commands warn";

    // With the external browser off, an outside http page is shown inside, but mailto has nowhere
    // to go and is refused.
    settings.useExternalBrowser = false;
    NavigationRequest mail;
    mail.url = "mailto:a@b.c";
    mail.frame = Frame::Main;
    EXPECT_EQ(NavigationPolicy::Decide(mail, settings).action, Action::Refuse)
        << "nothing to show inside, and not handed out either";
    NavigationRequest other;
    other.url = "http://other/";
    other.frame = Frame::Main;
    EXPECT_EQ(NavigationPolicy::Decide(other, settings).action, Action::Allow);

    settings.useExternalBrowser = true;
    // For a file start page there is no host to compare, and another file page may still command.
    settings.startUrl = "file:///opt/app/index.html";
    command.frame = Frame::Main;
    command.pageUrl = "file:///opt/app/other.html";
    EXPECT_EQ(NavigationPolicy::Decide(command, settings).action, Action::Command)
        << "a file start page commands from its own files";
}

TEST(NavigationPolicyRules, ASignInStaysAmongTheApplicationAndItsProviders) {
    NavigationPolicy::Settings settings;
    settings.startUrl = "http://127.0.0.1:8470/";
    settings.commandPrefix = "velta:";
    settings.signIn = SignInOrigins::Parse(
        "https://LOGIN.example:443/\n\n# a comment\nhttp://127.0.0.2:9000\n"
        "https://login.example/authorize\nftp://files.example\nhttp://127.0.0.1:9999\n",
        settings.startUrl);
    ASSERT_EQ(settings.signIn.Origins().size(), 2u);
    EXPECT_EQ(settings.signIn.Origins()[0], "https://login.example");
    EXPECT_EQ(settings.signIn.Refused().size(), 3u) << "a page, another scheme, the own host";
    const char* app = "http://127.0.0.1:8470/";
    const char* idp = "https://login.example/authorize?x=1";
    // Within the chain of the application and its listed origins, both the target and the asking
    // page must belong to it, except that an empty page is accepted as a pop-up's first load. A
    // provider on another port is another origin, and providers can never command.
    const PolicyCase cases[] = {
        {idp, Frame::Main, false, false, app, Action::Allow, "from the application"},
        {"https://login.example/next", Frame::Main, false, false, idp, Action::Allow,
         "the provider's own redirects and posts"},
        {"http://127.0.0.2:9000/mfa", Frame::Main, false, false, idp, Action::Allow,
         "among the listed origins"},
        {"http://127.0.0.1:8470/callback?code=1", Frame::Main, false, false, idp, Action::Allow,
         "back to the application"},
        {idp, Frame::Main, false, false, "", Action::Allow, "a pop-up's first page"},
        {"https://login.example:8443/", Frame::Main, false, false, app, Action::OpenOutside,
         "another port is another origin"},
        {"https://elsewhere.example/", Frame::Main, false, false, idp, Action::OpenOutside,
         "the provider's links elsewhere go out"},
        {idp, Frame::Main, false, false, "https://elsewhere.example/", Action::OpenOutside,
         "not from a page outside the chain"},
        {"velta:quit", Frame::Main, false, false, idp, Action::Refuse, "providers never command"},
    };
    for (const PolicyCase& c : cases) {
        NavigationRequest request;
        request.url = c.url;
        request.frame = c.frame;
        request.pageUrl = c.page;
        EXPECT_EQ(NavigationPolicy::Decide(request, settings).action, c.expected)
            << c.why << ": " << c.url;
    }
    // The engine's document rules must contain a host-match Allow rule for the provider's host, or
    // its pages could not load.
    bool allowed = false;
    for (const DocumentRule& rule : NavigationPolicy::DocumentRules(settings))
        allowed =
            allowed || (rule.action == DocumentRule::Action::Allow &&
                        rule.match == DocumentRule::Match::Host && rule.text == "login.example");
    EXPECT_TRUE(allowed) << "the engine may request the provider's documents";
}

TEST(NavigationPolicyRules, RoutedSchemesIncludeTheCommandScheme) {
    const wxArrayString routed = NavigationPolicy::RoutedSchemes("velta:");
    EXPECT_NE(routed.Index("mailto"), wxNOT_FOUND);
    EXPECT_NE(routed.Index("velta"), wxNOT_FOUND);
    // A command prefix whose scheme is http adds nothing to the routed schemes, and an empty
    // prefix gives exactly one scheme fewer.
    EXPECT_EQ(NavigationPolicy::RoutedSchemes("http://cmd/").Index("http"), wxNOT_FOUND);
    EXPECT_EQ(NavigationPolicy::RoutedSchemes("").size(), routed.size() - 1);
}

TEST(OpenRequestRules, WhatTheDesktopMayHandTheApplication) {
    // The list is split on commas, semicolons and spaces; each entry is lowercased and a trailing
    // colon is removed.
    const wxArrayString schemes = OpenRequest::SchemeList("Demo-Scheme:, mailto ;x-app");
    ASSERT_EQ(schemes.size(), 3u);
    EXPECT_EQ(schemes[0], "demo-scheme");
    // Only these two paths are reported as existing, so every other path is treated as missing.
    const auto isFile = [](const wxString& path) {
        return path == "/home/u/a b.veltademo" || path == wxString(L"/home/u/ä.txt");
    };
    using Kind = OpenRequest::Kind;
    struct Case {
        const wchar_t* candidate;
        Kind kind;
        const wchar_t* value; // or the start of why
    };
    // Scheme matching ignores case while the URL is kept exactly as given. file: URLs are decoded
    // to paths, with an empty host or localhost accepted and any other host refused. A leading
    // dash is never a switch, and a candidate that starts with a digit has no scheme, so it is
    // looked up as a path.
    const Case cases[] = {
        {L"demo-scheme:item/42", Kind::Url, L"demo-scheme:item/42"},
        {L"DEMO-SCHEME://x?y=1", Kind::Url, L"DEMO-SCHEME://x?y=1"},
        {L"mailto:a@b.example", Kind::Url, L"mailto:a@b.example"},
        {L"https://evil.example/", Kind::Ignored, L"scheme 'https' is not one of UrlSchemes"},
        {L"velta:quit", Kind::Ignored, L"scheme 'velta' is not one of UrlSchemes"},
        {L"javascript:alert(1)", Kind::Ignored, L"scheme 'javascript'"},
        {L"/home/u/a b.veltademo", Kind::File, L"/home/u/a b.veltademo"},
        {L"file:///home/u/a%20b.veltademo", Kind::File, L"/home/u/a b.veltademo"},
        {L"file://localhost/home/u/%C3%A4.txt", Kind::File, L"/home/u/ä.txt"},
        {L"file://other/home/u/a%20b.veltademo", Kind::Ignored, L"a file on another machine"},
        {L"/home/u/missing", Kind::Ignored, L"no such file"},
        {L"file:///home/u/missing", Kind::Ignored, L"no such file"},
        {L"--remote-debugging-port=9222", Kind::Ignored, L"not a switch of the host"},
        {L"1demo:x", Kind::Ignored, L"no such file"}, // no scheme: a (missing) path
    };
    for (const Case& c : cases) {
        const OpenRequest::Verdict verdict = OpenRequest::Classify(c.candidate, schemes, isFile);
        EXPECT_EQ(static_cast<int>(verdict.kind), static_cast<int>(c.kind)) << c.candidate;
        // For an ignored candidate, the expected text is only the start of the reason.
        if (c.kind == Kind::Ignored)
            EXPECT_TRUE(verdict.why.StartsWith(c.value)) << c.candidate << ": " << verdict.why;
        else
            EXPECT_EQ(verdict.value, wxString(c.value)) << c.candidate;
    }
}

TEST(OpenRequestRules, CandidatesAndTheExpandedAddress) {
    wxArrayString args;
    for (const char* word : {"velta-host", "-d", "demo-scheme:x", "notes/a.txt", "/abs/b",
                             "-no_server", "", "--other"})
        args.push_back(word);
    // The first argument, "-d", "-no_server" and the empty argument are dropped, a relative path
    // is joined to the given folder, and "--other" is kept.
    const std::vector<wxString> candidates = OpenRequest::Candidates(args, "/home/u");
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(candidates[0], "demo-scheme:x");
    EXPECT_EQ(candidates[1], "/home/u/notes/a.txt") << "relative to the start's own folder";
    EXPECT_EQ(candidates[2], "/abs/b");
    EXPECT_EQ(candidates[3], "--other") << "kept, so that the log says it was ignored";

    // Everything but the unreserved characters is encoded: the argument can
    // never leave its query value or make the address another one.
    EXPECT_EQ(OpenRequest::Expand("http://localhost:80/open?what=VELTA_OPEN_ARG",
                                  L"demo-scheme:a b&c=d#e/ä"),
              "http://localhost:80/open?what=demo-scheme%3Aa%20b%26c%3Dd%23e%2F%C3%A4");
    // The placeholder token is replaced by the encoded argument. Here '/' and ':' are encoded
    // while '.' stays, so "../.." cannot climb the path.
    EXPECT_EQ(OpenRequest::Expand("/open/VELTA_OPEN_ARG", "../../velta:quit"),
              "/open/..%2F..%2Fvelta%3Aquit");
    // Malformed escapes such as "%zz" and a trailing "%4" are left as they are, while well-formed
    // ones are decoded.
    EXPECT_EQ(WebUrl::PercentDecoded("a%20b%zz%4"), "a b%zz%4");
}
