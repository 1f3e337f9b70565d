#include "sprite_nodes/CCSpriteBatchNode.h"

#include "base_nodes/NodeEventHold.h"
#include "ccMacros.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCWalkHold.h"
#include "effects/CCGrid.h"
#include "kmath/GL/kmGL.h"
#include "platform/CCCommon.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CheckedAllocation.h"
#include "support/DyingWork.h"
#include "support/InputCheck.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdint>

NS_CC_BEGIN

namespace {

// Whether the batch node is above the node in the tree: a batch node
// draws and indexes only sprites below it.
bool batchIsAbove(const CCSpriteBatchNode* batch, CCNode* node)
{
    for (CCNode* above = node->ownParent(); above; above = above->ownParent()) {
        if (above == static_cast<const CCNode*>(batch)) return true;
    }
    return false;
}

// Grows a full atlas by one step; false when it is still full.
bool roomForOneQuad(CCSpriteBatchNode* batch)
{
    CCTextureAtlas* atlas = batch->getTextureAtlas();
    if (atlas->getTotalQuads() == atlas->getCapacity()) batch->increaseAtlasCapacity();
    return atlas->getTotalQuads() < atlas->getCapacity();
}

// The sprites appendChild adds for sprite: itself and, through sprite
// children, every sprite below it (the nesting limit keeps this shallow).
unsigned int spritesJoining(CCSprite* sprite)
{
    unsigned int joining = 1;
    CCArray* children = sprite->ownChildren();
    CCObject* pObject = nullptr;
    CCARRAY_FOREACH(children, pObject) {
        if (CCSprite* child = dynamic_cast<CCSprite*>(pObject)) joining += spritesJoining(child);
    }
    return joining;
}

// Tells a sprite that it leaves the batch (its setBatchNode may be a
// script's override), then makes sure it did: one that still named a batch
// that let go of it would reach the freed batch and its atlas. The link is
// the engine's to undo, as the sprite's own setBatchNode undoes it.
void leaveBatch(CCSprite* sprite, CCSpriteBatchNode* batch)
{
    sprite->setBatchNode(nullptr);
    if (sprite->ownBatchNode() == batch) sprite->CCSprite::setBatchNode(nullptr);
}

// Sprites that point at the dying batch node without being in its list (a
// script named it by hand) lose the link too when it goes.
void detachSubtree(CCSpriteBatchNode* batch, CCNode* node)
{
    CCArray* children = node->ownChildren();
    CCObject* pObject = nullptr;
    CCARRAY_FOREACH(children, pObject) {
        CCSprite* sprite = dynamic_cast<CCSprite*>(pObject);
        if (sprite && sprite->ownBatchNode() == batch) sprite->batchFreed();
        detachSubtree(batch, static_cast<CCNode*>(pObject));
    }
}

}  // namespace

CCSpriteBatchNode* CCSpriteBatchNode::createWithTexture(CCTexture2D* tex, unsigned int capacity)
{
    CCSpriteBatchNode* batchNode = new CCSpriteBatchNode();
    batchNode->initWithTexture(tex, capacity);
    batchNode->autorelease();
    return batchNode;
}

CCSpriteBatchNode* CCSpriteBatchNode::createWithTexture(CCTexture2D* tex)
{
    return createWithTexture(tex, kDefaultSpriteBatchCapacity);
}

CCSpriteBatchNode* CCSpriteBatchNode::create(const char* fileImage, unsigned int capacity)
{
    CCSpriteBatchNode* batchNode = new CCSpriteBatchNode();
    if (!batchNode->initWithFile(fileImage, capacity)) {
        // Every later operation expects a texture: an image that cannot be
        // loaded gives no batch node at all.
        delete batchNode;
        return nullptr;
    }
    batchNode->autorelease();
    return batchNode;
}

CCSpriteBatchNode* CCSpriteBatchNode::create(const char* fileImage)
{
    return create(fileImage, kDefaultSpriteBatchCapacity);
}

// A batch node made but never initialised (a script's new) still has an
// atlas and a list, both empty: every operation then has something to work
// on instead of a null pointer.
CCSpriteBatchNode::CCSpriteBatchNode()
    : m_pobTextureAtlas(new CCTextureAtlas()), m_pobDescendants(new CCArray())
{
    m_blendFunc.src = GL_ONE;
    m_blendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
}

