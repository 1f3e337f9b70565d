// Request bodies, byte for byte, through one session's life.
#include "AppFixture.h"
#include "LogCapture.h"
#include "TalvoXMLWriter.h"

#include "UIKit/SDKDeviceProfile.h"

#include <cstdlib>
#include <functional>
#include <sys/utsname.h>

using namespace talvopapers;

namespace {

// Compares request bodies character for character with the text expected of them. The writer
// carries state from one body to the next: each body takes the next rid and each iq stanza the
// next id, so the order of calls is part of what is tested. openSession() fills in the session's
// values without a server, and the time zone is fixed because the login body reports it. Some
// tests look only for single fields, and the last one reads the log instead of the body.
class StanzaTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        setenv("TZ", "Asia/Shanghai", 1);
        writer.cleanStatus();
    }
    void TearDown() override {
        unsetenv("TZ");
        AppTest::TearDown();
    }
    // What a session reply leaves in the writer.
    void openSession() {
        writer.setSid("S1");
        writer.setDomain("im.talvo.test");
        writer.setSubDomain("talvo.test");
        // The id is raised before use, so the first stanza after this carries 42.
        writer.setIqID(41);
    }
    TalvoXMLWriter writer;
};

// The login body names the hardware as uname() reports it, so the expected text is built from the
// same call and holds on whichever machine runs the test.
std::string machine() {
    struct utsname u;
    uname(&u);
    return u.machine;
}

// Shared by the bodies that have content. The empty body closes its own element and is written out
// in full where it is expected.
const std::string kWrapper = " count=\"1\" wait=\"2\" alive=\"3600\">";

TEST_F(StanzaTest, OneSessionCountsRidAndIdUpwards) {
    struct Step {
        const char* what;
        std::function<std::string()> body;
        std::string expected;
    };
    // The bodies are functions and not strings because building one moves the counters; they have
    // to run in this order. The session request has no iq id, so rid 2 goes with id 42 and the
    // last step ends at rid 6 and id 46.
    std::vector<Step> steps = {
        {"session", [&] { return writer.httpBodyForSid(); },
         "<body rid=\"1\" sid=\"\"" + kWrapper +
             "<stream:stream to=\"session.talvo.test\" xmlns=\"jabber:client\" "
             "xmlns:stream=\"http://etherx.jabber.org/streams\" version=\"1.0\"/></body>"},
        {"register", [&] { openSession(); return writer.httpBodyForUid(); },
         "<body rid=\"2\" sid=\"S1\"" + kWrapper +
             "<iq id=\"42\" type=\"set\" to=\"im.talvo.test\" from=\"\">"
             "<query xmlns=\"http://vendor.talvo.test/features/iq-query/jabber:iq:register\"/></iq></body>"},
        {"login",
         [&] {
             // The account is set only now, which is why the register stanza before it has an
             // empty from. The & and < in the password have to come out as entities.
             writer.setUid("1001");
             writer.setPasswd("pw&<1");
             return writer.httpBodyForLogin();
         },
         "<body rid=\"3\" sid=\"S1\"" + kWrapper +
             "<iq to=\"im.talvo.test\" id=\"43\" type=\"get\">"
             "<query xmlns=\"http://vendor.talvo.test/features/iq-query/jabber:iq:auth\">"
             "<uid>1001</uid><password>pw&amp;&lt;1</password><resource>iphone</resource>"
             "<platform version=\"7.1.2\">ios</platform><product soft=\"1.0.0\" file=\"0\">ios-iphone</product>"
             "<promotion>5001</promotion><branch>talvo-ios</branch><device>" +
             machine() +
             "</device><apn>WiFi</apn><timezone>Asia/Shanghai</timezone><language>zh_CN</language>"
             "<background>false</background><screen_width>640</screen_width>"
             "<screen_height>1136</screen_height></query></iq></body>"},
        {"categories", [&] { return writer.httpBodyForWallpaperTypes(); },
         "<body rid=\"4\" sid=\"S1\"" + kWrapper +
             "<iq to=\"livewallpaper.talvo.test\" id=\"44\" type=\"get\"><query xmlns=\"jabber:iq:livewallpaper\">"
             "<method name=\"get:wallpaper:tag\"/></query></iq></body>"},
        {"items", [&] { return writer.httpBodyForWallpaperItemWithTypeTag("live", "0"); },
         "<body rid=\"5\" sid=\"S1\"" + kWrapper +
             "<iq to=\"livewallpaper.talvo.test\" id=\"45\" type=\"get\"><query xmlns=\"jabber:iq:livewallpaper\">"
             "<method name=\"get:wallpaper:list\"><tag name=\"live\" time=\"0\"/></method></query></iq></body>"},
        {"feedback", [&] { return writer.httpBodyForFeedBackWithSuggestion("a < b & \"c\""); },
         "<body rid=\"6\" sid=\"S1\"" + kWrapper +
             "<iq to=\"note.talvo.test\" id=\"46\" type=\"get\"><query xmlns=\"jabber:iq:note\">"
             "<method name=\"send:note\"><item message=\"a &lt; b &amp; &quot;c&quot;\"/></method></query></iq>"
             "</body>"},
    };
    for (const Step& step : steps) EXPECT_EQ(step.body(), step.expected) << step.what;

    // A new session starts the counters again and keeps the account.
    writer.cleanStatus();
    EXPECT_EQ(writer.rid(), 0);
    EXPECT_FALSE(writer.hasIqID());
    EXPECT_EQ(writer.uid(), "1001");
    EXPECT_EQ(writer.httpBody(), "<body rid=\"1\" sid=\"\" count=\"1\" wait=\"2\" alive=\"3600\"/>");
}

