#ifndef TALVO2D_COCOA_CCGEOMETRY_H
#define TALVO2D_COCOA_CCGEOMETRY_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCSize;

// A position in points, also used as a 2D vector. A plain value: no base
// class, copied freely, all arithmetic in single precision.
class CC_DLL CCPoint {
public:
    float x;
    float y;

    constexpr CCPoint() : x(0.0f), y(0.0f) {}
    constexpr CCPoint(float xx, float yy) : x(xx), y(yy) {}
    // Copies are plain member copies (the same as going through setPoint),
    // kept trivial so that arrays of points can be handed to GL and copied
    // as bytes.
    constexpr CCPoint(const CCPoint& other) = default;
    CCPoint(const CCSize& size);
    CCPoint& operator=(const CCPoint& other) = default;
    CCPoint& operator=(const CCSize& size);

    void setPoint(float xx, float yy);

    CCPoint operator+(const CCPoint& right) const;
    CCPoint operator-(const CCPoint& right) const;
    CCPoint operator-() const;
    CCPoint operator*(float a) const;
    // A zero divisor is a caller error: asserted in the plug-in's flavour,
    // carried out (infinite or NaN components) in the application's.
    CCPoint operator/(float a) const;

    // Both coordinates closer than FLT_EPSILON (strictly).
    bool equals(const CCPoint& target) const;
    // Both coordinates of target within [this - variance, this + variance].
    bool fuzzyEquals(const CCPoint& target, float variance) const;

    float getLength() const;
    float getLengthSq() const;
    float getDistance(const CCPoint& other) const;
    float getDistanceSq(const CCPoint& other) const;
    // Angle of the vector against the x axis, radians.
    float getAngle() const;
    // Signed angle from this vector to other; below FLT_EPSILON it is 0.
    float getAngle(const CCPoint& other) const;
    float dot(const CCPoint& other) const;
    float cross(const CCPoint& other) const;
    // Rotated 90 degrees counter-clockwise: (-y, x).
    CCPoint getPerp() const;
    // Rotated 90 degrees clockwise: (y, -x).
    CCPoint getRPerp() const;
    CCPoint project(const CCPoint& other) const;
    // Complex multiplication by other.
    CCPoint rotate(const CCPoint& other) const;
    // Multiplication by the conjugate of other.
    CCPoint unrotate(const CCPoint& other) const;
    // Unit vector; the zero vector gives (1, 0).
    CCPoint normalize() const;
    CCPoint lerp(const CCPoint& other, float alpha) const;
    CCPoint rotateByAngle(const CCPoint& pivot, float angle) const;

    static CCPoint forAngle(float a);
};

// A width and a height in points.
class CC_DLL CCSize {
public:
    float width;
    float height;

    constexpr CCSize() : width(0.0f), height(0.0f) {}
    constexpr CCSize(float w, float h) : width(w), height(h) {}
    constexpr CCSize(const CCSize& other) = default;
    CCSize(const CCPoint& point);
    CCSize& operator=(const CCSize& other) = default;
    CCSize& operator=(const CCPoint& point);

    void setSize(float w, float h);

    CCSize operator+(const CCSize& right) const;
    CCSize operator-(const CCSize& right) const;
    CCSize operator*(float a) const;
    CCSize operator/(float a) const;

    bool equals(const CCSize& target) const;
};

// An origin and a size, never normalised: a negative width or height is
// kept as given and the edge functions work on the raw numbers.
class CC_DLL CCRect {
public:
    CCPoint origin;
    CCSize size;

    constexpr CCRect() : origin(), size() {}
    constexpr CCRect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr CCRect(const CCRect& other) = default;
    CCRect& operator=(const CCRect& other) = default;

    void setRect(float x, float y, float w, float h);

    float getMinX() const;
    float getMidX() const;
    float getMaxX() const;
    float getMinY() const;
    float getMidY() const;
    float getMaxY() const;

    bool equals(const CCRect& rect) const;
    // All four edges belong to the rectangle.
    bool containsPoint(const CCPoint& point) const;
    // Rectangles that only touch along an edge or at a corner intersect.
    bool intersectsRect(const CCRect& rect) const;
};

// The zero values that readers return on failure.
extern const CCPoint CCPointZero;
extern const CCSize CCSizeZero;
extern const CCRect CCRectZero;

inline CCPoint CCPointMake(float x, float y) { return CCPoint(x, y); }
inline CCSize CCSizeMake(float width, float height) { return CCSize(width, height); }
inline CCRect CCRectMake(float x, float y, float width, float height) {
    return CCRect(x, y, width, height);
}

NS_CC_END

#endif