CCSpriteBatchNode::~CCSpriteBatchNode()
{
    // Sprites that outlive the batch (held elsewhere) must not keep links
    // to the atlas that goes with it: they become self-rendered. Each is
    // told through the engine's own link, never its setBatchNode (a
    // script's override there could add to this dying batch, or end the
    // process with an error thrown through this destructor).
    dyingWork([this] {
        if (m_pobDescendants) {
            CCObject* pObject = nullptr;
            CCARRAY_FOREACH(m_pobDescendants, pObject) {
                CCSprite* sprite = static_cast<CCSprite*>(pObject);
                if (sprite->ownBatchNode() == this) sprite->batchFreed();
            }
        }
        detachSubtree(this, this);
    });
    CC_SAFE_RELEASE(m_pobTextureAtlas);
    CC_SAFE_RELEASE(m_pobDescendants);
}

bool CCSpriteBatchNode::initWithTexture(CCTexture2D* tex, unsigned int capacity)
{
    // Its sprites point into the atlas and are held by the child arrays a
    // second init would replace: a batch node with sprites stays as it is.
    if (getChildrenCount() > 0 || (m_pobDescendants && m_pobDescendants->count() > 0)) {
        refuseInput("initWithTexture: the batch node already has sprites; refused");
        return false;
    }
    m_blendFunc.src = GL_ONE;
    m_blendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    CC_SAFE_RELEASE(m_pobTextureAtlas);
    m_pobTextureAtlas = new CCTextureAtlas();
    if (capacity == 0) {
        capacity = kDefaultSpriteBatchCapacity;
    }
    m_pobTextureAtlas->initWithTexture(tex, capacity);
    updateBlendFunc();

    childrenWillChange();
    CC_SAFE_RELEASE(m_pChildren);
    m_pChildren = new CCArray();
    m_pChildren->initWithCapacity(capacity);
    CC_SAFE_RELEASE(m_pobDescendants);
    m_pobDescendants = new CCArray();
    m_pobDescendants->initWithCapacity(capacity);

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColor"));
    return true;
}

