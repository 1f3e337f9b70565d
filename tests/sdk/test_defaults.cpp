/*
 * Exercises user defaults, locale, path, bundle, settings and property-list code, mostly against
 * real files in a scratch folder. The DeviceRoot fixture points the device root at an empty folder
 * named after the running test, and domains, paths and settings then resolve beneath it. Results
 * are checked from several sides: through a second object on the same domain, in the raw text of
 * the file, or with an outside tool. The roots, log sink, preferred languages, working folder and
 * environment belong to the whole process, so tests that change them reset them at the end.
 */
#include "Foundation/NSBundle.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKPropertyList.h"
#include "Foundation/SDKSettings.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace {
// Each test gets a fresh device root of its own.
class DeviceRoot : public ::testing::Test {
protected:
    // The folder name comes from the test's own name, so tests don't share files. Whatever an
    // earlier run left there is deleted before the folder is made again, because old plists would
    // change the key counts and the missing-value checks.
    void SetUp() override {
        const char* tmp = std::getenv("TALVO_TEST_TMP");
        root = std::string(tmp ? tmp : "/tmp") + "/sdk-defaults-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::system(("rm -rf '" + root + "'").c_str());
        ASSERT_TRUE(sdk::createDirectories(root));
        sdk::setDeviceRoot(root);
    }
    // An empty root drops the override, after which the root is looked up afresh, for example from
    // TALVO_DEVICE_ROOT. The scratch folder itself stays on disk until the same test runs again.
    void TearDown() override { sdk::setDeviceRoot(""); }
    // The caller owns the returned object and must release it. A refused name gives null, so there
    // is nothing to release then.
    NSUserDefaults* domain(const std::string& name) { return (new NSUserDefaults())->initWithSuiteName(name); }
    std::string root;
};

// Starts a program without waiting for it and returns its pid, or -1 if it could not be started.
// args[0] must be a path, since posix_spawn does not search PATH. The argv pointers borrow the
// strings in args, which outlive the call, and the list must end in a null pointer.
pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}
}  // namespace

TEST_F(DeviceRoot, TwoProcessesWritingDifferentKeysLoseNothing) {
    const int count = 1000;
    // Both writers are started before either is waited for, so their writes to the one plist can
    // overlap. Each gets the root, the domain, its key prefix and the number of keys.
    pid_t a = spawn({DEFAULTS_WRITER, root, "com.test.shared", "a", std::to_string(count)});
    pid_t b = spawn({DEFAULTS_WRITER, root, "com.test.shared", "b", std::to_string(count)});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    int sa = 0, sb = 0;
    waitpid(a, &sa, 0);
    waitpid(b, &sb, 0);
    // The exit status means something only after a normal exit, so WIFEXITED is tested first; a
    // writer killed by a signal fails here too.
    ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0);
    ASSERT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0);
    NSUserDefaults* d = domain("com.test.shared");
    NSDictionary all = d->dictionaryRepresentation();
    // The count is exact: 1000 keys from each writer, 2000 in all. A lost update would make it
    // smaller, and anything besides the stored keys would make it larger.
    EXPECT_EQ(all.size(), 2u * count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(d->integerForKey("a" + std::to_string(i)), i);
        ASSERT_EQ(d->integerForKey("b" + std::to_string(i)), i);
    }
    // The platform's own tool reads the file.
    std::string out = root + "/plistutil-out.xml";
    std::string cmd = "plistutil -i '" + d->path() + "' -o '" + out + "' -f xml >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // b999 is the last key of the second writer, as its numbers run from 0 to 999.
    EXPECT_NE(text.find("<key>b999</key>"), std::string::npos);
    d->release();
}

