/*
 * Manages the references a cell holds on its image and sub-cells: the setters retain the new
 * before releasing the old, and the destructor releases what is left.
 */
#include "QuartzCore/CAEmitterCell.h"

#include "QuartzCore/CGImage.h"

CAEmitterCell::~CAEmitterCell() {
    for (CAEmitterCell* c : m_emitterCells) c->release();
    if (m_pContents) m_pContents->release();
}

CAEmitterCell* CAEmitterCell::emitterCell() {
    CAEmitterCell* cell = new CAEmitterCell();
    cell->autorelease();
    return cell;
}

void CAEmitterCell::setContents(CGImage* image) {
    if (image == m_pContents) return;
    if (image) image->retain();
    if (m_pContents) m_pContents->release();
    m_pContents = image;
}

void CAEmitterCell::setEmitterCells(const std::vector<CAEmitterCell*>& cells) {
    std::vector<CAEmitterCell*> kept;
    // Nulls are dropped here, and retaining first keeps a cell alive that is in both lists.
    for (CAEmitterCell* c : cells)
        if (c) kept.push_back(static_cast<CAEmitterCell*>(c->retain()));
    for (CAEmitterCell* c : m_emitterCells) c->release();
    m_emitterCells = std::move(kept);
}