bool CCSpriteBatchNode::init()
{
    CCTexture2D* texture = new CCTexture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

bool CCSpriteBatchNode::initWithFile(const char* fileImage, unsigned int capacity)
{
    CCTexture2D* pTexture = fileImage ? CCTextureCache::sharedTextureCache()->addImage(fileImage) : nullptr;
    if (!pTexture) {
        CCLog("talvo2d: CCSpriteBatchNode: couldn't load texture %s", fileImage ? fileImage : "(null)");
        return false;
    }
    return initWithTexture(pTexture, capacity);
}

void CCSpriteBatchNode::setTextureAtlas(CCTextureAtlas* textureAtlas)
{
    // The batch node draws from its atlas and answers its texture: it
    // always has one.
    if (!textureAtlas) {
        refuseInput("setTextureAtlas: a batch node needs a texture atlas; nil refused");
        return;
    }
    // Its sprites keep their quads and a link in the atlas they were
    // added to.
    if (textureAtlas != m_pobTextureAtlas && m_pobDescendants && m_pobDescendants->count() > 0) {
        refuseInput("setTextureAtlas: the batch node's sprites draw from its atlas; refused while it has sprites");
        return;
    }
    if (textureAtlas != m_pobTextureAtlas) {
        CC_SAFE_RETAIN(textureAtlas);
        CC_SAFE_RELEASE(m_pobTextureAtlas);
        m_pobTextureAtlas = textureAtlas;
    }
}

void CCSpriteBatchNode::visit()
{
    // Its script may let go of this batch (see draw).
    CCWalkHold walking;
    NodeEventHold visiting(this);
    if (!isVisible()) {
        return;
    }
    kmGLPushMatrix();
    // The node's own grid, as a node's visit draws it: the grid that
    // began the drawing ends it, whatever a script's getGrid answers or
    // its draw does to the grid meanwhile (the walk's hold keeps it).
    CCGridBase* const grid = m_pGrid && m_pGrid->isActive() ? m_pGrid : nullptr;
    if (grid) {
        grid->beforeDraw();
        transformAncestors();
    }
    sortAllChildren();
    transform();
    draw();
    if (grid) {
        grid->afterDraw(this);
    }
    kmGLPopMatrix();
    setOrderOfArrival(0);
}

void CCSpriteBatchNode::addChild(CCNode* child)
{
    CCNode::addChild(child);
}

void CCSpriteBatchNode::addChild(CCNode* child, int zOrder)
{
    CCNode::addChild(child, zOrder);
}

void CCSpriteBatchNode::addChild(CCNode* child, int zOrder, int tag)
{
    CCAssert(child != nullptr, "child should not be null");
    if (!child) {
        return;
    }
    if (!acceptsNewWork("addChild")) return;
    CCSprite* pSprite = dynamic_cast<CCSprite*>(child);
    CCAssert(pSprite != nullptr, "CCSpriteBatchNode only supports CCSprites as children");
    if (!pSprite) {
        return;
    }
    // The texture is asked once (an override's answer), never in an
    // assertion's condition.
    if (CCTexture2D* texture = pSprite->getTexture()) {  // override: asked once, null-checked
        CCTexture2D* atlasTexture = m_pobTextureAtlas->getTexture();
        const bool sameTexture = !atlasTexture || texture->getName() == atlasTexture->getName();
        CCAssert(sameTexture, "CCSprite is not using the same texture id");
        (void)sameTexture;
    }
    // Every list the sprite enters has its room before anything changes:
    // a sprite the batch took as a child but could not hold in its atlas
    // would be a child it does not draw.
    const char* const call = "CCSpriteBatchNode:addChild";
    if (!roomForChildren(1, call)) return;
    if (!roomForSprites(pSprite)) {
        refuseNoRoom(call);
        return;
    }
    CCNode::addChild(child, zOrder, tag);
    if (child->ownParent() != this) return;
    // A script its entering ran may have taken that room with sprites of
    // its own: made again, or the sprite leaves as it came (the refusal
    // last: inside a script call it does not return).
    if (!roomForSprites(pSprite)) {
        CCNode::removeChild(child, false);
        refuseNoRoom(call);
        return;
    }
    appendChild(pSprite);
}

bool CCSpriteBatchNode::roomForSprites(CCSprite* sprite)
{
    const unsigned int joining = spritesJoining(sprite);
    const uint64_t quads = uint64_t(m_pobTextureAtlas->getTotalQuads()) + joining;
    bool room = m_pobDescendants->roomFor(joining);
    m_bQuadCapReached = room && quads > CCTextureAtlas::kMaxQuads;
    if (m_bQuadCapReached) return false;
    if (room && quads > m_pobTextureAtlas->getCapacity()) {
        // Grown as appendChild grows it, by a third, and at least to what
        // is needed; the atlas says why it cannot (its quads' bound).
        const uint64_t grown = std::max<uint64_t>(quads, (uint64_t(m_pobTextureAtlas->getCapacity()) + 1) * 4 / 3);
        CCLogTrace("talvo2d: CCSpriteBatchNode: resizing TextureAtlas capacity from [%lu] to [%llu].",
                   static_cast<unsigned long>(m_pobTextureAtlas->getCapacity()), static_cast<unsigned long long>(grown));
        room = grown <= UINT_MAX && m_pobTextureAtlas->resizeCapacity(static_cast<unsigned int>(grown));
    }
    return room;
}

void CCSpriteBatchNode::refuseNoRoom(const char* call)
{
    if (!m_bQuadCapReached) {
        refuseOutOfMemory(call);
        return;
    }
    // The quads' indices are sixteen bits wide: the cap is the atlas's,
    // not the machine's memory.
    char message[256];
    std::snprintf(message, sizeof message,
                  "%s was refused: a batch node holds at most %u sprites; nothing it would have changed was changed",
                  call ? call : "?", CCTextureAtlas::kMaxQuads);
    refuseInPlainWords(message);
}

void CCSpriteBatchNode::reorderChild(CCNode* child, int zOrder)
{
    CCAssert(child != nullptr, "the child should not be null");
    CCAssert(m_pChildren && m_pChildren->containsObject(child), "Child doesn't belong to Sprite");
    if (!child || !m_pChildren || !m_pChildren->containsObject(child)) {
        return;
    }
    if (zOrder == child->getZOrder()) {
        return;
    }
    CCNode::reorderChild(child, zOrder);
}

void CCSpriteBatchNode::removeChild(CCNode* child, bool cleanup)
{
    if (!child) {
        return;
    }
    CCSprite* pSprite = dynamic_cast<CCSprite*>(child);
    CCAssert(m_pChildren && m_pChildren->containsObject(child), "sprite batch node should contain the child");
    if (!pSprite || !m_pChildren || !m_pChildren->containsObject(child)) {
        return;
    }
    removeSpriteFromAtlas(pSprite);
    CCNode::removeChild(child, cleanup);
}

void CCSpriteBatchNode::removeChildAtIndex(unsigned int uIndex, bool bDoCleanup)
{
    if (!m_pChildren || uIndex >= m_pChildren->count()) {
        return;
    }
    removeChild(static_cast<CCSprite*>(m_pChildren->objectAtIndex(uIndex)), bDoCleanup);
}

void CCSpriteBatchNode::removeAllChildrenWithCleanup(bool bCleanup)
{
    if (m_pobDescendants) {
        CCObject* pObject = nullptr;
        CCARRAY_FOREACH(m_pobDescendants, pObject) {
            leaveBatch(static_cast<CCSprite*>(pObject), this);
        }
    }
    CCNode::removeAllChildrenWithCleanup(bCleanup);
    m_pobDescendants->removeAllObjects();
    m_pobTextureAtlas->removeAllQuads();
}

void CCSpriteBatchNode::sortAllChildren()
{
    if (!m_bReorderChildDirty) {
        return;
    }
    childrenWillChange();
    // A list a child's z-order changed while it was asked is sorted at the
    // next frame's visit.
    if (!ccSortNodesByZOrder(m_pChildren)) {
        return;
    }
    if (m_pChildren && m_pChildren->count() > 0) {
        CCObject* pObj = nullptr;
        CCARRAY_FOREACH(m_pChildren, pObj) {
            static_cast<CCNode*>(pObj)->sortAllChildren();
        }
        int index = 0;
        CCARRAY_FOREACH(m_pChildren, pObj) {
            CCSprite* sprite = dynamic_cast<CCSprite*>(pObj);
            if (sprite) updateAtlasIndex(sprite, &index);
        }
    }
    m_bReorderChildDirty = false;
}

void CCSpriteBatchNode::updateAtlasIndex(CCSprite* sprite, int* curIndex)
{
    auto place = [this, sprite, curIndex]() {
        int oldIndex = static_cast<int>(sprite->getAtlasIndex());
        sprite->setAtlasIndex(static_cast<unsigned int>(*curIndex));
        sprite->setOrderOfArrival(0);
        if (oldIndex != *curIndex) {
            swap(oldIndex, *curIndex);
        }
        (*curIndex)++;
    };

    CCArray* pArray = sprite->ownChildren();
    unsigned int count = pArray ? pArray->count() : 0;
    if (count == 0) {
        place();
        return;
    }
    bool needNewIndex = true;
    if (static_cast<CCNode*>(pArray->objectAtIndex(0))->getZOrder() >= 0) {
        place();
        needNewIndex = false;
    }
    CCObject* pObj = nullptr;
    CCARRAY_FOREACH(pArray, pObj) {
        CCSprite* child = dynamic_cast<CCSprite*>(pObj);
        if (!child) continue;
        if (needNewIndex && child->getZOrder() >= 0) {
            place();
            needNewIndex = false;
        }
        updateAtlasIndex(child, curIndex);
    }
    if (needNewIndex) {
        place();
    }
}

void CCSpriteBatchNode::swap(int oldIndex, int newIndex)
{
    // Indexes come from the sprites, which scripts can set: both must
    // name a sprite and a quad.
    const int sprites = static_cast<int>(m_pobDescendants->count());
    const int quadCount = static_cast<int>(m_pobTextureAtlas->getTotalQuads());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= sprites || newIndex >= sprites || oldIndex >= quadCount ||
        newIndex >= quadCount) {
        CCLog("talvo2d: CCSpriteBatchNode: swap of atlas indexes %d and %d out of range; skipped", oldIndex,
              newIndex);
        return;
    }
    CCObject** x = m_pobDescendants->data->arr;
    ccV3F_C4B_T2F_Quad* quads = m_pobTextureAtlas->getQuads();

    CCObject* tempItem = x[oldIndex];
    ccV3F_C4B_T2F_Quad tempItemQuad = quads[oldIndex];

    static_cast<CCSprite*>(x[newIndex])->setAtlasIndex(static_cast<unsigned int>(oldIndex));

    x[oldIndex] = x[newIndex];
    quads[oldIndex] = quads[newIndex];
    x[newIndex] = tempItem;
    quads[newIndex] = tempItemQuad;
}

