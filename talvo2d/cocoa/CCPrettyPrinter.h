/*
 * Declares a visitor that builds up text in one string, read with getResult and emptied with
 * clear. Each printer has its own indent level and buffer, which lets containers render members
 * through separate printers.
 */
#ifndef TALVO2D_COCOA_CCPRETTYPRINTER_H
#define TALVO2D_COCOA_CCPRETTYPRINTER_H

#include "cocoa/CCDataVisitor.h"

#include <string>

NS_CC_BEGIN

// Renders a value tree as tab-indented text (the configuration dump).
class CC_DLL CCPrettyPrinter : public CCDataVisitor {
public:
    explicit CCPrettyPrinter(int indentLevel = 0);

    virtual void clear();
    virtual std::string getResult();

    void visitObject(const CCObject* p) override;
    void visit(const CCBool* p) override;
    void visit(const CCInteger* p) override;
    void visit(const CCFloat* p) override;
    void visit(const CCDouble* p) override;
    void visit(const CCString* p) override;
    void visit(const CCArray* p) override;
    void visit(const CCDictionary* p) override;
    void visit(const CCSet* p) override;

    // Sets the level and rebuilds the matching tabs; m_nIndentLevel must not be changed without
    // it.
    void setIndentLevel(int indentLevel);

private:
    int m_nIndentLevel;
    std::string m_sIndentStr;
    std::string m_sResult;
};

NS_CC_END

#endif
