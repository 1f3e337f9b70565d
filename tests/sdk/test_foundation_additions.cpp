#include "Foundation/NSDate.h"
#include "Foundation/NSURL.h"
#include "Foundation/SDKClock.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"

#include <gtest/gtest.h>

TEST(NSURL, TextFormsAURLOnlyAsAnAbsoluteURI) {
    struct Case {
        const char* text;
        bool url;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
    };
    // A port of -1 means the text gave none, and a missing host is an empty string. Scheme and
    // host keep their letter case, an IPv6 host loses its brackets, and the path stops before the
    // query. Port 65536 is refused as one above the largest 16-bit number.
    const Case cases[] = {
        {"http://example.com/talvo", true, "http", "example.com", -1, "/talvo"},
        {"HTTPS://user:pw@Example.org:8443/a/b?q=1&r=%20#frag", true, "HTTPS", "Example.org", 8443, "/a/b"},
        {"http://[2001:db8::1]:80/", true, "http", "2001:db8::1", 80, "/"},
        {"http://example.com", true, "http", "example.com", -1, ""},
        {"file:///etc/passwd", true, "file", "", -1, "/etc/passwd"},
        {"javascript:alert(1)", true, "javascript", "", -1, "alert(1)"},
        {"mailto:someone@example.com", true, "mailto", "", -1, "someone@example.com"},
        {"tel:+15551234", true, "tel", "", -1, "+15551234"},
        {"urn:isbn:0451450523", true, "urn", "", -1, "isbn:0451450523"},
        // No scheme: a relative reference names nothing that could be opened.
        {"example.com/talvo", false, "", "", -1, ""},
        {"/etc/passwd", false, "", "", -1, ""},
        {"", false, "", "", -1, ""},
        {"Hello from the wallpaper", false, "", "", -1, ""},
        {"http://example.com/a b", false, "", "", -1, ""},
        {"http://exa mple.com/", false, "", "", -1, ""},
        {"1http://example.com", false, "", "", -1, ""},
        {":no-scheme", false, "", "", -1, ""},
        {"ht_tp://example.com", false, "", "", -1, ""},
        {"http://example.com/%zz", false, "", "", -1, ""},
        {"http://example.com/%4", false, "", "", -1, ""},
        {"http://example.com/#a#b", false, "", "", -1, ""},
        {"http://example.com:65536/", false, "", "", -1, ""},
        {"http://example.com:8o/", false, "", "", -1, ""},
        {"http://[not-an-address]/", false, "", "", -1, ""},
        {"http://ex[ample.com/", false, "", "", -1, ""},
        {"http://a@b@example.com/", false, "", "", -1, ""},
        {"http://example.com/\n", false, "", "", -1, ""},
        {"http://caf\xc3\xa9.example/", false, "", "", -1, ""},
        {"http://example.com/<script>", false, "", "", -1, ""},
    };
    for (const Case& c : cases) {
        NSURL* url = NSURL::URLWithString(c.text);
        EXPECT_EQ(url != nullptr, c.url) << c.text;
        // Rows that are no URL end here, and a wrong null is reported above without being
        // followed.
        if (!url || !c.url) continue;
        // The text comes back byte for byte, with no change of case or escapes.
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port(), c.port) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
    }
    NSURL* full = NSURL::URLWithString("HTTPS://user:pw@Example.org:8443/a/b?q=1&r=%20#frag");
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->hasAuthority());
    EXPECT_EQ(full->user(), "user");
    EXPECT_EQ(full->password(), "pw");
    // The query keeps its escape: %20 is not decoded into a space.
    EXPECT_EQ(full->query(), "q=1&r=%20");
    EXPECT_EQ(full->fragment(), "frag");
    NSAutoreleasePool::drain();
}

TEST(NSDate, NowFollowsTheSteppedClock) {
    sdk::Clock::useSteppedClock(1388534400.0);
    NSDate* then = NSDate::date();
    // Held by hand until the release below, so the date does not depend on when the pool is
    // drained.
    then->retain();
    EXPECT_DOUBLE_EQ(then->timeIntervalSince1970(), 1388534400.0);
    EXPECT_EQ(then->description(), "2014-01-01 00:00:00 +0000");
    sdk::Clock::advanceBy(2.5);
    // The date keeps its moment while the clock moves on 2.5 s, so seen from now it lies in the
    // past and the interval is negative.
    EXPECT_DOUBLE_EQ(then->timeIntervalSinceNow(), -2.5);
    NSDate* later = NSDate::dateWithTimeIntervalSinceNow(3);
    // Made 3 s ahead of a clock already 2.5 s past the first date: 2.5 + 3 = 5.5.
    EXPECT_DOUBLE_EQ(later->timeIntervalSinceDate(then), 5.5);
    EXPECT_DOUBLE_EQ(later->timeIntervalSinceNow(), 3.0);
    then->release();
    NSAutoreleasePool::drain();
    sdk::Clock::useRealClock();
}

TEST(UIApplication, OpenURLRecordsTheLinkItWasAskedToOpen) {
    sdk::clearOpenedURLs();
    UIApplication* app = UIApplication::sharedApplication();
    EXPECT_FALSE(app->openURL(nullptr));
    EXPECT_TRUE(app->openURL(NSURL::URLWithString("https://example.org/")));
    // A single entry also shows that the refused null URL left no record.
    EXPECT_EQ(sdk::openedURLs(), std::vector<std::string>{"https://example.org/"});
    sdk::clearOpenedURLs();
    EXPECT_TRUE(sdk::openedURLs().empty());
    NSAutoreleasePool::drain();
}

namespace {
// Keeps the button indexes from both callbacks apart, so a test can tell a click that was heard
// from a dismissal that was.
struct Clicks : UIAlertViewDelegate {
    std::vector<int> clicked;
    std::vector<int> dismissed;
    void alertViewClickedButtonAtIndex(UIAlertView*, int i) override { clicked.push_back(i); }
    void alertViewDidDismissWithButtonIndex(UIAlertView*, int i) override { dismissed.push_back(i); }
};
}  // namespace

TEST(UIAlertView, RecordsWhetherADelegateHearsTheButtons) {
    sdk::clearShownAlerts();
    Clicks d;
    UIAlertView* withDelegate = (new UIAlertView())->initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "Open link", "http://example.com/", &d, "Cancel", {"Open"});
    withDelegate->show();
    // The caller gives up its reference right after showing; the alert must stay up and still
    // reach its delegate when a button is pressed later.
    withDelegate->release();
    UIAlertView* plain = (new UIAlertView())->initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "QR", "text", nullptr, "OK", {});
    plain->show();
    plain->release();
    auto shown = sdk::shownAlerts();
    // The record is in order of showing, so index 0 is "Open link" and index 1 is "QR".
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].hasDelegate);
    EXPECT_TRUE(shown[0].hasTitle && shown[0].hasMessage);
    EXPECT_FALSE(shown[1].hasDelegate);
    EXPECT_TRUE(sdk::pressAlertButton(0));  // the newest: "QR"
    // The "QR" alert has no delegate, and its button must not reach that of the alert beneath.
    EXPECT_TRUE(d.clicked.empty());
    // With "QR" gone, "Open link" is the newest. Its cancel button is index 0, so the first other
    // button is 1, and both callbacks get that same number.
    EXPECT_TRUE(sdk::pressAlertButton(1));  // "Open"
    EXPECT_EQ(d.clicked, std::vector<int>{1});
    EXPECT_EQ(d.dismissed, std::vector<int>{1});
    EXPECT_EQ(sdk::visibleAlertCount(), 0u);
    sdk::clearShownAlerts();
}