void CCSpriteBatchNode::reorderBatch(bool reorder)
{
    m_bReorderChildDirty = reorder;
}

void CCSpriteBatchNode::draw()
{
    if (m_pobTextureAtlas->getTotalQuads() == 0) {
        return;
    }
    ccGLEnable(m_eGLServerState);
    CCGLProgram* program = getShaderProgram();  // override: asked once, checked by hasProgramToDraw
    if (!hasProgramToDraw(program)) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins();

    // A sprite's script may let go of the sprite, of others or of this
    // batch: what goes is freed when the outermost walk ends, and this
    // batch, held by its draw, draws its quads as one a script still holds
    // would.
    CCWalkHold walking;
    NodeEventHold drawing(this);
    if (m_pChildren) {
        CCObject* pObj = nullptr;
        // Children are sprites unless a base call of a script subclass
        // added another node: that one is not drawn from the atlas.
        CCARRAY_FOREACH(m_pChildren, pObj) {
            CCSprite* sprite = dynamic_cast<CCSprite*>(pObj);
            if (sprite) sprite->updateTransform();
        }
    }
    ccGLBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    m_pobTextureAtlas->drawQuads();
}

void CCSpriteBatchNode::increaseAtlasCapacity()
{
    unsigned int oldCapacity = m_pobTextureAtlas->getCapacity();
    unsigned int quantity = (oldCapacity + 1) * 4 / 3;
    CCLogTrace("talvo2d: CCSpriteBatchNode: resizing TextureAtlas capacity from [%lu] to [%lu].",
          static_cast<unsigned long>(oldCapacity), static_cast<unsigned long>(quantity));
    if (!m_pobTextureAtlas->resizeCapacity(quantity)) {
        CCLog("%s : %s", "increaseAtlasCapacity", "talvo2d: WARNING: Not enough memory to resize the atlas");
        CCAssert(false, "Not enough memory to resize the atlas");
    }
}

