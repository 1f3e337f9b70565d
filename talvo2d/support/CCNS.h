#ifndef TALVO2D_SUPPORT_CCNS_H
#define TALVO2D_SUPPORT_CCNS_H

// Geometry from its property-list text forms: {x,y}, {w,h} and
// {{x,y},{w,h}}. Malformed text gives the zero value, silently.

#include "cocoa/CCGeometry.h"

NS_CC_BEGIN

CCRect CC_DLL CCRectFromString(const char* pszContent);
CCPoint CC_DLL CCPointFromString(const char* pszContent);
CCSize CC_DLL CCSizeFromString(const char* pszContent);

NS_CC_END

#endif
