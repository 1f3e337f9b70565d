/*
 * Copies a caller's bytes into its own buffer and frees them on destruction; a size of zero still
 * allocates one byte.
 */
#include "CCBReader/CCData.h"

#include <cstring>

NS_CC_BEGIN

CCData::CCData(unsigned char* pBytes, unsigned long nSize)
    : m_pBytes(new unsigned char[nSize ? nSize : 1]), m_nSize(nSize)
{
    if (nSize && pBytes) std::memcpy(m_pBytes, pBytes, nSize);
}

CCData::CCData(CCData* pData) : CCData(pData ? pData->m_pBytes : nullptr, pData ? pData->m_nSize : 0) {}

CCData::~CCData() { delete[] m_pBytes; }

NS_CC_END