unsigned int CCSpriteBatchNode::rebuildIndexInOrder(CCSprite* pobParent, unsigned int uIndex)
{
    if (!pobParent) return uIndex;
    CCArray* pChildren = pobParent->ownChildren();
    if (pChildren && pChildren->count() > 0) {
        CCObject* pObject = nullptr;
        CCARRAY_FOREACH(pChildren, pObject) {
            CCSprite* pChild = dynamic_cast<CCSprite*>(pObject);
            if (pChild && pChild->getZOrder() < 0) {
                uIndex = rebuildIndexInOrder(pChild, uIndex);
            }
        }
    }
    if (!pobParent->isEqual(this)) {
        pobParent->setAtlasIndex(uIndex);
        uIndex++;
    }
    if (pChildren && pChildren->count() > 0) {
        CCObject* pObject = nullptr;
        CCARRAY_FOREACH(pChildren, pObject) {
            CCSprite* pChild = dynamic_cast<CCSprite*>(pObject);
            if (pChild && pChild->getZOrder() >= 0) {
                uIndex = rebuildIndexInOrder(pChild, uIndex);
            }
        }
    }
    return uIndex;
}

unsigned int CCSpriteBatchNode::highestAtlasIndexInChild(CCSprite* pSprite)
{
    if (!pSprite) return 0;
    CCArray* pChildren = pSprite->ownChildren();
    if (!pChildren || pChildren->count() == 0) {
        return pSprite->getAtlasIndex();
    }
    CCSprite* last = dynamic_cast<CCSprite*>(pChildren->lastObject());
    return last ? highestAtlasIndexInChild(last) : pSprite->getAtlasIndex();
}

unsigned int CCSpriteBatchNode::lowestAtlasIndexInChild(CCSprite* pSprite)
{
    if (!pSprite) return 0;
    CCArray* pChildren = pSprite->ownChildren();
    if (!pChildren || pChildren->count() == 0) {
        return pSprite->getAtlasIndex();
    }
    CCSprite* first = dynamic_cast<CCSprite*>(pChildren->objectAtIndex(0));
    return first ? lowestAtlasIndexInChild(first) : pSprite->getAtlasIndex();
}

