/*
 * Checks how a wallpaper's XML configuration becomes the table its scripts are run from. The
 * helpers build XML text piece by piece, the fixture writes it into a packages folder under the
 * name the reader looks for, and each parse goes through createWithWallpaperID and then parseXML.
 * The resulting table holds the list of resource entries at index 0 and a header at index 1.
 * Failures are judged by a null reader or table together with the log lines, so tests that run
 * several cases clear the log where old lines would mislead. The last test needs no fixture and
 * compares the authors' page with the example files and the reader's naming.
 */
#include "Foundation/PackageProblems.h"
#include "ParserKeys.h"
#include "TalvoXMLParser.h"
#include "PluginTestBase.h"
#include "script_support/CCScriptValue.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <vector>

using talvo2d::CCScriptValue;

namespace {

std::string readFile(const std::string& path) {
    // Binary mode keeps every byte, which the encrypted configuration and the exact comparison
    // with the authors' page depend on. A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The id inside the document is always 77, matching the default id of parse(). Whatever is passed
// as extra stands before the resource list, as a sibling property of the same bean.
std::string config(const std::string& resources, const std::string& extra = "") {
    return "<?xml version=\"1.0\"?>\n<beans><bean name=\"wallpaper_source\"><property name=\"id\" value=\"77\"/>" + extra +
           "<property name=\"resourceList\"><list>" + resources + "</list></property></bean></beans>";
}

std::string prop(const std::string& name, const std::string& value) {
    return "<property name=\"" + name + "\" value=\"" + value + "\"/>";
}

// A file reference is nested one level deeper than a plain property: its path sits in a bean
// inside the property.
std::string file(const std::string& name, const std::string& path) {
    return "<property name=\"" + name + "\"><bean>" + prop("path", path) + "</bean></property>";
}

std::string resource(const std::string& props) { return "<bean name=\"wallpaper_resource\">" + props + "</bean>"; }

std::string text(CCScriptValue* v, const char* key) {
    CCScriptValue* m = v ? v->getValueOfKey(key) : nullptr;
    return m && m->getType() == talvo2d::SCRIPT_STRING ? m->toString() : "<none>";
}

// An object value's keys in the order they were set, joined by blanks
// (the value hands them out from the last set to the first).
std::string keys(CCScriptValue* v) {
    std::vector<std::string> out;
    // Starts the key walk from the beginning; the walk keeps its position inside the value itself.
    v->reset();
    while (const char* key = v->getNextKeyInObject()) out.insert(out.begin(), key);
    std::string joined;
    // The blank goes before each key but the first, so an object without keys gives an empty
    // string.
    for (const std::string& key : out) joined += (joined.empty() ? "" : " ") + key;
    return joined;
}

}  // namespace

class ConfigReaderTest : public PluginTestBase {
protected:
    // Writes the text as the configuration of the given id and reads it back the way the host
    // would. A null result can mean either that no reader was made or that parseXML gave no table,
    // so a test that must tell these apart calls createWithWallpaperID itself. Parsing again with
    // the same id replaces the earlier file.
    CCScriptValue* parse(const std::string& xml, const char* id = "77") {
        write(std::string("software/wallpaper/wallpaper_item_") + id + "_zh_CN.xml", xml);
        TalvoXMLParser* p = TalvoXMLParser::createWithWallpaperID(id, packages.c_str());
        return p ? p->parseXML() : nullptr;
    }
};

TEST_F(ConfigReaderTest, PathOfTheConfigurationFollowsTheIdAndRoot) {
    TalvoXMLParser p;
    // The root brings its own closing slash, and the path must not gain a second one.
    p.initWithWallpaperID("4524", "/pkg/");
    EXPECT_EQ(p.getPathOfXMLWithID("4524"), "/pkg/software/wallpaper/wallpaper_item_4524_zh_CN.xml");
}

TEST_F(ConfigReaderTest, StoredPathsTurnIntoDisguisedNames) {
    const struct {
        const char* stored;
        const char* real;
    } cases[] = {
        {"4524/bg.png.png", "4524/bg.qjb"},
        {"a/x.swf.png.png", "a/x.swf.qja"},    // "swf" is tried before "png"
        {"js/file.dat", "js/fiqjn"},           // the word's place does not matter
        {"m/main.lua.lua", "m/main.qjm"},
        {"d/list.plist.bin", "d/list.qjl"},
        {"p.png", "p.png"},                    // shorter than the cut: kept
        {"no/word.xyz", "no/word.xyz"},
    };
    // In these cases the matched word decides both the new ending and the cut, which is the word's
    // length plus four characters. For "png" that is 7, so "4524/bg.png.png" keeps "4524/bg." and
    // gains "qjb". For "js" it is 6, so "js/file.dat" keeps "js/fi" and gains "qjn". "p.png" has
    // only 5 characters, fewer than the 7 to cut, and stays as it is.
    for (const auto& c : cases) EXPECT_EQ(TalvoXMLParser::disguisedPath(c.stored), c.real) << c.stored;
}

TEST_F(ConfigReaderTest, ResourcesBecomeTheScriptTable) {
    // The script files must be in place before the parse, since the entries carry the scripts'
    // text and not just their paths. The pictures are not written at all: the entries are still
    // built with their paths.
    write("script/local/script_type_flash.qjm", "flash script");
    write("script/local/script_type_background.qjm", "background script");
    write("own/s.qjm", "own script");
    const std::string xml = config(
        resource(prop("type", "artwork") + prop("iscale", "150") + prop("iRotation", "15") + prop("posx", "40") +
                 file("image", "art/a.png.png") + prop("script_index", "3") + prop("layer", "7") + prop("id", "9") +
                 prop("show_type", "full") + prop("paramMap ", "x") + prop("paramMap", "kept")) +
            resource(prop("type", "Artwork") + file("image", "x.png.png")) +
            resource(prop("type", "background") + file("image", "bg.png.png") + prop("layer", "7")) +
            resource(prop("type", "interaction") + prop("iscale", "200") + prop("posx", "40") +
                     file("image", "i.png.png") + file("script_file", "own/s.lua.lua")) +
            resource(prop("type", "dynamic") + prop("iscale", "")),
        "<property name=\"itemData\"><bean name=\"wallpaper_item\">" + prop("slide", " 1") + "</bean></property>");
    CCScriptValue* table = parse(xml);
    ASSERT_NE(table, nullptr) << all();
    // Index 0 is the list of resources and index 1 the header with the package's id and its slide
    // setting.
    ASSERT_EQ(table->count(), 2u);
    CCScriptValue* list = table->getValueByIndex(0);
    CCScriptValue* header = table->getValueByIndex(1);
    EXPECT_EQ(text(header, "mode"), "show");
    EXPECT_EQ(text(header, "option"), "config");
    EXPECT_EQ(text(header, "id"), "77");
    ASSERT_NE(header->getValueOfKey("slideScreen"), nullptr);
    // The slide value is " 1" with a leading blank, and that does not count as true. The key is
    // still set, unlike in a document that has no itemData.
    EXPECT_FALSE(header->getValueOfKey("slideScreen")->toBoolean());
    ASSERT_EQ(list->count(), 4u);  // the misspelt type is dropped, with a line that names it
    EXPECT_TRUE(logged("package 77: its configuration " + packages + "software/wallpaper/wallpaper_item_77_zh_CN.xml "
                       "lists a resource of type \"Artwork\", which is none of background, artwork, interaction, "
                       "dynamic and lockscreen: the resource is left out"))
        << all();

    CCScriptValue* art = list->getValueByIndex(0);
    CCScriptValue* artConfig = art->getValueOfKey("config");
    // For artwork shown by the type's own script, the picture's path goes into param as localpath,
    // and image holds the fixed name "main.qja".
    EXPECT_EQ(text(artConfig, "image"), "main.qja");
    // The scale is given in percent and handed on as a factor in text form: 150 becomes "1.5".
    // param keeps the original "150".
    EXPECT_EQ(text(artConfig, "scale"), "1.5");
    EXPECT_EQ(text(artConfig, "rotation"), "15");
    EXPECT_EQ(text(artConfig, "posX"), "40");
    EXPECT_EQ(text(artConfig, "posY"), "0");
    CCScriptValue* param = artConfig->getValueOfKey("param");
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(text(param, "iscale"), "150");
    EXPECT_EQ(text(param, "localpath"), packages + "art/a.qjb");
    EXPECT_EQ(text(param, "mode"), "show");
    EXPECT_EQ(text(param, "iRotation"), "15");
    EXPECT_EQ(text(param, "paramMap"), "kept");
    // Property names are matched to the letter: the one with a trailing blank is not passed on,
    // and its value "x" must not replace "kept" either.
    EXPECT_EQ(param->getValueOfKey("paramMap "), nullptr);
    EXPECT_EQ(text(art, "script"), "flash script");
    // An artwork is ordered by its script_index of 3, not by its layer of 7, while the background
    // further down takes its layer. The tag comes from the id.
    EXPECT_EQ(art->getValueOfKey("zorder")->toNumber(), 3);
    EXPECT_EQ(art->getValueOfKey("tag")->toNumber(), 9);
    EXPECT_TRUE(art->getValueOfKey("touch")->toBoolean());
    EXPECT_FALSE(art->getValueOfKey("fullTouch")->toBoolean());
    EXPECT_EQ(text(art, "show_type"), "full");
    EXPECT_EQ(text(art, "option"), "add");

    // This is the third resource of the document. The one left out leaves no gap, so the later
    // entries move up by one.
    CCScriptValue* bg = list->getValueByIndex(1);
    EXPECT_EQ(text(bg->getValueOfKey("config"), "image"), packages + "bg.qjb");
    EXPECT_EQ(text(bg->getValueOfKey("config"), "spritePosX"), "0.5");
    EXPECT_EQ(text(bg, "script"), "background script");
    EXPECT_EQ(bg->getValueOfKey("zorder")->toNumber(), 7);
    EXPECT_EQ(bg->getValueOfKey("show_type"), nullptr);

    CCScriptValue* touch = list->getValueByIndex(2);
    CCScriptValue* touchConfig = touch->getValueOfKey("config");
    EXPECT_EQ(text(touchConfig, "image"), packages + "i.qjb");
    // A resource with its own script gets no param, and its placement stays at the defaults: the
    // iscale of 200 and posx of 40 from the document show up as "1" and "0".
    EXPECT_EQ(touchConfig->getValueOfKey("param"), nullptr);
    EXPECT_EQ(text(touchConfig, "scale"), "1");
    EXPECT_EQ(text(touchConfig, "posX"), "0");
    EXPECT_EQ(text(touch, "script"), "own script");
    EXPECT_TRUE(touch->getValueOfKey("fullTouch")->toBoolean());

    CCScriptValue* noImage = list->getValueByIndex(3);
    EXPECT_EQ(text(noImage, "script"), "");  // no image, no script
    // An empty iscale counts as 100 percent. Converting the empty text to a number would give 0
    // instead, so the default has to be applied before that.
    EXPECT_EQ(text(noImage->getValueOfKey("config"), "scale"), "1");
    EXPECT_EQ(text(noImage->getValueOfKey("config")->getValueOfKey("param"), "iscale"), "100");
}

// Each resource type's entry holds exactly the keys its scripts are
// written for, in the order they are built, and its display description
// the keys of its type; the file a script was read from goes beside its
// text, in no table.
TEST_F(ConfigReaderTest, EachEntryHoldsItsKeysInTheOrderTheyAreBuilt) {
    write("script/local/script_type_flash.qjm", "flash script");
    write("script/local/script_type_lockscreen.qjm", "lock script");
    write("script/local/script_type_background.qjm", "background script");
    write("own/s.qjm", "own script");
    // These eight keys open each entry whatever its type. show_type follows only when it has a
    // value, and option comes last.
    const std::string entryKeys = "config script tag zorder touch fullTouch type key";
    // Background entries carry spritePosX and spritePosY in place of these four keys.
    const std::string placed = "scale rotation posX posY";
    const struct {
        const char* type;
        bool ownScript;
        const char* showType;
        std::string entry;   // the entry's keys
        std::string config;  // its display description's keys
        const char* file;    // the file its script text was read from
    } cases[] = {
        {"background", false, "", entryKeys + " option", "image spritePosX spritePosY",
         "script/local/script_type_background.qjm"},
        {"background", true, "full", entryKeys + " show_type option", "image spritePosX spritePosY", "own/s.qjm"},
        {"artwork", false, "", entryKeys + " option", "image param " + placed, "script/local/script_type_flash.qjm"},
        {"artwork", true, "full", entryKeys + " show_type option", "image " + placed, "own/s.qjm"},
        {"interaction", true, "", entryKeys + " option", "image " + placed, "own/s.qjm"},
        {"interaction", false, "half", entryKeys + " show_type option", "image param " + placed,
         "script/local/script_type_flash.qjm"},
        {"dynamic", false, "", entryKeys + " option", "image param " + placed, "script/local/script_type_flash.qjm"},
        {"lockscreen", false, "", entryKeys + " option", "image param " + placed,
         "script/local/script_type_lockscreen.qjm"},
        {"lockscreen", true, "full", entryKeys + " show_type option", "image " + placed, "own/s.qjm"},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output, since the checks below are the same for each row.
        SCOPED_TRACE(std::string(c.type) + (c.ownScript ? " with its own script" : "") + " show_type '" +
                     c.showType + "'");
        // show_type is written in each case, at times with an empty value, which must leave the
        // key out just as a missing property would.
        std::string props = prop("type", c.type) + prop("id", "4") + prop("key", "k") + file("image", "a.png.png") +
                            prop("show_type", c.showType);
        if (c.ownScript) props += file("script_file", "own/s.lua.lua");
        CCScriptValue* table = parse(config(resource(props)));
        ASSERT_NE(table, nullptr) << all();
        ASSERT_EQ(table->getValueByIndex(0)->count(), 1u);
        CCScriptValue* entry = table->getValueByIndex(0)->getValueByIndex(0);
        EXPECT_EQ(keys(entry), c.entry);
        EXPECT_EQ(keys(entry->getValueOfKey("config")), c.config);
        // The source file is given relative to the packages root and under its disguised name, so
        // "own/s.lua.lua" is reported as "own/s.qjm".
        EXPECT_EQ(entry->getValueOfKey("script")->sourceFile(), c.file);
    }
}

TEST_F(ConfigReaderTest, DocumentsThatAreNotConfigurationsGiveNoTable) {
    // The root element must be beans, even when a bean of the right name stands inside it.
    EXPECT_EQ(parse("<other><bean name=\"wallpaper_source\"/></other>"), nullptr);
    // Only the first bean is looked at: a wallpaper_source in second place does not make the
    // document a configuration.
    EXPECT_EQ(parse("<beans><bean name=\"x\"/><bean name=\"wallpaper_source\"/></beans>"), nullptr);
    // A wallpaper without resources is still valid. It gives an empty list, and a header that
    // lacks slideScreen because there is no itemData to take it from.
    CCScriptValue* empty = parse("<beans><bean name=\"wallpaper_source\"/></beans>");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getValueByIndex(0)->count(), 0u);
    EXPECT_EQ(empty->getValueByIndex(1)->getValueOfKey("slideScreen"), nullptr);
}

