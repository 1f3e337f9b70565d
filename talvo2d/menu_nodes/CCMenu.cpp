/*
 * Runs a touch menu and lays out its items. The state flag and m_pSelectedItem carry one touch
 * through the handlers: ccTouchBegan goes from waiting to tracking, and ccTouchEnded,
 * ccTouchCancelled or onExit goes back. The alignment methods place the children around the menu's
 * origin, which initWithArray puts at the centre of the window. The grid forms turn their counts
 * into an array, check it against the number of children and then work in two passes, first
 * measuring and then placing.
 */
#include "menu_nodes/CCMenu.h"

#include <cmath>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCInteger.h"
#include "support/InputCheck.h"
#include "support/Saturate.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

NS_CC_BEGIN

namespace {

// The gap in points between neighbouring items when the caller gives none.
const float kDefaultPadding = 5;

// The counts of a grid alignment, or false (logged) when an entry is not
// a number.
bool readCounts(CCArray* array, std::vector<unsigned int>* counts)
{
    if (!array) {
        refuseInput("CCMenu: no counts for the grid");
        return false;
    }
    for (unsigned int i = 0; i < array->count(); ++i) {
        CCInteger* n = dynamic_cast<CCInteger*>(array->objectAtIndex(i));
        if (!n) {
            refuseInput("CCMenu: a grid count is not a number");
            return false;
        }
        // A negative number turns into a huge count here, -1 into 4294967295. If the children
        // reach that line they cannot fill it, so countsFitChildren turns the list down.
        counts->push_back(static_cast<unsigned int>(n->getValue()));
    }
    return true;
}

// Whether the counts lay out exactly the children: enough counts, none 0,
// the last row (column) full. Checked before anything moves.
bool countsFitChildren(const std::vector<unsigned int>& counts, unsigned int children)
{
    // Deals the children out line by line. Five children fit the counts 2, 3. With 2, 2 the fifth
    // child finds no line, and with 2, 4 the last line ends with 3 of its 4 places taken. Counts
    // left over after the last full line are ignored, and a menu without children fits any list.
    unsigned int line = 0;
    unsigned int placed = 0;
    for (unsigned int i = 0; i < children; ++i) {
        if (line >= counts.size() || counts[line] == 0) return false;
        if (++placed == counts[line]) {
            placed = 0;
            ++line;
        }
    }
    return placed == 0;
}

// max(current, height) in whole points; a height that is not a number
// leaves the current one.
unsigned int largerWhole(unsigned int current, float value)
{
    float larger = std::isnan(value) ? static_cast<float>(current) : std::fmax(static_cast<float>(current), value);
    return saturateToUInt32(larger);
}

}  // namespace

CCMenu* CCMenu::create()
{
    return CCMenu::create(nullptr, nullptr);
}

CCMenu* CCMenu::create(CCMenuItem* item, ...)
{
    va_list args;
    va_start(args, item);
    CCMenu* pRet = CCMenu::createWithItems(item, args);
    va_end(args);
    return pRet;
}

