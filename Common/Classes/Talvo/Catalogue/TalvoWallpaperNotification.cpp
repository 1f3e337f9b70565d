#include "TalvoWallpaperNotification.h"

#include "CatalogueSettings.h"
#include "TalvoConstants.h"
#include "TalvoUtils.h"

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSLog.h"

namespace talvopapers {

TalvoWallpaperNotification* TalvoWallpaperNotification::sharedInstance() {
    static TalvoWallpaperNotification* instance = new TalvoWallpaperNotification();
    return instance;
}

double TalvoWallpaperNotification::replyTimeout() {
    return catalogue_settings::seconds("catalogue.message_timeout", 10.0);
}

void TalvoWallpaperNotification::changeWallpaperWithID(const std::string& wallpaperID) {
    NSLog("changeWallpaper-AppTest[wallpaperId=%s]", wallpaperID.c_str());
    requestChangeWallpaper(wallpaperID);
}

bool TalvoWallpaperNotification::requestChangeWallpaper(const std::string& wallpaperID) {
    if (!TalvoUtils::isWallpaperID(wallpaperID)) {
        NSLog("requestChangeWallpaper: refused a wallpaper id that is not a number");
        return false;
    }
    NSLog("requestChangeWallpaper-AppTest[wallpaperId=%s]", wallpaperID.c_str());
    NSDictionary info;
    info[dMessageKeyWallpaperID] = NSValue(wallpaperID);
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed(dMessageCenterName);
    NSDictionary reply;
    std::string error;
    bool answered = center->sendMessageAndReceiveReplyName(dMessageChangeWallpaper, info, replyTimeout(), &reply,
                                                           &error);
    if (!answered) NSLog("requestChangeWallpaper: no reply (%s)", error.c_str());
    return answered;
}

}  // namespace talvopapers