TEST_F(ConfigReaderTest, BadFilesGiveTheLogLinesAndNoReader) {
    const struct {
        const char* name;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"marker", std::string("08310109") + std::string(40, 'x'), "XML_ERROR empty string"},
        {"broken", "<beans><bean name=\"wallpaper_source\">", "XML_ERROR parse failed"},
        {"empty", "", "XML_ERROR empty string"},
        {"zero first", std::string("\0<beans/>", 9), "XML_ERROR empty string"},
    };
    for (const auto& c : cases) {
        log.clear();
        write("software/wallpaper/wallpaper_item_5_zh_CN.xml", c.bytes);
        EXPECT_EQ(TalvoXMLParser::createWithWallpaperID("5", packages.c_str()), nullptr) << c.name;
        EXPECT_TRUE(logged(c.line)) << c.name << "\n" << all();
        EXPECT_TRUE(logged("parser init error")) << c.name;
        // The two errors must not be mixed up: only the case that expects "parse failed" may log
        // it. A file that could not be decrypted or holds no text must not reach the XML parser.
        EXPECT_FALSE(logged("XML_ERROR parse failed") && std::string(c.line) != "XML_ERROR parse failed") << c.name;
    }
    log.clear();
    // A configuration that does not exist is reported in the same way as an empty one.
    EXPECT_EQ(TalvoXMLParser::createWithWallpaperID("404", packages.c_str()), nullptr);
    EXPECT_TRUE(logged("XML_ERROR empty string"));
    EXPECT_TRUE(logged("parser init error"));
}

