// Bitmap-font description files: parsing, the configuration cache and the
// refusal of bad files.

#include <gtest/gtest.h>

#include "BMFontTestFonts.h"
#include "CCConfiguration.h"
#include "SpriteTestSupport.h"
#include "cocoa/CCPoolManager.h"
#include "label_nodes/CCBMFontConfiguration.h"

using namespace talvo2d;
using namespace spritetest;

namespace {

// The configuration cache outlives a test, so TearDown empties it and each test parses its files
// afresh.
class BMFontConfig : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(startGL(64, 64)); }
    void TearDown() override
    {
        FNTConfigRemoveCache();
        CCPoolManager::sharedPoolManager()->pop();
    }
};

}  // namespace

TEST_F(BMFontConfig, ParsesGeneratedDejaVuFont)
{
    LogCapture log;
    CCBMFontConfiguration* conf = FNTConfigLoadFile(dataPath("dejavu24.fnt").c_str());
    ASSERT_NE(conf, nullptr);
    EXPECT_EQ(conf->getCharacterSet()->size(), 95u);
    EXPECT_EQ(conf->m_nCommonHeight, 29);
    EXPECT_EQ(conf->kerningAmount(CCBMFontConfiguration::kerningKey('A', 'V')), -2);
    EXPECT_EQ(conf->kerningAmount(CCBMFontConfiguration::kerningKey('T', 'o')), -4);
    std::string atlas = conf->getAtlasName();
    // Only the last 12 characters, the length of "dejavu24.png", are compared, because the folder
    // in front depends on where the tests run.
    EXPECT_EQ(atlas.substr(atlas.size() - 12), "dejavu24.png");
    EXPECT_EQ(log.count("talvo2d: padding: 0,0,0,0"), 1);
    EXPECT_NE(std::string(conf->description()).find("Glphys:95 Kernings:"), std::string::npos);
    // Cached by name as passed.
    EXPECT_EQ(FNTConfigLoadFile(dataPath("dejavu24.fnt").c_str()), conf);
}

TEST_F(BMFontConfig, CrLfLinesParseLikeLf)
{
    std::string path = writeFont("crlf.fnt", syntheticFont("page id=0 file=\"dejavu24.png\"",
                                                           "common lineHeight=12 base=10 scaleW=256 scaleH=128 pages=1",
                                                           "\r\n"));
    CCBMFontConfiguration* conf = FNTConfigLoadFile(path.c_str());
    ASSERT_NE(conf, nullptr);
    // Seven characters from " abcdef" plus 'W' make 8. A carriage return left on a line would
    // spoil its last value, which the check of the page name's ending would show.
    EXPECT_EQ(conf->getCharacterSet()->size(), 8u);
    std::string atlas = conf->getAtlasName();
    EXPECT_EQ(atlas.substr(atlas.size() - 12), "dejavu24.png");
}

// Each description breaks one rule and must give null and a log line containing the given text. A
// missing pages key is refused like a wrong page count, and in the last case one incomplete char
// line spoils an otherwise good font.
TEST_F(BMFontConfig, BadDescriptionsAreRefused)
{
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
    } cases[] = {
        {"page1.fnt", syntheticFont("page id=1 file=\"dejavu24.png\""), "LabelBMFont file could not be found"},
        {"pages2.fnt",
         syntheticFont("page id=0 file=\"dejavu24.png\"", "common lineHeight=12 scaleW=256 scaleH=128 pages=2"),
         "only supports 1 page"},
        {"nopages.fnt", syntheticFont("page id=0 file=\"dejavu24.png\"", "common lineHeight=12 scaleW=256"),
         "only supports 1 page"},
        {"huge.fnt",
         syntheticFont("page id=0 file=\"dejavu24.png\"", "common lineHeight=12 scaleW=99999999 pages=1"),
         "page can't be larger than supported"},
        {"cutchar.fnt", syntheticFont() + "char id=70 x=1 y=1\n", "char line without one of its keys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps a message logged by an earlier one from satisfying
        // this check.
        LogCapture log;
        EXPECT_EQ(FNTConfigLoadFile(writeFont(c.name, c.text).c_str()), nullptr);
        EXPECT_GE(log.count(c.logged), 1);
    }
    LogCapture log;
    EXPECT_EQ(FNTConfigLoadFile("no/such/font.fnt"), nullptr);
    EXPECT_EQ(log.count("talvo2d: Error parsing FNTfile no/such/font.fnt"), 1);
}

TEST_F(BMFontConfig, NoCharLinesGivesEmptySetAndCacheCanBeDropped)
{
    std::string path = writeFont("nochars.fnt", "common lineHeight=12 scaleW=256 scaleH=128 pages=1\n"
                                                "page id=0 file=\"dejavu24.png\"\n");
    CCBMFontConfiguration* conf = FNTConfigLoadFile(path.c_str());
    ASSERT_NE(conf, nullptr);
    EXPECT_TRUE(conf->getCharacterSet()->empty());
    // The retain keeps the first configuration alive after the cache lets go of it. Without it the
    // memory could be reused for the second one, and comparing the two pointers would prove
    // nothing.
    conf->retain();
    FNTConfigRemoveCache();
    CCBMFontConfiguration* again = FNTConfigLoadFile(path.c_str());
    EXPECT_NE(again, conf);
    conf->release();
}
