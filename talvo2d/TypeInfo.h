#ifndef TALVO2D_TYPEINFO_H
#define TALVO2D_TYPEINFO_H

#include <cctype>
#include <cstdint>
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// A class id that scripts can compare, computed once per class from the
// class's run-time type name.
class TypeInfo
{
public:
    virtual long getClassTypeInfo() = 0;
    virtual ~TypeInfo() {}
};

// FNV-style hash over the upper-cased bytes of the text.
inline unsigned int getHashCodeByString(const char* key)
{
    unsigned int len = 0;
    unsigned int hash = 0;
    while (key && key[len] != '\0') {
        hash *= 16777619u;
        hash ^= (unsigned int)(unsigned char)toupper((unsigned char)key[len]);
        len++;
    }
    return hash;
}

NS_CC_END

#endif