TEST_F(StanzaTest, LoginFieldsFollowTheDeviceAndTheNetwork) {
    openSession();
    sdk::DeviceProfile small = sdk::iPhoneProfile();
    // The height is given in points and sent in pixels, two for each point: 480 becomes 960.
    small.heightPoints = 480;
    small.systemVersion = "6.1.3";
    sdk::setDeviceProfile(small);
    writer.setReachableViaWiFi(false);
    std::string body = writer.httpBodyForLogin();
    EXPECT_NE(body.find("<platform version=\"6.1.3\">ios</platform>"), std::string::npos) << body;
    EXPECT_NE(body.find("<apn>3G</apn>"), std::string::npos) << body;
    EXPECT_NE(body.find("<screen_height>960</screen_height>"), std::string::npos) << body;
}

TEST_F(StanzaTest, StanzaIdsAreUnsigned64BitDecimals) {
    openSession();
    // One below the largest value, so the next id is 18446744073709551615. Printed as a signed
    // 64-bit number it would read -1.
    writer.setIqID(UINT64_MAX - 1);
    EXPECT_NE(writer.httpBodyForWallpaperTypes().find(" id=\"18446744073709551615\""), std::string::npos);
    // An unset counter counts from 0.
    writer.cleanStatus();
    writer.setSubDomain("x");
    EXPECT_NE(writer.httpBodyForWallpaperTypes().find(" id=\"1\""), std::string::npos);
}

TEST_F(StanzaTest, LogsNameTheKindAndCountersNeverTheBody) {
    openSession();
    writer.setUid("1001");
    writer.setPasswd("hunter2");
    // Starts after the setters, so it covers just the login body. The three values looked for are
    // all part of that body and would show up if it were logged.
    talvotest::LogCapture log;
    writer.httpBodyForLogin();
    EXPECT_TRUE(log.contains("-- Post Body: login rid=1 id=42")) << log.all();
    EXPECT_FALSE(log.contains("hunter2"));
    EXPECT_FALSE(log.contains("1001"));
    EXPECT_FALSE(log.contains("S1"));
}

}  // namespace
