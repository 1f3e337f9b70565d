#include "PropertyList/PropertyList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using sdk::PlistValue;
using testsupport::dataPath;

class PlistFormats : public ::testing::TestWithParam<const char*> {};

TEST_P(PlistFormats, ReadsEveryKind) {
    PlistValue root;
    ASSERT_TRUE(sdk::readPropertyListFile(dataPath(std::string("plist/") + GetParam()), root));
    ASSERT_EQ(root.kind, PlistValue::Kind::Dictionary);
    EXPECT_EQ(root.find("name")->string, "sheet 一");
    EXPECT_EQ(root.find("count")->numberText(), "5");
    EXPECT_EQ(root.find("negative")->numberText(), "-7");
    EXPECT_EQ(root.find("half")->numberText(), "0.5");
    EXPECT_EQ(root.find("flag")->numberText(), "1");
    EXPECT_EQ(root.find("off")->numberText(), "0");
    EXPECT_EQ(root.find("when")->kind, PlistValue::Kind::Date);
    EXPECT_EQ(root.find("blob")->kind, PlistValue::Kind::Data);
    const PlistValue* frames = root.find("frames");
    ASSERT_EQ(frames->items.size(), 4u);
    EXPECT_EQ(frames->items[0].string, "a.png");
    EXPECT_EQ(frames->items[2].find("rect")->string, "{{0,0},{32,32}}");
    EXPECT_EQ(frames->items[3].items[1].integer, 2);
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, PlistFormats, ::testing::Values("values.xml.plist", "values.bin.plist"));

TEST(PropertyList, RefusesWhatIsNotAPropertyList) {
    PlistValue v;
    const std::string junk = "PNG? no, just text";
    EXPECT_FALSE(sdk::parsePropertyList(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), v));
    EXPECT_FALSE(sdk::parsePropertyList(nullptr, 0, v));
    EXPECT_FALSE(sdk::readPropertyListFile(dataPath("plist/missing.plist"), v));
    // Nesting deeper than the reader allows.
    std::string deep = "<plist version=\"1.0\">";
    for (int i = 0; i < 400; ++i) deep += "<array>";
    for (int i = 0; i < 400; ++i) deep += "</array>";
    deep += "</plist>";
    EXPECT_FALSE(sdk::parsePropertyList(reinterpret_cast<const uint8_t*>(deep.data()), deep.size(), v));
}

TEST(PropertyList, WritesXmlThatReadsBack) {
    PlistValue root = PlistValue::makeDictionary();
    root.entries.emplace_back("s", PlistValue::makeString("text & <tags>"));
    PlistValue arr = PlistValue::makeArray();
    arr.items.push_back(PlistValue::makeString("x"));
    root.entries.emplace_back("list", arr);
    std::string path = std::string(getenv("TALVO_TEST_TMP") ? getenv("TALVO_TEST_TMP") : "/tmp") + "/written.plist";
    ASSERT_TRUE(sdk::writePropertyListFile(path, root));
    PlistValue back;
    ASSERT_TRUE(sdk::readPropertyListFile(path, back));
    EXPECT_EQ(back.find("s")->string, "text & <tags>");
    EXPECT_EQ(back.find("list")->items[0].string, "x");
    std::string xml;
    ASSERT_TRUE(sdk::serializePropertyListXML(root, xml));
    EXPECT_NE(xml.find("<plist"), std::string::npos);
}