TEST_F(DeviceRoot, ValuesRoundTripThroughTheFile) {
    NSUserDefaults* d = domain("com.test.values");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->path(), root + "/Library/Preferences/com.test.values.plist");
    NSDictionary nested;
    // A dictionary holding an array of mixed kinds checks that containers are stored to their full
    // depth, not just at the top level.
    nested["k"] = NSArray{NSValue("x"), NSValue::numberWithInteger(-5)};
    EXPECT_TRUE(d->setObjectForKey(NSValue("text"), "s"));
    EXPECT_TRUE(d->setIntegerForKey(-42, "i"));
    EXPECT_TRUE(d->setDoubleForKey(2.5, "r"));
    EXPECT_TRUE(d->setBoolForKey(true, "b"));
    EXPECT_TRUE(d->setObjectForKey(NSValue(nested), "d"));
    // The length is passed explicitly because the first byte is zero; measured as a C string the
    // data would be empty.
    EXPECT_TRUE(d->setObjectForKey(NSValue::dataWithBytes("\0\1\2", 3), "data"));
    // This second object on the domain is made after the writes, so it has to get the values from
    // what the first one stored.
    NSUserDefaults* again = domain("com.test.values");
    EXPECT_EQ(again->stringForKey("s"), "text");
    EXPECT_EQ(again->integerForKey("i"), -42);
    EXPECT_EQ(again->doubleForKey("r"), 2.5);
    EXPECT_TRUE(again->boolForKey("b"));
    EXPECT_EQ(again->objectForKey("d"), NSValue(nested));
    EXPECT_EQ(again->dataForKey("data").size(), 3u);
    // Nil removes; geometry has no property-list form.
    EXPECT_TRUE(d->setObjectForKey(NSValue(), "s"));
    // The removal was made through the other object after this one had already read "s", so a copy
    // kept from the first read must not be served here.
    EXPECT_TRUE(again->objectForKey("s").isNil());
    EXPECT_FALSE(d->setObjectForKey(NSValue::valueWithCGRect(CGRectMake(0, 0, 1, 1)), "rect"));
    d->release();
    again->release();
}

TEST_F(DeviceRoot, BinaryPlistsAreReadAndRewrittenAsXML) {
    std::string dir = root + "/Library/Preferences";
    ASSERT_TRUE(sdk::createDirectories(dir));
    std::string xml = dir + "/src.xml";
    {
        std::ofstream f(xml);
        f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
             "<key>old</key><string>kept</string></dict></plist>\n";
    }
    std::string cmd = "plistutil -i '" + xml + "' -o '" + dir + "/com.test.bin.plist' -f bin >/dev/null 2>&1";
    // Without a working plistutil there is no binary input to test, so the test is skipped, not
    // failed.
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "plistutil cannot write binary here";
    NSUserDefaults* d = domain("com.test.bin");
    EXPECT_EQ(d->stringForKey("old"), "kept");
    // One write turns the whole file into XML. The old key must come along, so the checks below
    // look for both the XML header and the earlier value.
    EXPECT_TRUE(d->setObjectForKey(NSValue("new"), "added"));
    std::ifstream in(d->path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.compare(0, 5, "<?xml"), 0);
    EXPECT_NE(text.find("kept"), std::string::npos);
    d->release();
}

TEST_F(DeviceRoot, CorruptFileIsMovedAsideNotOverwritten) {
    std::string dir = root + "/Library/Preferences";
    ASSERT_TRUE(sdk::createDirectories(dir));
    {
        std::ofstream f(dir + "/com.test.bad.plist");
        f << "this is not a plist";
    }
    std::vector<std::string> lines;
    // The sink holds a reference to the local list, so the old sink has to be back before the list
    // goes out of scope.
    auto old = sdk::setLogSink([&](const std::string& l) { lines.push_back(l); });
    NSUserDefaults* d = domain("com.test.bad");
    EXPECT_TRUE(d->objectForKey("x").isNil());
    // Writing to a domain whose file could not be parsed still succeeds, because the bad file has
    // been renamed and a new one takes its place.
    EXPECT_TRUE(d->setIntegerForKey(1, "x"));
    sdk::setLogSink(old);
    EXPECT_EQ(d->integerForKey("x"), 1);
    EXPECT_GE(lines.size(), 2u);
    // The star stands outside the quotes so that the shell expands it. ls exits with an error when
    // nothing matches, so 0 means that a renamed copy exists.
    int aside = std::system(("ls '" + dir + "'/com.test.bad.plist.corrupt-* >/dev/null 2>&1").c_str());
    EXPECT_EQ(aside, 0);
    d->release();
}

TEST_F(DeviceRoot, DomainNamesThatLeaveTheFolderAreRefused) {
    auto old = sdk::setLogSink([](const std::string&) {});
    for (const char* bad : {"", "../evil", "a/b", ".hidden"}) EXPECT_EQ(domain(bad), nullptr) << bad;
    sdk::setLogSink(old);
}

