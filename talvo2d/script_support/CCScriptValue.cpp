/*
 * Builds, walks and logs trees of script values. The static creators hand out autoreleased values,
 * and the two add methods join them into arrays or objects after checking that no value would end
 * up below itself. Reading works by index or key, or step by step through a cursor for arrays and
 * a key snapshot for objects. Both walks keep their state in the value itself, so two readers of
 * one value disturb each other, and a successful add starts both walks afresh.
 */
#include "script_support/CCScriptValue.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/DebugTrace.h"

#include <atomic>
#include <vector>

NS_CC_BEGIN


static std::atomic<bool> s_bDumpEnabled{false};

CCScriptValue::CCScriptValue()
    : m_dNumber(0),
      m_bBoolean(false),
      m_nArrayCursor(0),
      m_pString(nullptr),
      m_nType(SCRIPT_UNDEFINED),
      m_pArray(nullptr),
      m_pKeySnapshot(nullptr),
      m_pObject(nullptr),
      m_pLastKey(nullptr) {}

// Only the pointers that the value's type or a key walk filled are set; the others are still null
// from the constructor and are skipped. Releasing a container gives up its hold on the members, so
// a tree comes apart from the top down.
CCScriptValue::~CCScriptValue() {
    CC_SAFE_RELEASE(m_pString);
    CC_SAFE_RELEASE(m_pArray);
    CC_SAFE_RELEASE(m_pObject);
    CC_SAFE_RELEASE(m_pKeySnapshot);
    CC_SAFE_RELEASE(m_pLastKey);
}

// Forms the whole body of a creator, return included. A failed init deletes the half-made value
// and answers null; otherwise the pool owns the new reference, so a caller that keeps the value
// must retain it.
#define SV_FACTORY(call)                      \
    CCScriptValue* value = new CCScriptValue(); \
    if (!value->call) {                       \
        delete value;                         \
        return nullptr;                       \
    }                                         \
    value->autorelease();                     \
    return value;

CCScriptValue* CCScriptValue::createUndefined() { SV_FACTORY(initAsUndefined()) }
CCScriptValue* CCScriptValue::createBoolean(bool b) { SV_FACTORY(initWithBoolean(b)) }
CCScriptValue* CCScriptValue::createNumber(double d) { SV_FACTORY(initWithNumber(d)) }
CCScriptValue* CCScriptValue::createString(const char* text) { SV_FACTORY(initWithString(text)) }
CCScriptValue* CCScriptValue::createArray() { SV_FACTORY(initAsArray()) }
CCScriptValue* CCScriptValue::createObject() { SV_FACTORY(initAsObject()) }

bool CCScriptValue::initAsUndefined() {
    m_nType = SCRIPT_UNDEFINED;
    return true;
}

bool CCScriptValue::initWithBoolean(bool b) {
    m_nType = SCRIPT_BOOLEAN;
    m_bBoolean = b;
    return true;
}

bool CCScriptValue::initWithNumber(double d) {
    m_nType = SCRIPT_NUMBER;
    m_dNumber = d;
    return true;
}

bool CCScriptValue::initWithString(const char* text) {
    m_nType = SCRIPT_STRING;
    // Null text is stored as an empty string, so a string value has a CCString behind it either
    // way.
    m_pString = new CCString(text ? text : "");
    return m_pString != nullptr;
}

bool CCScriptValue::initAsArray() {
    m_nType = SCRIPT_ARRAY;
    m_pArray = new CCArray();
    if (!m_pArray) {
        TALVO_TRACE("[SCRIPT VALUE] initAsArray failed!!!");
        return false;
    }
    return true;
}

bool CCScriptValue::initAsObject() {
    m_nType = SCRIPT_OBJECT;
    m_pObject = new CCDictionary();
    return m_pObject != nullptr;
}

// True when target is value or lies anywhere below it. Adding such a
// value would make the tree its own member: a reference cycle that never
// dies and a dump that never ends.
static bool reaches(CCScriptValue* value, CCScriptValue* target) {
    // An explicit stack takes the place of recursion, so a deep tree does not use up the call
    // stack. The walk ends because the add methods refuse the links that would close a cycle.
    std::vector<CCScriptValue*> pending{value};
    while (!pending.empty()) {
        CCScriptValue* v = pending.back();
        pending.pop_back();
        // The comparison is by address: a different value with equal content is no match and may
        // be added.
        if (v == target) return true;
        if (v->getType() == SCRIPT_ARRAY) {
            for (unsigned int i = 0, n = v->count(); i < n; ++i) pending.push_back(v->getValueByIndex(static_cast<int>(i)));
        } else if (v->getType() == SCRIPT_OBJECT) {
            v->collectMembers(pending);
        }
    }
    return false;
}

