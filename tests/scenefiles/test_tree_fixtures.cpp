// Each valid fixture loads into the tree its expected dump shows; the
// dumps live in expected/, one per fixture.
#include "SceneTestSupport.h"

#include "CCBReader/CCBAnimationManager.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "base_nodes/CCRGBAProtocol.h"
#include "cocoa/CCString.h"

#include <cstdio>
#include <dirent.h>
#include <fstream>

using namespace talvo2d;
using namespace talvo2d::extension;

namespace {

// The ten fixed names come first, then each "prop_" fixture found in the folder, without its
// extension. If the folder cannot be opened, only the fixed names come back. readdir gives no
// particular order, which does no harm because the caller checks each name on its own.
std::vector<std::string> treeFixtures() {
    std::vector<std::string> names = {"minimal", "nested",      "easings",     "channels",   "channels_js", "loaders",
                                      "demo",    "demo_script", "controls", "owner_outer"};
    DIR* dir = opendir(SCENE_FIXTURES);
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        const std::string n = e->d_name;
        // The prefix match comes first, so the name has at least five characters when substr works
        // out its start. "prop_07_Float.ccbi" passes both checks and is stored as "prop_07_Float",
        // the form the reader is given.
        if (n.compare(0, 5, "prop_") == 0 && n.size() > 5 && n.substr(n.size() - 5) == ".ccbi")
            names.push_back(n.substr(0, n.size() - 5));
    }
    closedir(dir);
    return names;
}

}  // namespace

class SceneTrees : public scenetest::StageTest {};

TEST_F(SceneTrees, EveryFixtureLoadsIntoItsExpectedTree) {
    const std::vector<std::string> names = treeFixtures();
    // Ten names are fixed, so at least 25 "prop_" files must have been found. Without this, an
    // unreadable folder would leave a short loop that still passes.
    ASSERT_GE(names.size(), 35u);
    for (const std::string& name : names) {
        scenetest::LogCapture log;
        CCBReader* r = scenetest::newReader();
        CCNode* root = r->readNodeGraphFromFile(name.c_str(), nullptr, CCSize(128, 128));
        // A fixture that does not load ends the whole test here, since the dump needs a root. A
        // dump that merely differs is noted below and the loop goes on.
        ASSERT_NE(nullptr, root) << name << "\n" << log.all();
        const std::string dump = scenetest::dumpTree(root);
        const std::string expected = scenetest::expectedDump(name);
        // Setting this variable to any value rewrites the expected dumps from the present output.
        // Nothing is compared in such a run, so it only proves that the fixtures load.
        if (getenv("SCENE_WRITE_EXPECTED")) {
            std::ofstream(std::string(TALVO_TEST_DIR) + "/expected/" + name + ".txt") << dump;
            continue;
        }
        EXPECT_EQ(expected, dump) << name << "\n" << log.all();
    }
}

TEST_F(SceneTrees, NestedFileTakesThePlaceholdersPlaceAndOnlyDeclaredExtras) {
    CCNode* root = load("nested");
    ASSERT_NE(nullptr, root);
    // The nested file's root is the direct child: it stands in the placeholder's place, not
    // beneath it.
    ASSERT_EQ(1u, root->getChildrenCount());
    CCNode* nestedRoot = static_cast<CCNode*>(root->getChildren()->objectAtIndex(0));
    // The placeholder's position and tag, and the declared extra.
    EXPECT_EQ(9, nestedRoot->getTag());
    EXPECT_TRUE(nestedRoot->getPosition().equals(CCPoint(5, 6)));
    CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(nestedRoot);
    ASSERT_NE(nullptr, rgba);
    EXPECT_TRUE(nestedRoot->getAnchorPoint().equals(CCPoint(0.25f, 0.75f)));
    // "opacity" was not declared overridable by the nested file.
    EXPECT_EQ(255, rgba->getOpacity());
    // The nested file has its own timeline player, which auto-played.
    CCBAnimationManager* inner = dynamic_cast<CCBAnimationManager*>(nestedRoot->getUserObject());
    ASSERT_NE(nullptr, inner);
    // The running name is a C string that is null when nothing plays, so it is compared by text;
    // the last completed name below compares directly.
    EXPECT_STREQ("spin", inner->getRunningSequenceName());
    step(0.5f, 3);
    EXPECT_NEAR(90, nestedRoot->getRotation(), 0.01);
    EXPECT_EQ("spin", inner->getLastCompletedSequenceName());
}

