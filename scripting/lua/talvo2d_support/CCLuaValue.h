/*
 * Declares a value type that carries one of seven kinds of data, nested containers included, and
 * owns what it carries. Static factories create a value, and const accessors of the same names
 * read it back. The tag decides which accessor is valid, so readers check getType() first.
 */
#ifndef SCRIPTING_LUA_CCLUAVALUE_H
#define SCRIPTING_LUA_CCLUAVALUE_H

// A tagged value that native code hands to the Lua stack to push.

#include <list>
#include <map>
#include <string>

#include "cocoa/CCObject.h"

NS_CC_BEGIN

class CCLuaValue;
// CCLuaValue is still incomplete here, which is why the union below holds both containers by
// pointer.
typedef std::map<std::string, CCLuaValue> CCLuaValueDict;
typedef std::list<CCLuaValue> CCLuaValueArray;

typedef enum {
    CCLuaValueTypeInt = 0,
    CCLuaValueTypeFloat = 1,
    CCLuaValueTypeBoolean = 2,
    CCLuaValueTypeString = 3,
    CCLuaValueTypeDict = 4,
    CCLuaValueTypeArray = 5,
    CCLuaValueTypeCCObject = 6,
} CCLuaValueType;

class CCLuaValue {
public:
    static CCLuaValue intValue(int intValue);
    static CCLuaValue floatValue(float floatValue);
    static CCLuaValue booleanValue(bool booleanValue);
    static CCLuaValue stringValue(const char* stringValue);
    static CCLuaValue stringValue(const std::string& stringValue);
    static CCLuaValue dictValue(const CCLuaValueDict& dictValue);
    static CCLuaValue arrayValue(const CCLuaValueArray& arrayValue);
    // The object is retained for as long as the value holds it.
    static CCLuaValue ccobjectValue(CCObject* ccobjectValue, const char* objectTypename);
    static CCLuaValue ccobjectValue(CCObject* ccobjectValue, const std::string& objectTypename);

    CCLuaValue();
    CCLuaValue(const CCLuaValue& rhs);
    CCLuaValue& operator=(const CCLuaValue& rhs);
    ~CCLuaValue();

    CCLuaValueType getType() const { return m_type; }
    // Valid only for CCLuaValueTypeCCObject; for other types the pointer is null.
    const std::string& getCCObjectTypename() const { return *m_ccobjectType; }

    // None of these accessors checks the tag or converts: a value made by intValue(3) must not be
    // read through floatValue(). The returned references last only until the value is assigned to
    // or destroyed.
    int intValue() const { return m_field.intValue; }
    float floatValue() const { return m_field.floatValue; }
    bool booleanValue() const { return m_field.booleanValue; }
    const std::string& stringValue() const { return *m_field.stringValue; }
    const CCLuaValueDict& dictValue() const { return *m_field.dictValue; }
    const CCLuaValueArray& arrayValue() const { return *m_field.arrayValue; }
    CCObject* ccobjectValue() const { return m_field.ccobjectValue; }

private:
    union {
        int intValue;
        float floatValue;
        bool booleanValue;
        std::string* stringValue;
        CCLuaValueDict* dictValue;
        CCLuaValueArray* arrayValue;
        CCObject* ccobjectValue;
    } m_field;
    CCLuaValueType m_type;
    std::string* m_ccobjectType;

    // Overwrites tag and payload without freeing the old ones, so call it only on a fresh or
    // released value.
    void copy(const CCLuaValue& rhs);
    void release();
};

NS_CC_END

#endif