unsigned int CCSpriteBatchNode::atlasIndexForChild(CCSprite* pobSprite, int nZ)
{
    // Only a sprite below this batch node has a place in its atlas.
    if (!pobSprite || !batchIsAbove(this, pobSprite) ||
        (pobSprite->ownParent() != this && !dynamic_cast<CCSprite*>(pobSprite->ownParent()))) {
        refuseInput("atlasIndexForChild: the sprite is not in this batch node; refused");
        return 0;
    }
    CCNode* parent = pobSprite->ownParent();
    CCArray* pBrothers = parent ? parent->ownChildren() : nullptr;
    unsigned int uChildIndex = pBrothers ? pBrothers->indexOfObject(pobSprite) : 0xFFFFFFFFu;

    bool bIgnoreParent = parent == static_cast<CCNode*>(this);
    CCSprite* pPrevious = nullptr;
    if (uChildIndex > 0 && uChildIndex != 0xFFFFFFFFu) {
        pPrevious = static_cast<CCSprite*>(pBrothers->objectAtIndex(uChildIndex - 1));
    }

    if (bIgnoreParent) {
        if (uChildIndex == 0) {
            return 0;
        }
        return pPrevious ? highestAtlasIndexInChild(pPrevious) + 1 : 0;
    }

    CCSprite* pParentSprite = static_cast<CCSprite*>(parent);
    if (uChildIndex == 0) {
        return nZ < 0 ? pParentSprite->getAtlasIndex() : pParentSprite->getAtlasIndex() + 1;
    }
    if (pPrevious && ((pPrevious->getZOrder() < 0 && nZ < 0) || (pPrevious->getZOrder() >= 0 && nZ >= 0))) {
        return highestAtlasIndexInChild(pPrevious) + 1;
    }
    return pParentSprite->getAtlasIndex() + 1;
}

void CCSpriteBatchNode::insertChild(CCSprite* pSprite, unsigned int uIndex)
{
    // A sprite enters the atlas once, from below this batch node, at a
    // place the list and the atlas both have.
    if (!pSprite || !batchIsAbove(this, pSprite) || pSprite->ownBatchNode() == this ||
        uIndex > m_pobDescendants->count() || uIndex > m_pobTextureAtlas->getTotalQuads()) {
        refuseInput("insertChild: the sprite or the index does not fit this batch node; refused");
        return;
    }
    if (!roomForOneQuad(this)) {
        return;  // the atlas could not grow
    }
    m_pobDescendants->insertObject(pSprite, uIndex);
    pSprite->setBatchNode(this);
    pSprite->setAtlasIndex(uIndex);
    pSprite->setDirty(true);

    ccV3F_C4B_T2F_Quad quad = pSprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, uIndex);

    unsigned int count = m_pobDescendants->count();
    for (unsigned int i = uIndex + 1; i < count; ++i) {
        CCSprite* child = static_cast<CCSprite*>(m_pobDescendants->objectAtIndex(i));
        child->setAtlasIndex(child->getAtlasIndex() + 1);
    }

    CCArray* pChildren = pSprite->ownChildren();
    if (pChildren && pChildren->count() > 0) {
        CCObject* pObject = nullptr;
        CCARRAY_FOREACH(pChildren, pObject) {
            CCSprite* child = dynamic_cast<CCSprite*>(pObject);
            if (child) insertChild(child, atlasIndexForChild(child, child->getZOrder()));
        }
    }
}

void CCSpriteBatchNode::appendChild(CCSprite* sprite)
{
    // As for insertChild: once, and only from below this batch node.
    if (!sprite || !batchIsAbove(this, sprite) || sprite->ownBatchNode() == this) {
        refuseInput("appendChild: the sprite is not below this batch node or is in it already; refused");
        return;
    }
    if (!roomForOneQuad(this)) {
        return;  // the atlas could not grow
    }
    m_bReorderChildDirty = true;
    m_pobDescendants->addObject(sprite);
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    unsigned int index = m_pobDescendants->count() - 1;
    sprite->setAtlasIndex(index);

    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);

    CCArray* pChildren = sprite->ownChildren();
    if (pChildren) {
        CCObject* pObj = nullptr;
        CCARRAY_FOREACH(pChildren, pObj) {
            CCSprite* child = dynamic_cast<CCSprite*>(pObj);
            if (child) appendChild(child);
        }
    }
}

