#ifndef TALVOWALLPAPER_MAGICWALLPAPER_H
#define TALVOWALLPAPER_MAGICWALLPAPER_H

#include "Foundation/NSValue.h"
#include "SpringBoard/SBFProceduralWallpaper.h"
#include "UIKit/UIView.h"

class CAEmitterLayer;

// The fireworks wallpaper: a still background image with rockets that
// rise from the bottom centre of the view, trail sparks, glint and burst.
// It needs no engine: the platform's layers draw it. It stays still
// until the home screen animates it.
class MagicWallpaper : public UIView, public SBFProceduralWallpaper {
public:
    static const char* identifier() { return "MagicWallpaper"; }
    static bool colorChangesSignificantly() { return true; }
    static NSArray presetWallpaperOptions();

    MagicWallpaper() = default;
    ~MagicWallpaper() override;

    UIView* initWithFrame(const CGRect& frame) override;
    void layoutSubviews() override;
    const char* className() const override { return "MagicWallpaper"; }

    // SBFProceduralWallpaper. The delegate is not retained and never called.
    SBFProceduralWallpaperDelegate* delegate() const override { return m_pDelegate; }
    void setDelegate(SBFProceduralWallpaperDelegate* delegate) override { m_pDelegate = delegate; }
    void setAnimating(bool animating) override;
    UIView* view() override { return this; }
    void setWallpaperOptions(const NSDictionary& options) override {}
    void setWallpaperVariant(long variant) override {}

    CAEmitterLayer* emitterLayer() const { return m_pEmitterLayer; }
    void setEmitterLayer(CAEmitterLayer* layer);  // retained

private:
    SBFProceduralWallpaperDelegate* m_pDelegate = nullptr;
    CAEmitterLayer* m_pEmitterLayer = nullptr;
};

#endif
