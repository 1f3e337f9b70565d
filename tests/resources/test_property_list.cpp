/*
 * Checks that property lists are read from XML and binary files into the same tree of PlistValue
 * nodes, and that a tree written to disk reads back unchanged. The format test runs one set of
 * expectations over both fixtures, so the two files must hold the same values. The others parse
 * text built in memory, either to see it refused or to follow strings, arrays, dates and binary
 * data through a write and a second read.
 */
#include "Foundation/PropertyList.h"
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
    // Booleans have a numeric text form as well: true gives 1 and false gives 0.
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
    // The 400 arrays are all closed again, so the text is well formed and depth is the one reason
    // left to refuse it.
    for (int i = 0; i < 400; ++i) deep += "</array>";
    deep += "</plist>";
    EXPECT_FALSE(sdk::parsePropertyList(reinterpret_cast<const uint8_t*>(deep.data()), deep.size(), v));
}

TEST(PropertyList, WritesXmlThatReadsBack) {
    PlistValue root = PlistValue::makeDictionary();
    // The ampersand and angle brackets are markup in XML: unless they are escaped on writing and
    // restored on reading, the comparison below fails.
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

// Reading a file and writing it back must keep every value, dates and
// binary data included (a settings file rewritten by one key is otherwise
// silently emptied of them).
TEST(PropertyList, DatesAndDataSurviveAWriteBack) {
    // The length is given because the first byte is zero; without it the string would end there
    // and be empty. It counts 4 raw bytes plus the 7 of " binary".
    const std::string bytes("\x00\x01\xfe\xff binary", 11);
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>when</key><date>2026-12-13T16:20:05Z</date>"
        "<key>before</key><date>1999-06-01T00:00:00Z</date>"
        "<key>blob</key><data>AAH+/yBiaW5hcnk=</data>"
        "</dict></plist>";
    PlistValue v;
    ASSERT_TRUE(sdk::parsePropertyList(reinterpret_cast<const uint8_t*>(xml.data()), xml.size(), v));
    ASSERT_EQ(v.find("blob")->string, bytes);
    const double when = v.find("when")->real;
    const double before = v.find("before")->real;
    // From 2001-01-01 to 2026-12-13 is 9477 days, or 818812800 seconds; 16:20:05 adds 58805.
    EXPECT_DOUBLE_EQ(when, 818871605.0);  // seconds since 2001-01-01
    // A date before 2001 has to come out negative: 1999-06-01 lies 580 days earlier, which is
    // -50112000 seconds.
    EXPECT_LT(before, 0.0);

    std::string path = std::string(getenv("TALVO_TEST_TMP") ? getenv("TALVO_TEST_TMP") : "/tmp") + "/dates.plist";
    ASSERT_TRUE(sdk::writePropertyListFile(path, v));
    PlistValue back;
    ASSERT_TRUE(sdk::readPropertyListFile(path, back));
    EXPECT_EQ(back.find("blob")->kind, PlistValue::Kind::Data);
    EXPECT_EQ(back.find("blob")->string, bytes);
    EXPECT_EQ(back.find("when")->kind, PlistValue::Kind::Date);
    EXPECT_DOUBLE_EQ(back.find("when")->real, when);
    EXPECT_DOUBLE_EQ(back.find("before")->real, before);
}
