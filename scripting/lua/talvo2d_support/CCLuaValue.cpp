/*
 * Builds, copies and frees tagged values whose payload may live on the heap. The factories start
 * from a default int, then set the tag together with the matching union field. Copying and
 * assignment share copy(), while assignment and destruction share release(), so a new owning type
 * needs a case in both switches.
 */
#include "CCLuaValue.h"

NS_CC_BEGIN

CCLuaValue::CCLuaValue() : m_type(CCLuaValueTypeInt), m_ccobjectType(nullptr)
{
    m_field.intValue = 0;
}

CCLuaValue CCLuaValue::intValue(int v)
{
    CCLuaValue r;
    r.m_type = CCLuaValueTypeInt;
    r.m_field.intValue = v;
    return r;
}

CCLuaValue CCLuaValue::floatValue(float v)
{
    CCLuaValue r;
    r.m_type = CCLuaValueTypeFloat;
    r.m_field.floatValue = v;
    return r;
}

CCLuaValue CCLuaValue::booleanValue(bool v)
{
    CCLuaValue r;
    r.m_type = CCLuaValueTypeBoolean;
    r.m_field.booleanValue = v;
    return r;
}

CCLuaValue CCLuaValue::stringValue(const char* v)
{
    // A null pointer becomes an empty string, and the copy stops at the first zero byte; the
    // std::string overload keeps embedded zeros.
    return stringValue(std::string(v ? v : ""));
}

CCLuaValue CCLuaValue::stringValue(const std::string& v)
{
    CCLuaValue r;
    r.m_type = CCLuaValueTypeString;
    r.m_field.stringValue = new std::string(v);
    return r;
}

CCLuaValue CCLuaValue::dictValue(const CCLuaValueDict& v)
{
    CCLuaValue r;
    r.m_type = CCLuaValueTypeDict;
    r.m_field.dictValue = new CCLuaValueDict(v);
    return r;
}

CCLuaValue CCLuaValue::arrayValue(const CCLuaValueArray& v)
{
    CCLuaValue r;
    r.m_type = CCLuaValueTypeArray;
    r.m_field.arrayValue = new CCLuaValueArray(v);
    return r;
}

CCLuaValue CCLuaValue::ccobjectValue(CCObject* v, const char* objectTypename)
{
    return ccobjectValue(v, std::string(objectTypename ? objectTypename : "CCObject"));
}

CCLuaValue CCLuaValue::ccobjectValue(CCObject* v, const std::string& objectTypename)
{
    CCLuaValue r;
    r.m_type = CCLuaValueTypeCCObject;
    r.m_field.ccobjectValue = v;
    // This reference belongs to r and is given back by release(); a null object is stored without
    // one.
    CC_SAFE_RETAIN(v);
    r.m_ccobjectType = new std::string(objectTypename);
    return r;
}

CCLuaValue::CCLuaValue(const CCLuaValue& rhs) : m_type(CCLuaValueTypeInt), m_ccobjectType(nullptr)
{
    // Gives the union a defined int before copy() overwrites tag and payload; copy() itself frees
    // nothing.
    m_field.intValue = 0;
    copy(rhs);
}

CCLuaValue& CCLuaValue::operator=(const CCLuaValue& rhs)
{
    // Self-assignment must be skipped: release() would delete the payload that copy() then reads.
    if (this != &rhs) {
        release();
        copy(rhs);
    }
    return *this;
}

CCLuaValue::~CCLuaValue()
{
    release();
}

void CCLuaValue::copy(const CCLuaValue& rhs)
{
    m_type = rhs.m_type;
    m_ccobjectType = nullptr;
    switch (m_type) {
    case CCLuaValueTypeString:
        m_field.stringValue = new std::string(*rhs.m_field.stringValue);
        break;
    case CCLuaValueTypeDict:
        // Copies the whole tree, since each element runs this class's copy constructor; objects
        // inside are shared and gain one reference per copy.
        m_field.dictValue = new CCLuaValueDict(*rhs.m_field.dictValue);
        break;
    case CCLuaValueTypeArray:
        m_field.arrayValue = new CCLuaValueArray(*rhs.m_field.arrayValue);
        break;
    case CCLuaValueTypeCCObject:
        m_field.ccobjectValue = rhs.m_field.ccobjectValue;
        CC_SAFE_RETAIN(m_field.ccobjectValue);
        m_ccobjectType = new std::string(*rhs.m_ccobjectType);
        break;
    default:
        m_field = rhs.m_field;
    }
}

void CCLuaValue::release()
{
    switch (m_type) {
    case CCLuaValueTypeString:
        delete m_field.stringValue;
        break;
    case CCLuaValueTypeDict:
        delete m_field.dictValue;
        break;
    case CCLuaValueTypeArray:
        delete m_field.arrayValue;
        break;
    case CCLuaValueTypeCCObject:
        CC_SAFE_RELEASE(m_field.ccobjectValue);
        delete m_ccobjectType;
        break;
    default:
        break;
    }
    // Back to a plain int, so a second release() finds no pointer to free.
    m_type = CCLuaValueTypeInt;
    m_field.intValue = 0;
    m_ccobjectType = nullptr;
}

NS_CC_END
