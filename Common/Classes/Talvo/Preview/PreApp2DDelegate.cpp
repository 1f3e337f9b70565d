#include "PreApp2DDelegate.h"

#include "CCDirector.h"
#include "platform/CCCommon.h"

using namespace talvo2d;

PreApp2DDelegate::PreApp2DDelegate() { CCLogTrace("---------- PreApp2DDelegate()"); }

PreApp2DDelegate::~PreApp2DDelegate() { CCLogTrace("---------- ~PreApp2DDelegate()"); }

bool PreApp2DDelegate::applicationDidFinishLaunching() {
    App2DDelegate::applicationDidFinishLaunching();
    // The preview shows the package as the home screen will, without the
    // plug-in's frame statistics.
    CCDirector::sharedDirector()->setDisplayStats(false);
    return true;
}