CCMenu* CCMenu::createWithArray(CCArray* pArrayOfItems)
{
    CCMenu* pRet = new CCMenu();
    if (pRet->initWithArray(pArrayOfItems)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

// The list must end with a null pointer, which stops the loop. A null first item gives an empty
// menu and the list is not read.
CCMenu* CCMenu::createWithItems(CCMenuItem* item, va_list args)
{
    CCArray* pArray = nullptr;
    if (item) {
        pArray = CCArray::create(item, nullptr);
        for (CCMenuItem* i = va_arg(args, CCMenuItem*); i; i = va_arg(args, CCMenuItem*)) pArray->addObject(i);
    }
    return CCMenu::createWithArray(pArray);
}

CCMenu* CCMenu::createWithItem(CCMenuItem* item)
{
    return CCMenu::create(item, nullptr);
}

bool CCMenu::init()
{
    return initWithArray(nullptr);
}

bool CCMenu::initWithArray(CCArray* pArrayOfItems)
{
    if (!CCLayer::init()) return false;
    // Priority and mode are set before touches are enabled, so that registerWithTouchDispatcher,
    // which asks for the priority, finds them in place.
    setTouchPriority(kCCMenuHandlerPriority);
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    m_bEnabled = true;

    // The menu's origin lies at its position: items are placed around the
    // centre of the window.
    CCSize s = CCDirector::sharedDirector()->getWinSize();
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(CCPointMake(0.5f, 0.5f));
    setContentSize(s);
    setPosition(CCPointMake(s.width / 2, s.height / 2));

    if (pArrayOfItems) {
        // z grows with the index, so later items are drawn above earlier ones. The first entry
        // that is not a node ends the loop, and the items before it stay in the menu.
        int z = 0;
        for (unsigned int i = 0; i < pArrayOfItems->count(); ++i) {
            CCNode* item = dynamic_cast<CCNode*>(pArrayOfItems->objectAtIndex(i));
            if (!item) break;
            addChild(item, z);
            z++;
        }
    }
    m_pSelectedItem = nullptr;
    m_eState = kCCMenuStateWaiting;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenu::addChild(CCNode* child)
{
    CCLayer::addChild(child);
}

void CCMenu::addChild(CCNode* child, int zOrder)
{
    CCLayer::addChild(child, zOrder);
}

void CCMenu::addChild(CCNode* child, int zOrder, int tag)
{
    // A null child fails this cast as well and is refused the same way.
    if (!dynamic_cast<CCMenuItem*>(child)) {
        refuseInput("Menu only supports MenuItem objects as children");
        return;
    }
    CCLayer::addChild(child, zOrder, tag);
}

void CCMenu::removeChild(CCNode* child, bool cleanup)
{
    CCMenuItem* pMenuItem = dynamic_cast<CCMenuItem*>(child);
    if (!pMenuItem) {
        refuseInput("Menu only supports MenuItem objects as children");
        return;
    }
    // m_pSelectedItem is a plain pointer without a reference of its own. Were it kept, the next
    // move or end of the touch would call into an item that may already be gone.
    if (m_pSelectedItem == pMenuItem) m_pSelectedItem = nullptr;
    CCNode::removeChild(child, cleanup);
}

void CCMenu::onExit()
{
    // Leaving in the middle of a touch undoes the highlight and the state. A menu still marked as
    // tracking would turn down every new touch after it is shown again.
    if (m_eState == kCCMenuStateTrackingTouch) {
        if (m_pSelectedItem) {
            m_pSelectedItem->unselected();
            m_pSelectedItem = nullptr;
        }
        m_eState = kCCMenuStateWaiting;
    }
    CCLayer::onExit();
}

void CCMenu::setHandlerPriority(int newPriority)
{
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        dispatcher->setPriority(newPriority, this);
    }
}

void CCMenu::registerWithTouchDispatcher()
{
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        // The last argument makes the dispatcher swallow a touch that ccTouchBegan claims, so
        // delegates served after the menu do not get it.
        dispatcher->addTargetedDelegate(this, getTouchPriority(), true);
    }
}

bool CCMenu::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    CC_UNUSED_PARAM(event);
    // A menu that is already tracking turns down a second finger, so m_pSelectedItem belongs to
    // one touch at a time.
    if (m_eState != kCCMenuStateWaiting || !m_bVisible || !m_bEnabled) return false;
    // The ancestors are the engine's own links, never a script's answer.
    for (CCNode* c = m_pParent; c; c = c->ownParent()) {
        // A hidden ancestor hides the menu while the menu's own flag stays true, so the whole
        // chain has to be checked.
        if (!c->isVisible()) return false;
    }
    m_pSelectedItem = itemForTouch(touch);
    // A touch beside the items is not claimed and the menu stays waiting.
    if (!m_pSelectedItem) return false;
    m_eState = kCCMenuStateTrackingTouch;
    m_pSelectedItem->selected();
    return true;
}

// The dispatcher sends moves, ends and cancels only for a touch the menu
// claimed; any other call finds the menu waiting and is ignored.
static bool tracking(tCCMenuState state, const char* message)
{
    if (state == kCCMenuStateTrackingTouch) return true;
    refuseInput(message);
    return false;
}

void CCMenu::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
    if (!tracking(m_eState, "[Menu ccTouchEnded] -- invalid state")) return;
    // Kept alive through the item's handler, which may remove it.
    CCMenuItem* item = m_pSelectedItem;
    // Back to waiting before the handler runs: if the handler takes the menu off the stage, onExit
    // finds no touch left to undo.
    m_eState = kCCMenuStateWaiting;
    // Null when the finger was lifted away from the items; the touch then ends without activating
    // anything.
    if (item) {
        item->retain();
        item->unselected();
        item->activate();
        item->release();
    }
}

// Ends the tracking like ccTouchEnded, but activates nothing.
void CCMenu::ccTouchCancelled(CCTouch* touch, CCEvent* event)
{
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
    if (!tracking(m_eState, "[Menu ccTouchCancelled] -- invalid state")) return;
    if (m_pSelectedItem) m_pSelectedItem->unselected();
    m_eState = kCCMenuStateWaiting;
}

