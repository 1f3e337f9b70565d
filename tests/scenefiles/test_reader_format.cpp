// The primitive codes of the format, the header, the path helpers and
// the positioning rules, each from a few bytes or values.
#include "SceneTestSupport.h"

#include "CCBReader/CCBRelativePositioning.h"
#include "CCBReader/CCBSequence.h"
#include "CCBReader/CCBValue.h"
#include "CCBReader/CCNodeLoaderLibrary.h"

#include <cmath>
#include <cstring>

using namespace talvo2d;
using namespace talvo2d::extension;

namespace {

// A reader positioned at the start of the bytes.
CCBReader* readerOver(std::vector<unsigned char> bytes) {
    // CCData keeps its own copy, so the vector may die on return, and the reader must hold the
    // data itself to outlive the release below. No string cache is loaded here.
    CCBReader* reader = scenetest::newReader();
    CCData* data = new CCData(bytes.data(), bytes.size());
    reader->setReadData(data, nullptr);
    data->release();
    return reader;
}

}  // namespace

// Bits are taken from the low end of each byte: n zeros, a one, then n more bits, which with that
// one form a number v. Unsigned codes give v - 1, so 0x14 reads 0,0,1,0,1, v is 5 and the result
// 4. Signed codes give -v/2 for an even v and (v - 1)/2 for an odd one, so 0x04 (v 4) is -2 and
// 0x14 is 2. A code may run over a byte's end: 0xC0, 0x14 has six zeros, v is 101 and the result
// 100.
TEST(SceneFormat, IntegerCodesReadAsTheFormatGivesThem) {
    const struct {
        std::vector<unsigned char> bytes;
        bool isSigned;
        int value;
    } cases[] = {
        {{0x01}, false, 0}, {{0x02}, false, 1}, {{0x06}, false, 2}, {{0x14}, false, 4}, {{0x0C}, false, 5},
        {{0xC0, 0x14}, false, 100}, {{0x01}, true, 0}, {{0x02}, true, -1}, {{0x06}, true, 1},
        {{0x04}, true, -2}, {{0x14}, true, 2},
    };
    for (const auto& c : cases) {
        CCBReader* reader = readerOver(c.bytes);
        EXPECT_EQ(c.value, reader->readInt(c.isSigned)) << int(c.bytes[0]);
        EXPECT_FALSE(reader->hasFailed());
    }
    // Two integers never share a byte.
    CCBReader* reader = readerOver({0x02, 0x06});
    // The first code needs three bits of 0x02. The five left over must be dropped, or they would
    // count as leading zeros of the next code and 0x06 would no longer read as 2.
    EXPECT_EQ(1, reader->readInt(false));
    EXPECT_EQ(2, reader->readInt(false));
}

TEST(SceneFormat, FloatsByTheirTypeByte) {
    float full = 3.25f;
    unsigned char raw[4];
    std::memcpy(raw, &full, 4);
    // Types 0 to 3 carry their value in the type byte alone. Type 4 is followed by a signed
    // integer code, here 0x04 for -2, and types 5 and 7 by the four raw bytes of a float in the
    // host's order.
    const struct {
        std::vector<unsigned char> bytes;
        float value;
    } cases[] = {
        {{0}, 0.0f}, {{1}, 1.0f}, {{2}, -1.0f}, {{3}, 0.5f}, {{4, 0x04}, -2.0f},
        {{5, raw[0], raw[1], raw[2], raw[3]}, 3.25f}, {{7, raw[0], raw[1], raw[2], raw[3]}, 3.25f},
    };
    for (const auto& c : cases) {
        CCBReader* reader = readerOver(c.bytes);
        EXPECT_EQ(c.value, reader->readFloat()) << int(c.bytes[0]);
        EXPECT_FALSE(reader->hasFailed());
    }
}

TEST(SceneFormat, StringsEndAtTheirFirstZeroByte) {
    // The length is two bytes, high byte first. The first string is 5 long and is cut at its zero,
    // yet the reader still moves past 'c' and 'd'; otherwise the next length would be read from
    // them and "x" would not follow.
    CCBReader* reader = readerOver({0x00, 0x05, 'a', 'b', 0, 'c', 'd', 0x00, 0x01, 'x'});
    EXPECT_EQ("ab", reader->readUTF8());
    EXPECT_EQ("x", reader->readUTF8());
    EXPECT_FALSE(reader->hasFailed());
}

