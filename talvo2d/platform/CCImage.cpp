#include "platform/CCImage.h"

#include "FileIO/AtomicWrite.h"
#include "Foundation/DataQuota.h"
#include "Foundation/PathPolicy.h"
#include "ImageIO/ImageCodec.h"
#include "TextDrawing/TextDrawing.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/PlatformServices.h"
#include "support/InputCheck.h"
#include "support/PackageMemory.h"

#include <climits>
#include <new>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

NS_CC_BEGIN

CCImage::CCImage()
    : m_nWidth(0), m_nHeight(0), m_nBitsPerComponent(0), m_pData(nullptr), m_bHasAlpha(false), m_bPreMulti(false) {}

CCImage::~CCImage() { CC_SAFE_DELETE_ARRAY(m_pData); }

void CCImage::adoptInfo(const tImageInfo& info) {
    CC_SAFE_DELETE_ARRAY(m_pData);
    m_nHeight = static_cast<unsigned short>(info.height);
    m_nWidth = static_cast<unsigned short>(info.width);
    m_nBitsPerComponent = info.bitsPerComponent;
    m_bHasAlpha = info.hasAlpha;
    m_bPreMulti = info.isPremultipliedAlpha;
    m_pData = info.data;
}

namespace {

// Why the last decode on this thread refused its data ("" when it did not
// say): a picture file refused is named with it.
thread_local std::string t_refusal;

// The decoder's reason as an author reads it: a side past the limit says
// that the picture is cut into smaller ones.
std::string refusalInWords(const std::string& reason) {
    if (reason.find(" has a side over ") == std::string::npos) return reason;
    return reason + " pixels (cut it into pictures of that side or less)";
}

}  // namespace

bool CCImage::initWithImageFile(const char* strPath, EImageFormat eImgFmt) {
    if (strPath == nullptr) return false;
    CCFileUtils* fu = CCFileUtils::sharedFileUtils();
    std::string fullPath = fu->fullPathForFilename(strPath);
    unsigned long size = 0;
    unsigned char* buffer = fu->getFileData(fullPath.c_str(), "rb", &size);
    bool ok = false;
    t_refusal.clear();
    if (buffer != nullptr && size > 0 && size <= static_cast<unsigned long>(INT_MAX)) {
        ok = initWithImageData(buffer, static_cast<int>(size), eImgFmt, 0, 0, 8);
        if (ok) m_filePath = fullPath;
    } else if (size == 0 && !fullPath.empty() && fu->isFileExist(fullPath)) {
        // An empty file is no picture, as a text under a picture's name is
        // none: refused and said, not drawn black.
        t_refusal = "the file is empty (0 bytes), not a picture";
    }
    // A picture that is there and readable but that the engine refuses
    // (not an image it reads, too large): the package that asked for it
    // does not play as meant, said with the script's line that asked.
    if (!ok && !t_refusal.empty()) {
        CCLog("talvo2d: CCImage: the picture %s is refused: %s", fullPath.c_str(), t_refusal.c_str());
        const std::string where = packageScriptPosition();
        platform::reportPlayingProblem((where.empty() ? "" : where + ": ") + "its picture " + fullPath +
                                       " is refused: " + refusalInWords(t_refusal));
    }
    delete[] buffer;
    return ok;
}

void CCImage::reportTooLargeForTextures(unsigned int maxSide) const {
    if (m_filePath.empty()) return;
    char size[96];
    std::snprintf(size, sizeof size, "it is %u x %u pixels, and a picture's side may be at most %u pixels",
                  unsigned(m_nWidth), unsigned(m_nHeight), maxSide);
    const std::string where = packageScriptPosition();
    platform::reportPlayingProblem((where.empty() ? "" : where + ": ") + "its picture " + m_filePath +
                                   " is refused: " + size + " (cut it into pictures of that side or less)");
}

bool CCImage::initWithImageFileThreadSafe(const char* fullpath, EImageFormat imageType) {
    if (fullpath == nullptr) return false;
    unsigned long size = 0;
    unsigned char* buffer = CCFileUtils::sharedFileUtils()->getFileData(fullpath, "rb", &size);
    bool ok = false;
    if (buffer != nullptr && size > 0 && size <= static_cast<unsigned long>(INT_MAX)) {
        ok = initWithImageData(buffer, static_cast<int>(size), imageType, 0, 0, 8);
    }
    delete[] buffer;
    return ok;
}

