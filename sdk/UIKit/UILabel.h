#ifndef SDK_UIKIT_UILABEL_H
#define SDK_UIKIT_UILABEL_H

#include "UIKit/UIFont.h"
#include "UIKit/UIView.h"

typedef int NSTextAlignment;
enum { NSTextAlignmentLeft = 0, NSTextAlignmentCenter = 1, NSTextAlignmentRight = 2 };

// One or more lines of text, centred vertically in the bounds. Black
// system text of 17 points unless told otherwise; labels take no touches.
class UILabel : public UIView {
public:
    UILabel();
    ~UILabel() override;
    const std::string& text() const { return m_sText; }
    void setText(const std::string& t) { m_sText = t; }
    const UIFont& font() const { return m_font; }
    void setFont(const UIFont& f) { m_font = f; }
    UIColor* textColor() const { return m_pTextColor; }
    void setTextColor(UIColor* c);
    NSTextAlignment textAlignment() const { return m_nAlignment; }
    void setTextAlignment(NSTextAlignment a) { m_nAlignment = a; }
    // 0: as many lines as fit.
    int numberOfLines() const { return m_nLines; }
    void setNumberOfLines(int n) { m_nLines = n; }
    std::string displayedText() const override { return m_sText; }
    const char* className() const override { return "UILabel"; }

private:
    std::string m_sText;
    UIFont m_font = UIFont::systemFontOfSize(17);
    UIColor* m_pTextColor = nullptr;
    NSTextAlignment m_nAlignment = NSTextAlignmentLeft;
    int m_nLines = 1;
};

class UIImage;

// Shows an image placed by the view's content mode.
class UIImageView : public UIView {
public:
    UIImageView();
    ~UIImageView() override;
    UIImageView* initWithImage(UIImage* image);
    UIImage* image() const { return m_pImage; }
    void setImage(UIImage* image);
    const char* className() const override { return "UIImageView"; }

private:
    UIImage* m_pImage = nullptr;
};

#endif
