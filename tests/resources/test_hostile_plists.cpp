#include "FileTestBase.h"

#include "Foundation/SDKPropertyList.h"
#include "Foundation/PlistPrecheck.h"
#include "Foundation/PropertyList.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"

#include <cstring>
#include <string>
#include <vector>

// Property lists that abort or exhaust the parsing library: a NUL inside a
// string, nesting 100,000 deep, a list that holds itself, a list whose
// shared parts expand to 2^64 nodes. Each is refused with a log line at
// every way in that downloaded content reaches.
using namespace talvo2d;
using testsupport::LogCapture;
using testsupport::dataPath;
using testsupport::readFile;

namespace {

std::string fixture(const char* name) {
    const std::vector<unsigned char> bytes = readFile(dataPath(std::string("hostile/") + name));
    return std::string(bytes.begin(), bytes.end());
}

void appendBE(std::string& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
}

// Binary list of `levels` arrays, each holding the next one `refs` times,
// the innermost a one-letter string. With one reference: a chain, 9 bytes
// a level (1.35 MB for 150,000 levels); with two: 2^levels nodes once the
// library has copied every shared reference.
std::string chainBinary(uint32_t levels, int refs) {
    std::string out = "bplist00";
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < levels; ++i) {
        offsets.push_back(uint32_t(out.size()));
        out += char(0xA0 | refs);
        for (int r = 0; r < refs; ++r) appendBE(out, i + 1, 4);
    }
    offsets.push_back(uint32_t(out.size()));
    out += "\x51x";
    const uint64_t table = out.size();
    for (uint32_t o : offsets) appendBE(out, o, 4);
    out += std::string(6, '\0');
    out += '\x04';
    out += '\x04';
    appendBE(out, offsets.size(), 8);
    appendBE(out, 0, 8);
    appendBE(out, table, 8);
    return out;
}

std::string deepBinary(uint32_t depth) { return chainBinary(depth, 1); }
std::string sharedBinary(uint32_t levels) { return chainBinary(levels, 2); }

std::string deepXML(int depth) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i) out += "<array>";
    for (int i = 0; i < depth; ++i) out += "</array>";
    return out + "</plist>\n";
}

struct Hostile {
    std::string name;
    std::string bytes;
    const char* reason;
};

std::vector<Hostile> hostileLists() {
    return {
        {"nul-string.plist", fixture("nul-string.plist"), "property list holds a NUL byte"},
        {"nul-reference.plist", fixture("nul-reference.plist"), "property list holds a NUL character reference"},
        {"nul-string.bplist", fixture("nul-string.bplist"), "property list string holds a NUL byte"},
        {"nul-utf16.bplist", fixture("nul-utf16.bplist"), "property list string holds a NUL"},
        {"cycle.bplist", fixture("cycle.bplist"), "binary property list refers to itself"},
        {"shared-2e64.bplist", fixture("shared-2e64.bplist"), "property list has too many nodes"},
        {"deep-150000.bplist", deepBinary(150000), "property list is nested too deeply"},
        // 2^17 nodes: the library took minutes over it.
        {"shared-2e17.bplist", sharedBinary(17), "property list has too many nodes"},
        {"deep-100000.plist", deepXML(100000), "property list is nested too deeply"},
    };
}

class HostilePlistTest : public FileTestBase {};

}  // namespace

TEST_F(HostilePlistTest, PrecheckNamesWhatIsWrongAndPassesSoundLists) {
    for (const Hostile& h : hostileLists()) {
        std::string why;
        EXPECT_FALSE(sdk::plistSafeForParser(reinterpret_cast<const uint8_t*>(h.bytes.data()), h.bytes.size(), &why))
            << h.name;
        EXPECT_EQ(why, h.reason) << h.name;
    }
    for (const char* name : {"sound.plist", "sound.bplist"}) {
        const std::string bytes = fixture(name);
        std::string why;
        EXPECT_TRUE(sdk::plistSafeForParser(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why))
            << name << ": " << why;
        sdk::PlistValue value;
        ASSERT_TRUE(sdk::parsePropertyList(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), value))
            << name;
        const sdk::PlistValue* info = value.find("userInfo");
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->find("wallpaper-id"), nullptr);
        EXPECT_EQ(info->find("wallpaper-id")->string, "4525");
    }
    // A little sharing is still read.
    const std::string shared = sharedBinary(8);
    sdk::PlistValue sharedValue;
    EXPECT_TRUE(sdk::parsePropertyList(reinterpret_cast<const uint8_t*>(shared.data()), shared.size(), sharedValue));
    // Nesting up to the limit is still read.
    const std::string deepest = deepBinary(255);
    sdk::PlistValue value;
    EXPECT_TRUE(sdk::parsePropertyList(reinterpret_cast<const uint8_t*>(deepest.data()), deepest.size(), value));
    const std::string tooDeep = deepXML(257);
    EXPECT_FALSE(sdk::parsePropertyList(reinterpret_cast<const uint8_t*>(tooDeep.data()), tooDeep.size(), value));
}

TEST_F(HostilePlistTest, EveryReaderRefusesWithALogLine) {
    for (const Hostile& h : hostileLists()) {
        const std::string file = h.name;
        writeText(bundle + file, h.bytes);
        LogCapture log;
        sdk::PlistValue tree;
        EXPECT_FALSE(sdk::parsePropertyList(reinterpret_cast<const uint8_t*>(h.bytes.data()), h.bytes.size(), tree))
            << h.name;
        EXPECT_FALSE(sdk::readPropertyListFile(bundle + file, tree)) << h.name;
        NSValue value;
        EXPECT_FALSE(sdk::propertyListFromData(h.bytes, &value)) << h.name;
        EXPECT_FALSE(sdk::readPropertyListFile(bundle + file, &value)) << h.name;
        // Package files reach the engine as dictionaries and arrays.
        CCDictionary* dict = fu->createCCDictionaryWithContentsOfFile(file);
        EXPECT_TRUE(dict == nullptr || dict->count() == 0) << h.name;
        if (dict) dict->release();
        CCArray* array = fu->createCCArrayWithContentsOfFile(file);
        EXPECT_TRUE(array == nullptr || array->count() == 0) << h.name;
        if (array) array->release();
        EXPECT_TRUE(log.contains(std::string("property list refused: ") + h.reason)) << h.name << "\n" << log.all();
    }
}
