#ifndef TALVO_APP_DETAILTOOLS_H
#define TALVO_APP_DETAILTOOLS_H

// The detail page's bars, one family built alike: a blurred background
// over the bar, then custom buttons whose tags map to the index the bar
// sends its delegate (a tag without a mapping sends nothing).
#include "UIKit/UIView.h"

class UIButton;
class UIControl;

namespace talvopapers {

class DetailToolsViewDelegate {
public:
    virtual ~DetailToolsViewDelegate() = default;
    virtual void btnClickedType(int index) {}
};

class PreviewToolsDelegate {
public:
    virtual ~PreviewToolsDelegate() = default;
    virtual void previewToolsBtnClicked(int index) {}
};

class ShareToolsDelegate {
public:
    virtual ~ShareToolsDelegate() = default;
    virtual void shareToolsBtnClicked(int index) {}
};

// The tool bar: back, preview, save, share (indexes 0 to 3).
class DetailToolsView : public UIView {
public:
    DetailToolsView* initWithFrame(const CGRect& frame) override;
    DetailToolsViewDelegate* delegate() const { return m_pDelegate; }
    void setDelegate(DetailToolsViewDelegate* d) { m_pDelegate = d; }
    void btnPressed(UIControl* sender);
    // Tag to index; -1 for none.
    static int indexForTag(int tag);
    const char* className() const override { return "DetailToolsView"; }

private:
    DetailToolsViewDelegate* m_pDelegate = nullptr;
};

// The preview panel: lock screen (index 5) and home screen (index 4).
class PreviewTools : public UIView {
public:
    PreviewTools* initWithFrame(const CGRect& frame) override;
    PreviewToolsDelegate* delegate() const { return m_pDelegate; }
    void setDelegate(PreviewToolsDelegate* d) { m_pDelegate = d; }
    void btnPressed(UIControl* sender);
    static int indexForTag(int tag);
    const char* className() const override { return "PreviewTools"; }

private:
    PreviewToolsDelegate* m_pDelegate = nullptr;
};

// The share panel: Tencent Weibo (index 8), WeChat Moments (7) and Sina
// Weibo (6), each an image button.
class ShareTools : public UIView {
public:
    ShareTools* initWithFrame(const CGRect& frame) override;
    ShareToolsDelegate* delegate() const { return m_pDelegate; }
    void setDelegate(ShareToolsDelegate* d) { m_pDelegate = d; }
    void btnPressed(UIControl* sender);
    static int indexForTag(int tag);
    const char* className() const override { return "ShareTools"; }

private:
    ShareToolsDelegate* m_pDelegate = nullptr;
};

}  // namespace talvopapers

#endif