TEST_F(ConfigReaderTest, PlainTextEndsAtItsFirstZeroByte) {
    const std::string xml = config(resource(prop("type", "background") + file("image", "b.png.png")));
    // The tail after the zero byte is not well-formed XML, so the parse would fail if the reader
    // went on past it. The count of 9 covers the zero byte and the eight characters after it.
    CCScriptValue* table = parse(xml + std::string("\0<garbage", 9));
    ASSERT_NE(table, nullptr) << all();
    EXPECT_EQ(table->getValueByIndex(0)->count(), 1u);
}

TEST_F(ConfigReaderTest, PathsThatLeaveThePackagesRootAreEmpty) {
    // The paths leave the root in three ways: by climbing at once, by being absolute, and by
    // climbing further than they went down. In "a/../../b.png.png" the first ".." only undoes "a",
    // the second one leaves.
    for (const char* bad : {"../../etc/passwd.png.png", "/etc/x.png.png", "a/../../b.png.png"}) {
        CCScriptValue* table = parse(config(resource(prop("type", "background") + file("image", bad))));
        ASSERT_NE(table, nullptr);
        // The entry itself stays in the list; only its picture path is emptied. The log names the
        // path as the configuration stores it, not its disguised form.
        EXPECT_EQ(text(table->getValueByIndex(0)->getValueByIndex(0)->getValueOfKey("config"), "image"), "") << bad;
        EXPECT_TRUE(logged(std::string("filePath refused (leaves the packages root): ") + bad)) << all();
        EXPECT_FALSE(logged("filePath /")) << all();
    }
}

