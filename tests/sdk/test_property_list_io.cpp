// Property lists and whole files as the Foundation layer reads and writes
// them: binary input, the reasons given for refusals, and the atomic file
// writer both layers share.
#include "FileIO/AtomicWrite.h"
#include "Foundation/SDKPropertyList.h"
#include "Foundation/CallDeadline.h"
#include "Foundation/PropertyList.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string tmpDir(const char* name) {
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    std::string dir = std::string(tmp ? tmp : "/tmp") + "/plist-io-" + name;
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A property list written by libplist itself (binary, or XML), so the
// test does not depend on this project's own writer.
std::string libraryBytes(plist_t root, bool xml) {
    char* bytes = nullptr;
    uint32_t length = 0;
    if (xml) plist_to_xml(root, &bytes, &length);
    else plist_to_bin(root, &bytes, &length);
    plist_free(root);
    std::string out(bytes, length);
    std::free(bytes);
    return out;
}

std::string binaryOf(plist_t root) { return libraryBytes(root, false); }

}  // namespace

TEST(PropertyListIO, BinaryInputKeepsEveryKind) {
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "yes", plist_new_bool(1));
    plist_dict_set_item(dict, "int", plist_new_uint(uint64_t(int64_t(-42))));
    plist_dict_set_item(dict, "real", plist_new_real(0.1));
    plist_dict_set_item(dict, "text", plist_new_string("sheet 一"));
    plist_dict_set_item(dict, "data", plist_new_data("\x00\xff", 2));
    // A quarter second after 2014-01-01, and a time before 2001 (whole
    // seconds: libplist itself moves fractional ones before 2001 by a
    // second on the way through the binary form).
    plist_dict_set_item(dict, "when", plist_new_date(410227200, 250000));
    plist_dict_set_item(dict, "before", plist_new_date(-100, 0));
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("a"));
    plist_dict_set_item(dict, "list", list);

    NSValue v;
    std::string error;
    ASSERT_TRUE(sdk::propertyListFromData(binaryOf(dict), &v, &error)) << error;
    EXPECT_EQ(v.objectForKey("yes").kind(), NSValue::Kind::Bool);
    EXPECT_EQ(v.objectForKey("int").kind(), NSValue::Kind::Integer);
    EXPECT_EQ(v.objectForKey("int").integerValue(), -42);
    EXPECT_EQ(v.objectForKey("real").kind(), NSValue::Kind::Real);
    EXPECT_EQ(v.objectForKey("real").doubleValue(), 0.1);
    EXPECT_EQ(v.objectForKey("text").stringValue(), "sheet 一");
    EXPECT_EQ(v.objectForKey("data").dataValue(), (std::vector<uint8_t>{0x00, 0xff}));
    EXPECT_EQ(v.objectForKey("when").kind(), NSValue::Kind::Date);
    EXPECT_EQ(v.objectForKey("when").timeIntervalSince1970(), 1388534400.25);
    EXPECT_EQ(v.objectForKey("before").timeIntervalSince1970(), 978307200.0 - 100);
    ASSERT_NE(v.objectForKey("list").arrayValue(), nullptr);
    EXPECT_EQ(v.objectForKey("list").arrayValue()->at(0).stringValue(), "a");
}

