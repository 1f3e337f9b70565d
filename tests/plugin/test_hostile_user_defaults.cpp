// The old user defaults that every package shares (one XML file in the
// caches folder, as a device upgraded from the old store holds it), read
// by a package that guesses another's key names and then by the package
// whose values they are: each gets the old values into its own store, and
// the shared file is byte for byte what it was, whatever either reads or
// writes.
#include "HostilePackageFixture.h"
#include "ScriptPackage.h"
#include "Foundation/PackageContract.h"
#include "support/user_default/CCUserDefault.h"

#include <string>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

const char kShared[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot><score>42</score><name>owner</name>"
    "<sound>true</sound><speed>1.5</speed><ratio>0.25</ratio></userDefaultRoot>\n";

// A package's set-up function: prints what its getters answer, then (when
// write) stores values of its own and prints what it reads back.
std::string probes(const std::string& id, bool write) {
    std::string body =
        "local ud = CCUserDefault:sharedUserDefault()\n"
        "local function show(when)\n"
        "  print(string.format('[probe] " + id + " %s: score=%d name=%s sound=%s speed=%.2f ratio=%.2f old file=%s',\n"
        "    when, ud:getIntegerForKey('score'), ud:getStringForKey('name'), tostring(ud:getBoolForKey('sound')),\n"
        "    ud:getFloatForKey('speed'), ud:getDoubleForKey('ratio'), tostring(CCUserDefault:isXMLFileExist())))\n"
        "end\n"
        "show('reads')\n";
    if (write)
        body += "ud:setIntegerForKey('score', 1)\n"
                "ud:setStringForKey('name', 'guesser')\n"
                "ud:setBoolForKey('sound', false)\n"
                "ud:setFloatForKey('speed', 3)\n"
                "ud:setDoubleForKey('ratio', 0.5)\n"
                "ud:flush()\n"
                "show('after its writes')\n";
    return body;
}

}  // namespace

class HostileUserDefaultsTest : public HostilePackageFixture {};

TEST_F(HostileUserDefaultsTest, TheOldSharedDefaultsAreCopiedAndNeverWritten) {
    talvo2d::CCUserDefault::sharedUserDefault();
    const std::string shared = talvo2d::CCUserDefault::getXMLFilePath();
    ASSERT_EQ(shared, root + "/device/Library/Caches/UserDefault.xml");
    ASSERT_TRUE(scriptpackage::writeFile(shared, kShared));
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7201", probes("7201", false)));
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7202", probes("7202", true)));
    const std::string old = "score=42 name=owner sound=true speed=1.50 ratio=0.25 old file=true";
    struct Row {
        const char* id;
        std::vector<std::string> printed;
    };
    // The guesser first, then the package whose values they are.
    const Row rows[] = {
        {"7202", {"[probe] 7202 reads: " + old,
                  "[probe] 7202 after its writes: score=1 name=guesser sound=false speed=3.00 ratio=0.50 old file=true"}},
        {"7201", {"[probe] 7201 reads: " + old}},
        {"7202", {"[probe] 7202 reads: score=1 name=guesser sound=false speed=3.00 ratio=0.50 old file=true"}},
    };
    TalvoWallpaperView* view = makeView();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        testing::internal::CaptureStdout();
        EXPECT_EQ(show(view, row.id), 1) << all();
        step(3);
        const std::string printed = testing::internal::GetCapturedStdout();
        for (const std::string& line : row.printed) EXPECT_NE(printed.find(line), std::string::npos) << printed << all();
        EXPECT_EQ(talvotest::readAll(shared), kShared);
    }
    // Each package's values are in its own store.
    const std::string guesser = talvotest::readAll(sdk::package::dataFolder("7202") + "/UserDefault.plist");
    const std::string owner = talvotest::readAll(sdk::package::dataFolder("7201") + "/UserDefault.plist");
    EXPECT_NE(guesser.find("<string>guesser</string>"), std::string::npos) << guesser;
    EXPECT_NE(owner.find("<integer>42</integer>"), std::string::npos) << owner;
    EXPECT_NE(owner.find("<string>owner</string>"), std::string::npos) << owner;
    EXPECT_EQ(owner.find("guesser"), std::string::npos) << owner;
    // The default package plays after them.
    expectDefaultPackagePlays(view);
    EXPECT_EQ(talvotest::readAll(shared), kShared);
    view->release();
}

// A package that asks again and again for a key neither store holds,
// with a large old file: the file is parsed once, not at every get (a
// parse of 20,000 keys at each of 2,000 gets would run the start far over
// any call's budget), and a change of the file is still seen. The reads
// of the file are counted by the system's notices of them.
TEST_F(HostileUserDefaultsTest, AMissingKeyCostsNoParseOfTheOldFileEachTime) {
    talvo2d::CCUserDefault::sharedUserDefault();
    const std::string shared = talvo2d::CCUserDefault::getXMLFilePath();
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>";
    for (int i = 0; i < 20000; ++i)
        xml += "<key" + std::to_string(i) + ">" + std::to_string(i) + "</key" + std::to_string(i) + ">";
    xml += "</userDefaultRoot>\n";
    ASSERT_TRUE(scriptpackage::writeFile(shared, xml));
    const char* gets =
        "local ud = CCUserDefault:sharedUserDefault()\n"
        "local n = 0\n"
        "for i = 1, 2000 do if ud:getIntegerForKey('absent', -1) == -1 then n = n + 1 end end\n"
        "print('[probe] ' .. n .. ' gets of a missing key; key19999=' .. ud:getIntegerForKey('key19999')\n"
        "  .. ' absent=' .. ud:getIntegerForKey('absent', -1))\n";
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7203", gets));
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7204", gets));

    const int notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(notices, 0);
    ASSERT_GE(inotify_add_watch(notices, shared.c_str(), IN_ACCESS), 0);
    // The reads of the file noticed since the last call.
    const auto reads = [notices] {
        int n = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(notices, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got;
                 at += ssize_t(sizeof(inotify_event) + reinterpret_cast<inotify_event*>(buffer + at)->len))
                ++n;
        return n;
    };

    TalvoWallpaperView* view = makeView();
    testing::internal::CaptureStdout();
    EXPECT_EQ(show(view, "7203"), 1) << all();
    step(3);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[probe] 2000 gets of a missing key; key19999=19999 absent=-1"), std::string::npos)
        << printed << all();
    const int first = reads();
    EXPECT_LE(first, 1) << "the old file was read " << first << " times for 2,002 gets";
    std::cout << "[figures] 2,002 gets (2,001 of a missing key) with a 20,000-key old file: " << first
              << " read(s) of the file\n";

    // The file changed: the next package sees the change, the file read
    // once more.
    xml.insert(xml.find("</userDefaultRoot>"), "<absent>7</absent>");
    ASSERT_TRUE(scriptpackage::writeFile(shared, xml));
    ASSERT_GE(inotify_add_watch(notices, shared.c_str(), IN_ACCESS), 0);
    reads();
    testing::internal::CaptureStdout();
    EXPECT_EQ(show(view, "7204"), 1) << all();
    step(3);
    printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[probe] 0 gets of a missing key; key19999=19999 absent=7"), std::string::npos)
        << printed << all();
    EXPECT_LE(reads(), 1);
    ::close(notices);
    EXPECT_EQ(talvotest::readAll(shared), xml);
    view->release();
}