void CCScriptValue::collectMembers(std::vector<CCScriptValue*>& out) {
    CCDictElement* el = nullptr;
    // Members are appended to whatever out already holds, which lets reaches use its list of
    // pending values directly. The pointers are not retained here.
    CCDICT_FOREACH(m_pObject, el) out.push_back(static_cast<CCScriptValue*>(el->getObject()));
}

bool CCScriptValue::addArrayValue(CCScriptValue* value) {
    if (m_nType != SCRIPT_ARRAY) {
        TALVO_TRACE("[CCScriptValue] Cannot add elements, this is not an array!");
        return false;
    }
    if (!value) return false;
    // The search starts at the value to be added and looks for this one. If a already holds b,
    // b.addArrayValue(a) pops a, pushes b, meets b as the target and is refused; adding a to
    // itself matches at the first step.
    if (reaches(value, this)) {
        TALVO_TRACE("[CCScriptValue] Cannot add a value to itself!");
        return false;
    }
    // The walk state is dropped before the array changes, so the next getNextValueInArray starts
    // again at index 0.
    reset();
    m_pArray->addObject(value);
    return true;
}

bool CCScriptValue::addObjectValue(const char* key, CCScriptValue* value) {
    if (m_nType != SCRIPT_OBJECT) {
        TALVO_TRACE("[CCScriptValue] Cannot add elements, this is not an object!");
        return false;
    }
    // Empty keys are turned away here, and getValueOfKey answers null for them without a lookup.
    if (!key || !*key || !value) return false;
    if (reaches(value, this)) {
        TALVO_TRACE("[CCScriptValue] Cannot add a value to itself!");
        return false;
    }
    // A key snapshot taken earlier would lack the new key, so it is dropped and the next walk
    // lists the keys anew.
    reset();
    m_pObject->setObject(value, std::string(key));
    return true;
}

void CCScriptValue::removeObjectForKey(const std::string& key) {
    // A value of another type or an empty key makes this a silent no-op, unlike the add methods,
    // which trace a wrong type.
    if (m_nType == SCRIPT_OBJECT && !key.empty()) m_pObject->removeObjectForKey(key);
}

void CCScriptValue::removeObjectAtIndex(unsigned int index) {
    // The array pointer stands in for a type check, since only initAsArray sets it.
    if (m_pArray) m_pArray->removeObjectAtIndex(index);
}

const char* CCScriptValue::toString() const { return m_pString ? m_pString->getCString() : ""; }

unsigned int CCScriptValue::count() const {
    // Counts direct members only; a nested array counts as one. The scalar types answer 0.
    if (m_nType == SCRIPT_OBJECT) return m_pObject->count();
    if (m_nType == SCRIPT_ARRAY) return m_pArray->count();
    return 0;
}

CCScriptValue* CCScriptValue::getValueByIndex(int index) {
    if (m_nType != SCRIPT_ARRAY) {
        TALVO_TRACE("[CCScriptValue] Cannot get elements, this is not an array!");
        return nullptr;
    }
    // The cast turns a negative index into a huge one, -1 into 4294967295 with 32-bit integers, so
    // this one comparison refuses indexes below and above the range.
    if (static_cast<unsigned int>(index) >= m_pArray->count()) return nullptr;
    return static_cast<CCScriptValue*>(m_pArray->objectAtIndex(static_cast<unsigned int>(index)));
}

CCScriptValue* CCScriptValue::getValueOfKey(const char* key) {
    if (m_nType != SCRIPT_OBJECT) {
        TALVO_TRACE("[CCScriptValue] Cannot get elements, this is not an object!");
        return nullptr;
    }
    if (!key) {
        TALVO_TRACE("[CCScriptValue] The key is NULL!");
        return nullptr;
    }
    if (!*key) return nullptr;
    return static_cast<CCScriptValue*>(m_pObject->objectForKey(std::string(key)));
}

CCScriptValue* CCScriptValue::getNextValueInArray() {
    if (m_nType != SCRIPT_ARRAY) {
        TALVO_TRACE("[CCScriptValue] Cannot get elements, this is not an array!");
        return nullptr;
    }
    // The cursor moves on after each read. With two elements the calls answer element 0, element
    // 1, then null; that null also resets the cursor, so a fourth call answers element 0 again.
    if (m_nArrayCursor >= 0 && static_cast<unsigned int>(m_nArrayCursor) < m_pArray->count()) {
        return static_cast<CCScriptValue*>(m_pArray->objectAtIndex(static_cast<unsigned int>(m_nArrayCursor++)));
    }
    reset();
    return nullptr;
}

