#ifndef SDK_UIKIT_UITEXTINPUT_H
#define SDK_UIKIT_UITEXTINPUT_H

#include "Foundation/NSObject.h"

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

#endif
