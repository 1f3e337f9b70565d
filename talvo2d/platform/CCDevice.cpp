/*
 * Works out the screen density from the device idiom and screen scale, and keeps it in an atomic
 * where -1 stands for not yet known.
 */
#include "platform/CCDevice.h"

#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"

#include <atomic>

NS_CC_BEGIN

namespace {
std::atomic<int> s_dpi{-1};
}

int CCDevice::getDPI() {
    int cached = s_dpi.load();
    if (cached != -1) return cached;
    float scale = static_cast<float>(UIScreen::mainScreen()->scale());
    int idiom = UIDevice::currentDevice()->userInterfaceIdiom();
    float perPoint = idiom == UIUserInterfaceIdiomPad ? 132.0f : idiom == UIUserInterfaceIdiomPhone ? 163.0f : 160.0f;
    // A phone at scale 2 gives 163 * 2 = 326, a pad at scale 2 gives 264.
    float dpi = perPoint * scale;
    // Truncated toward zero; a scale no screen has cannot overflow it.
    int result = dpi > 0 && dpi < 1e6f ? static_cast<int>(dpi) : 0;
    s_dpi.store(result);
    return result;
}

void CCDevice::purgeCachedDPI() { s_dpi.store(-1); }

NS_CC_END
