#ifndef SDK_UIKIT_UITEXTINPUT_H
#define SDK_UIKIT_UITEXTINPUT_H

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

#include <string>

// Text positions and ranges of the text-input protocol. The engine's
// view hands out empty ones; they carry nothing.
class UITextPosition : public NSObject {
public:
    const char* className() const override { return "UITextPosition"; }
};

class UITextRange : public NSObject {
public:
    bool isEmpty() const { return true; }
    const char* className() const override { return "UITextRange"; }
};

typedef int UITextAutocapitalizationType;
enum { UITextAutocapitalizationTypeNone = 0 };
typedef int UITextWritingDirection;
enum { UITextWritingDirectionNatural = -1 };
typedef int UITextStorageDirection;
typedef int UITextLayoutDirection;
typedef int NSComparisonResult;
enum { NSOrderedSame = 0 };

// Breaks text into units for the text system; nobody here hands one out.
class UITextInputTokenizer : public NSObject {
public:
    const char* className() const override { return "UITextInputTokenizer"; }
};

// The text system's side of a text-input conversation: it is told when
// the text or the selection changes.
class UITextInputDelegate {
public:
    virtual ~UITextInputDelegate() {}
};

// What a responder that takes typed keys answers.
class UIKeyInput {
public:
    virtual ~UIKeyInput() {}
    virtual bool hasText() = 0;
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
};

// A responder that takes text from an input method: composed (marked)
// text, selection, positions and geometry. Positions and ranges are
// objects of the text system; results may be null.
class UITextInput : public UIKeyInput {
public:
    // Text and marked text.
    virtual std::string textInRange(UITextRange* range) = 0;
    virtual void replaceRangeWithText(UITextRange* range, const std::string& text) = 0;
    virtual UITextRange* selectedTextRange() = 0;
    virtual void setSelectedTextRange(UITextRange* range) = 0;
    virtual UITextRange* markedTextRange() = 0;
    virtual NSObject* markedTextStyle() = 0;
    virtual void setMarkedTextStyle(NSObject* style) = 0;
    virtual void setMarkedTextSelectedRange(const std::string* markedText) = 0;
    virtual void unmarkText() = 0;
    // Positions and ranges.
    virtual UITextPosition* beginningOfDocument() = 0;
    virtual UITextPosition* endOfDocument() = 0;
    virtual UITextRange* textRangeFromPositionToPosition(UITextPosition* from, UITextPosition* to) = 0;
    virtual UITextPosition* positionFromPositionOffset(UITextPosition* position, long offset) = 0;
    virtual UITextPosition* positionFromPositionInDirectionOffset(UITextPosition* position,
                                                                  UITextLayoutDirection direction, long offset) = 0;
    virtual NSComparisonResult comparePositionToPosition(UITextPosition* position, UITextPosition* other) = 0;
    virtual long offsetFromPositionToPosition(UITextPosition* from, UITextPosition* to) = 0;
    virtual UITextPosition* positionWithinRangeFarthestInDirection(UITextRange* range,
                                                                   UITextLayoutDirection direction) = 0;
    virtual UITextRange* characterRangeByExtendingPositionInDirection(UITextPosition* position,
                                                                      UITextLayoutDirection direction) = 0;
    // Writing direction and geometry.
    virtual UITextWritingDirection baseWritingDirectionForPositionInDirection(UITextPosition* position,
                                                                            UITextStorageDirection direction) = 0;
    virtual void setBaseWritingDirectionForRange(UITextWritingDirection direction, UITextRange* range) = 0;
    virtual CGRect firstRectForRange(UITextRange* range) = 0;
    virtual CGRect caretRectForPosition(UITextPosition* position) = 0;
    virtual NSObject* selectionRectsForRange(UITextRange* range) = 0;
    virtual UITextPosition* closestPositionToPoint(CGPoint point) = 0;
    virtual UITextPosition* closestPositionToPointWithinRange(CGPoint point, UITextRange* range) = 0;
    virtual UITextRange* characterRangeAtPoint(CGPoint point) = 0;
    // The conversation's other side and the tokenizer.
    virtual UITextInputDelegate* inputDelegate() = 0;
    virtual void setInputDelegate(UITextInputDelegate* delegate) = 0;
    virtual UITextInputTokenizer* tokenizer() = 0;
};

#endif
