/*
 * Boxes a colour, scalar, string or array as a CCObject. In CCBValue, each create overload stores
 * its value with a type tag, and the matching getter asserts that tag before reading. Integers,
 * booleans and bytes share the union's nValue, floats use fValue, and strings and arrays have
 * members of their own.
 */
#include "CCBReader/CCBValue.h"

namespace talvo2d {
namespace extension {

ccColor3BWapper* ccColor3BWapper::create(const ccColor3B& color)
{
    ccColor3BWapper* ret = new ccColor3BWapper();
    ret->color = color;
    ret->autorelease();
    return ret;
}

namespace {

// The new object is already autoreleased, so whoever keeps a created value must retain it.
CCBValue* boxed()
{
    CCBValue* ret = new CCBValue();
    ret->autorelease();
    return ret;
}

}  // namespace

CCBValue* CCBValue::create(int nValue)
{
    CCBValue* ret = boxed();
    ret->mValue.nValue = nValue;
    ret->mType = kIntValue;
    return ret;
}

CCBValue* CCBValue::create(float fValue)
{
    CCBValue* ret = boxed();
    ret->mValue.fValue = fValue;
    ret->mType = kFloatValue;
    return ret;
}

CCBValue* CCBValue::create(bool bValue)
{
    CCBValue* ret = boxed();
    // Stored as exactly 1 or 0, because getBoolValue compares with 1.
    ret->mValue.nValue = bValue ? 1 : 0;
    ret->mType = kBoolValue;
    return ret;
}

CCBValue* CCBValue::create(unsigned char byte)
{
    CCBValue* ret = boxed();
    ret->mValue.nValue = byte;
    ret->mType = kUnsignedCharValue;
    return ret;
}

CCBValue* CCBValue::create(const char* pStr)
{
    CCBValue* ret = boxed();
    // A null string is boxed as an empty one.
    ret->m_strValue = pStr ? pStr : "";
    ret->mValue.nValue = 0;
    ret->mType = kStringValue;
    return ret;
}

CCBValue* CCBValue::create(CCArray* pArr)
{
    CCBValue* ret = boxed();
    ret->m_arrValue = pArr;
    ret->mValue.nValue = 0;
    ret->mType = kArrayValue;
    return ret;
}

int CCBValue::getIntValue()
{
    CCAssert(mType == kIntValue, "The type of CCBValue isn't integer.");
    return mValue.nValue;
}

float CCBValue::getFloatValue()
{
    CCAssert(mType == kFloatValue, "The type of CCBValue isn't float.");
    return mValue.fValue;
}

bool CCBValue::getBoolValue()
{
    CCAssert(mType == kBoolValue, "The type of CCBValue isn't boolean.");
    return mValue.nValue == 1;
}

unsigned char CCBValue::getByteValue()
{
    CCAssert(mType == kUnsignedCharValue, "The type of CCBValue isn't unsigned char.");
    // The byte was widened to int in create, so 200 is held as 200 and the mask returns it
    // unchanged.
    return static_cast<unsigned char>(mValue.nValue & 0xff);
}

const char* CCBValue::getStringValue()
{
    CCAssert(mType == kStringValue, "The type of CCBValue isn't string.");
    // Points into this object's own string, so it is valid only while the box lives.
    return m_strValue.c_str();
}

CCArray* CCBValue::getArrayValue()
{
    CCAssert(mType == kArrayValue, "The type of CCBValue isn't array.");
    return m_arrValue;
}

}  // namespace extension
}  // namespace talvo2d
