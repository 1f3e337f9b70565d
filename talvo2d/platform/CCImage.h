#ifndef TALVO2D_PLATFORM_CCIMAGE_H
#define TALVO2D_PLATFORM_CCIMAGE_H

#include "cocoa/CCObject.h"

#include <string>

NS_CC_BEGIN

// What the platform routines fill and the image copies from: size, flags
// and pixels for decoding; shadow, stroke and tint for text.
struct tImageInfo {
    unsigned int height;
    unsigned int width;
    int bitsPerComponent;
    bool hasAlpha;
    bool isPremultipliedAlpha;
    bool hasShadow;
    double shadowOffsetX;
    double shadowOffsetY;
    float shadowBlur;
    float shadowOpacity;
    bool hasStroke;
    float strokeColorR;
    float strokeColorG;
    float strokeColorB;
    float strokeSize;
    float tintColorR;
    float tintColorG;
    float tintColorB;
    unsigned char* data;
};

// A decoded image in memory: 8-bit RGBA rows from the top down, its size,
// and whether the colour bytes are premultiplied by alpha. Filled from a
// file, encoded bytes, raw pixels or rendered text.
class CC_DLL CCImage : public CCObject {
public:
    CCImage();
    ~CCImage() override;

    typedef enum : int {
        kFmtJpg = 0,
        kFmtPng,
        kFmtTiff,
        kFmtWebp,
        kFmtRawData,
        kFmtEtc,
        kFmtUnKnown
    } EImageFormat;

    typedef enum : int {
        kAlignCenter = 0x33,
        kAlignTop = 0x13,
        kAlignTopRight = 0x12,
        kAlignRight = 0x32,
        kAlignBottomRight = 0x22,
        kAlignBottom = 0x23,
        kAlignBottomLeft = 0x21,
        kAlignLeft = 0x31,
        kAlignTopLeft = 0x11,
    } ETextAlign;

    bool initWithImageFile(const char* strPath, EImageFormat imageType = kFmtPng);
    bool initWithImageFileThreadSafe(const char* fullpath, EImageFormat imageType = kFmtPng);
    bool initWithImageData(void* pData, int nDataLen, EImageFormat eFmt = kFmtUnKnown, int nWidth = 0,
                           int nHeight = 0, int nBitsPerComponent = 8);
    bool initWithString(const char* pText, int nWidth = 0, int nHeight = 0, ETextAlign eAlignMask = kAlignCenter,
                        const char* pFontName = nullptr, int nSize = 0);
    bool initWithStringShadowStroke(const char* pText, int nWidth = 0, int nHeight = 0,
                                    ETextAlign eAlignMask = kAlignCenter, const char* pFontName = nullptr,
                                    int nSize = 0, float textTintR = 1, float textTintG = 1, float textTintB = 1,
                                    bool shadow = false, float shadowOffsetX = 0.0, float shadowOffsetY = 0.0,
                                    float shadowOpacity = 0.0, float shadowBlur = 0.0, bool stroke = false,
                                    float strokeR = 1, float strokeG = 1, float strokeB = 1, float strokeSize = 1);

    unsigned char* getData() { return m_pData; }
    int getDataLen() { return m_nWidth * m_nHeight; }
    bool hasAlpha() { return m_bHasAlpha; }
    bool isPremultipliedAlpha() { return m_bPreMulti; }

    // Writes PNG (a path containing ".png") or JPEG into the writable
    // folder, atomically; returns whether the file was written.
    bool saveToFile(const char* pszFilePath, bool bIsToRGB = true);

    virtual unsigned short getWidth() const { return m_nWidth; }
    virtual unsigned short getHeight() const { return m_nHeight; }
    virtual int getBitsPerComponent() const { return m_nBitsPerComponent; }

    // Sides above this are refused: the size is held in 16 bits.
    static const int kMaxSide = 65535;
    // Whether an image of this many pixels may be made at all (the pixel
    // limit of the settings file); over it, false with a log line. Every
    // decoder checks it before allocating; textures read whole from
    // files check it too.
    static bool isSizeAllowed(unsigned int width, unsigned int height);

    // A picture read from a file whose side is past what a texture may
    // have (the device's largest, maxSide): said as its file's refusal,
    // with the script's line that asked for it, as another refused
    // picture is. Nothing for an image made otherwise.
    void reportTooLargeForTextures(unsigned int maxSide) const;

protected:
    bool _initWithRawData(void* pData, int nDatalen, int nWidth, int nHeight, int nBitsPerComponent);
    bool _initWithWebpData(void* pData, int nDataLen);
    bool _initWithPlatformData(void* pData, int nDataLen);
    void adoptInfo(const tImageInfo& info);

    unsigned short m_nWidth;
    unsigned short m_nHeight;
    int m_nBitsPerComponent;
    unsigned char* m_pData;
    bool m_bHasAlpha;
    bool m_bPreMulti;
    std::string m_filePath;  // the file it was read from, "" for none

private:
    CCImage(const CCImage&);
    CCImage& operator=(const CCImage&);
};

NS_CC_END

#endif
