/*
 * Gives each typed overload the same default, which is to forward the value to visitObject. A
 * visitor that implements only visitObject therefore receives all these types there, and
 * overriding one overload takes just that type out of the common path.
 */
#include "cocoa/CCDataVisitor.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCFloat.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCSet.h"
#include "cocoa/CCString.h"

NS_CC_BEGIN

void CCDataVisitor::visit(const CCBool* value) { visitObject(value); }
void CCDataVisitor::visit(const CCInteger* value) { visitObject(value); }
void CCDataVisitor::visit(const CCFloat* value) { visitObject(value); }
void CCDataVisitor::visit(const CCDouble* value) { visitObject(value); }
void CCDataVisitor::visit(const CCString* value) { visitObject(value); }
void CCDataVisitor::visit(const CCArray* value) { visitObject(value); }
void CCDataVisitor::visit(const CCDictionary* value) { visitObject(value); }
void CCDataVisitor::visit(const CCSet* value) { visitObject(value); }

NS_CC_END
