/*
 * Turns a tree of engine values into indented text by double dispatch: a value's acceptVisitor
 * calls back the visit for its type, which appends to m_sResult. Plain values append their text in
 * place. A container writes an opening tag, renders each member with a fresh printer started one
 * level deeper, appends that printer's result, then closes the tag. Text accumulates over
 * successive visits until clear.
 */
#include "cocoa/CCPrettyPrinter.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCFloat.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCSet.h"
#include "cocoa/CCString.h"

#include <cstdarg>
#include <cstdio>

NS_CC_BEGIN

namespace {
// Bounded formatting into a string: output that would not fit a fixed
// work buffer (huge doubles, deep indents, long keys) is kept whole.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    // vsnprintf returns the full length even when it cuts the text, so 63 characters fit here and
    // 64 take the longer path, since the terminator needs a byte.
    char buf[64];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    // The first vsnprintf used up the argument list, so it must be started again for the second
    // pass.
    va_start(ap, fmt);
    std::vsnprintf(&out[0], out.size(), fmt, ap);
    va_end(ap);
    out.resize(static_cast<size_t>(n));
    return out;
}
}  // namespace

CCPrettyPrinter::CCPrettyPrinter(int indentLevel) { setIndentLevel(indentLevel); }

// Empties the text only; the indent level stays as it was.
void CCPrettyPrinter::clear() { m_sResult.clear(); }

std::string CCPrettyPrinter::getResult() { return m_sResult; }

void CCPrettyPrinter::visitObject(const CCObject* p) { m_sResult += format("%p", static_cast<const void*>(p)); }

void CCPrettyPrinter::visit(const CCBool* p) { m_sResult += p->getValue() ? "true" : "false"; }

void CCPrettyPrinter::visit(const CCInteger* p) { m_sResult += format("%d", p->getValue()); }

void CCPrettyPrinter::visit(const CCFloat* p) { m_sResult += format("%f", static_cast<double>(p->getValue())); }

void CCPrettyPrinter::visit(const CCDouble* p) { m_sResult += format("%lf", p->getValue()); }

void CCPrettyPrinter::visit(const CCString* p) { m_sResult += p->getCString(); }

// At level 0, an array of the strings a and b gives a newline, "<array>", "00: a" and "01: b" each
// behind one tab, then "</array>" without a newline after it.
void CCPrettyPrinter::visit(const CCArray* p) {
    m_sResult += "\n";
    m_sResult += m_sIndentStr;
    m_sResult += "<array>\n";

    setIndentLevel(m_nIndentLevel + 1);
    CCArray* pArray = const_cast<CCArray*>(p);
    CCObject* pObj = nullptr;
    int i = 0;
    CCARRAY_FOREACH(pArray, pObj) {
        if (i > 0) m_sResult += "\n";
        m_sResult += format("%s%02d: ", m_sIndentStr.c_str(), i);
        // A nested container starts with its own newline and indent, so it opens on the line below
        // its index.
        CCPrettyPrinter v(m_nIndentLevel);
        pObj->acceptVisitor(v);
        m_sResult += v.getResult();
        i++;
    }
    // Back to the entry level, so that the closing tag lines up with the opening one.
    setIndentLevel(m_nIndentLevel - 1);

    m_sResult += "\n";
    m_sResult += m_sIndentStr;
    m_sResult += "</array>";
}

void CCPrettyPrinter::visit(const CCDictionary* p) {
    m_sResult += "\n";
    m_sResult += m_sIndentStr;
    m_sResult += "<dict>\n";

    setIndentLevel(m_nIndentLevel + 1);
    CCDictionary* pDict = const_cast<CCDictionary*>(p);
    CCDictElement* pElement = nullptr;
    bool bFirstElement = true;
    CCDICT_FOREACH(pDict, pElement) {
        if (!bFirstElement) m_sResult += "\n";
        // Integer-keyed dictionaries print their keys in decimal rather
        // than tripping the text-key accessor.
        std::string key = pDict->m_eDictType == CCDictionary::kCCDictInt
                              ? format("%ld", static_cast<long>(pElement->getIntKey()))
                              : std::string(pElement->getStrKey());
        m_sResult += format("%s%s: ", m_sIndentStr.c_str(), key.c_str());
        CCPrettyPrinter v(m_nIndentLevel);
        pElement->getObject()->acceptVisitor(v);
        m_sResult += v.getResult();
        bFirstElement = false;
    }
    setIndentLevel(m_nIndentLevel - 1);

    m_sResult += "\n";
    m_sResult += m_sIndentStr;
    m_sResult += "</dict>";
}

void CCPrettyPrinter::visit(const CCSet* p) {
    m_sResult += "\n";
    m_sResult += m_sIndentStr;
    m_sResult += "<set>\n";

    setIndentLevel(m_nIndentLevel + 1);
    // CCSet's begin and end are not const, hence the cast; the loop changes nothing.
    CCSet* pSet = const_cast<CCSet*>(p);
    int i = 0;
    // Members come in address order, so they carry no index.
    for (CCSetIterator it = pSet->begin(); it != pSet->end(); ++it, ++i) {
        if (i > 0) m_sResult += "\n";
        m_sResult += m_sIndentStr;
        CCPrettyPrinter v(m_nIndentLevel);
        (*it)->acceptVisitor(v);
        m_sResult += v.getResult();
    }
    setIndentLevel(m_nIndentLevel - 1);

    m_sResult += "\n";
    m_sResult += m_sIndentStr;
    // Unlike the array and dict blocks, this one ends with its own newline.
    m_sResult += "</set>\n";
}

void CCPrettyPrinter::setIndentLevel(int indentLevel) {
    m_nIndentLevel = indentLevel;
    // Zero or negative levels give no tabs, but the level is stored as passed, so raising and
    // lowering it still balance.
    m_sIndentStr.assign(indentLevel > 0 ? static_cast<size_t>(indentLevel) : 0, '\t');
}

NS_CC_END
