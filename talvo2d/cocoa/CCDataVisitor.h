#ifndef TALVO2D_COCOA_CCDATAVISITOR_H
#define TALVO2D_COCOA_CCDATAVISITOR_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCObject;
class CCBool;
class CCInteger;
class CCFloat;
class CCDouble;
class CCString;
class CCArray;
class CCDictionary;
class CCSet;

// One operation per value type; each value's acceptVisitor calls the
// overload for its own type. The base overloads fall back to visitObject.
class CC_DLL CCDataVisitor {
public:
    virtual ~CCDataVisitor() {}

    virtual void visitObject(const CCObject* p) = 0;

    virtual void visit(const CCBool* p);
    virtual void visit(const CCInteger* p);
    virtual void visit(const CCFloat* p);
    virtual void visit(const CCDouble* p);
    virtual void visit(const CCString* p);
    virtual void visit(const CCArray* p);
    virtual void visit(const CCDictionary* p);
    virtual void visit(const CCSet* p);
};

NS_CC_END

#endif