bool CCImage::initWithImageData(void* pData, int nDataLen, EImageFormat eFmt, int nWidth, int nHeight,
                                int nBitsPerComponent) {
    if (pData == nullptr || nDataLen <= 0) return false;
    if (eFmt == kFmtRawData) return _initWithRawData(pData, nDataLen, nWidth, nHeight, nBitsPerComponent);
    if (eFmt == kFmtWebp) return _initWithWebpData(pData, nDataLen);
    return _initWithPlatformData(pData, nDataLen);
}

namespace {

// The image's own copy of decoded pixels. Running out of memory is a
// refusal: this runs inside script calls, where an exception would
// reach the interpreter.
unsigned char* copyPixels(const sdk::DecodedImage& decoded) {
    unsigned char* data = new (std::nothrow) unsigned char[decoded.rgba.size()];
    if (data == nullptr) {
        CCLog("talvo2d: CCImage: image refused: out of memory for %dx%d pixels", decoded.width, decoded.height);
        return nullptr;
    }
    std::memcpy(data, decoded.rgba.data(), decoded.rgba.size());
    return data;
}

}  // namespace

bool CCImage::isSizeAllowed(unsigned int width, unsigned int height) {
    std::string reason;
    return sdk::imageSizeAllowed(width, height, kMaxSide, reason);
}

bool CCImage::_initWithRawData(void* pData, int nDatalen, int nWidth, int nHeight, int nBitsPerComponent) {
    if (nWidth <= 0 || nHeight <= 0 || nWidth > kMaxSide || nHeight > kMaxSide) return false;
    const size_t bytes = size_t(nWidth) * size_t(nHeight) * 4;
    // The caller's buffer must hold every pixel it claims.
    if (size_t(nDatalen) < bytes) return false;
    tImageInfo info;
    std::memset(&info, 0, sizeof info);
    info.width = unsigned(nWidth);
    info.height = unsigned(nHeight);
    info.bitsPerComponent = nBitsPerComponent;
    info.hasAlpha = true;
    info.isPremultipliedAlpha = false;
    info.data = new unsigned char[bytes];
    std::memcpy(info.data, pData, bytes);
    adoptInfo(info);
    return true;
}

bool CCImage::_initWithWebpData(void* pData, int nDataLen) {
    sdk::DecodedImage decoded;
    if (!sdk::decodeWebPStraight(static_cast<const uint8_t*>(pData), size_t(nDataLen), decoded)) return false;
    if (decoded.width > kMaxSide || decoded.height > kMaxSide) return false;
    tImageInfo info;
    std::memset(&info, 0, sizeof info);
    info.width = unsigned(decoded.width);
    info.height = unsigned(decoded.height);
    info.bitsPerComponent = 8;
    info.hasAlpha = true;
    info.isPremultipliedAlpha = false;
    info.data = copyPixels(decoded);
    if (info.data == nullptr) return false;
    adoptInfo(info);
    return true;
}

bool CCImage::_initWithPlatformData(void* pData, int nDataLen) {
    sdk::DecodedImage decoded;
    if (!sdk::decodeImage(static_cast<const uint8_t*>(pData), size_t(nDataLen), decoded, &t_refusal, kMaxSide)) {
        return false;
    }
    tImageInfo info;
    std::memset(&info, 0, sizeof info);
    info.width = unsigned(decoded.width);
    info.height = unsigned(decoded.height);
    info.bitsPerComponent = 8;
    // A source with alpha is drawn premultiplied; one without has its
    // fourth byte left at 255. Both report alpha.
    info.hasAlpha = true;
    info.isPremultipliedAlpha = decoded.hasAlpha;
    info.data = copyPixels(decoded);
    if (info.data == nullptr) return false;
    adoptInfo(info);
    return true;
}

bool CCImage::initWithString(const char* pText, int nWidth, int nHeight, ETextAlign eAlignMask,
                             const char* pFontName, int nSize) {
    return initWithStringShadowStroke(pText, nWidth, nHeight, eAlignMask, pFontName, nSize, 1, 1, 1, false, 0, 0,
                                      0, 0, false, 1, 1, 1, 1);
}