void CCMenu::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    CC_UNUSED_PARAM(event);
    if (!tracking(m_eState, "[Menu ccTouchMoved] -- invalid state")) return;
    CCMenuItem* currentItem = itemForTouch(touch);
    // Sliding off an item gives null, which clears the highlight while the touch stays claimed.
    // Sliding back or onto another item highlights that one.
    if (currentItem != m_pSelectedItem) {
        if (m_pSelectedItem) m_pSelectedItem->unselected();
        m_pSelectedItem = currentItem;
        if (m_pSelectedItem) m_pSelectedItem->selected();
    }
}

CCMenuItem* CCMenu::itemForTouch(CCTouch* touch)
{
    CCPoint touchLocation = touch->getLocation();
    if (!m_pChildren || m_pChildren->count() == 0) return nullptr;
    // The first match wins, so of two overlapping items the one earlier in the children array gets
    // the touch.
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        CCObject* pObject = m_pChildren->objectAtIndex(i);
        if (!pObject) break;
        CCMenuItem* pChild = dynamic_cast<CCMenuItem*>(pObject);
        if (!pChild || !pChild->isVisible() || !pChild->isEnabled()) continue;
        // The test runs in the item's own space, where its position, scale and rotation are
        // already accounted for and its lower left corner is zero. That is why only the size of
        // rect is used: an item of 100 by 40 is hit for a local x from 0 to 100 and y from 0 to
        // 40.
        CCPoint local = pChild->convertToNodeSpace(touchLocation);
        CCRect r = pChild->rect();
        r.origin = CCPointZero;
        if (r.containsPoint(local)) return pChild;
    }
    return nullptr;
}

// Alignments

void CCMenu::alignItemsVertically()
{
    alignItemsVerticallyWithPadding(kDefaultPadding);
}

void CCMenu::alignItemsVerticallyWithPadding(float padding)
{
    if (!m_pChildren) return;
    // Starting one padding below zero cancels the one added after the last item. Heights 20 and 30
    // with padding 5 give -5 + 25 + 35 = 55. Heights include the item's own scale.
    float height = -padding;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    // Works down from the top edge, half the total above the origin. For the heights 20 and 30
    // above, y starts at 27.5 and the items are centred at 17.5 and -12.5.
    float y = height / 2.0f;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(CCPointMake(0, y - h / 2.0f));
        y -= h + padding;
    }
}

void CCMenu::alignItemsHorizontally(void)
{
    alignItemsHorizontallyWithPadding(kDefaultPadding);
}

void CCMenu::alignItemsHorizontallyWithPadding(float padding)
{
    if (!m_pChildren) return;
    float width = -padding;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    // Works from the left edge to the right. Widths 40 and 60 with padding 10 give a total of 110,
    // so x starts at -55 and the items are centred at -35 and 25.
    float x = -width / 2.0f;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(CCPointMake(x + w / 2.0f, 0));
        x += w + padding;
    }
}

void CCMenu::alignItemsInColumns(unsigned int columns, ...)
{
    va_list args;
    va_start(args, columns);
    alignItemsInColumnsWithList(columns, args);
    va_end(args);
}

void CCMenu::alignItemsInColumnsWithList(unsigned int columns, va_list args)
{
    CCArray* rows = CCArray::create();
    // The named argument is itself the first count: the call (3, 2, 0) gives a row of three and a
    // row of two. A leading 0 gives an empty list, which fits only a menu without items.
    while (columns) {
        rows->addObject(CCInteger::create(static_cast<int>(columns)));
        columns = va_arg(args, unsigned int);
    }
    alignItemsInColumnsWithArray(rows);
}

