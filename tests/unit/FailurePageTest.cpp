/*
 * Tests the engine's failure page, preferred-language lists, console rate limit and permission
 * policy. Each test calls their functions with fixed inputs and compares exact results, so no
 * engine, page or network is involved. Only ConsoleRateLimit keeps state, and its test depends on
 * the order of its calls.
 */
#include "browserlib/runtime/engine/FailurePage.h"
#include "browserlib/runtime/engine/ConsoleRateLimit.h"
#include "browserlib/runtime/engine/PermissionPolicy.h"
#include "browserlib/runtime/engine/PreferredLanguages.h"

#include <gtest/gtest.h>

using Kind = FailurePage::Kind;

// Each case pairs an engine error's domain, code and message with the page kind expected. The
// first two share domain and code 39 and differ only in whether the message names a proxy server,
// so KindOf must read the message text as well as the code.
TEST(FailurePageWords, EachEngineErrorInAUsersWords) {
    const struct {
        const char* domain;
        int code;
        const char* message;
        Kind expected;
    } cases[] = {
        {"g-io-error-quark", 39, "Could not connect to 127.0.0.1: Connection refused",
         Kind::NoAnswer},
        {"g-io-error-quark", 39, "Could not connect to proxy server 127.0.0.1: Connection refused",
         Kind::Proxy},
        {"g-io-error-quark", 43, "Proxy authentication required", Kind::Proxy},
        {"g-resolver-error-quark", 0, "Error resolving “velta.invalid”: Name or service not known",
         Kind::NoSuchHost},
        {"g-io-error-quark", 24, "Socket I/O timed out", Kind::TimedOut},
        {"WebKitNetworkError", 1, "Connection terminated unexpectedly", Kind::NoAnswer},
        {"g-tls-error-quark", 2, "Unacceptable TLS certificate", Kind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FailurePage::KindOf(c.domain, c.code, c.message), c.expected) << c.message;
}

// Title picks German for "de" and also for "DE-at", so case and a region suffix do not matter. An
// empty code gives English.
TEST(FailurePageWords, InTheInterfaceLanguageAndSafeWithAnyAddress) {
    EXPECT_EQ(FailurePage::Title(Kind::NoAnswer, "de"), "Die Anwendung antwortet nicht");
    EXPECT_EQ(FailurePage::Title(Kind::NoAnswer, "DE-at"), "Die Anwendung antwortet nicht");
    EXPECT_EQ(FailurePage::Title(Kind::NoAnswer, ""), "The application does not answer");
    EXPECT_EQ(FailurePage::Title(Kind::Proxy, "en"), "A proxy is in the way");

    // The address closes a script element and opens a new one, and the reason holds markup. Html
    // must write both as text, and must also escape the address inside the page's script string,
    // where a literal closing tag would end the element.
    const std::string hostile = "http://h/\"</script><script>alert(1)</script>'";
    const std::string html = FailurePage::Html(Kind::Other, hostile, "<b>reason</b>", "en");
    EXPECT_EQ(html.find("<script>alert"), std::string::npos) << "the address stays text";
    EXPECT_EQ(html.find("<b>reason"), std::string::npos) << "the reason stays text";
    EXPECT_NE(html.find("\\u003c/script\\u003e"), std::string::npos) << "and the script's string";
    EXPECT_NE(html.find("Try again"), std::string::npos);
    // The retry button's label follows the language too.
    EXPECT_NE(FailurePage::Html(Kind::Other, "http://h/", "", "de").find("Erneut versuchen"),
              std::string::npos);
}

// CertificateReason builds its sentence from flag bits, the pinned state and the fingerprint, and
// each case checks only a substring. Two flags are joined with "; ", and no flags give the generic
// "not valid" wording. When pinned, the wording speaks of the configured certificate instead of
// the UnknownIssuer flag.
TEST(FailurePageWords, ACertificateRefusedSaysWhyWithItsFingerprint) {
    using F = FailurePage::CertificateFlag;
    const struct {
        unsigned flags;
        bool pinned;
        const char* language;
        const char* words;
    } cases[] = {
        {F::Expired | F::UnknownIssuer, false, "en",
         "not accepted: it has expired; its issuer is not trusted (SHA-256 AB:CD)."},
        {F::OtherName, false, "de", "es gilt für einen anderen Namen (SHA-256 AB:CD)."},
        {0, false, "en", "it is not valid (SHA-256 AB:CD)."},
        {F::UnknownIssuer, true, "en",
         "The server's certificate is not the one the configuration names (SHA-256 AB:CD)."},
        {F::UnknownIssuer, true, "de",
         "nicht das, welches die Konfiguration nennt (SHA-256 AB:CD)."},
    };
    for (const auto& c : cases) {
        const std::string reason =
            FailurePage::CertificateReason(c.flags, c.pinned, "AB:CD", c.language);
        EXPECT_NE(reason.find(c.words), std::string::npos) << reason;
    }
    EXPECT_NE(FailurePage::Html(FailurePage::Kind::Certificate, "https://x/", "r", "en")
                  .find("The connection is not safe"),
              std::string::npos);
}

// For puts the interface language first, then turns locale names into tags. The underscore becomes
// a hyphen and the region is upper-cased, encoding and modifier suffixes are dropped, C and POSIX
// are skipped and repeats are removed. For example, "DE" with the German list gives "de", then
// "de-DE" from de_DE.UTF-8, and every later "de" is a repeat.
TEST(PreferredLanguagesRules, TheInterfaceLanguageFirstThenTheDesktops) {
    using List = std::vector<std::string>;
    const List german = {"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"};
    EXPECT_EQ(PreferredLanguages::For("de", {"C"}), List({"de"}));
    EXPECT_EQ(PreferredLanguages::For("DE", german), List({"de", "de-DE"}));
    EXPECT_EQ(PreferredLanguages::For("en", german), List({"en", "de-DE", "de"}));
    EXPECT_EQ(PreferredLanguages::For("en_us", {"en_US.UTF-8", "en_US", "en"}),
              List({"en-US", "en"}));
    EXPECT_EQ(PreferredLanguages::For("", {"fr_CA.UTF-8@euro", "POSIX"}), List({"fr-CA"}));
    // Nothing known: the engine keeps its own choice.
    EXPECT_TRUE(PreferredLanguages::For("", {"C", "POSIX"}).empty());
    // What is no language tag never reaches a request header.
    EXPECT_EQ(PreferredLanguages::For("de\r\nX-Evil: 1", {"de"}), List({"de"}));
}

// Dictionaries returns the configured names alone when any are given; otherwise it derives
// underscore names from the interface language and then the locales. So "de" gives "de_DE",
// en_US.UTF-8 gives "en_US", and the bare "en" after it adds no second entry.
TEST(PreferredLanguagesRules, DictionariesConfiguredElseTheLanguagesOwn) {
    using PreferredLanguages::Dictionaries;
    using V = std::vector<std::string>;
    EXPECT_EQ(Dictionaries({}, "de", {"en_US.UTF-8", "en", "C"}), (V{"de_DE", "en_US"}));
    EXPECT_EQ(Dictionaries({}, "", {"de_AT.UTF-8@euro", "de"}), (V{"de_AT", "de_DE"}));
    // " en_US" with its leading space and "de-de" with its hyphen are dropped. The language "fr"
    // and locale fr_FR are ignored because a configured list exists.
    EXPECT_EQ(Dictionaries({"de_DE", " en_US", "de-de"}, "fr", {"fr_FR"}), (V{"de_DE"}))
        << "the configured ones alone; a name that is no tag is left out";
    EXPECT_EQ(Dictionaries({}, "", {"C", "POSIX"}), V{});
}

// The limiter admits 20 lines in each second of the millisecond clock passed to Admit. Since i /
// 10 runs from 0 to 999, all 10,000 calls fall in one second: the first 20 pass and the other 9980
// are only counted.
TEST(ConsoleRateLimitRules, TwentyASecondThenOneLineForTheRest) {
    ConsoleRateLimit limit(20);
    unsigned leftOut = 0, written = 0;
    for (int i = 0; i < 10000; ++i) // 10,000 in the first second
        written += limit.Admit(i / 10, &leftOut) ? 1 : 0;
    EXPECT_EQ(written, 20u);
    EXPECT_EQ(limit.Dropping(), 9980u);
    // Time 1000 opens the next second. That call is admitted and hands back the dropped count
    // through leftOut; the call after it hands back 0.
    EXPECT_TRUE(limit.Admit(1000, &leftOut));
    EXPECT_EQ(leftOut, 9980u) << "said once, when the next second begins";
    EXPECT_TRUE(limit.Admit(1001, &leftOut));
    EXPECT_EQ(leftOut, 0u);
    EXPECT_TRUE(limit.Admit(500, &leftOut)) << "a clock that went back starts a new second";
}

// Decide checks the origin first: anything but the application origin is denied. For the
// application origin, a stored answer outranks the configuration, so camera is allowed although
// configured as Ask, and a kind with neither is denied. Parse keeps allow and deny lines,
// comparing origins without regard to case. It drops the "maybe" line but keeps the line for
// another origin, which Decide never reaches.
TEST(PermissionPolicyRules, OnlyTheApplicationAndAsTheConfigurationSays) {
    using PermissionPolicy::Verdict;
    PermissionSettings settings;
    settings.applicationOrigin = "http://localhost:8470";
    settings.kinds["geolocation"] = PermissionSettings::Answer::Allow;
    settings.kinds["camera"] = PermissionSettings::Answer::Ask;
    PermissionPolicy::Answers answers =
        PermissionPolicy::Parse("allow http://localhost:8470 camera\n"
                                "deny HTTP://LOCALHOST:8470 notifications\n"
                                "maybe http://localhost:8470 microphone\n"
                                "allow http://evil.example notifications\n");
    struct Case {
        const char* kind;
        const char* origin;
        Verdict verdict;
        const char* why;
    };
    const Case cases[] = {
        {"notifications", "http://localhost:8470", Verdict::Deny, "the user refused it before"},
        {"notifications", "http://localhost:9999", Verdict::Deny, "not the application's origin"},
        {"notifications", "http://evil.example", Verdict::Deny, "not the application's origin"},
        {"notifications", "", Verdict::Deny, "not the application's origin"},
        {"geolocation", "http://LocalHost:8470", Verdict::Allow, "allowed by the configuration"},
        {"camera", "http://localhost:8470", Verdict::Allow, "the user allowed it before"},
        {"microphone", "http://localhost:8470", Verdict::Deny, "denied by the configuration"},
        {"clipboard", "http://localhost:8470", Verdict::Deny, "denied by the configuration"},
    };
    for (const Case& c : cases) {
        const PermissionPolicy::Decision d =
            PermissionPolicy::Decide(c.kind, c.origin, settings, answers);
        EXPECT_EQ(static_cast<int>(d.verdict), static_cast<int>(c.verdict)) << c.kind << c.origin;
        EXPECT_EQ(d.why, c.why) << c.kind << " " << c.origin;
    }
    // Nothing kept yet: notifications are asked about by default.
    EXPECT_EQ(
        PermissionPolicy::Decide("notifications", "http://localhost:8470", settings, {}).verdict,
        Verdict::Ask);
    // Only well-formed lines are kept, and they come back as they went.
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(PermissionPolicy::Parse(PermissionPolicy::Format(answers)), answers);
}

// Question puts the application name into a sentence in the requested language, with "DE" counting
// as German. An unknown kind with no name gets a generic sentence that names the kind.
TEST(PermissionPolicyRules, QuestionsNameTheApplicationAndOriginsAreComparable) {
    EXPECT_EQ(PermissionPolicy::Question("notifications", "Velta Demo", "en"),
              "Velta Demo wants to show you notifications. Allow?");
    EXPECT_EQ(PermissionPolicy::Question("geolocation", "Velta Demo", "DE"),
              "Velta Demo möchte Ihren Standort erfahren. Erlauben?");
    EXPECT_EQ(PermissionPolicy::Question("x-new", "", "en"),
              "The application asks for a permission (x-new). Allow?");
    // The '&' in each label marks the button's keyboard mnemonic.
    EXPECT_EQ(PermissionPolicy::AllowLabel("de"), "&Erlauben");
    EXPECT_EQ(PermissionPolicy::DenyLabel("en"), "&Block");
    // OriginOf lower-cases scheme and host and drops user info, path, query and fragment. An IPv6
    // literal keeps its brackets and port 80 is kept as written. about: and file: addresses give
    // the empty origin, which Decide denies.
    EXPECT_EQ(PermissionPolicy::OriginOf("HTTP://user@LocalHost:8470/a/b?c#d"),
              "http://localhost:8470");
    EXPECT_EQ(PermissionPolicy::OriginOf("http://[::1]:80"), "http://[::1]:80");
    EXPECT_EQ(PermissionPolicy::OriginOf("about:blank"), "");
    EXPECT_EQ(PermissionPolicy::OriginOf("file:///x"), "");
}
