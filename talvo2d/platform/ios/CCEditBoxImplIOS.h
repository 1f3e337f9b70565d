#ifndef TALVO2D_PLATFORM_IOS_CCEDITBOXIMPLIOS_H
#define TALVO2D_PLATFORM_IOS_CCEDITBOXIMPLIOS_H

#include "text_input_node/CCEditBox.h"

#include "Foundation/CGGeometry.h"

#include <string>

namespace talvo2d {

class EditBoxImplIOS;

// The engine side of an edit box on this platform: it keeps the box's
// text and places the system text field where the node stands in the GL
// view (design units to the view's points).
class CCEditBoxImplIOS : public CCEditBoxImpl {
public:
    explicit CCEditBoxImplIOS(CCEditBox* editBox);
    ~CCEditBoxImplIOS() override;
    bool init();

    void setText(const char* text) override;
    const char* getText() override { return m_sText.c_str(); }
    void setPosition(const CCPoint& position) override;
    void setContentSize(const CCSize& size) override;
    void visit() override;
    void openKeyboard() override;
    void closeKeyboard() override;
    void onEndEditing() override;
    EditBoxImplIOS* systemControl() const { return m_pSystemControl; }
    // The view's rectangle (points, y down) of a node rectangle in design
    // units (y up).
    static CGRect viewRectForNodeRect(const CCPoint& origin, const CCSize& size);

private:
    void place();
    std::string m_sText;
    CCPoint m_tPosition;
    CCSize m_tSize;
    EditBoxImplIOS* m_pSystemControl = nullptr;
};

}  // namespace talvo2d

#endif