TEST(SceneFormat, ReadsPastTheEndFailTheReadInsteadOfLeavingTheData) {
    const struct {
        std::vector<unsigned char> bytes;
        int read;  // 0 UInt, 1 float, 2 string, 3 cached string
    } cases[] = {
        {{}, 0}, {{0x00}, 0}, {{0x00, 0x00, 0x00, 0x00, 0x00}, 0}, {{5, 1, 2}, 1}, {{0x00, 0x09, 'a'}, 2}, {{0x01}, 3},
    };
    // One capture spans the loop, so the check at the end proves a log line for the set, not one
    // per case. The last case is index 0 into an empty string cache. A failed read hands back 0 or
    // an empty string, which are also valid values, so hasFailed is what tells them apart.
    scenetest::LogCapture log;
    for (const auto& c : cases) {
        CCBReader* reader = readerOver(c.bytes);
        switch (c.read) {
        case 0: EXPECT_EQ(0, reader->readInt(false)); break;
        case 1: EXPECT_EQ(0.0f, reader->readFloat()); break;
        case 2: EXPECT_EQ("", reader->readUTF8()); break;
        case 3: EXPECT_EQ("", reader->readCachedString()); break;
        }
        EXPECT_TRUE(reader->hasFailed()) << c.read;
    }
    EXPECT_TRUE(log.contains("CCBReader: the scene file is refused"));
}

TEST(SceneFormat, HeaderAcceptsVersionFiveOnly) {
    ASSERT_TRUE(scenetest::startGL());
    scenetest::LogCapture log;
    std::vector<unsigned char> good = scenetest::fixtureBytes("minimal.ccbi");
    ASSERT_GT(good.size(), 6u);
    // Byte 4 holds the version as an integer code: 0x0C reads 0,0,1,1,0, which is 6, less one is
    // 5. The edit below relies on that place.
    EXPECT_EQ(0x0C, good[4]);
    CCData* data = new CCData(good.data(), good.size());
    EXPECT_NE(nullptr, scenetest::newReader()->readNodeGraphFromData(data, nullptr, CCSize(10, 10)));
    data->release();

    std::vector<unsigned char> old = good;
    old[4] = 0x14;  // version 4
    data = new CCData(old.data(), old.size());
    EXPECT_EQ(nullptr, scenetest::newReader()->readNodeGraphFromData(data, nullptr, CCSize(10, 10)));
    data->release();
    EXPECT_TRUE(log.contains("WARNING! Incompatible ccbi file version (file: 4 reader: 5)"));

    std::vector<unsigned char> magic = good;
    magic[0] = 'x';
    data = new CCData(magic.data(), magic.size());
    // Drops the version warning of the case before. The version is still 5 here, so a warning now
    // would mean the wrong check refused the file.
    log.clear();
    EXPECT_EQ(nullptr, scenetest::newReader()->readNodeGraphFromData(data, nullptr, CCSize(10, 10)));
    data->release();
    EXPECT_FALSE(log.contains("WARNING"));
}

TEST(SceneFormat, FileNamesGetTheExtensionOnlyWhenTheyLackIt) {
    ASSERT_TRUE(scenetest::startGL());
    scenetest::LogCapture log;
    EXPECT_NE(nullptr, scenetest::newReader()->readNodeGraphFromFile("minimal"));
    EXPECT_NE(nullptr, scenetest::newReader()->readNodeGraphFromFile("minimal.ccbi"));
    EXPECT_EQ(nullptr, scenetest::newReader()->readNodeGraphFromFile("minimal.CCBI"));
    EXPECT_EQ(nullptr, scenetest::newReader()->readNodeGraphFromFile(""));
    EXPECT_EQ(nullptr, scenetest::newReader()->readNodeGraphFromFile(nullptr));
    // Names outside the roots are refused by the file search.
    EXPECT_EQ(nullptr, scenetest::newReader()->readNodeGraphFromFile("../../../../etc/passwd"));
}