TEST_F(ConfigReaderTest, ConfigurationAlmostMarkedIsReadAsPlainText) {
    // One byte away from the marker, in each of its places: never handed
    // to the decryptor, so the text is parsed as it stands.
    const std::string marker = "08310109";
    for (size_t i = 0; i < marker.size(); ++i) {
        std::string almost = marker;
        // Each position is sure to change: a '0' becomes '1' and anything else becomes '0'. The
        // first round gives "18310109", the second "00310109".
        almost[i] = almost[i] == '0' ? '1' : '0';
        log.clear();
        write("software/wallpaper/wallpaper_item_6_zh_CN.xml", almost + std::string(40, 'x'));
        EXPECT_EQ(TalvoXMLParser::createWithWallpaperID("6", packages.c_str()), nullptr) << almost;
        // The text is no XML, so plain reading ends in "parse failed". "empty string" would show
        // that the decryptor had been given the file.
        EXPECT_TRUE(logged("XML_ERROR parse failed")) << almost << "\n" << all();
        EXPECT_FALSE(logged("XML_ERROR empty string")) << almost;
        EXPECT_TRUE(logged("parser init error")) << almost;
    }
}

TEST_F(ConfigReaderTest, MissingScriptFilesLeaveTheScriptEmpty) {
    // Neither the lock-screen type script nor the resource's own script
    // file is in the package; the pictures are.
    write("script/local/script_type_flash.qjm", "flash script");
    write("lock/l.qjb", "picture");
    write("art/a.qjb", "picture");
    CCScriptValue* table =
        parse(config(resource(prop("type", "lockscreen") + file("image", "lock/l.png.png")) +
                     resource(prop("type", "artwork") + file("image", "art/a.png.png") +
                              file("script_file", "gone/x.lua.lua")) +
                     resource(prop("type", "artwork") + file("image", "art/a.png.png"))));
    ASSERT_NE(table, nullptr) << all();
    CCScriptValue* list = table->getValueByIndex(0);
    ASSERT_EQ(list->count(), 3u);
    EXPECT_EQ(text(list->getValueByIndex(0), "script"), "");
    // A resource that names its own script does not fall back to the type's script when that file
    // is missing, although the flash script is there. The next artwork, which names none, still
    // gets it.
    EXPECT_EQ(text(list->getValueByIndex(1), "script"), "");
    EXPECT_EQ(text(list->getValueByIndex(2), "script"), "flash script");
    EXPECT_TRUE(logged("getStringFromFile begin : " + packages + "script/local/script_type_lockscreen.qjm ")) << all();
    EXPECT_TRUE(logged("getStringFromFile begin : " + packages + "gone/x.qjm "));
    EXPECT_FALSE(logged("parser init error"));
}

