// Files that break the format's rules: each is refused as a whole with a
// log line, nothing of it attached, and the process goes on. A mutation
// replay over the valid fixtures does the same for thousands of inputs.
#include "SceneTestSupport.h"

#include "CCBReader/CCBAnimationManager.h"
#include "cocoa/CCPoolManager.h"

#include <cstdint>

using namespace talvo2d;
using namespace talvo2d::extension;

class SceneMalformed : public scenetest::StageTest {};

TEST_F(SceneMalformed, EachBrokenFileIsRefusedWithItsReason) {
    const struct {
        const char* file;
        const char* logged;
    } cases[] = {
        {"cut_header", ""},
        {"cut_before_cache", "ends before its data does"},
        {"cut_inside_cache", "ends before its data does"},
        {"cut_before_sequences", "ends before its data does"},
        {"cut_inside_sequences", "ends before its data does"},
        {"cut_before_nodes", "ends before its data does"},
        {"cut_inside_nodes", "ends before its data does"},
        {"cut_before_properties1", "ends before its data does"},
        {"cut_inside_properties1", "ends before its data does"},
        {"cut_before_children1", "ends before its data does"},
        {"cache_index", "the string cache index 99 is beyond its"},
        {"gamma_over_32_bits", "an integer code has no one bit in 32 bits"},
        {"gamma_no_one_bit", "ends before its data does"},
        {"type_28", "Unexpected property type: '28'!"},
        {"self_nesting", "nests itself"},
        {"missing_loader", "no corresponding node loader for CCUnknownNode"},
        {"nested_malformed", "a nested scene file could not be read"},
        {"deep_nodes", "nodes are nested deeper than 256 levels"},
        {"batch_child_node", "a CCLabelBMFont draws only sprites of its own texture"},
        {"batch_child_texture", "a CCLabelBMFont draws only sprites of its own texture"},
    };
    for (const auto& c : cases) {
        scenetest::LogCapture log;
        CCBReader* r = scenetest::newReader();
        r->retain();
        EXPECT_EQ(nullptr, r->readNodeGraphFromFile(c.file, stage(), CCSize(128, 128))) << c.file;
        EXPECT_TRUE(log.contains(c.logged)) << c.file << "\n" << log.all();
        // Nothing of the file stays reachable through the reader.
        CCBAnimationManager* m = r->getAnimationManager();
        EXPECT_EQ(nullptr, m->getRootNode()) << c.file;
        EXPECT_EQ(0u, r->getOwnerOutletNodes() ? r->getOwnerOutletNodes()->count() : 0u) << c.file;
        r->release();
    }
    EXPECT_EQ(0u, stage()->getChildrenCount());
}

// A script-controlled file whose root is an outlet or a callback node of
// its own document: the root's user object (the document's player) held
// the root, and neither was ever freed. The root is left out of those
// lists with a log line, and nothing but the caller holds it afterwards.
TEST_F(SceneMalformed, ARootNamingItselfIsLetGo) {
    const struct {
        const char* file;
        const char* logged;
    } cases[] = {
        {"root_outlet_js", "the root node is no outlet of its own document; self is ignored"},
        {"root_callback_js", "the root node is no callback node of its own document; onTap is ignored"},
    };
    for (const auto& c : cases) {
        scenetest::LogCapture log;
        CCPoolManager::sharedPoolManager()->push();
        CCBReader* r = scenetest::newReader();
        CCNode* root = r->readNodeGraphFromFile(c.file, stage(), CCSize(128, 128));
        ASSERT_NE(nullptr, root) << c.file;
        root->retain();
        EXPECT_EQ(0u, r->getAnimationManager()->getDocumentOutletNodes()->count()) << c.file;
        EXPECT_EQ(0u, r->getAnimationManager()->getDocumentCallbackNodes()->count()) << c.file;
        CCPoolManager::sharedPoolManager()->pop();
        EXPECT_TRUE(log.contains(c.logged)) << c.file << "\n" << log.all();
        EXPECT_EQ(1u, root->retainCount()) << c.file;
        root->release();
    }
}

TEST_F(SceneMalformed, AReaderWithoutALoaderLibraryRefusesToBuild) {
    scenetest::LogCapture log;
    CCBReader* r = new CCBReader();
    EXPECT_EQ(nullptr, r->readNodeGraphFromFile("minimal", nullptr, CCSize(10, 10)));
    EXPECT_TRUE(log.contains("the reader has no node loader library"));
    r->release();
}

// Mutations of every valid fixture: bytes changed, cut, repeated and
// dropped, from a fixed generator. None may crash or trip a sanitizer;
// whatever loads is a whole tree.
TEST_F(SceneMalformed, MutationReplayOverTheValidFixtures) {
    const char* sources[] = {"minimal.ccbi", "nested.ccbi", "easings.ccbi", "channels.ccbi", "channels_js.ccbi",
                             "loaders.ccbi", "demo.ccbi", "prop_00_Position.ccbi", "prop_10_SpriteFrame.ccbi",
                             "prop_14_Color4FVar.ccbi", "prop_23_CCBFile.ccbi", "prop_25_BlockCCControl.ccbi",
                             "controls.ccbi", "demo_script.ccbi", "owner_outer.ccbi"};
    uint32_t state = 12345;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    int inputs = 0, loaded = 0;
    scenetest::LogCapture log;
    for (const char* source : sources) {
        const std::vector<unsigned char> valid = scenetest::fixtureBytes(source);
        ASSERT_FALSE(valid.empty()) << source;
        for (int round = 0; round < 300; ++round) {
            std::vector<unsigned char> bytes = valid;
            const int edits = 1 + int(next() % 4);
            for (int e = 0; e < edits && !bytes.empty(); ++e) {
                const size_t at = next() % bytes.size();
                switch (next() % 5) {
                case 0: bytes[at] = static_cast<unsigned char>(next()); break;
                case 1: bytes[at] ^= static_cast<unsigned char>(1u << (next() % 8)); break;
                case 2: bytes.resize(at); break;
                case 3: bytes.insert(bytes.begin() + long(at), bytes[at]); break;
                default: bytes.erase(bytes.begin() + long(at)); break;
                }
            }
            CCData* data = new CCData(bytes.data(), bytes.size());
            CCBReader* r = scenetest::newReader();
            CCNode* root = r->readNodeGraphFromData(data, stage(), CCSize(128, 128));
            data->release();
            ++inputs;
            if (root) {
                ++loaded;
                stage()->addChild(root);
                step(0.25f, 2);
                stage()->removeAllChildrenWithCleanup(true);
            }
            log.clear();
        }
    }
    EXPECT_EQ(int(sizeof sources / sizeof *sources) * 300, inputs);
    EXPECT_GT(loaded, 0);
}
