#ifndef TALVO_CATALOGUE_TALVOWALLPAPERNOTIFICATION_H
#define TALVO_CATALOGUE_TALVOWALLPAPERNOTIFICATION_H

#include <string>

namespace talvopapers {

// Asks the running wallpaper plug-in to switch to a package at once, over
// the messaging centre "com.talvo". The send blocks until the plug-in has
// answered or the centre gives up; callers send from a worker.
class TalvoWallpaperNotification {
public:
    static TalvoWallpaperNotification* sharedInstance();

    // True when the plug-in answered that the package started (Status 1).
    bool changeWallpaperWithID(const std::string& wallpaperID);
    // Returns whether a reply came; its Status (0 without one) goes to
    // status when given.
    bool requestChangeWallpaper(const std::string& wallpaperID, int* status = nullptr);

    // How long a send waits for the reply, in seconds: the settings key
    // catalogue_settings::kMessageTimeout, else the message's own wait
    // (sdk::package::changeReplySeconds).
    static double replyTimeout();
};

}  // namespace talvopapers

#endif