TEST_F(ConfigReaderTest, EncryptedConfigurationIsDecryptedWithTheSettingsKey) {
    // The key must be in the settings before the reader is created, because the file is decrypted
    // during creation and not in parseXML.
    sdk::Settings::shared().setStringForKey("KQPLMNBV3CXZ7RT2YHGD5WAE6JN4PKLQ8MZVB", AESDecryptKey);
    write("software/wallpaper/wallpaper_item_4525_zh_CN.xml",
          readFile(std::string(TALVO_PACKAGES_DIR) + "/software/wallpaper/wallpaper_item_4525_zh_CN.xml"));
    TalvoXMLParser* p = TalvoXMLParser::createWithWallpaperID("4525", packages.c_str());
    ASSERT_NE(p, nullptr) << all();
    CCScriptValue* table = p->parseXML();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(text(table->getValueByIndex(1), "id"), "4525");
    // The key must not turn up in any log line.
    EXPECT_EQ(all().find("KQPLMNBV3CXZ7RT2YHGD5WAE6JN4PKLQ8MZVB"), std::string::npos);

    // Without the key the file is refused, never parsed as cipher text.
    sdk::Settings::shared().removeKey(AESDecryptKey);
    log.clear();
    EXPECT_EQ(TalvoXMLParser::createWithWallpaperID("4525", packages.c_str()), nullptr);
    EXPECT_TRUE(logged("XML_ERROR empty string"));
    EXPECT_FALSE(logged("XML_ERROR parse failed"));
}