TEST(SceneFormat, PathAndStringHelpers) {
    EXPECT_EQ("file", CCBReader::lastPathComponent("dir.old/file"));
    EXPECT_EQ("name", CCBReader::lastPathComponent("name"));
    // The cut is made at a dot wherever it stands, even in a directory's name, so callers must not
    // pass such a path and expect the file part back.
    EXPECT_EQ("dir", CCBReader::deletePathExtension("dir.old/file"));
    EXPECT_EQ("parts/button", CCBReader::deletePathExtension("parts/button.ccb"));
    EXPECT_EQ("noext", CCBReader::deletePathExtension("noext"));
    EXPECT_EQ("abc1", CCBReader::toLowerCase("AbC1"));
    EXPECT_TRUE(CCBReader::endsWith("scene.ccbi", ".ccbi"));
    EXPECT_FALSE(CCBReader::endsWith("scene.CCBI", ".ccbi"));
    EXPECT_FALSE(CCBReader::endsWith("bi", ".ccbi"));
}

TEST(SceneValues, PositionsAndScalesByTheirTypes) {
    // Percent results lose their fraction towards zero: 50% of 101 is 50.5 and gives 50, and -50%
    // gives -50, not -51. The relative types measure from the named corner, so 20 below a top of
    // 480 is 460. An unknown type such as 9 gives the origin.
    const struct {
        float x, y;
        int type;
        float w, h;
        float ex, ey;
    } cases[] = {
        {50, 25, kCCBPositionTypePercent, 101, 33, 50, 8},  {-50, 0, kCCBPositionTypePercent, 101, 10, -50, 0},
        {10, 20, kCCBPositionTypeRelativeTopLeft, 320, 480, 10, 460},
        {10, 20, kCCBPositionTypeRelativeTopRight, 320, 480, 310, 460},
        {10, 20, kCCBPositionTypeRelativeBottomRight, 320, 480, 310, 20},
        {10, 20, kCCBPositionTypeRelativeBottomLeft, 320, 480, 10, 20}, {10, 20, 9, 320, 480, 0, 0},
    };
    for (const auto& c : cases) {
        const CCPoint p = getAbsolutePosition(CCPoint(c.x, c.y), c.type, CCSize(c.w, c.h), "position");
        EXPECT_EQ(c.ex, p.x) << c.type;
        EXPECT_EQ(c.ey, p.y) << c.type;
    }
    CCBReader::setResolutionScale(2);
    EXPECT_TRUE(getAbsolutePosition(CCPoint(10, 20), kCCBPositionTypeMultiplyResolution, CCSize(), "").equals(CCPoint(20, 40)));
    CCNode* node = CCNode::create();
    setRelativeScale(node, 2, 3, kCCBScaleTypeMultiplyResolution, "scale");
    EXPECT_EQ(4, node->getScaleX());
    EXPECT_EQ(6, node->getScaleY());
    setRelativeScale(node, 2, 3, kCCBScaleTypeAbsolute, "scale");
    EXPECT_EQ(2, node->getScaleX());
    EXPECT_EQ(3, node->getScaleY());
    // The scale is static and would leak into later tests in the same process.
    CCBReader::setResolutionScale(1);
}

TEST(SceneValues, BoxedValuesDataAndSequences) {
    CCBValue* b = CCBValue::create(true);
    EXPECT_EQ(kBoolValue, b->getType());
    EXPECT_TRUE(b->getBoolValue());
    // The cast picks the byte overload; a bare 200 is an int. The value is above 127, so a signed
    // byte on the way would show.
    EXPECT_EQ(200, CCBValue::create(static_cast<unsigned char>(200))->getByteValue());
    EXPECT_STREQ("s", CCBValue::create("s")->getStringValue());

    unsigned char buf[3] = {1, 2, 3};
    CCData* data = new CCData(buf, 3);
    buf[0] = 9;
    EXPECT_EQ(1, data->getBytes()[0]);
    CCData* copy = new CCData(data);
    data->release();
    EXPECT_EQ(3u, copy->getSize());
    EXPECT_EQ(3, copy->getBytes()[2]);
    copy->release();

    CCBSequence* seq = new CCBSequence();
    // A fresh sequence chains to id 0, which can be a real sequence. The timeline tests pass -1
    // where nothing is to follow.
    EXPECT_EQ(0, seq->getChainedSequenceId());
    EXPECT_EQ(nullptr, seq->getCallbackChannel());
    seq->release();
}