TEST_F(DeviceRoot, RegisteredDefaultsAndLanguagesBackTheDomain) {
    NSUserDefaults* d = domain("com.test.reg");
    d->registerDefaults({{"talvo2d.fps", NSValue::numberWithInteger(60)}});
    // The registered 60 answers only while the domain has no value of its own; once 30 is stored,
    // it wins.
    EXPECT_EQ(d->integerForKey("talvo2d.fps"), 60);
    d->setIntegerForKey(30, "talvo2d.fps");
    EXPECT_EQ(d->integerForKey("talvo2d.fps"), 30);
    NSLocale::setPreferredLanguages({NSValue("pt-BR"), NSValue("en")});
    NSArray langs = d->arrayForKey("AppleLanguages");
    ASSERT_EQ(langs.size(), 2u);
    EXPECT_EQ(langs[0].stringValue(), "pt-BR");
    // An empty list gives up the override, so that later reads of the preferred languages go back
    // to the environment, which another test here relies on.
    NSLocale::setPreferredLanguages({});
    d->release();
}

TEST(NSLocale, ComponentsOfIdentifiers) {
    struct Case {
        const char* id;
        const char* language;
        const char* country;
        const char* script;
    };
    // The parts are told apart by form: in zh-Hans-CN the middle part is a script, while the 419
    // in es-419 is a numeric region and counts as the country. An encoding suffix such as .UTF-8
    // is dropped.
    const Case cases[] = {{"pt-BR", "pt", "BR", ""},     {"zh-Hans-CN", "zh", "CN", "Hans"},
                          {"en_US.UTF-8", "en", "US", ""}, {"sv", "sv", "", ""},
                          {"es-419", "es", "419", ""},   {"", "", "", ""}};
    for (const Case& c : cases) {
        NSDictionary d = NSLocale::componentsFromLocaleIdentifier(c.id);
        // Absent parts read as an empty string, so "sv" can be compared with empty country and
        // script without at() throwing.
        auto get = [&](const char* k) { return d.count(k) ? d.at(k).stringValue() : std::string(); };
        EXPECT_EQ(get(NSLocaleLanguageCode), c.language) << c.id;
        EXPECT_EQ(get(NSLocaleCountryCode), c.country) << c.id;
        EXPECT_EQ(get(NSLocaleScriptCode), c.script) << c.id;
    }
}

TEST(NSLocale, PreferredLanguagesComeFromTheEnvironment) {
    // LANGUAGE is a colon-separated list in order of preference, and each underscore becomes a
    // hyphen: fr_CA:de gives fr-CA, then de. It is unset before the LC_ALL cases so that it cannot
    // answer in their place.
    setenv("LANGUAGE", "fr_CA:de", 1);
    NSArray l = NSLocale::preferredLanguages();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].stringValue(), "fr-CA");
    EXPECT_EQ(l[1].stringValue(), "de");
    unsetenv("LANGUAGE");
    setenv("LC_ALL", "C", 1);
    // The C locale names no language, so English is expected instead.
    EXPECT_EQ(NSLocale::preferredLanguages()[0].stringValue(), "en");
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(NSLocale::preferredLanguages()[0].stringValue(), "ja-JP");
    unsetenv("LC_ALL");
}

TEST_F(DeviceRoot, PathsAreBuiltOnTheDeviceRoot) {
    EXPECT_EQ(NSHomeDirectory(), root);
    EXPECT_EQ(sdk::devicePath("/var/mobile/Library/Preferences/x.plist"), root + "/Library/Preferences/x.plist");
    EXPECT_EQ(sdk::devicePath("/var/mobile"), root);
    // The prefix matches whole path steps only. /var/mobilex merely begins with the same letters,
    // so it lands under /system like other paths outside /var/mobile.
    EXPECT_EQ(sdk::devicePath("/var/mobilex"), root + "/system/var/mobilex");
    EXPECT_EQ(sdk::devicePath("/Library/Wallpaper"), root + "/system/Library/Wallpaper");
    // Scripts write here: never the Documents folder, which holds the
    // packages.
    EXPECT_EQ(sdk::writableRoot(), root + "/Library/Talvo/PackageData/host");
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true)[0],
              root + "/Library/Caches");
    sdk::setDeviceRoot("");
    // The environment is consulted only once the explicit root is cleared, and the trailing slash
    // is dropped so that joined paths don't get two.
    setenv("TALVO_DEVICE_ROOT", "/elsewhere/", 1);
    EXPECT_EQ(sdk::deviceRoot(), "/elsewhere");
    unsetenv("TALVO_DEVICE_ROOT");
    sdk::setWritableRoot("/w");
    EXPECT_EQ(sdk::writableRoot(), "/w");
    sdk::setWritableRoot("");
}