TEST_F(ConfigReaderTest, NumbersAndTheirTexts) {
    EXPECT_EQ(TalvoXMLParser::numberToString(1), "1");
    EXPECT_EQ(TalvoXMLParser::numberToString(0.33), "0.33");
    // Six significant digits are kept, so large values lose precision and switch to exponent form.
    EXPECT_EQ(TalvoXMLParser::numberToString(1234567.89), "1.23457e+06");
    EXPECT_EQ(TalvoXMLParser::stringToNumber(" 12.5 "), 12.5);
    EXPECT_EQ(TalvoXMLParser::stringToNumber("abc"), 0);
    EXPECT_EQ(TalvoXMLParser::stringToNumber(""), 0);
    // Reading stops at the first character that can't belong to the number. Text with no number at
    // its start gives 0, which can't be told from a real 0.
    EXPECT_EQ(TalvoXMLParser::stringToNumber("7px"), 7);
}

// A downloaded configuration of 20,000 resources parsed for seconds on the
// drawing thread, then cost seconds a frame. Past the size or resource
// limit of the settings file it is refused whole, with a log line.
TEST_F(ConfigReaderTest, OversizedConfigurationsAreRefused) {
    std::string many;
    for (int i = 0; i < 20000; ++i) many += resource(prop("type", "artwork") + prop("id", std::to_string(i)));
    const std::string huge = config(many);
    // Makes sure the size limit is what refuses the document first. Each resource takes at least
    // 109 bytes, so 20,000 of them come to more than 2,180,000, well over 1,048,576 and still
    // below the 16 MiB allowed further down.
    ASSERT_GT(huge.size(), size_t(1) << 20);
    EXPECT_EQ(parse(huge), nullptr);
    EXPECT_TRUE(logged("XML_ERROR configuration of " + std::to_string(huge.size()) +
                       " bytes is over the limit of 1048576"));
    EXPECT_FALSE(logged("-------- parseResourceBean begin"));
    // Allowed in size, the resource count still refuses it before any
    // resource is read.
    TalvoXMLParser::configurationSizeLimit().set(16u << 20);
    EXPECT_EQ(parse(huge), nullptr);
    EXPECT_TRUE(logged("XML_ERROR resource list of more than 1000 resources refused"));
    // The log has not been cleared since the start, so this covers both refusals.
    EXPECT_FALSE(logged("-------- parseResourceBean begin"));
    // At the limit it is read.
    std::string thousand;
    // The limit is inclusive: 1000 resources pass, and the same document is refused once the limit
    // is 999.
    for (int i = 0; i < 1000; ++i) thousand += resource(prop("type", "dynamic") + prop("id", std::to_string(i)));
    CCScriptValue* table = parse(config(thousand));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getValueByIndex(0)->count(), 1000u);
    // The settings file sets both.
    sdk::Settings::shared().setStringForKey("999", "talvo.config_resource_limit");
    // A changed setting takes effect when the limit is reset, so the key has to be stored first.
    TalvoXMLParser::resourceLimit().reset();
    EXPECT_EQ(parse(config(thousand)), nullptr);
    EXPECT_TRUE(logged("XML_ERROR resource list of more than 999 resources refused"));
    // The key goes first, or the reset would pick up 999 again. The limits are reached through
    // static functions and outlast this test, so both are put back for the tests that follow.
    sdk::Settings::shared().removeKey("talvo.config_resource_limit");
    TalvoXMLParser::resourceLimit().reset();
    TalvoXMLParser::configurationSizeLimit().reset();
}

