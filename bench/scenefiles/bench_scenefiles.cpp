// Scene-file figures:
//   - parse throughput: nodes per millisecond reading a generated file of
//     1,000 nodes (a layer with 999 plain nodes, each with a position, a
//     tag, a scale and a rotation), tree built, no drawing;
//   - timeline action build cost: microseconds per run of a sequence that
//     animates 100 nodes with a 10-keyframe position track each (the
//     actions made, eased and started; no frame is stepped).
// Figures vary with the machine's load; the run prints the load average.
#include "CCBReader/CCBAnimationManager.h"
#include "CCBReader/CCBReader.h"
#include "CCBReader/CCBValue.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "cocoa/CCPoolManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

using namespace talvo2d;
using namespace talvo2d::extension;

namespace {

// Fractional milliseconds on the steady clock, which a change of the system time can't move.
double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Counts the node itself and everything below it, one call per level, so a root with 999 childless
// children gives 1,000.
int countNodes(CCNode* node)
{
    int n = 1;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(node->getChildren(), child) { n += countNodes(static_cast<CCNode*>(child)); }
    return n;
}

// The timed span holds more than the parse: counting the nodes, releasing the reader and draining
// the pool are in it too. The file is read beforehand, so disk time is not.
void parseThroughput(CCNodeLoaderLibrary* library)
{
    std::ifstream in(BENCH_SCENE_FILE, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that can't be opened yields no bytes, so it ends here just as an empty one does.
    if (bytes.empty()) {
        std::printf("scenefiles: %s missing\n", BENCH_SCENE_FILE);
        return;
    }
    CCData* data = new CCData(bytes.data(), bytes.size());
    const int rounds = 50;
    int nodes = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        CCBReader* reader = new CCBReader(library);
        CCNode* root = reader->readNodeGraphFromData(data, nullptr, CCSize(320, 480));
        // Sums over all rounds, and a read that gives no root adds 0. With 1,000 nodes in each of
        // 50 rounds the total is 50,000, printed as 50,000 / 50 = 1,000 nodes a file.
        nodes += root ? countNodes(root) : 0;
        reader->release();
        CCPoolManager::sharedPoolManager()->pop();
    }
    const double ms = msSince(t0);
    data->release();
    std::printf("scenefiles: parse %d nodes x %d files (%zu bytes each): %.1f nodes per ms\n", nodes / rounds, rounds,
                bytes.size(), nodes / ms);
}

void actionBuildCost()
{
    const int nodes = 100, keyframes = 10, rounds = 200;
    CCBAnimationManager* manager = new CCBAnimationManager();
    CCNode* root = CCNode::create();
    // Holds the root through the timed runs, until the release that follows the last of them.
    root->retain();
    root->setContentSize(CCSize(320, 480));
    manager->setRootNode(root);
    CCBSequence* seq = new CCBSequence();
    seq->setName("move");
    seq->setSequenceId(0);
    seq->setDuration(float(keyframes));
    seq->setChainedSequenceId(-1);
    manager->getSequences()->addObject(seq);
    seq->release();
    for (int n = 0; n < nodes; ++n) {
        CCNode* node = CCNode::create();
        root->addChild(node);
        CCBSequenceProperty* prop = new CCBSequenceProperty();
        prop->setName("position");
        prop->setType(kCCBPropTypePosition);
        for (int k = 0; k < keyframes; ++k) {
            CCBKeyframe* kf = new CCBKeyframe();
            kf->setTime(float(k));
            // k runs from 0 to 9, so the remainder is k itself and each keyframe of a track has a
            // different easing type.
            kf->setEasingType(k % 14);
            kf->setEasingOpt(2);
            // Keyframe 7 of node 3 holds the pair (7, 3): the first number changes at each
            // keyframe, the second stays the node's own.
            kf->setValue(CCArray::create(CCBValue::create(float(k)), CCBValue::create(float(n)), nullptr));
            prop->getKeyframes()->addObject(kf);
            kf->release();
        }
        CCDictionary* props = CCDictionary::create();
        props->setObject(prop, "position");
        prop->release();
        CCDictionary* seqs = CCDictionary::create();
        // Nested as sequence id, then property name, then track. The 0 has to match the id given
        // to the sequence above and the one passed to the runs below.
        seqs->setObject(props, 0);
        manager->addNode(node, seqs);
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) manager->runAnimationsForSequenceIdTweenDuration(0, 0);
    const double ms = msSince(t0);
    // Ten keyframes bound nine segments, so a run covers 100 x 9 = 900. A total of 90 ms over 200
    // runs would print 450 us per run and 0.50 us per segment.
    std::printf("scenefiles: timeline action build: %.1f us per run (%d nodes x %d keyframes), %.2f us per segment\n",
                ms * 1000 / rounds, nodes, keyframes, ms * 1000 / rounds / (nodes * (keyframes - 1)));
    // No frame was stepped, so the actions of the runs are unfinished. They are stopped before the
    // tree is released; one level of children is enough, as each animated node sits directly under
    // the root.
    root->stopAllActions();
    CCObject* child = nullptr;
    CCARRAY_FOREACH(root->getChildren(), child) { static_cast<CCNode*>(child)->stopAllActions(); }
    root->release();
    manager->release();
    CCPoolManager::sharedPoolManager()->pop();
}

}  // namespace

int main()
{
    double load[1] = {0};
    // getloadavg answers how many samples it filled in, or -1 on failure, and then the line is
    // left out.
    if (getloadavg(load, 1) == 1) std::printf("scenefiles: load average %.2f\n", load[0]);
    CCNodeLoaderLibrary* library = CCNodeLoaderLibrary::newDefaultCCNodeLoaderLibrary();
    // The library has to outlive the pool drains in parseThroughput, so a reference is held until
    // both figures are done.
    library->retain();
    parseThroughput(library);
    actionBuildCost();
    library->release();
    return 0;
}
