#ifndef TALVO2D_TEXT_INPUT_NODE_CCEDITBOX_H
#define TALVO2D_TEXT_INPUT_NODE_CCEDITBOX_H

#include "base_nodes/CCNode.h"

#include <string>

NS_CC_BEGIN

class CCEditBox;

// Told of a one-line edit box's editing; every method is optional.
class CC_DLL CCEditBoxDelegate {
public:
    virtual ~CCEditBoxDelegate() {}
    virtual void editBoxEditingDidBegin(CCEditBox* editBox) {}
    virtual void editBoxEditingDidEnd(CCEditBox* editBox) {}
    virtual void editBoxTextChanged(CCEditBox* editBox, const std::string& text) {}
    virtual void editBoxReturn(CCEditBox* editBox) = 0;
};

// The platform's half of an edit box: a system text field over the GL
// view. It holds the box's delegate and the box; the box owns it.
class CC_DLL CCEditBoxImpl {
public:
    explicit CCEditBoxImpl(CCEditBox* editBox) : m_pEditBox(editBox) {}
    virtual ~CCEditBoxImpl() {}

    CCEditBoxDelegate* getDelegate() const { return m_pDelegate; }
    void setDelegate(CCEditBoxDelegate* delegate) { m_pDelegate = delegate; }
    CCEditBox* getCCEditBox() const { return m_pEditBox; }
    // Negative: no limit.
    int getMaxLength() const { return m_nMaxLength; }
    void setMaxLength(int length) { m_nMaxLength = length; }

    virtual void setText(const char* text) = 0;
    virtual const char* getText() = 0;
    virtual void setPosition(const CCPoint& position) = 0;
    virtual void setContentSize(const CCSize& size) = 0;
    virtual void visit() = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    // The end of an editing, after the delegate and the script heard of it.
    virtual void onEndEditing() = 0;

private:
    CCEditBox* m_pEditBox;
    CCEditBoxDelegate* m_pDelegate = nullptr;
    int m_nMaxLength = -1;
};

// Made by the platform layer for each edit box (null where there is no
// system text field).
CCEditBoxImpl* __createSystemEditBox(CCEditBox* editBox);

// A one-line text-entry control in a scene: a system text field laid over
// the GL view where the node stands, scaled like the scene. Its editing
// events go to its delegate and to its script handler ("began",
// "changed", "ended", "return"), each handler call carrying the box.
class CC_DLL CCEditBox : public CCNode {
public:
    static CCEditBox* create(const CCSize& size);
    CCEditBox();
    ~CCEditBox() override;
    bool initWithSize(const CCSize& size);

    void setText(const char* text);
    const char* getText();
    void setMaxLength(int length);
    int getMaxLength();
    void setDelegate(CCEditBoxDelegate* delegate);
    CCEditBoxDelegate* getDelegate() const { return m_pDelegate; }

    // The box holds the handler id and gives it back when it goes.
    void registerScriptEditBoxHandler(int handler);
    void unregisterScriptEditBoxHandler();
    int getScriptEditBoxHandler() const { return m_nScriptEditBoxHandler; }

    void openKeyboard();
    void closeKeyboard();
    CCEditBoxImpl* getImpl() const { return m_pEditBoxImpl; }

    void setPosition(const CCPoint& position) override;
    void setContentSize(const CCSize& size) override;
    void visit() override;
    void onExit() override;

private:
    CCEditBoxImpl* m_pEditBoxImpl = nullptr;
    CCEditBoxDelegate* m_pDelegate = nullptr;
    int m_nScriptEditBoxHandler = 0;
};

NS_CC_END

#endif