// What keeps a package from playing as meant is kept under its id, naming
// the file and what is wrong, for the host to say where a person looks.
TEST_F(ConfigReaderTest, ProblemsNameThePackageTheFileAndWhatIsWrong) {
    const std::string cfg = "software/wallpaper/wallpaper_item_";
    const struct {
        const char* id;
        std::string xml;
        std::vector<std::string> said;  // {packages} is the packages root
    } cases[] = {
        {"31", "<beans><bean name=\"wallpaper_source\">\n<property name=\"id\" value=\"31\">\n</bean></beans>",
         {"its configuration {packages}" + cfg + "31_zh_CN.xml is not well-formed XML (line 2, "
          "XML_ERROR_MISMATCHED_ELEMENT)"}},
        {"32", "<beans><bean name=\"other\"/></beans>",
         {"its configuration {packages}" + cfg + "32_zh_CN.xml is not a wallpaper's"}},
        {"33", config(resource(prop("type", "background") + file("image", "33/sky.png.png"))),
         {"its picture {packages}33/sky.qjb is missing (its configuration names 33/sky.png.png)"}},
        {"34", config(resource(prop("type", "dynamic") + file("image", "34/a.png.png") +
                               file("script_file", "34/go.lua.lua"))),
         {"its script {packages}34/go.qjm is missing (its configuration names 34/go.lua.lua)"}},
        {"35", "", {"its configuration {packages}" + cfg + "35_zh_CN.xml holds no text"}},
    };
    // With its picture in place, package 34 lacks only the script it names.
    write("34/a.qjb", "picture");
    for (const auto& c : cases) {
        write(cfg + c.id + "_zh_CN.xml", c.xml);
        // There is no reader to parse with when the text is empty or malformed; such problems are
        // already noted during creation.
        if (TalvoXMLParser* p = TalvoXMLParser::createWithWallpaperID(c.id, packages.c_str())) p->parseXML();
        EXPECT_TRUE(sdk::package::hasProblem(c.id)) << c.id;
        std::string kept;
        for (const sdk::package::Problem& problem : sdk::package::problems())
            if (problem.id == c.id) kept += problem.text + "\n";
        // Copied by value because the placeholder is replaced in it. Each expected text must
        // contain "{packages}", whose 10 characters give way to the real root.
        for (std::string text : c.said) {
            text.replace(text.find("{packages}"), 10, packages);
            // Looks for the text within everything kept for the id, because a package may have
            // more than one problem. The id is the one the reader was created with: package 33's
            // document gives its own id as 77.
            EXPECT_NE(kept.find(text), std::string::npos) << c.id << ": " << text << "\n" << kept;
        }
    }
    // A package that is whole has nothing to say.
    write("script/local/script_type_background.qjm", "return function() end");
    // Both the type's script and the picture must exist, since either one missing would be noted
    // as a problem.
    write("36/sky.qjb", "picture");
    write(cfg + "36_zh_CN.xml", config(resource(prop("type", "background") + file("image", "36/sky.png.png"))));
    TalvoXMLParser* whole = TalvoXMLParser::createWithWallpaperID("36", packages.c_str());
    ASSERT_NE(whole, nullptr);
    EXPECT_NE(whole->parseXML(), nullptr);
    EXPECT_FALSE(sdk::package::hasProblem("36"));
}

