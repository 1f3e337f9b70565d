#include "particle_nodes/CCParticleBatchNode.h"
#include "base_nodes/NodeEventHold.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCWalkHold.h"
#include "effects/CCGrid.h"
#include "kmath/GL/kmGL.h"
#include "particle_nodes/CCParticleSystem.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCCommon.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/CheckedAllocation.h"
#include "support/DyingWork.h"
#include "support/InputCheck.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

#include <memory>

NS_CC_BEGIN

CCParticleBatchNode::CCParticleBatchNode()
    : m_pTextureAtlas(nullptr)
{
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
}

namespace {

// Tells a system that it leaves this batch (its setBatchNode may be a
// script's override), then makes sure it did: one that still named a batch
// that let go of it would write into the freed batch's atlas. The link is
// the engine's to undo, as its own setBatchNode undoes it.
void leaveBatch(CCParticleSystem* system, CCParticleBatchNode* batch)
{
    system->setBatchNode(nullptr);
    if (system->ownBatchNode() != batch) return;
    if (CCParticleSystemQuad* quad = dynamic_cast<CCParticleSystemQuad*>(system)) {
        quad->CCParticleSystemQuad::setBatchNode(nullptr);
    } else {
        system->CCParticleSystem::setBatchNode(nullptr);
    }
}

}  // namespace

CCParticleBatchNode::~CCParticleBatchNode()
{
    // Children that outlive the batch must not keep pointing at it. Each is
    // told through the engine's own link, never its setBatchNode (a
    // script's override there could add to this dying batch, or end the
    // process with an error thrown through this destructor).
    dyingWork([this] {
        if (!m_pChildren) return;
        CCObject* obj = nullptr;
        CCARRAY_FOREACH(m_pChildren, obj) {
            CCParticleSystem* system = dynamic_cast<CCParticleSystem*>(obj);
            if (system && system->ownBatchNode() == this) system->batchFreed();
        }
    });
    CC_SAFE_RELEASE(m_pTextureAtlas);
}

namespace {

// A new batch initialised by init, autoreleased, or null. A refusal inside
// a script call unwinds out of the initialisation as a script error: the
// half-made batch is freed on that way out as well.
template <class Init>
CCParticleBatchNode* createBatch(Init init)
{
    std::unique_ptr<CCParticleBatchNode> p(new CCParticleBatchNode());
    if (!init(p.get())) return nullptr;
    p->autorelease();
    return p.release();
}

}  // namespace

CCParticleBatchNode* CCParticleBatchNode::createWithTexture(CCTexture2D* tex, unsigned int capacity)
{
    return createBatch([&](CCParticleBatchNode* p) { return p->initWithTexture(tex, capacity); });
}

CCParticleBatchNode* CCParticleBatchNode::create(const char* imageFile, unsigned int capacity)
{
    return createBatch([&](CCParticleBatchNode* p) { return p->initWithFile(imageFile, capacity); });
}