const char* CCScriptValue::getNextKeyInObject() {
    if (m_nType != SCRIPT_OBJECT) {
        TALVO_TRACE("[CCScriptValue] Cannot get elements, this is not an object!");
        return nullptr;
    }
    // This ends the life of the text handed out by the previous call, so a caller must copy a key
    // it wants to keep.
    CC_SAFE_RELEASE_NULL(m_pLastKey);
    if (!m_pKeySnapshot) {
        TALVO_TRACE("getNextKeyInObject null");
        // The keys are listed once, at the first step of a walk; later steps consume that list and
        // do not look at the dictionary.
        CCArray* keys = m_pObject->allKeys();
        if (!keys) return nullptr;  // no members, no iteration
        // Its own array: the snapshot outlives the pool it was made in.
        m_pKeySnapshot = new CCArray();
        m_pKeySnapshot->addObjectsFromArray(keys);
    }
    // The walk is over: dropping the empty snapshot lets the following call begin a new one. Keys
    // listed as a, b, c come out as c, b, a, then null.
    if (m_pKeySnapshot->count() == 0) {
        CC_SAFE_RELEASE_NULL(m_pKeySnapshot);
        return nullptr;
    }
    m_pLastKey = static_cast<CCString*>(m_pKeySnapshot->lastObject());
    // The retain must come before the removal, which gives up the snapshot's own reference to the
    // string whose text is returned.
    m_pLastKey->retain();
    m_pKeySnapshot->removeLastObject();
    return m_pLastKey->getCString();
}

// Rewinds both walks but leaves m_pLastKey alone, so a key text already handed out survives a
// reset or an add until the next getNextKeyInObject.
void CCScriptValue::reset() {
    m_nArrayCursor = 0;
    CC_SAFE_RELEASE_NULL(m_pKeySnapshot);
}

void CCScriptValue::setDumpEnabled(bool enabled) { s_bDumpEnabled = enabled; }

bool CCScriptValue::isDumpEnabled() { return s_bDumpEnabled; }

void CCScriptValue::dump() {
    // The switch and the flavour are checked once at the root; the recursion goes through
    // dumpTree, which does not ask again.
    if (!s_bDumpEnabled || !isPluginFlavour()) return;
    dumpTree();
}

void CCScriptValue::dumpTree() {
    switch (m_nType) {
        case SCRIPT_UNDEFINED:
            CCLog("[SCRIPT VALUE] undefined");
            break;
        case SCRIPT_BOOLEAN:
            CCLog("[SCRIPT VALUE] boolean: %s", m_bBoolean ? "true" : "false");
            break;
        case SCRIPT_NUMBER:
            CCLog("[SCRIPT VALUE] number: %f", m_dNumber);
            break;
        case SCRIPT_STRING:
            CCLog("[SCRIPT VALUE] string %s", toString());
            break;
        case SCRIPT_ARRAY: {
            CCLog("[SCRIPT VALUE] ---- Dumping Array Start ----");
            unsigned int n = m_pArray->count();
            for (unsigned int i = 0; i < n; ++i) {
                CCLog("[SCRIPT VALUE] index: %d", static_cast<int>(i));
                static_cast<CCScriptValue*>(m_pArray->objectAtIndex(i))->dumpTree();
            }
            CCLog("[SCRIPT VALUE] ---- Dumping Array End ----");
            break;
        }
        case SCRIPT_OBJECT: {
            CCLog("[SCRIPT VALUE] ---- Dumping Object Start ----");
            CCDictElement* el = nullptr;
            CCDICT_FOREACH(m_pObject, el) {
                CCLog("[SCRIPT VALUE] key: %s", el->getStrKey());
                static_cast<CCScriptValue*>(el->getObject())->dumpTree();
            }
            CCLog("[SCRIPT VALUE] ---- Dumping Object End ----");
            break;
        }
        default:
            break;
    }
}

void CCScriptValue::heldObjects(CCHeldObjects& held)
{
    // The base class reports first, then come the same five pointers that the destructor releases.
    // A new retained field has to be added in both places.
    CCObject::heldObjects(held);
    held.member(m_pString);
    held.member(m_pArray);
    held.member(m_pKeySnapshot);
    held.member(m_pObject);
    held.member(m_pLastKey);
}

NS_CC_END