TEST(PropertyListIO, RefusalsSayWhy) {
    struct Case {
        std::string bytes;
        const char* error;
    };
    plist_t withUid = plist_new_array();
    plist_array_append_item(withUid, plist_new_uid(7));
    const Case cases[] = {
        {"", "empty or oversized property list"},
        {"just some text", "not a property list"},
        {"bplist00garbage", "not a property list"},
        // Archive references have no value form here.
        {binaryOf(withUid), "unsupported or too deeply nested property list"},
    };
    for (const Case& c : cases) {
        NSValue v;
        std::string error;
        EXPECT_FALSE(sdk::propertyListFromData(c.bytes, &v, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(PropertyListIO, TheEngineTreeReadsUnknownKindsAsEmptyDataUnlessStrict) {
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_uid(7));
    const std::string bytes = binaryOf(list);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    sdk::PlistValue v;
    ASSERT_TRUE(sdk::parsePropertyList(data, bytes.size(), v));
    ASSERT_EQ(v.items.size(), 1u);
    EXPECT_EQ(v.items[0].kind, sdk::PlistValue::Kind::Data);
    EXPECT_TRUE(v.items[0].string.empty());
    sdk::PlistParseError why = sdk::PlistParseError::None;
    EXPECT_FALSE(sdk::parsePropertyList(data, bytes.size(), v, true, &why));
    EXPECT_EQ(why, sdk::PlistParseError::Unsupported);
    EXPECT_FALSE(sdk::parsePropertyList(data, 3, v, true, &why));
    EXPECT_EQ(why, sdk::PlistParseError::NotAPropertyList);
}

TEST(PropertyListIO, FileReadsRefuseWhatIsNoOrdinaryFile) {
    const std::string dir = tmpDir("read");
    NSValue v;
    std::string error;
    EXPECT_FALSE(sdk::readPropertyListFile(dir + "/missing.plist", &v, &error));
    EXPECT_EQ(error, std::strerror(ENOENT));
    EXPECT_FALSE(sdk::readPropertyListFile(dir, &v, &error));
    EXPECT_EQ(error, std::strerror(EISDIR));
    // A device never ends; it is refused instead of read until memory runs out.
    std::vector<uint8_t> bytes;
    int err = 0;
    EXPECT_FALSE(sdk::readWholeFile("/dev/zero", bytes, 1024, &err));
    EXPECT_EQ(err, EINVAL);
    // Larger than the caller allows.
    ASSERT_TRUE(sdk::writeFileAtomically(dir + "/big", std::string(100, 'x')));
    EXPECT_FALSE(sdk::readWholeFile(dir + "/big", bytes, 99, &err));
    EXPECT_EQ(err, EFBIG);
    EXPECT_TRUE(bytes.empty());
    ASSERT_TRUE(sdk::readWholeFile(dir + "/big", bytes, 100, &err));
    EXPECT_EQ(bytes.size(), 100u);
}

TEST(PropertyListIO, AtomicWritesReplaceTheFileAndLeaveNothingBehind) {
    const std::string dir = tmpDir("write");
    const std::string path = dir + "/settings.plist";
    for (bool durable : {false, true}) {
        const std::string text = durable ? "durable" : "quick";
        std::string error;
        ASSERT_TRUE(sdk::writeFileAtomically(path, text, &error, durable)) << error;
        EXPECT_EQ(readBytes(path), text);
    }
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
    // A replaced file keeps its mode: an owner-only file is not opened up.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    std::string error;
    ASSERT_TRUE(sdk::writeFileAtomically(path, std::string("again"), &error, false)) << error;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readBytes(path), "again");
    // Only the file itself is left in the folder.
    std::string listing = dir + ".listing";
    std::system(("ls -A '" + dir + "' > '" + listing + "'").c_str());
    EXPECT_EQ(readBytes(listing), "settings.plist\n");

    error.clear();
    EXPECT_FALSE(sdk::writeFileAtomically(dir + "/no-folder/x.plist", "x", &error));
    EXPECT_EQ(error.rfind("cannot create " + dir + "/no-folder/x.plist", 0), 0u) << error;
    EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;
    // A folder in the way of the rename: the old contents stay, no temporary is left.
    ASSERT_EQ(mkdir((dir + "/taken").c_str(), 0755), 0);
    ASSERT_TRUE(sdk::writeFileAtomically(dir + "/taken/inside", "kept"));
    EXPECT_FALSE(sdk::writeFileAtomically(dir + "/taken", "new", &error));
    EXPECT_EQ(error.rfind("cannot write " + dir + "/taken: ", 0), 0u) << error;
    EXPECT_EQ(readBytes(dir + "/taken/inside"), "kept");
    std::system(("ls -A '" + dir + "' > '" + listing + "'").c_str());
    EXPECT_EQ(readBytes(listing), "settings.plist\ntaken\n");
}

// The value tree is written in the platform's file layout, byte for byte
// as the platform library lays out the same tree: every kind, reals of
// no size and past every size, data in lines that narrow with the depth
// (to eight levels), empty data and containers, texts cut at a NUL, and
// a key met twice.
TEST(PropertyListIO, TheTreeIsLaidOutAsThePlatformLibraryLaysItOut) {
    using sdk::PlistValue;
    const std::string blob(120, '\x9c');
    const double reals[] = {0.0, -0.0, 0.1, -2.5, 1e21, 5e-324, HUGE_VAL, -HUGE_VAL, NAN};
    plist_t node = plist_new_dict();
    PlistValue tree = PlistValue::makeDictionary();
    auto both = [&](const std::string& key, plist_t n, PlistValue v) {
        plist_dict_set_item(node, key.c_str(), n);
        tree.entries.emplace_back(key, std::move(v));
    };
    both("text & <tags> \"'", plist_new_string("a & <b> ]]> \"'\t"), PlistValue::makeString("a & <b> ]]> \"'\t"));
    both("cut", plist_new_string("before"), PlistValue::makeString(std::string("before\0after", 12)));
    PlistValue minus;
    minus.kind = PlistValue::Kind::Integer;
    minus.integer = -9007199254740993LL;
    both("int", plist_new_uint(uint64_t(minus.integer)), minus);
    plist_t realNodes = plist_new_array();
    PlistValue realTree = PlistValue::makeArray();
    for (double r : reals) {
        plist_array_append_item(realNodes, plist_new_real(r));
        PlistValue v;
        v.kind = PlistValue::Kind::Real;
        v.real = r;
        realTree.items.push_back(v);
    }
    both("reals", realNodes, realTree);
    PlistValue yes;
    yes.kind = PlistValue::Kind::Boolean;
    yes.boolean = true;
    both("yes", plist_new_bool(1), yes);
    PlistValue when;
    when.kind = PlistValue::Kind::Date;
    when.real = -100.75;  // whole seconds toward minus infinity
    both("when", plist_new_date(-101, 250000), when);
    PlistValue empty;
    empty.kind = PlistValue::Kind::Data;
    both("no data", plist_new_data("", 0), empty);
    both("empty dict", plist_new_dict(), PlistValue::makeDictionary());
    both("empty array", plist_new_array(), PlistValue::makeArray());
    // Data at every depth from 1 to 10.
    plist_t nodeLevel = plist_new_array();
    PlistValue treeLevels = PlistValue::makeArray();
    plist_t nodeAt = nodeLevel;
    PlistValue* treeAt = &treeLevels;
    PlistValue data;
    data.kind = PlistValue::Kind::Data;
    data.string = blob;
    for (int depth = 1; depth <= 10; ++depth) {
        plist_array_append_item(nodeAt, plist_new_data(blob.data(), blob.size()));
        treeAt->items.push_back(data);
        if (depth == 10) break;
        plist_t deeper = plist_new_array();
        plist_array_append_item(nodeAt, deeper);
        nodeAt = deeper;
        treeAt->items.push_back(PlistValue::makeArray());
        treeAt = &treeAt->items.back();
    }
    both("levels", nodeLevel, treeLevels);
    // The second value of a key takes the first one's place.
    plist_dict_set_item(node, "text & <tags> \"'", plist_new_string("again"));
    tree.entries.emplace_back("text & <tags> \"'", PlistValue::makeString("again"));

    std::string ours;
    ASSERT_TRUE(sdk::serializePropertyListXML(tree, ours));
    EXPECT_EQ(ours, libraryBytes(node, true));
}

// The defaults files and the messages keep their own layout: containers
// opened and closed when empty, data on one line.
TEST(PropertyListIO, DefaultsAreLaidOutWithOpenContainers) {
    NSDictionary d;
    d["a"] = NSArray{};
    d["b"] = NSDictionary{};
    d["c"] = NSValue::dataWithBytes(std::string(60, 'z').data(), 60);
    d["d"] = NSValue::numberWithDouble(0.0);
    d["e"] = NSValue::dateWithTimeIntervalSince1970(1388534400.5);
    std::string xml;
    ASSERT_TRUE(sdk::propertyListToXML(d, &xml));
    std::string zs;  // sixty z's, three at a time
    for (int i = 0; i < 20; ++i) zs += "enp6";
    EXPECT_EQ(xml,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n<dict>\n"
              "\t<key>a</key>\n\t<array>\n\t</array>\n"
              "\t<key>b</key>\n\t<dict>\n\t</dict>\n"
              "\t<key>c</key>\n\t<data>" + zs + "</data>\n"
              "\t<key>d</key>\n\t<real>0</real>\n"
              "\t<key>e</key>\n\t<date>2014-01-01T00:00:00Z</date>\n"
              "</dict>\n</plist>\n");
}

// Every writer of property lists stops at the deadline of the call that
// asked, however the values are held.
TEST(PropertyListIO, EveryWriterStopsAtTheCallsDeadline) {
    const std::string big(1 << 20, 'x');
    int looks = 0;
    sdk::CallDeadlineScope deadline([&looks] { return ++looks > 0; });
    std::string xml;
    EXPECT_FALSE(sdk::serializePropertyListXML(sdk::PlistValue::makeString(big), xml));
    EXPECT_EQ(looks, 1);
    EXPECT_FALSE(sdk::propertyListToXML(NSValue(big), &xml));
    EXPECT_EQ(looks, 2);
    EXPECT_TRUE(xml.empty());
}
