#ifndef SDK_UIKIT_UIIMAGE_H
#define SDK_UIKIT_UIIMAGE_H

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

#include <string>

class CGImage;

// A decoded image. A file named "name@2x.ext" has scale 2 (its size in
// points is half its pixels), any other scale 1.
class UIImage : public NSObject {
public:
    // Autoreleased; null (and a log line) when the file cannot be read or
    // decoded (any format the image decoder knows, found from the content).
    static UIImage* imageWithContentsOfFile(const std::string& path);
    // A bundle image by name: "name@2x.png" when the screen's scale is 2
    // and it exists, else "name.png" (or the name as given when it has an
    // extension). Null (logged) when there is none.
    static UIImage* imageNamed(const std::string& name);
    // Decoded from bytes in memory (null and a log line when they are not
    // an image); scale 1 unless given.
    static UIImage* imageWithData(const std::string& bytes, CGFloat scale = 1);
    ~UIImage() override;

    ::CGImage* CGImage() const { return m_pImage; }
    CGSize size() const;
    CGFloat scale() const { return m_fScale; }
    // The bundle name an image was found by (imageNamed), "" otherwise.
    const std::string& name() const { return m_sName; }
    const char* className() const override { return "UIImage"; }

private:
    UIImage(::CGImage* image, CGFloat scale) : m_pImage(image), m_fScale(scale) {}
    ::CGImage* m_pImage;
    CGFloat m_fScale;
    std::string m_sName;
};

#endif
