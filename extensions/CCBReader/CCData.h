#ifndef EXTENSIONS_CCBREADER_CCDATA_H
#define EXTENSIONS_CCBREADER_CCDATA_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

// An owned copy of a byte buffer: the bytes a scene-file reader works on.
class CC_DLL CCData : public CCObject
{
public:
    CCData(unsigned char* pBytes, unsigned long nSize);
    explicit CCData(CCData* pData);
    virtual ~CCData();

    unsigned char* getBytes() { return m_pBytes; }
    unsigned long getSize() { return m_nSize; }

private:
    unsigned char* m_pBytes;
    unsigned long m_nSize;
};

NS_CC_END

#endif