// Roots given relative to the working folder (a host started with
// "--device-root ../dev" from another folder) are made absolute, with
// their "." and ".." steps taken, where they are given: the path policy
// compares roots with resolved paths.
TEST_F(DeviceRoot, RelativeRootsAreMadeAbsoluteWhereTheyAreGiven) {
    ASSERT_TRUE(sdk::createDirectories(root + "/work/here"));
    char real[PATH_MAX];
    // The expected paths are built on the resolved root, because getcwd reports a path without
    // symbolic links and the temporary folder may be reached through one.
    ASSERT_NE(nullptr, realpath(root.c_str(), real));
    const std::string base = real;
    char saved[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(saved, sizeof saved));
    ASSERT_EQ(0, chdir((root + "/work/here").c_str()));
    struct Case {
        const char* given;
        std::string want;
    };
    const Case cases[] = {
        {"../dev", base + "/work/dev"},
        {"dev/", base + "/work/here/dev"},
        {".", base + "/work/here"},
        {"./a/../b", base + "/work/here/b"},
        {"/abs/olute/", "/abs/olute"},
    };
    // Each spelling goes through all three setters and the environment. From work/here, "../dev"
    // gives work/dev and "./a/../b" gives work/here/b; the test creates none of dev, a or b, so
    // the steps must be resolved without them.
    for (const Case& c : cases) {
        sdk::setDeviceRoot(c.given);
        EXPECT_EQ(c.want, sdk::deviceRoot()) << c.given;
        sdk::setWritableRoot(c.given);
        EXPECT_EQ(c.want, sdk::writableRoot()) << c.given;
        sdk::setBundleRoot(c.given);
        EXPECT_EQ(c.want, sdk::bundleRoot()) << c.given;
        // The explicit root is cleared first, or it would hide the environment variable.
        sdk::setDeviceRoot("");
        setenv("TALVO_DEVICE_ROOT", c.given, 1);
        EXPECT_EQ(c.want, sdk::deviceRoot()) << "environment: " << c.given;
        unsetenv("TALVO_DEVICE_ROOT");
    }
    // A root keeps the folder it was given in.
    sdk::setDeviceRoot("../dev");
    // Going back to the saved folder shows that the root was fixed when it was set: resolved only
    // now, "../dev" would name another place.
    ASSERT_EQ(0, chdir(saved));
    EXPECT_EQ(base + "/work/dev", sdk::deviceRoot());
    EXPECT_EQ(base + "/work/dev/Documents/Talvo", sdk::devicePath("/var/mobile/Documents/Talvo"));
    sdk::setWritableRoot("");
    sdk::setBundleRoot("");
}

TEST_F(DeviceRoot, BundleResourcesStayInsideTheBundle) {
    sdk::setBundleRoot(root);
    {
        std::ofstream f(root + "/thing.txt");
        f << "x";
    }
    EXPECT_EQ(NSBundle::mainBundle()->pathForResourceOfType("thing", "txt"), root + "/thing.txt");
    // A resource that isn't found gives an empty path, as does a name that climbs out of the
    // bundle with "..".
    EXPECT_EQ(NSBundle::mainBundle()->pathForResourceOfType("missing", "txt"), "");
    EXPECT_EQ(NSBundle::mainBundle()->pathForResourceOfType("../sdk-defaults-x/thing", "txt"), "");
    sdk::setBundleRoot("");
}