void CCSpriteBatchNode::removeSpriteFromAtlas(CCSprite* pobSprite)
{
    // A sprite of another batch node (or none) has no quad here: its
    // atlas index would name someone else's.
    unsigned int uIndex = pobSprite ? m_pobDescendants->indexOfObject(pobSprite) : 0xFFFFFFFFu;
    if (uIndex == 0xFFFFFFFFu) {
        refuseInput("removeSpriteFromAtlas: the sprite is not in this batch node; refused");
        return;
    }
    // The list may hold the last reference.
    pobSprite->retain();
    m_pobTextureAtlas->removeQuadAtIndex(pobSprite->getAtlasIndex());
    leaveBatch(pobSprite, this);

    {
        m_pobDescendants->removeObjectAtIndex(uIndex);
        unsigned int count = m_pobDescendants->count();
        for (; uIndex < count; ++uIndex) {
            CCSprite* s = static_cast<CCSprite*>(m_pobDescendants->objectAtIndex(uIndex));
            s->setAtlasIndex(s->getAtlasIndex() - 1);
        }
    }

    CCArray* pChildren = pobSprite->ownChildren();
    if (pChildren && pChildren->count() > 0) {
        CCObject* pObject = nullptr;
        CCARRAY_FOREACH(pChildren, pObject) {
            CCSprite* pChild = dynamic_cast<CCSprite*>(pObject);
            if (pChild && m_pobDescendants->indexOfObject(pChild) != 0xFFFFFFFFu) {
                removeSpriteFromAtlas(pChild);
            }
        }
    }
    pobSprite->release();
}

void CCSpriteBatchNode::updateBlendFunc()
{
    CCTexture2D* texture = m_pobTextureAtlas->getTexture();
    if (texture && !texture->hasPremultipliedAlpha()) {
        m_blendFunc.src = GL_SRC_ALPHA;
        m_blendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

CCTexture2D* CCSpriteBatchNode::getTexture()
{
    return m_pobTextureAtlas->getTexture();
}

void CCSpriteBatchNode::setTexture(CCTexture2D* texture)
{
    m_pobTextureAtlas->setTexture(texture);
    updateBlendFunc();
}

void CCSpriteBatchNode::insertQuadFromSprite(CCSprite* sprite, unsigned int index)
{
    CCAssert(sprite != nullptr, "Argument must be non-NULL");
    if (!sprite) {
        return;
    }
    while (index >= m_pobTextureAtlas->getCapacity() ||
           m_pobTextureAtlas->getCapacity() == m_pobTextureAtlas->getTotalQuads()) {
        unsigned int before = m_pobTextureAtlas->getCapacity();
        increaseAtlasCapacity();
        if (m_pobTextureAtlas->getCapacity() == before) {
            return;  // the atlas could not grow; nothing can be inserted
        }
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

void CCSpriteBatchNode::updateQuadFromSprite(CCSprite* sprite, unsigned int index)
{
    CCAssert(sprite != nullptr, "Argument must be non-nil");
    if (!sprite) {
        return;
    }
    while (index >= m_pobTextureAtlas->getCapacity() ||
           m_pobTextureAtlas->getCapacity() == m_pobTextureAtlas->getTotalQuads()) {
        unsigned int before = m_pobTextureAtlas->getCapacity();
        increaseAtlasCapacity();
        if (m_pobTextureAtlas->getCapacity() == before) {
            return;
        }
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

CCSpriteBatchNode* CCSpriteBatchNode::addSpriteWithoutQuad(CCSprite* child, unsigned int z, int aTag)
{
    CCAssert(child != nullptr, "Argument must be non-NULL");
    if (!child) {
        return this;
    }
    child->setAtlasIndex(z);
    unsigned int i = 0;
    CCObject* pObject = nullptr;
    CCARRAY_FOREACH(m_pobDescendants, pObject) {
        CCSprite* pChild = static_cast<CCSprite*>(pObject);
        if (pChild && pChild->getAtlasIndex() >= z) {
            ++i;
        }
    }
    m_pobDescendants->insertObject(child, i);
    CCNode::addChild(child, static_cast<int>(z), aTag);
    reorderBatch(false);
    return this;
}

void CCSpriteBatchNode::heldObjects(CCHeldObjects& held)
{
    CCNode::heldObjects(held);
    held.kept(m_pobTextureAtlas);
    held.kept(m_pobDescendants);
}

NS_CC_END