// The authors' page shows the example package's own files and the
// reader's own table of disguised names, so that neither can drift from
// what plays.
TEST(AuthorsPage, ShowsTheExamplesFilesAndTheReadersDisguises) {
    const std::string top = TALVO_SOURCE_DIR;
    const std::string page = readFile(top + "/docs/making-a-wallpaper.md");
    ASSERT_FALSE(page.empty());
    // A listing is a fenced block whose first line names the file after
    // the language: ```lua packages/4530/bubbles.qjm
    std::istringstream lines(page);
    std::string line, path, body;
    std::vector<std::string> shown;
    bool inside = false;
    while (std::getline(lines, line)) {
        // A fence opens a block only outside of one, and inside a block only a line of exactly
        // three backticks closes it.
        if (!inside && line.rfind("```", 0) == 0) {
            inside = true;
            const size_t space = line.find(' ');
            path = space == std::string::npos ? "" : line.substr(space + 1);
            body.clear();
        } else if (inside && line == "```") {
            inside = false;
            // Blocks that name no file are mere illustrations and are not compared.
            if (path.empty()) continue;
            EXPECT_EQ(body, readFile(top + "/" + path)) << path;
            shown.push_back(path);
        } else if (inside) {
            // getline drops the line break, so it is put back. The body therefore always ends in
            // one, and a listed file must do the same to match.
            body += line + "\n";
        }
    }
    // Checks which files are shown and in what order, so a listing that vanished from the page is
    // noticed too.
    EXPECT_EQ(shown, (std::vector<std::string>{"packages/software/wallpaper/wallpaper_item_4530_zh_CN.xml",
                                               "packages/4530/bubbles.qjm"}));
    // Each row of the table, | `word` | `code` |, is what the reader does.
    const std::regex row("\\| `([a-z0-9]+)` \\| `(qj[a-z])` \\|");
    int rows = 0;
    for (std::sregex_iterator it(page.begin(), page.end(), row), end; it != end; ++it, ++rows) {
        const std::string word = (*it)[1], code = (*it)[2];
        // Puts the word where a real stored name has it. "png" gives "4530/name.png.abc", loses
        // its last 7 characters and becomes "4530/name.qjb". A word containing another that is
        // tried earlier would fail here.
        EXPECT_EQ(TalvoXMLParser::disguisedPath("4530/name." + word + ".abc"), "4530/name." + code) << word;
    }
    // Without the count, a change in the table's layout that left the pattern with no match would
    // pass unnoticed.
    EXPECT_EQ(rows, 18);
    // The examples the page gives in its text.
    EXPECT_EQ(TalvoXMLParser::disguisedPath("4530/sea.png.png"), "4530/sea.qjb");
    // "data" is found before "lua" and has four letters, so 8 characters are cut. That takes the
    // dot as well, and the code is joined straight to the name.
    EXPECT_EQ(TalvoXMLParser::disguisedPath("4530/data.lua.lua"), "4530/dataqjj");
}