void CCMenu::alignItemsInColumnsWithArray(CCArray* rowsArray)
{
    std::vector<unsigned int> rows;
    if (!readCounts(rowsArray, &rows)) return;
    unsigned int children = m_pChildren ? m_pChildren->count() : 0;
    if (!countsFitChildren(rows, children)) {
        refuseInputFormat("CCMenu: the row counts do not add up to the %u items", children);
        return;
    }

    // The first pass adds up the tallest item of each row plus 5 points between rows; the -5
    // cancels the gap after the last row. Rows 20 and 30 high give 55.
    int height = -5;
    unsigned int row = 0;
    unsigned int rowHeight = 0;
    unsigned int columnsOccupied = 0;
    unsigned int rowColumns;
    for (unsigned int i = 0; i < children; ++i) {
        CCNode* pChild = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        // The index stays inside the list because countsFitChildren has shown that the children
        // end exactly at the end of a row.
        rowColumns = rows[row];
        rowHeight = largerWhole(rowHeight, pChild->getContentSize().height);
        ++columnsOccupied;
        if (columnsOccupied >= rowColumns) {
            height += static_cast<int>(rowHeight + 5);
            columnsOccupied = 0;
            rowHeight = 0;
            ++row;
        }
    }

    CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    // columnsOccupied needs no reset here: the last row was full, so the first pass left it at 0.
    row = 0;
    rowHeight = 0;
    rowColumns = 0;
    float w = 0.0f;
    float x = 0.0f;
    // Whole-number halving drops the odd half: a height of 55 starts at 27.
    float y = static_cast<float>(height / 2);
    for (unsigned int i = 0; i < children; ++i) {
        CCNode* pChild = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        if (rowColumns == 0) {
            rowColumns = rows[row];
            // Spreads the row over the window with equal steps between the centres. For a window
            // 480 wide and three items the step is 120, x runs through 120, 240 and 360, and less
            // half the window the items land at -120, 0 and 120.
            w = winSize.width / (1 + rowColumns);
            x = w;
        }
        rowHeight = largerWhole(rowHeight, pChild->getContentSize().height);
        // Items hang from the top of their row, so a low item beside a tall one lines up with its
        // upper edge.
        pChild->setPosition(CCPointMake(x - winSize.width / 2, y - pChild->getContentSize().height / 2));
        x += w;
        ++columnsOccupied;
        if (columnsOccupied >= rowColumns) {
            y -= rowHeight + 5;
            columnsOccupied = 0;
            rowColumns = 0;
            rowHeight = 0;
            ++row;
        }
    }
}

void CCMenu::alignItemsInRows(unsigned int rows, ...)
{
    va_list args;
    va_start(args, rows);
    alignItemsInRowsWithList(rows, args);
    va_end(args);
}

void CCMenu::alignItemsInRowsWithList(unsigned int rows, va_list args)
{
    CCArray* columns = CCArray::create();
    while (rows) {
        columns->addObject(CCInteger::create(static_cast<int>(rows)));
        rows = va_arg(args, unsigned int);
    }
    alignItemsInRowsWithArray(columns);
}

void CCMenu::alignItemsInRowsWithArray(CCArray* columnArray)
{
    std::vector<unsigned int> columns;
    if (!readCounts(columnArray, &columns)) return;
    unsigned int children = m_pChildren ? m_pChildren->count() : 0;
    if (!countsFitChildren(columns, children)) {
        refuseInputFormat("CCMenu: the column counts do not add up to the %u items", children);
        return;
    }

    // The first pass keeps the width and height of each column, because the second needs both
    // before it has seen all the items of that column.
    std::vector<unsigned int> columnWidths;
    std::vector<int> columnHeights;
    // Cancels the gap of 10 after the last column, as -5 in columnHeight does for the rows: widths
    // 40 and 60 give -10 + 50 + 70 = 110.
    int width = -10;
    int columnHeight = -5;
    unsigned int column = 0;
    unsigned int columnWidth = 0;
    unsigned int rowsOccupied = 0;
    unsigned int columnRows;
    for (unsigned int i = 0; i < children; ++i) {
        CCNode* pChild = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        columnRows = columns[column];
        columnWidth = largerWhole(columnWidth, pChild->getContentSize().width);
        columnHeight += saturateToInt32(pChild->getContentSize().height + 5);
        ++rowsOccupied;
        if (rowsOccupied >= columnRows) {
            columnWidths.push_back(columnWidth);
            columnHeights.push_back(columnHeight);
            width += static_cast<int>(columnWidth + 10);
            rowsOccupied = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }

    CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    column = 0;
    columnWidth = 0;
    columnRows = 0;
    float x = static_cast<float>(-width / 2);
    float y = 0.0f;
    for (unsigned int i = 0; i < children; ++i) {
        CCNode* pChild = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        if (columnRows == 0) {
            columnRows = columns[column];
            y = static_cast<float>(columnHeights[column]);
        }
        columnWidth = largerWhole(columnWidth, pChild->getContentSize().width);
        // Centres the item on the width of the whole column from the first pass; the running
        // columnWidth knows only the items seen so far.
        pChild->setPosition(CCPointMake(x + columnWidths[column] / 2, y - winSize.height / 2));
        y -= pChild->getContentSize().height + 10;
        ++rowsOccupied;
        if (rowsOccupied >= columnRows) {
            x += columnWidth + 5;
            rowsOccupied = 0;
            columnRows = 0;
            columnWidth = 0;
            ++column;
        }
    }
}

NS_CC_END
