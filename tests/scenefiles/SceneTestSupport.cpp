/*
 * Opens a stage, loads scene files onto it and turns the resulting node trees into text or pixels
 * that tests can compare. startGL sets up the 128 x 128 target with its roots and search paths and
 * has to come before loading or drawing, which need the GL context. StageTest::load then reads a
 * file, puts its root on the stage and ticks once. dumpTree walks a tree through the recursive
 * dump, and expectedDump fetches the text to hold against it. The fixture class keeps one reader
 * at a time, the latest load's, until releaseSuiteObjects.
 */
#include "SceneTestSupport.h"

#include "CCBReader/CCBAnimationManager.h"
#include "CCBReader/CCBFile.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "Foundation/PathPolicy.h"
#include "GUI/CCControlExtension/CCControlButton.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "GUI/CCScrollView/CCScrollView.h"
#include "cocoa/CCPoolManager.h"
#include "cocoa/CCString.h"
#include "label_nodes/CCLabelBMFont.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"
#include "menu_nodes/CCMenu.h"
#include "menu_nodes/CCMenuItem.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSprite.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace talvo2d;
using namespace talvo2d::extension;

namespace scenetest {

namespace {

// "%g" keeps six significant digits and drops trailing zeros: 1.5 prints as 1.5, 40 as 40 and one
// third as 0.333333.
std::string fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string pair(float a, float b) { return "(" + fmt(a) + "," + fmt(b) + ")"; }

std::string colour(const ccColor3B& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// The first matching cast wins, so a derived class has to be asked before its base:
// CCLayerGradient before CCLayerColor, and that before CCLayer. With CCLayer first, a gradient
// would be called a plain layer. A class with no entry falls through to "CCNode".
std::string kindOf(CCNode* n) {
    if (dynamic_cast<CCBFile*>(n)) return "CCBFile";
    if (dynamic_cast<CCLabelTTF*>(n)) return "CCLabelTTF";
    if (dynamic_cast<CCLabelBMFont*>(n)) return "CCLabelBMFont";
    if (dynamic_cast<CCSprite*>(n)) return "CCSprite";
    if (dynamic_cast<CCMenuItemImage*>(n)) return "CCMenuItemImage";
    if (dynamic_cast<CCMenu*>(n)) return "CCMenu";
    if (dynamic_cast<CCControlButton*>(n)) return "CCControlButton";
    if (dynamic_cast<CCScrollView*>(n)) return "CCScrollView";
    if (dynamic_cast<CCScale9Sprite*>(n)) return "CCScale9Sprite";
    if (dynamic_cast<CCLayerGradient*>(n)) return "CCLayerGradient";
    if (dynamic_cast<CCLayerColor*>(n)) return "CCLayerColor";
    if (dynamic_cast<CCLayer*>(n)) return "CCLayer";
    if (dynamic_cast<CCParticleSystemQuad*>(n)) return "CCParticleSystemQuad";
    return "CCNode";
}

// Writes the node's own line, then its children's one level deeper, so a parent comes before its
// children and siblings keep their array order. A change to field order, spacing or number format
// changes the expected texts too.
void dump(CCNode* n, int depth, std::ostringstream& out) {
    out << std::string(depth * 2, ' ') << kindOf(n) << " tag=" << n->getTag()
        << " pos=" << pair(n->getPositionX(), n->getPositionY())
        << " size=" << pair(n->getContentSize().width, n->getContentSize().height)
        << " anchor=" << pair(n->getAnchorPoint().x, n->getAnchorPoint().y)
        << " scale=" << pair(n->getScaleX(), n->getScaleY()) << " rot=" << fmt(n->getRotation())
        << " skew=" << pair(n->getSkewX(), n->getSkewY()) << " visible=" << (n->isVisible() ? 1 : 0);
    // Apart from the two label kinds, the blocks from here on are separate tests, not
    // alternatives: a node that passes several casts gets several parts, in this order. The int
    // cast makes a byte-sized opacity print as a number, not a character.
    if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(n))
        out << " opacity=" << int(rgba->getOpacity()) << " color=" << colour(rgba->getColor());
    if (CCLabelTTF* l = dynamic_cast<CCLabelTTF*>(n))
        out << " string=\"" << l->getString() << "\" font=\"" << l->getFontName() << "\" size=" << fmt(l->getFontSize());
    else if (CCLabelBMFont* b = dynamic_cast<CCLabelBMFont*>(n))
        out << " string=\"" << b->getString() << "\"";
    // Blend factors print as raw GL values: GL_ONE with GL_ONE_MINUS_SRC_ALPHA reads 1,771.
    if (CCSprite* s = dynamic_cast<CCSprite*>(n)) {
        const CCRect r = s->getTextureRect();
        out << " rect=" << pair(r.origin.x, r.origin.y) << pair(r.size.width, r.size.height)
            << " flip=" << (s->isFlipX() ? 1 : 0) << (s->isFlipY() ? 1 : 0) << " blend=" << s->getBlendFunc().src << ","
            << s->getBlendFunc().dst;
    }
    if (CCLayerGradient* g = dynamic_cast<CCLayerGradient*>(n))
        out << " start=" << colour(g->getStartColor()) << "/" << int(g->getStartOpacity())
            << " end=" << colour(g->getEndColor()) << "/" << int(g->getEndOpacity())
            << " vector=" << pair(g->getVector().x, g->getVector().y);
    if (CCLayer* l = dynamic_cast<CCLayer*>(n)) out << " touch=" << (l->isTouchEnabled() ? 1 : 0);
    if (CCMenuItem* i = dynamic_cast<CCMenuItem*>(n)) out << " enabled=" << (i->isEnabled() ? 1 : 0);
    if (CCParticleSystemQuad* p = dynamic_cast<CCParticleSystemQuad*>(n)) {
        out << " mode=" << p->getEmitterMode() << " total=" << p->getTotalParticles()
            << " rate=" << fmt(p->getEmissionRate()) << " life=" << pair(p->getLife(), p->getLifeVar());
        // Speed and start radius belong to different emitter modes, so only the current mode's
        // pair is asked for.
        if (p->getEmitterMode() == kCCParticleModeRadius)
            out << " startRadius=" << pair(p->getStartRadius(), p->getStartRadiusVar());
        else
            out << " speed=" << pair(p->getSpeed(), p->getSpeedVar());
        const ccColor4F c = p->getStartColor(), v = p->getStartColorVar();
        out << " startColor=(" << fmt(c.r) << "," << fmt(c.g) << "," << fmt(c.b) << "," << fmt(c.a) << ")/("
            << fmt(v.r) << "," << fmt(v.g) << "," << fmt(v.b) << "," << fmt(v.a) << ")"
            << " texture=" << (p->getTexture() ? 1 : 0);
    }
    if (CCControlButton* b = dynamic_cast<CCControlButton*>(n)) {
        out << " enabled=" << (b->isEnabled() ? 1 : 0) << " zoom=" << (b->getZoomOnTouchDown() ? 1 : 0)
            << " preferred=" << pair(b->getPreferredSize().width, b->getPreferredSize().height)
            << " labelAnchor=" << pair(b->getLabelAnchorPoint().x, b->getLabelAnchorPoint().y);
        // The state's numeric value goes into the key, so the disabled state reads state4. A state
        // with no title prints an empty string instead of dereferencing null.
        for (CCControlState state : {CCControlStateNormal, CCControlStateHighlighted, CCControlStateDisabled}) {
            CCString* title = b->getTitleForState(state);
            out << " state" << state << "=(\"" << (title ? title->getCString() : "") << "\" "
                << b->getTitleTTFForState(state) << " " << fmt(b->getTitleTTFSizeForState(state)) << " "
                << colour(b->getTitleColorForState(state)) << ")";
        }
    }
    if (CCScale9Sprite* nine = dynamic_cast<CCScale9Sprite*>(n))
        out << " preferred=" << pair(nine->getPreferredSize().width, nine->getPreferredSize().height) << " insets=("
            << fmt(nine->getInsetLeft()) << "," << fmt(nine->getInsetTop()) << "," << fmt(nine->getInsetRight()) << ","
            << fmt(nine->getInsetBottom()) << ")";
    if (CCScrollView* v = dynamic_cast<CCScrollView*>(n))
        out << " view=" << pair(v->getViewSize().width, v->getViewSize().height) << " direction=" << int(v->getDirection())
            << " clip=" << (v->isClippingToBounds() ? 1 : 0) << " bounce=" << (v->isBounceable() ? 1 : 0)
            << " container=" << (v->getContainer() ? kindOf(v->getContainer()) : "none");
    // An animation manager shows as its number of timelines, another user object as a bare mark,
    // and no user object adds nothing.
    if (CCBAnimationManager* m = dynamic_cast<CCBAnimationManager*>(n->getUserObject()))
        out << " timeline=" << m->getSequences()->count();
    else if (n->getUserObject())
        out << " user=other";
    out << "\n";
    CCObject* child = nullptr;
    CCARRAY_FOREACH(n->getChildren(), child) { dump(static_cast<CCNode*>(child), depth + 1, out); }
}

}  // namespace

bool startGL() {
    talvotest::StageSetup setup;
    setup.roots = {SCENE_FIXTURES, talvotest::joined(TALVO_TEST_DIR, "/data")};
    setup.searchPaths = {SCENE_FIXTURES, talvotest::joined(SCENE_FIXTURES, "/malformed"), talvotest::joined(TALVO_TEST_DIR, "/data")};
    // The files' own blending decides: the stage keeps the engine's state.
    setup.blend = false;
    return talvotest::openStage(128, 128, setup);
}

std::string fixture(const std::string& name) { return std::string(SCENE_FIXTURES) + "/" + name; }

std::string expectedDump(const std::string& name) {
    std::ifstream in(std::string(TALVO_TEST_DIR) + "/expected/" + name + ".txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Binary mode keeps line-end bytes as they are on disk. The extra parentheses round the first
// iterator stop the line from being parsed as a function declaration. A file that cannot be opened
// gives an empty vector.
std::vector<unsigned char> fixtureBytes(const std::string& name) {
    std::ifstream in(fixture(name), std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string dumpTree(CCNode* node) {
    std::ostringstream out;
    if (node) dump(node, 0, out);
    return out.str();
}

talvotest::Image drawFrame(CCNode* node) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    talvotest::drawNode(node);
    return talvotest::readStage();
}

// The autorelease pool owns the result, so a caller that needs it after the pool drains must
// retain it. StageTest::load builds its reader without this and releases it itself.
CCBReader* newReader() {
    CCBReader* reader = new CCBReader(CCNodeLoaderLibrary::newDefaultCCNodeLoaderLibrary());
    reader->autorelease();
    return reader;
}

void StageTest::SetUp() {
    talvotest::StageTest::SetUp();
    if (stage()) stage()->setContentSize(CCSize(128, 128));
}

// The pointer must be cleared as well as released, because load releases whatever it still holds.
void StageTest::releaseSuiteObjects() {
    CC_SAFE_RELEASE(reader);
    reader = nullptr;
}

// A second load drops the previous reader but leaves the previous root on the stage. When reading
// fails, nothing is added, the clock still ticks and the caller gets null, so tests assert on the
// result first.
CCNode* StageTest::load(const std::string& name, CCObject* owner) {
    CC_SAFE_RELEASE(reader);
    reader = new CCBReader(CCNodeLoaderLibrary::newDefaultCCNodeLoaderLibrary());
    CCNode* root = reader->readNodeGraphFromFile(name.c_str(), owner, CCSize(128, 128));
    if (root) stage()->addChild(root);
    // The frame the file was read in: actions take their first step.
    step(0);
    return root;
}

}  // namespace scenetest
