/*
 * Sends a wallpaper change to the home screen over the messaging centre and interprets the answer.
 * changeWallpaperWithID is the yes-or-no form of requestChangeWallpaper, which checks the id,
 * sends the message, waits up to replyTimeout and reads the status from the reply. A reply and an
 * accepted change are separate results: the first is the return value, the second is the status.
 */
#include "TalvoWallpaperNotification.h"

#include "CatalogueSettings.h"
#include "TalvoConstants.h"
#include "TalvoUtils.h"

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSLog.h"
#include "Foundation/PackageContract.h"

namespace talvopapers {

TalvoWallpaperNotification* TalvoWallpaperNotification::sharedInstance() {
    static TalvoWallpaperNotification* instance = new TalvoWallpaperNotification();
    return instance;
}

double TalvoWallpaperNotification::replyTimeout() {
    // A setting of zero or less counts as not set, so a send does not get a zero or negative wait
    // from it.
    const double set = catalogue_settings::seconds(catalogue_settings::kMessageTimeout);
    return set > 0 ? set : sdk::package::changeReplySeconds();
}

bool TalvoWallpaperNotification::changeWallpaperWithID(const std::string& wallpaperID) {
    sdk::traceLog("changeWallpaper-AppTest[wallpaperId=%s]", wallpaperID.c_str());
    int status = 0;
    return requestChangeWallpaper(wallpaperID, &status) && status == 1;
}

bool TalvoWallpaperNotification::requestChangeWallpaper(const std::string& wallpaperID, int* status) {
    // Cleared before the first return, so a refused id or a missing reply leaves 0 and not the
    // caller's old value.
    if (status) *status = 0;
    if (!TalvoUtils::isWallpaperID(wallpaperID)) {
        NSLog("requestChangeWallpaper: refused a wallpaper id that is not a number");
        return false;
    }
    sdk::traceLog("requestChangeWallpaper-AppTest[wallpaperId=%s]", wallpaperID.c_str());
    NSDictionary info;
    info[dMessageKeyWallpaperID] = NSValue(wallpaperID);
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed(dMessageCenterName);
    NSDictionary reply;
    std::string error;
    bool answered = center->sendMessageAndReceiveReplyName(dMessageChangeWallpaper, info, replyTimeout(), &reply,
                                                           &error);
    if (!answered) {
        NSLog("requestChangeWallpaper: no reply (%s)", error.c_str());
        return false;
    }
    auto it = reply.find("Status");
    // A reply without a status counts as 0, which is not a success, yet the method still returns
    // true because an answer came.
    const int answer = it != reply.end() ? static_cast<int>(it->second.integerValue()) : 0;
    if (status) *status = answer;
    // What a person wants to hear of a set: whether the home screen took it.
    if (answer == 1)
        NSLog("requestChangeWallpaper: wallpaper %s set; the home screen plays it", wallpaperID.c_str());
    else
        NSLog("requestChangeWallpaper: wallpaper %s was not taken: the home screen answered status %d",
              wallpaperID.c_str(), answer);
    return true;
}

}  // namespace talvopapers
