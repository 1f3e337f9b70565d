#ifndef SDK_ASSETSLIBRARY_ALASSETSLIBRARY_H
#define SDK_ASSETSLIBRARY_ALASSETSLIBRARY_H

#include "Foundation/NSObject.h"

#include <functional>
#include <string>

class UIImage;

// The photo library, as far as the application uses it: saving a picture
// into a named album, together with the album saver's one operation. The
// library lives in the device root: an album is the folder
// <device root>/Media/DCIM/<album>/, a saved picture a PNG file there
// named IMG_NNNN.PNG (the next free number), written whole under a
// temporary name and renamed into place.
class ALAssetsLibrary : public NSObject {
public:
    // "" on success, else what went wrong.
    using SaveCompletion = std::function<void(const std::string& error)>;

    // Saves the image into the album (made when missing) and calls the
    // completion on the main run loop, as the platform does. Album names
    // that are not one plain folder name (empty, ".", "..", with "/" or a
    // NUL) are refused with an error.
    void saveImageToAlbumWithCompletionBlock(UIImage* image, const std::string& albumName, SaveCompletion completion);

    // The album's folder, and the file the last successful save wrote.
    static std::string albumPath(const std::string& albumName);
    const std::string& lastSavedPath() const { return m_sLastSaved; }
    const char* className() const override { return "ALAssetsLibrary"; }

    // The save itself, at once: the written file's path, or "" and the error.
    static std::string writeImageToAlbum(UIImage* image, const std::string& albumName, std::string* error);

private:
    std::string m_sLastSaved;
};

#endif
