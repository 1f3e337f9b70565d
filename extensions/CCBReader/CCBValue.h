#ifndef EXTENSIONS_CCBREADER_CCBVALUE_H
#define EXTENSIONS_CCBREADER_CCBVALUE_H

#include "ccTypes.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCObject.h"

#include <string>

namespace talvo2d {
namespace extension {

// A boxed colour (the misspelt name is the one files and scripts know).
class ccColor3BWapper : public CCObject
{
public:
    static ccColor3BWapper* create(const ccColor3B& color);
    const ccColor3B& getColor() const { return color; }

private:
    ccColor3B color;
};

enum
{
    kIntValue,
    kFloatValue,
    kBoolValue,
    kUnsignedCharValue,
    kStringValue,
    kArrayValue
};

// A boxed scalar, string or array of a scene file: base values of the
// timeline player and custom properties of nodes.
class CCBValue : public CCObject
{
public:
    static CCBValue* create(int nValue);
    static CCBValue* create(bool bValue);
    static CCBValue* create(float fValue);
    static CCBValue* create(unsigned char byte);
    static CCBValue* create(const char* pStr);
    static CCBValue* create(CCArray* pArr);

    int getIntValue();
    float getFloatValue();
    bool getBoolValue();
    unsigned char getByteValue();
    const char* getStringValue();
    CCArray* getArrayValue();

    int getType() const { return mType; }

private:
    union {
        int nValue;
        float fValue;
    } mValue;
    std::string m_strValue;
    CCArray* m_arrValue = nullptr;
    int mType = kIntValue;
};

}  // namespace extension
}  // namespace talvo2d

#endif
