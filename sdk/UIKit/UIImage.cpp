/*
 * Builds images from files, bundle names or bytes in memory. imageNamed picks a path and passes it
 * to imageWithContentsOfFile; that and imageWithData decode to pixels, wrap them in a CGImage and
 * return an autoreleased UIImage that owns it. Failures give null, so a UIImage always has its
 * pixels.
 */
#include "UIKit/UIImage.h"

#include "Foundation/NSLog.h"
#include "ImageIO/ImageCodec.h"
#include "QuartzCore/CGImage.h"
#include "Foundation/NSBundle.h"
#include "UIKit/UIScreen.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {
// Larger files are refused before they are read: no image the system
// shows comes near it.
constexpr std::streamoff kMaxFileBytes = 64 << 20;
}

UIImage* UIImage::imageWithContentsOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        NSLog("UIImage: cannot read %s", path.c_str());
        return nullptr;
    }
    // The stream was opened at its end, so the position is the file's length; a failed query gives
    // -1 and is refused with the empty files.
    const std::streamoff length = in.tellg();
    if (length <= 0 || length > kMaxFileBytes) {
        NSLog("UIImage: %s is empty or too large", path.c_str());
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), length);
    sdk::DecodedImage decoded;
    std::string error;
    // A short read is caught first; the decoder is then not run and the logged error text is
    // empty.
    if (!in || !sdk::decodeImage(bytes.data(), bytes.size(), decoded, &error, 8192)) {
        NSLog("UIImage: cannot decode %s: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    ::CGImage* image = ::CGImage::createWithPremultipliedRGBA(decoded.width, decoded.height, std::move(decoded.rgba));
    if (!image) return nullptr;
    const size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = file.rfind('.');
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    const CGFloat scale = stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0 ? 2 : 1;
    UIImage* result = new UIImage(image, scale);
    result->autorelease();
    return result;
}

UIImage* UIImage::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    NSBundle* bundle = NSBundle::mainBundle();
    // A dot anywhere in the name counts as an extension, and such a name is looked up as given,
    // with no "@2x" variant tried.
    const bool hasExtension = name.find('.') != std::string::npos;
    std::string path;
    if (!hasExtension && UIScreen::mainScreen()->scale() >= 2) path = bundle->pathForResourceOfType(name + "@2x", "png");
    if (path.empty()) path = bundle->pathForResourceOfType(name, hasExtension ? "" : "png");
    if (path.empty()) {
        NSLog("UIImage: no image named %s in the bundle", name.c_str());
        return nullptr;
    }
    UIImage* image = imageWithContentsOfFile(path);
    if (image) image->m_sName = name;
    return image;
}

UIImage* UIImage::imageWithData(const std::string& bytes, CGFloat scale) {
    sdk::DecodedImage decoded;
    std::string error;
    if (bytes.empty() ||
        !sdk::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded, &error, 8192)) {
        NSLog("UIImage: cannot decode image data: %s", error.c_str());
        return nullptr;
    }
    ::CGImage* image = ::CGImage::createWithPremultipliedRGBA(decoded.width, decoded.height, std::move(decoded.rgba));
    if (!image) return nullptr;
    // A zero or negative scale becomes 1, as size() divides by it.
    UIImage* result = new UIImage(image, scale > 0 ? scale : 1);
    result->autorelease();
    return result;
}

// Gives up the reference taken over at construction. No null test is needed, because the factories
// return before constructing when there is no CGImage.
UIImage::~UIImage() { m_pImage->release(); }

CGSize UIImage::size() const { return CGSizeMake(m_pImage->width() / m_fScale, m_pImage->height() / m_fScale); }