namespace {

// The family a font name stands for: its last path component without an
// extension ("fonts/Marker Felt.ttf" is "Marker Felt").
std::string bareFontName(const char* name) {
    std::string s = name ? name : "";
    size_t slash = s.rfind('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    size_t dot = s.rfind('.');
    if (dot != std::string::npos && dot > 0) s = s.substr(0, dot);
    return s;
}

// Pango lays a paragraph out whole, in one call no budget looks inside,
// at about a microsecond and a hundred bytes a character: ten megabytes of
// text would hold the main thread for twenty seconds before its size
// could be checked against the pixel limit. A screen of text at the
// smallest legible size holds a few thousand characters; a text of more
// than this many is refused before any layout.
const size_t kTextCharacterLimit = size_t(1) << 16;

size_t characterCount(const char* text) {
    size_t count = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if ((*p & 0xC0) != 0x80) ++count;
    return count;
}

bool renderText(const char* given, tImageInfo* info, CCImage::ETextAlign align, const char* fontName, int size) {
    if (given == nullptr || info == nullptr) return false;
    // The text engine takes UTF-8 only (and its library warns of anything
    // else at every call): a text that is not is drawn with each byte that
    // is not UTF-8 as the replacement character, and said once a place.
    std::string checked;
    const char* text = given;
    if (!sdk::isTextEngineText(given)) {
        warnAuthor("the text to draw is not UTF-8: each of its bytes that is not is drawn as the replacement "
                   "character (U+FFFD); give texts in UTF-8");
        checked = sdk::textEngineText(given);
        text = checked.c_str();
    }
    const size_t characters = characterCount(text);
    if (characters > kTextCharacterLimit) {
        warnAuthorFormat(
            "the text \"%s\" (%zu bytes) at %d pt is too large to lay out: %zu characters, over the "
            "limit of %zu; it is not drawn",
            textExcerpt(text).c_str(), std::strlen(text), size, characters, kTextCharacterLimit);
        return false;
    }
    sdk::Font font;
    if (!sdk::fontForName(bareFontName(fontName), size, font)) {
        font = sdk::systemFont(size);
        // A misspelt name ("Marker Feltt") draws in another font: said, with
        // the font that stands in.
        if (fontName && *fontName)
            warnAuthorFormat("the font \"%s\" is not found: the text is drawn in the system's font, %s",
                             textExcerpt(fontName).c_str(), font.family.c_str());
    }
    if (!font.valid()) return false;

    // Measure line by line within the constraint.
    const int boxW = int(info->width);
    const int boxH = int(info->height);
    const int limit = boxW > 0 ? boxW : 0;
    std::string all = text;
    int w = 0, h = 0;
    size_t start = 0;
    while (true) {
        // Each line is a layout of its own: many short lines cost as much
        // as a long one, and the caller's deadline is looked at between them.
        if (platform::callDeadlinePassed()) {
            CCLog("talvo2d: CCImage: text image refused: the package %s", platform::budgetCutWords().c_str());
            return false;
        }
        size_t nl = all.find('\n', start);
        std::string line = all.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        sdk::TextExtent e = sdk::measureParagraph(font, line, limit);
        w = std::max(w, e.width);
        h += e.height;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }

    int s = 0;
    if (boxH > h) {
        const int vertical = (int(align) >> 4) & 0x0F;
        if (vertical == 1) s = 0;
        else if (vertical == 3) s = (boxH - h) / 2;
        else s = boxH - h;
    }
    long W = (boxW > 0 && boxW > w) ? boxW : w;
    long H = (boxH > 0 && boxH > h) ? boxH : h;

    int px = 0, py = 0;
    if (info->hasStroke) px = py = int(std::ceil(info->strokeSize));
    if (info->hasShadow) {
        px = std::max(px, std::abs(int(info->shadowOffsetX)));
        py = std::max(py, std::abs(int(info->shadowOffsetY)));
    }
    W += px;
    H += py;
    // No pixels, or more than the image can hold or the pixel limit
    // allows (scripts choose the box): no drawing target.
    std::string reason;
    if (!sdk::imageSizeAllowed(W, H, CCImage::kMaxSide, reason)) {
        if (W > 0 && H > 0)
            warnAuthorFormat("the text \"%s\" (%zu bytes) at %d pt is too large to draw: its %s; it is not drawn",
                             textExcerpt(text).c_str(), std::strlen(text), size, reason.c_str());
        return false;
    }

    unsigned char* data = new (std::nothrow) unsigned char[size_t(W) * size_t(H) * 4];
    if (data == nullptr) {
        CCLog("talvo2d: CCImage: text image refused: out of memory for %ldx%ld pixels", W, H);
        return false;
    }
    std::memset(data, 0, size_t(W) * size_t(H) * 4);
    sdk::TextPaint paint;
    paint.fill[0] = info->tintColorR;
    paint.fill[1] = info->tintColorG;
    paint.fill[2] = info->tintColorB;
    const int horizontal = int(align) & 0x0F;
    paint.align = horizontal == 2 ? sdk::HAlign::Right : horizontal == 3 ? sdk::HAlign::Center : sdk::HAlign::Left;
    paint.stroke = info->hasStroke;
    paint.strokeColor[0] = info->strokeColorR;
    paint.strokeColor[1] = info->strokeColorG;
    paint.strokeColor[2] = info->strokeColorB;
    paint.strokeWidth = info->strokeSize;
    paint.shadow = info->hasShadow;
    paint.shadowDx = float(info->shadowOffsetX);
    paint.shadowDy = float(info->shadowOffsetY);
    paint.shadowBlur = info->shadowBlur;
    const float left = info->shadowOffsetX < 0 ? float(px) : 0.0f;
    const float top = info->shadowOffsetY > 0 ? float(s + py) : float(s);
    if (!sdk::drawText(data, int(W), int(H), left, top, float(W - px), float(H - py), font, all, paint)) {
        delete[] data;
        return false;
    }
    info->data = data;
    info->width = unsigned(W);
    info->height = unsigned(H);
    info->bitsPerComponent = 8;
    info->hasAlpha = true;
    info->isPremultipliedAlpha = true;
    return true;
}

}  // namespace

bool CCImage::initWithStringShadowStroke(const char* pText, int nWidth, int nHeight, ETextAlign eAlignMask,
                                         const char* pFontName, int nSize, float textTintR, float textTintG,
                                         float textTintB, bool shadow, float shadowOffsetX, float shadowOffsetY,
                                         float shadowOpacity, float shadowBlur, bool stroke, float strokeR,
                                         float strokeG, float strokeB, float strokeSize) {
    tImageInfo info;
    std::memset(&info, 0, sizeof info);
    info.width = unsigned(nWidth > 0 ? nWidth : 0);
    info.height = unsigned(nHeight > 0 ? nHeight : 0);
    info.hasShadow = shadow;
    info.shadowOffsetX = shadowOffsetX;
    info.shadowOffsetY = shadowOffsetY;
    info.shadowBlur = shadowBlur;
    info.shadowOpacity = shadowOpacity;
    info.hasStroke = stroke;
    info.strokeColorR = strokeR;
    info.strokeColorG = strokeG;
    info.strokeColorB = strokeB;
    info.strokeSize = strokeSize;
    info.tintColorR = textTintR;
    info.tintColorG = textTintG;
    info.tintColorB = textTintB;
    if (!renderText(pText, &info, eAlignMask, pFontName, nSize)) return false;
    adoptInfo(info);
    return true;
}

bool CCImage::saveToFile(const char* pszFilePath, bool bIsToRGB) {
    if (pszFilePath == nullptr || m_pData == nullptr || m_nWidth == 0 || m_nHeight == 0) return false;
    // Saved under the name the check resolved, so a link cannot take the
    // write elsewhere.
    const std::string path = sdk::writablePath(pszFilePath);
    if (path.empty()) {
        CCLog("talvo2d: CCImage: refused to save outside the writable folder: %s", pszFilePath);
        return false;
    }
    // The coders look at the caller's deadline as they go; a call already
    // out of time does not even start.
    if (platform::callDeadlinePassed()) {
        CCLog("talvo2d: CCImage: refused to save %s: the package %s", pszFilePath, platform::budgetCutWords().c_str());
        return false;
    }
    const bool png = path.find(".png") != std::string::npos;
    const bool keepAlpha = png && m_bHasAlpha && !bIsToRGB;
    std::vector<uint8_t> encoded;
    bool ok;
    if (keepAlpha) {
        ok = sdk::encodePNG(m_pData, m_nWidth, m_nHeight, 4, m_bPreMulti, encoded);
    } else {
        std::vector<uint8_t> rgb(size_t(m_nWidth) * m_nHeight * 3);
        for (size_t i = 0, n = size_t(m_nWidth) * m_nHeight; i < n; ++i) {
            rgb[3 * i] = m_pData[4 * i];
            rgb[3 * i + 1] = m_pData[4 * i + 1];
            rgb[3 * i + 2] = m_pData[4 * i + 2];
        }
        ok = png ? sdk::encodePNG(rgb.data(), m_nWidth, m_nHeight, 3, false, encoded)
                 : sdk::encodeJPEG(rgb.data(), m_nWidth, m_nHeight, 3, 100, encoded);
    }
    // The data folder has a quota on disk (refused with a log line).
    if (ok)
        ok = sdk::writeWritableFile(path, encoded.data(), encoded.size(), sdk::AtomicWriteOptions{}) ==
             sdk::WritableWrite::Written;
    if (!ok) CCLog("talvo2d: CCImage: could not save %s", pszFilePath);
    return ok;
}

NS_CC_END
