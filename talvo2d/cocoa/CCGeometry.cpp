/*
 * Implements the point, size and rectangle arithmetic on plain float values; apart from the
 * setters and the converting assignments, operations leave their operands alone and return a
 * result. Vector work builds on a few primitives: lengths and angles come from dot and cross
 * products, and turning by an angle is a complex multiplication by a unit vector. Rectangle tests
 * go through the edge getters, so they share one reading of origin and size.
 */
#include "cocoa/CCGeometry.h"

#include <cfloat>
#include <cmath>

NS_CC_BEGIN

// Constant-initialised, so they hold their values before any dynamic
// initialiser of another file runs.
const CCPoint CCPointZero(0.0f, 0.0f);
const CCSize CCSizeZero(0.0f, 0.0f);
const CCRect CCRectZero(0.0f, 0.0f, 0.0f, 0.0f);

// ---- CCPoint

CCPoint::CCPoint(const CCSize& size) : x(size.width), y(size.height) {}

CCPoint& CCPoint::operator=(const CCSize& size) {
    setPoint(size.width, size.height);
    return *this;
}

void CCPoint::setPoint(float xx, float yy) {
    x = xx;
    y = yy;
}

CCPoint CCPoint::operator+(const CCPoint& right) const { return CCPoint(x + right.x, y + right.y); }
CCPoint CCPoint::operator-(const CCPoint& right) const { return CCPoint(x - right.x, y - right.y); }
CCPoint CCPoint::operator-() const { return CCPoint(-x, -y); }
CCPoint CCPoint::operator*(float a) const { return CCPoint(x * a, y * a); }

CCPoint CCPoint::operator/(float a) const {
    CCAssert(a != 0.0f, "CCPoint division by 0.");
    return CCPoint(x / a, y / a);
}

// The tolerance is absolute. From 1 upward neighbouring floats lie at least FLT_EPSILON apart, so
// there only identical coordinates pass. A NaN coordinate equals nothing.
bool CCPoint::equals(const CCPoint& target) const {
    return std::fabs(x - target.x) < FLT_EPSILON && std::fabs(y - target.y) < FLT_EPSILON;
}

bool CCPoint::fuzzyEquals(const CCPoint& b, float var) const {
    return x - var <= b.x && b.x <= x + var && y - var <= b.y && b.y <= y + var;
}

float CCPoint::getLength() const { return sqrtf(x * x + y * y); }
float CCPoint::getLengthSq() const { return dot(*this); }
float CCPoint::getDistance(const CCPoint& other) const { return (*this - other).getLength(); }
float CCPoint::getDistanceSq(const CCPoint& other) const { return (*this - other).getLengthSq(); }
float CCPoint::getAngle() const { return atan2f(y, x); }

// Cross and dot give the sine and cosine of the turn, so atan2f keeps its sign: (1, 0) to (0, 1)
// gives +pi/2, the reverse -pi/2. A zero vector counts as (1, 0).
float CCPoint::getAngle(const CCPoint& other) const {
    CCPoint a2 = normalize();
    CCPoint b2 = other.normalize();
    float angle = atan2f(a2.cross(b2), a2.dot(b2));
    if (std::fabs(angle) < FLT_EPSILON) return 0.0f;
    return angle;
}

float CCPoint::dot(const CCPoint& other) const { return x * other.x + y * other.y; }
float CCPoint::cross(const CCPoint& other) const { return x * other.y - y * other.x; }
CCPoint CCPoint::getPerp() const { return CCPoint(-y, x); }
CCPoint CCPoint::getRPerp() const { return CCPoint(y, -x); }

// Dividing by the squared length means other need not be a unit vector, only nonzero: (3, 4) onto
// (2, 0) is (2, 0) * 6 / 4 = (3, 0).
CCPoint CCPoint::project(const CCPoint& other) const {
    return other * (dot(other) / other.dot(other));
}

CCPoint CCPoint::rotate(const CCPoint& other) const {
    return CCPoint(x * other.x - y * other.y, x * other.y + y * other.x);
}

// Undoes rotate exactly in direction, but scales by the squared length of other: (1, 0) rotated by
// (0, 2) is (0, 2), and unrotating that gives (4, 0). Only a unit vector restores the length too.
CCPoint CCPoint::unrotate(const CCPoint& other) const {
    return CCPoint(x * other.x + y * other.y, y * other.x - x * other.y);
}

// The early return keeps a zero length away from the division, whose assert it would trip.
CCPoint CCPoint::normalize() const {
    float length = getLength();
    if (length == 0.0f) return CCPoint(1.0f, 0.0f);
    return *this / length;
}

// Alpha is not clamped: 1.5 from (0, 0) to (10, 0) gives (15, 0).
CCPoint CCPoint::lerp(const CCPoint& other, float alpha) const {
    return *this * (1.0f - alpha) + other * alpha;
}

// Turns the offset from the pivot, then moves it back: (2, 1) about (1, 1) by pi/2 has offset (1,
// 0), which becomes (0, 1), giving (1, 2) up to rounding.
CCPoint CCPoint::rotateByAngle(const CCPoint& pivot, float angle) const {
    return pivot + (*this - pivot).rotate(CCPoint::forAngle(angle));
}

CCPoint CCPoint::forAngle(float a) { return CCPoint(cosf(a), sinf(a)); }

// ---- CCSize

CCSize::CCSize(const CCPoint& point) : width(point.x), height(point.y) {}

CCSize& CCSize::operator=(const CCPoint& point) {
    setSize(point.x, point.y);
    return *this;
}

void CCSize::setSize(float w, float h) {
    width = w;
    height = h;
}

CCSize CCSize::operator+(const CCSize& right) const {
    return CCSize(width + right.width, height + right.height);
}

CCSize CCSize::operator-(const CCSize& right) const {
    return CCSize(width - right.width, height - right.height);
}

CCSize CCSize::operator*(float a) const { return CCSize(width * a, height * a); }

CCSize CCSize::operator/(float a) const {
    CCAssert(a != 0.0f, "CCSize division by 0.");
    return CCSize(width / a, height / a);
}

bool CCSize::equals(const CCSize& target) const {
    return std::fabs(width - target.width) < FLT_EPSILON &&
           std::fabs(height - target.height) < FLT_EPSILON;
}

// ---- CCRect

void CCRect::setRect(float x, float y, float w, float h) {
    origin.x = x;
    origin.y = y;
    size.width = w;
    size.height = h;
}

bool CCRect::equals(const CCRect& rect) const {
    return origin.equals(rect.origin) && size.equals(rect.size);
}

float CCRect::getMinX() const { return origin.x; }
float CCRect::getMaxX() const { return origin.x + size.width; }
// The midpoint is formed in double precision before it is narrowed.
float CCRect::getMidX() const { return (float)(origin.x + size.width / 2.0); }
float CCRect::getMinY() const { return origin.y; }
float CCRect::getMaxY() const { return origin.y + size.height; }
float CCRect::getMidY() const { return (float)(origin.y + size.height / 2.0); }

// With origin 0 and width -5 an x would have to be at least 0 and at most -5, so no point passes.
bool CCRect::containsPoint(const CCPoint& point) const {
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() &&
           point.y <= getMaxY();
}

// Looks for a gap on either axis and negates the answer. The strict comparisons let spans 0 to 10
// and 10 to 20 meet.
bool CCRect::intersectsRect(const CCRect& rect) const {
    return !(getMaxX() < rect.getMinX() || rect.getMaxX() < getMinX() ||
             getMaxY() < rect.getMinY() || rect.getMaxY() < getMinY());
}

NS_CC_END