TEST_F(DeviceRoot, SettingsFileIsReadAndWrittenOwnerOnly) {
    // Keys the system reads: a key nothing reads would add a line of its own.
    std::string path = sdk::Settings::devicePath();
    sdk::Settings s;
    s.setStringForKey("s3cr3t value", "AESDecryptKey");
    s.setStringForKey("http://127.0.0.1:8080", "catalogue.staging_url");
    ASSERT_TRUE(s.saveFile(path));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask removes the file-type bits from st_mode, leaving the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        std::ofstream f(path, std::ios::app);
        f << "# comment\n\nnot a setting line\n  catalogue.client_text =  padded  \n";
    }
    std::vector<std::string> lines;
    auto old = sdk::setLogSink([&](const std::string& l) { lines.push_back(l); });
    // The sink is in place only during the reload, so the list holds just what parsing the file
    // logs. Comments and blank lines must stay silent; the malformed line is to be the single one
    // reported.
    sdk::Settings::reloadShared();
    sdk::setLogSink(old);
    sdk::Settings& shared = sdk::Settings::shared();
    EXPECT_EQ(shared.stringForKey("AESDecryptKey"), "s3cr3t value");
    EXPECT_EQ(shared.stringForKey("catalogue.client_text"), "padded");
    EXPECT_EQ(shared.stringForKey("missing", "fallback"), "fallback");
    ASSERT_EQ(lines.size(), 1u) << lines[0] << " / " << lines.back();
    // The malformed line is the third one appended, after a comment and a blank line, so 6 is its
    // line number when the saved part takes up three lines.
    EXPECT_NE(lines[0].find(":6 "), std::string::npos) << lines[0];
    for (const auto& l : lines) EXPECT_EQ(l.find("s3cr3t"), std::string::npos) << "values are never logged";
    sdk::setDeviceRoot("");
    // The shared settings outlive the test, so they are loaded again after the root is cleared,
    // and the values written here don't reach later tests.
    sdk::Settings::reloadShared();
}

TEST(PropertyList, RefusesDeepNestingAndGarbage) {
    std::string deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // The 300 opening and 300 closing tags balance, so the document is well formed and depth is
    // the only reason to refuse it.
    for (int i = 0; i < 300; ++i) deep += "<array>";
    for (int i = 0; i < 300; ++i) deep += "</array>";
    deep += "</plist>";
    NSValue v;
    EXPECT_FALSE(sdk::propertyListFromData(deep, &v));
    EXPECT_FALSE(sdk::propertyListFromData("bplist00garbage", &v));
    EXPECT_FALSE(sdk::propertyListFromData("", &v));
}

TEST(PropertyList, XMLRoundTripKeepsEveryKind) {
    NSDictionary d;
    d["text & <tags>"] = NSValue("a \"quoted\" 'value' & <more>\nline");
    // This is one past 2^53 in size, which a double cannot hold: an integer passed through one
    // would come back as -9007199254740992.
    d["int"] = NSValue::numberWithInteger(-9007199254740993LL);
    d["real"] = NSValue::numberWithDouble(0.1);
    d["yes"] = NSValue::numberWithBool(true);
    d["no"] = NSValue::numberWithBool(false);
    d["date"] = NSValue::dateWithTimeIntervalSince1970(1388534400.0);
    // The length of 8 is three escaped bytes plus the five letters of hello. It includes a zero
    // and a byte that is not valid UTF-8, so the data cannot be written as plain text.
    d["data"] = NSValue::dataWithBytes("\x00\xff\x10hello", 8);
    d["empty array"] = NSArray{};
    d["empty dict"] = NSDictionary{};
    d["empty string"] = NSValue("");
    d["nested"] = NSArray{NSValue(NSDictionary{{"k", NSValue("v")}}), NSValue("x")};
    std::string xml;
    ASSERT_TRUE(sdk::propertyListToXML(NSValue(d), &xml));
    NSValue back;
    ASSERT_TRUE(sdk::propertyListFromData(xml, &back));
    EXPECT_EQ(back, NSValue(d));
    // Control characters have no XML form.
    EXPECT_FALSE(sdk::isPropertyListValue(NSValue(std::string("bell\x07"))));
    EXPECT_FALSE(sdk::isPropertyListValue(NSValue(std::string("bad \xff utf-8"))));
}

TEST(PropertyList, XMLThatTheQuickReaderDoesNotKnowStillReads) {
    // CDATA and numeric character references go the long way round.
    const char* xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>c</key><string><![CDATA[<raw>]]></string>"
        "<key>n</key><string>&#65;</string></dict></plist>\n";
    NSValue v;
    ASSERT_TRUE(sdk::propertyListFromData(xml, &v));
    // Inside CDATA the angle brackets are text, not a tag, and 65 is the character code of A.
    EXPECT_EQ(v.objectForKey("c").stringValue(), "<raw>");
    EXPECT_EQ(v.objectForKey("n").stringValue(), "A");
}
