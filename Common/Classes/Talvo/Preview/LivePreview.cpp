#include "LivePreview.h"

#include "PreViewController.h"

#include "ThumbnailViewController.h"

#include "UIKit/UINavigationController.h"
#include "platform/CCPlatformMacros.h"

namespace talvopapers {

void installLivePreview(ThumbnailViewController* grid) {
    talvo2d::setPluginFlavour(false);
    grid->openPreviewPage = [](ThumbnailViewController* page, const std::string& wallpaperID) {
        UINavigationController* nav = page->navigationController();
        if (!nav) return;
        PreViewController* preview = new PreViewController();
        preview->init();
        preview->setWallpaperID(wallpaperID);
        nav->pushViewControllerAnimated(preview, true);
        preview->release();
    };
}

}  // namespace talvopapers
