/*
 * Builds code objects whose bounds are the smallest upright rectangle around their corners.
 */
#include "AVFoundation/AVMetadataMachineReadableCodeObject.h"

#include <algorithm>

AVMetadataMachineReadableCodeObject* AVMetadataMachineReadableCodeObject::codeObjectWithTypeStringValueCornersTime(
    const std::string& type, const std::string& stringValue, const std::vector<CGPoint>& corners, double time) {
    CGRect bounds = CGRectZero;
    if (!corners.empty()) {
        // Starting from the first corner makes the order irrelevant: corners spanning x 0.2 to 0.6
        // and y 0.3 to 0.8 give a 0.4 by 0.5 box.
        CGFloat x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const CGPoint& p : corners) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        bounds = CGRectMake(x0, y0, x1 - x0, y1 - y0);
    }
    AVMetadataMachineReadableCodeObject* o =
        new AVMetadataMachineReadableCodeObject(type, stringValue, corners, bounds, time);
    o->autorelease();
    return o;
}