TEST_F(SceneTrees, ScriptControlledFilesRecordOutletsAndCallbacksAndPlayNothing) {
    CCNode* root = load("channels_js", stage());
    ASSERT_NE(nullptr, root);
    CCBAnimationManager* m = reader->getAnimationManager();
    EXPECT_TRUE(reader->isJSControlled());
    EXPECT_EQ(nullptr, m->getRunningSequenceName());
    // Each entry is one string made of a number, a colon and the callback's name, and the list
    // order is part of the check.
    ASSERT_EQ(2u, m->getKeyframeCallbacks()->count());
    EXPECT_STREQ("1:onHalf", static_cast<CCString*>(m->getKeyframeCallbacks()->objectAtIndex(0))->getCString());
    EXPECT_STREQ("2:onHalfOwner", static_cast<CCString*>(m->getKeyframeCallbacks()->objectAtIndex(1))->getCString());
    // Two parallel arrays pair nodes with managers: the node at an index belongs to the manager at
    // the same index.
    ASSERT_NE(nullptr, reader->getNodesWithAnimationManagers());
    EXPECT_EQ(1u, reader->getNodesWithAnimationManagers()->count());
    EXPECT_EQ(root, reader->getNodesWithAnimationManagers()->objectAtIndex(0));
    EXPECT_EQ(m, reader->getAnimationManagersForNodes()->objectAtIndex(0));
}

// Kept as the format has it: a loader's custom properties are never
// emptied, so a node is offered those of earlier nodes of its class too.
TEST_F(SceneTrees, CustomPropertiesCarryFromOneNodeToTheNext) {
    // Both readers are given this one library and so share its "CCNode" loader. With a library
    // each, the second would not see the first file's "power".
    CCNodeLoaderLibrary* library = CCNodeLoaderLibrary::newDefaultCCNodeLoaderLibrary();
    CCBReader* first = new CCBReader(library);
    ASSERT_NE(nullptr, first->readNodeGraphFromFile("prop_07_Float"));
    first->release();
    CCBReader* second = new CCBReader(library);
    ASSERT_NE(nullptr, second->readNodeGraphFromFile("prop_24_String"));
    second->release();
    // Both readers are released by now, so the values found here are held by the loader and not by
    // a reader.
    CCDictionary* custom = library->getCCNodeLoader("CCNode")->getCustomProperties();
    // A missing key or a value of another type gives null and stops the test before the next line
    // uses it.
    ASSERT_NE(nullptr, dynamic_cast<CCBValue*>(custom->objectForKey("power")));
    EXPECT_EQ(1.25f, static_cast<CCBValue*>(custom->objectForKey("power"))->getFloatValue());
    EXPECT_STREQ("text", static_cast<CCBValue*>(custom->objectForKey("note"))->getStringValue());
}

namespace {

// Copies the strings out so that a whole list can be compared at once, which also catches a wrong
// order or a repeated name.
std::vector<std::string> texts(CCArray* strings) {
    std::vector<std::string> out;
    CCObject* s = nullptr;
    CCARRAY_FOREACH(strings, s) { out.push_back(static_cast<CCString*>(s)->getCString()); }
    return out;
}

// The cast is unchecked: the caller must know that the parent has a child at this index and that
// it is a node.
CCNode* childAt(CCNode* parent, unsigned int index) {
    return static_cast<CCNode*>(parent->getChildren()->objectAtIndex(index));
}

}  // namespace

// A nested script-controlled file records the owner's outlets and
// callbacks in the outer reader's node arrays; its names join the outer
// reader's lists once each, beside their nodes and in reading order.
TEST_F(SceneTrees, NestedScriptFileHandsItsOwnerNamesOverOnce) {
    CCObject* owner = new CCObject();
    CCNode* root = load("owner_outer", owner);
    owner->release();
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(4u, root->getChildrenCount());
    CCNode* outerSprite = childAt(root, 0);
    CCNode* outerItem = childAt(childAt(root, 1), 0);
    CCNode* nested = childAt(root, 2);
    CCNode* innerSprite = childAt(nested, 0);
    CCNode* innerItem = childAt(childAt(nested, 1), 0);
    CCNode* last = childAt(root, 3);

    // The outer item is under child 1 and the nested file is child 2, so "onOuter" precedes
    // "onInner". A name handed over twice would make the list longer and fail here.
    EXPECT_EQ((std::vector<std::string>{"onOuter", "onInner"}), texts(reader->getOwnerCallbackNames()));
    ASSERT_EQ(2u, reader->getOwnerCallbackNodes()->count());
    EXPECT_EQ(outerItem, reader->getOwnerCallbackNodes()->objectAtIndex(0));
    EXPECT_EQ(innerItem, reader->getOwnerCallbackNodes()->objectAtIndex(1));

    // "lastOutlet" belongs to child 3, after the nested file, so the nested name must land between
    // the two outer ones and not at the end.
    EXPECT_EQ((std::vector<std::string>{"outerOutlet", "innerOutlet", "lastOutlet"}), texts(reader->getOwnerOutletNames()));
    ASSERT_EQ(3u, reader->getOwnerOutletNodes()->count());
    EXPECT_EQ(outerSprite, reader->getOwnerOutletNodes()->objectAtIndex(0));
    EXPECT_EQ(innerSprite, reader->getOwnerOutletNodes()->objectAtIndex(1));
    EXPECT_EQ(last, reader->getOwnerOutletNodes()->objectAtIndex(2));
}