bool CCParticleBatchNode::initWithTexture(CCTexture2D* tex, unsigned int capacity)
{
    // A batch without a texture or quads could only refuse every child.
    if (!tex) {
        refuseInput("CCParticleBatchNode: no texture");
        return false;
    }
    if (capacity > kCCParticleMaxTotal) {
        refuseInputFormat("CCParticleBatchNode: capacity %u refused (at most %u)", capacity, kCCParticleMaxTotal);
        return false;
    }
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (!atlas->initWithTexture(tex, capacity) || !atlas->getQuads()) {
        atlas->release();
        return false;
    }
    CC_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = atlas;
    if (!m_pChildren) {
        m_pChildren = CCArray::createWithCapacity(capacity);
        m_pChildren->retain();
    }
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

bool CCParticleBatchNode::initWithFile(const char* fileImage, unsigned int capacity)
{
    if (!fileImage) {
        refuseInput("CCParticleBatchNode: no image file");
        return false;
    }
    CCTexture2D* tex = CCTextureCache::sharedTextureCache()->addImage(fileImage);
    return initWithTexture(tex, capacity);
}

bool CCParticleBatchNode::fitsRange(unsigned int index, unsigned int count)
{
    return m_pTextureAtlas && m_pTextureAtlas->getQuads() &&
           uint64_t(index) + count <= m_pTextureAtlas->getCapacity();
}

void CCParticleBatchNode::visit()
{
    if (!m_bVisible) return;
    // A script's draw or grid may let go of this batch: it is freed when
    // the outermost walk ends, and drawn to its end meanwhile.
    CCWalkHold walking;
    NodeEventHold visiting(this);
    kmGLPushMatrix();
    // The node's own grid, as a node's visit draws it: the grid that
    // began the drawing ends it, whatever a script's getGrid answers or
    // its draw does to the grid meanwhile (the walk's hold keeps it).
    CCGridBase* const grid = m_pGrid && m_pGrid->isActive() ? m_pGrid : nullptr;
    if (grid) {
        grid->beforeDraw();
        transformAncestors();
    }
    transform();
    draw();
    if (grid) grid->afterDraw(this);
    kmGLPopMatrix();
}

void CCParticleBatchNode::addChild(CCNode* child) { CCNode::addChild(child); }

void CCParticleBatchNode::addChild(CCNode* child, int zOrder) { CCNode::addChild(child, zOrder); }

CCParticleSystem* CCParticleBatchNode::acceptableChild(CCNode* child)
{
    if (!child) {
        refuseInput("Argument must be non-NULL");
        return nullptr;
    }
    if (!acceptsNewWork("addChild")) return nullptr;
    CCParticleSystem* system = dynamic_cast<CCParticleSystem*>(child);
    if (!system) {
        refuseInput("CCParticleBatchNode only supports CCQuadParticleSystems as children");
        return nullptr;
    }
    CCTexture2D* mine = m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr;
    CCTexture2D* theirs = system->getTexture();  // override: asked once, null-checked, compared by name
    if (!mine || !theirs || theirs->getName() != mine->getName()) {
        refuseInput("CCParticleSystem is not using the same texture id");
        return nullptr;
    }
    if (child->ownParent()) {
        refuseInput("child already added. It can't be added again");
        return nullptr;
    }
    if (system->CCParticleSystem::getBatchNode()) {
        refuseInput("CCParticleBatchNode: the system is in another batch");
        return nullptr;
    }
    ccBlendFunc blend = system->getBlendFunc();
    bool first = !m_pChildren || m_pChildren->count() == 0;
    if (!first && (blend.src != m_tBlendFunc.src || blend.dst != m_tBlendFunc.dst)) {
        refuseInput("Can't add a PaticleSystem that uses a different blending function");
        return nullptr;
    }
    uint64_t needed = uint64_t(m_pTextureAtlas->getTotalQuads()) + system->getTotalParticles();
    if (needed > kCCParticleMaxTotal) {
        refuseInputFormat("CCParticleBatchNode: %llu quads are more than a batch holds (%u)",
                          static_cast<unsigned long long>(needed), kCCParticleMaxTotal);
        return nullptr;
    }
    return system;
}

void CCParticleBatchNode::addChild(CCNode* aChild, int zOrder, int tag)
{
    CCParticleSystem* child = acceptableChild(aChild);
    if (!child) return;
    // The atlas and the children's list grow before anything changes, so
    // a failed growth leaves the batch as it was.
    const char* const call = "CCParticleBatchNode:addChild";
    unsigned int needed = m_pTextureAtlas->getTotalQuads() + child->getTotalParticles();
    if (needed > m_pTextureAtlas->getCapacity() && !increaseAtlasCapacityTo(needed, call)) return;
    // A system holding this batch, or nested too deep, is refused as a
    // node's child is.
    if (!acceptNesting(child, "addChild", "the child")) return;
    if (!roomForChildren(1, call)) return;
    if (!m_pChildren || m_pChildren->count() == 0) setBlendFunc(child->getBlendFunc());

    unsigned int pos = addChildHelper(child, zOrder, tag);
    // A setParent override that took it away again: not this batch's.
    if (child->ownParent() != this) return;
    unsigned int atlasIndex = 0;
    if (pos != 0) {
        CCParticleSystem* p = static_cast<CCParticleSystem*>(m_pChildren->objectAtIndex(pos - 1));
        atlasIndex = p->getAtlasIndex() + p->getTotalParticles();
    }
    // A script its entering ran may have taken the atlas's room with
    // systems of its own: made again, or the system, which the atlas could
    // not hold (a range past it would draw over theirs), leaves as it came
    // (the refusal last: inside a script call it does not return).
    const unsigned int quadsBefore = m_pTextureAtlas->getTotalQuads();
    const uint64_t wanted = uint64_t(quadsBefore) + child->getTotalParticles();
    if (wanted > m_pTextureAtlas->getCapacity() &&
        (wanted > kCCParticleMaxTotal || !m_pTextureAtlas->resizeCapacity(static_cast<unsigned int>(wanted)))) {
        if (child->ownParent() == this) CCNode::removeChild(child, false);
        refuseOutOfMemory(call);
        return;
    }
    insertChild(child, atlasIndex);
    if (m_pTextureAtlas->getTotalQuads() != wanted) {
        if (child->ownParent() == this) CCNode::removeChild(child, false);
        return;
    }
    child->setBatchNode(this);
}

unsigned int CCParticleBatchNode::addChildHelper(CCParticleSystem* child, int z, int aTag)
{
    // The list has its room (addChild made it).
    unsigned int pos = searchNewPositionInChildrenForZ(z);
    childrenWillChange();
    m_pChildren->insertObject(child, pos);
    child->setTag(aTag);
    child->_setZOrder(z);
    if (child->linkParent(this) && m_bRunning) {
        NodeEventHold hold(child);
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    return pos;
}

unsigned int CCParticleBatchNode::searchNewPositionInChildrenForZ(int z)
{
    unsigned int count = m_pChildren->count();
    for (unsigned int i = 0; i < count; ++i) {
        CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        if (child->getZOrder() > z) return i;
    }
    return count;
}

void CCParticleBatchNode::insertChild(CCParticleSystem* pSystem, unsigned int index)
{
    if (!pSystem || !m_pTextureAtlas) {
        refuseInput("CCParticleBatchNode: insertChild needs a particle system");
        return;
    }
    // Only a child of this batch gets a range, and only one that closes up
    // with the used quads: anything else would leave the atlas unpacked or
    // write past it.
    if (pSystem->ownParent() != this || !m_pChildren || !m_pChildren->containsObject(pSystem)) {
        refuseInput("CCParticleBatchNode: insertChild needs a child of this batch");
        return;
    }
    unsigned int used = m_pTextureAtlas->getTotalQuads();
    unsigned int n = pSystem->getTotalParticles();
    if (index > used || uint64_t(used) + n > kCCParticleMaxTotal) {
        refuseInputFormat("CCParticleBatchNode: atlas index %u outside the used quads (%u)", index, used);
        return;
    }
    if (used + n > m_pTextureAtlas->getCapacity()) {
        if (!increaseAtlasCapacityTo(used + n, "CCParticleBatchNode:insertChild")) return;
        // A resize does not clear memory.
        m_pTextureAtlas->fillWithEmptyQuadsFromIndex(m_pTextureAtlas->getCapacity() - n, n);
    }
    if (index + n != used) m_pTextureAtlas->moveQuadsFromIndex(index, index + n);
    m_pTextureAtlas->increaseTotalQuadsWith(n);
    updateAllAtlasIndexes();
}

void CCParticleBatchNode::reorderChild(CCNode* aChild, int zOrder)
{
    if (!aChild) {
        refuseInput("Child must be non-NULL");
        return;
    }
    CCParticleSystem* child = dynamic_cast<CCParticleSystem*>(aChild);
    if (!child) {
        refuseInput("CCParticleBatchNode only supports CCQuadParticleSystems as children");
        return;
    }
    if (!m_pChildren || !m_pChildren->containsObject(child)) {
        refuseInput("Child doesn't belong to batch");
        return;
    }
    if (zOrder == child->getZOrder()) return;

    if (m_pChildren->count() > 1) {
        unsigned int newIndex = 0, oldIndex = 0;
        getCurrentIndex(&oldIndex, &newIndex, child, zOrder);
        if (oldIndex != newIndex) {
            child->retain();
            childrenWillChange();
            m_pChildren->removeObjectAtIndex(oldIndex);
            m_pChildren->insertObject(child, newIndex);
            child->release();
            unsigned int oldAtlasIndex = child->getAtlasIndex();
            updateAllAtlasIndexes();
            unsigned int newAtlasIndex = child->getAtlasIndex();
            m_pTextureAtlas->moveQuadsFromIndex(oldAtlasIndex, child->getTotalParticles(), newAtlasIndex);
            child->updateWithNoTime();
        }
    }
    child->_setZOrder(zOrder);
}

void CCParticleBatchNode::getCurrentIndex(unsigned int* oldIndex, unsigned int* newIndex, CCNode* child, int z)
{
    bool foundCurrentIdx = false;
    bool foundNewIdx = false;
    int minusOne = 0;
    unsigned int count = m_pChildren->count();
    for (unsigned int i = 0; i < count; ++i) {
        CCNode* node = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        if (node->getZOrder() > z && !foundNewIdx) {
            *newIndex = i;
            foundNewIdx = true;
            if (foundCurrentIdx && foundNewIdx) minusOne = -1;
        }
        if (child == node) {
            *oldIndex = i;
            foundCurrentIdx = true;
            if (!foundNewIdx) minusOne = -1;
        }
        if (foundCurrentIdx && foundNewIdx) break;
    }
    if (!foundNewIdx) *newIndex = count;
    *newIndex = unsigned(int(*newIndex) + minusOne);
}

void CCParticleBatchNode::removeChild(CCNode* aChild, bool cleanup)
{
    if (!aChild) return;
    CCParticleSystem* child = dynamic_cast<CCParticleSystem*>(aChild);
    if (!child) {
        refuseInput("CCParticleBatchNode only supports CCQuadParticleSystems as children");
        return;
    }
    if (!m_pChildren || !m_pChildren->containsObject(child)) {
        refuseInput("CCParticleBatchNode doesn't contain the sprite. Can't remove it");
        return;
    }
    child->retain();
    CCNode::removeChild(child, cleanup);
    unsigned int n = child->getTotalParticles();
    m_pTextureAtlas->removeQuadsAtIndex(child->getAtlasIndex(), n);
    m_pTextureAtlas->fillWithEmptyQuadsFromIndex(m_pTextureAtlas->getTotalQuads(), n);
    leaveBatch(child, this);
    child->release();
    updateAllAtlasIndexes();
}

void CCParticleBatchNode::removeChildAtIndex(unsigned int index, bool doCleanup)
{
    if (!m_pChildren || index >= m_pChildren->count()) {
        refuseInputFormat("CCParticleBatchNode: no child at index %u", index);
        return;
    }
    removeChild(static_cast<CCNode*>(m_pChildren->objectAtIndex(index)), doCleanup);
}

void CCParticleBatchNode::removeAllChildrenWithCleanup(bool doCleanup)
{
    if (m_pChildren) {
        CCObject* obj = nullptr;
        CCARRAY_FOREACH(m_pChildren, obj) {
            CCParticleSystem* system = dynamic_cast<CCParticleSystem*>(obj);
            if (system) leaveBatch(system, this);
        }
    }
    CCNode::removeAllChildrenWithCleanup(doCleanup);
    if (m_pTextureAtlas) m_pTextureAtlas->removeAllQuads();
}

void CCParticleBatchNode::draw(void)
{
    if (!m_pTextureAtlas || m_pTextureAtlas->getTotalQuads() == 0) return;
    CCGLProgram* program = getShaderProgram();  // override: asked once, nil refused
    if (!program) {
        refuseInput("No shader program set for this node");
        return;
    }
    ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    m_pTextureAtlas->drawQuads();
}

bool CCParticleBatchNode::increaseAtlasCapacityTo(unsigned int quantity, const char* call)
{
    CCLogTrace("talvo2d: CCParticleBatchNode: resizing TextureAtlas capacity from [%lu] to [%lu].",
          static_cast<unsigned long>(m_pTextureAtlas->getCapacity()), static_cast<unsigned long>(quantity));
    if (!m_pTextureAtlas->resizeCapacity(quantity)) {
        // The atlas said why and kept its quads: the call is refused and
        // the batch stays as it was.
        refuseOutOfMemory(call);
        return false;
    }
    return true;
}

void CCParticleBatchNode::disableParticle(unsigned int particleIndex)
{
    if (!fitsRange(particleIndex, 1)) {
        refuseInputFormat("CCParticleBatchNode: particle index %u outside the atlas", particleIndex);
        return;
    }
    ccV3F_C4B_T2F_Quad* quad = &(m_pTextureAtlas->getQuads()[particleIndex]);
    quad->br.vertices.x = quad->br.vertices.y = quad->tr.vertices.x = quad->tr.vertices.y = quad->tl.vertices.x =
        quad->tl.vertices.y = quad->bl.vertices.x = quad->bl.vertices.y = 0.0f;
    m_pTextureAtlas->setDirty(true);
}

void CCParticleBatchNode::updateAllAtlasIndexes()
{
    if (!m_pChildren) return;
    unsigned int index = 0;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_pChildren, obj) {
        CCParticleSystem* child = static_cast<CCParticleSystem*>(obj);
        child->setAtlasIndex(index);
        index += child->getTotalParticles();
    }
}

CCTexture2D* CCParticleBatchNode::getTexture(void) { return m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr; }

void CCParticleBatchNode::setTexture(CCTexture2D* texture)
{
    if (!m_pTextureAtlas) return;
    m_pTextureAtlas->setTexture(texture);
    if (texture && !texture->hasPremultipliedAlpha() && m_tBlendFunc.src == GL_ONE &&
        m_tBlendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
        m_tBlendFunc.src = GL_SRC_ALPHA;
        m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

void CCParticleBatchNode::setBlendFunc(ccBlendFunc blendFunc) { m_tBlendFunc = blendFunc; }

ccBlendFunc CCParticleBatchNode::getBlendFunc(void) { return m_tBlendFunc; }

CCTextureAtlas* CCParticleBatchNode::getTextureAtlas() { return m_pTextureAtlas; }

void CCParticleBatchNode::setTextureAtlas(CCTextureAtlas* atlas)
{
    if (!atlas) {
        refuseInput("CCParticleBatchNode: setTextureAtlas needs an atlas");
        return;
    }
    // Held like every other reference: a script cannot hand over one it
    // does not own.
    if (atlas != m_pTextureAtlas) {
        CC_SAFE_RETAIN(atlas);
        CC_SAFE_RELEASE(m_pTextureAtlas);
        m_pTextureAtlas = atlas;
    }
}

void CCParticleBatchNode::heldObjects(CCHeldObjects& held)
{
    CCNode::heldObjects(held);
    held.kept(m_pTextureAtlas);
}

NS_CC_END
