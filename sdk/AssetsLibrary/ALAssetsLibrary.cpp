/*
 * Saves a picture as a numbered PNG in an album folder under the device root. The static writer
 * does the whole job at once: it checks the image and album name, makes the folder, encodes the
 * pixels, then takes the first free number. The instance method runs that writer on the calling
 * thread, records the path on success, and leaves only the completion call to the main run loop.
 */
#include "AssetsLibrary/ALAssetsLibrary.h"

#include "FileIO/AtomicWrite.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKPaths.h"
#include "ImageIO/ImageCodec.h"
#include "QuartzCore/CGImage.h"
#include "UIKit/UIImage.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name becomes one path component: a slash would reach another folder, and a NUL would cut the
// path short once it is passed on as a C string.
bool isPlainFolderName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string ALAssetsLibrary::albumPath(const std::string& albumName) {
    return sdk::deviceRoot() + "/Media/DCIM/" + albumName;
}

// error must not be null, since each failure writes to it without a check.
std::string ALAssetsLibrary::writeImageToAlbum(UIImage* image, const std::string& albumName, std::string* error) {
    if (!image || !image->CGImage()) {
        *error = "no image";
        return "";
    }
    if (!isPlainFolderName(albumName)) {
        *error = "the album name is not a folder name";
        return "";
    }
    const std::string folder = albumPath(albumName);
    if (!sdk::createDirectories(folder)) {
        *error = "cannot make the album folder";
        return "";
    }
    const CGImage* cg = image->CGImage();
    std::vector<uint8_t> png;
    if (!sdk::encodePNG(cg->pixels().data(), cg->width(), cg->height(), 4, true, png)) {
        *error = "cannot encode the image";
        return "";
    }
    // The next number not taken; the platform numbers its pictures the same way.
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof(name), "/IMG_%04d.PNG", n);
        const std::string path = folder + name;
        if (exists(path)) continue;
        std::string why;
        if (!sdk::writeFileAtomically(path, png.data(), png.size(), true, &why)) {
            *error = "cannot write the picture: " + why;
            return "";
        }
        return path;
    }
    *error = "the album is full";
    return "";
}

void ALAssetsLibrary::saveImageToAlbumWithCompletionBlock(UIImage* image, const std::string& albumName,
                                                         SaveCompletion completion) {
    std::string error;
    std::string path = writeImageToAlbum(image, albumName, &error);
    if (!path.empty()) {
        // Set before the completion is queued, so the completion can already read the new path; a
        // failed save keeps the earlier one.
        m_sLastSaved = path;
        NSLog("ALAssetsLibrary: saved %s", path.c_str());
    } else {
        NSLog("ALAssetsLibrary: not saved: %s", error.c_str());
    }
    // The queued block uses this object after the method has returned, so it holds a reference
    // until the completion has run. The release comes last because it may free the object.
    retain();
    NSRunLoop::mainRunLoop()->performBlock([this, completion, error] {
        if (completion) completion(error);
        release();
    });
}
