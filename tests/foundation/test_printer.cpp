// The data visitor and the pretty printer.
#include "test_support.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCFloat.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCPrettyPrinter.h"
#include "cocoa/CCSet.h"
#include "cocoa/CCString.h"

USING_NS_CC;

using PrinterTest = FoundationTest;

// Uses a new printer for each call, so no text carries over, and returns a string of its own that
// outlives the printer.
static std::string print(CCObject* o, int level = 0) {
    CCPrettyPrinter p(level);
    o->acceptVisitor(p);
    return p.getResult();
}

TEST_F(PrinterTest, TheDocumentedExampleByteForByte) {
    CCDictionary* d = CCDictionary::create();
    d->setObject(CCString::create("x"), "a");
    // The null ends the argument list. A nested container starts on a new line one tab deeper,
    // which leaves "b: " with a trailing space.
    d->setObject(CCArray::create(CCInteger::create(1), CCInteger::create(2), nullptr), "b");
    EXPECT_EQ("\n<dict>\n\ta: x\n\tb: \n\t<array>\n\t\t00: 1\n\t\t01: 2\n\t</array>\n</dict>", print(d));
}

TEST_F(PrinterTest, Scalars) {
    EXPECT_EQ("true", print(CCBool::create(true)));
    EXPECT_EQ("false", print(CCBool::create(false)));
    EXPECT_EQ("-5", print(CCInteger::create(-5)));
    EXPECT_EQ("1.500000", print(CCFloat::create(1.5f)));
    EXPECT_EQ("0.250000", print(CCDouble::create(0.25)));
    // Strings go out raw: quotes and tabs are not escaped.
    EXPECT_EQ("say \"hi\"\t", print(CCString::create("say \"hi\"\t")));
    CCObject* plain = new CCObject();
    char addr[32];
    // A class without a printed form of its own shows its address. The look of %p depends on the
    // platform, so the expected text is built the same way.
    std::snprintf(addr, sizeof addr, "%p", static_cast<void*>(plain));
    EXPECT_EQ(addr, print(plain));
    plain->release();
}

TEST_F(PrinterTest, HugeDoubleIsPrintedWhole) {
    std::string s = print(CCDouble::create(1e300));
    // 308 characters in all, so a small fixed buffer would cut the number short.
    EXPECT_EQ(301u + 7u, s.size());  // 301 digits, point, 6 decimals
}

TEST_F(PrinterTest, EmptyArrayAndEleventhIndex) {
    EXPECT_EQ("\n<array>\n\n</array>", print(CCArray::create()));
    CCArray* arr = CCArray::create();
    // Eleven elements reach index 10, the first that fills both digits without a padding zero.
    for (int i = 0; i < 11; ++i) arr->addObject(CCInteger::create(i));
    std::string s = print(arr);
    EXPECT_NE(std::string::npos, s.find("\t00: 0\n"));
    EXPECT_NE(std::string::npos, s.find("\t10: 10\n"));
}

TEST_F(PrinterTest, SetClosesWithALineBreak) {
    CCSet* set = CCSet::create();
    set->addObject(CCString::create("m"));
    // Unlike arrays and dictionaries, a set ends with a line break; its members carry no index or
    // key.
    EXPECT_EQ("\n<set>\n\tm\n</set>\n", print(set));
}

TEST_F(PrinterTest, IntegerKeysPrintInDecimal) {
    CCDictionary* d = CCDictionary::create();
    d->setObject(CCString::create("v"), 42);
    EXPECT_EQ("\n<dict>\n\t42: v\n</dict>", print(d));
}

TEST_F(PrinterTest, IndentLevelAndClear) {
    // The level counts tabs: two before the tags, three before the elements.
    CCPrettyPrinter p(2);
    CCArray::createWithObject(CCInteger::create(3))->acceptVisitor(p);
    EXPECT_EQ("\n\t\t<array>\n\t\t\t00: 3\n\t\t</array>", p.getResult());
    p.clear();
    EXPECT_EQ("", p.getResult());
}

// A visitor that only implements visitObject sees every value there.
TEST_F(PrinterTest, BaseOverloadsFallBackToVisitObject) {
    struct Counter : CCDataVisitor {
        int n = 0;
        void visitObject(const CCObject*) override { ++n; }
    } c;
    CCBool::create(true)->acceptVisitor(c);
    CCInteger::create(1)->acceptVisitor(c);
    CCFloat::create(1)->acceptVisitor(c);
    CCDouble::create(1)->acceptVisitor(c);
    CCString::create("")->acceptVisitor(c);
    CCArray::create()->acceptVisitor(c);
    CCDictionary::create()->acceptVisitor(c);
    CCSet::create()->acceptVisitor(c);
    // One call per value, containers included: each arrives as a single object.
    EXPECT_EQ(8, c.n);
}
