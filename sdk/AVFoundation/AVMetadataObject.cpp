/*
 * Defines the type names and makes plain metadata objects, which callers must retain to keep
 * beyond the autorelease.
 */
#include "AVFoundation/AVMetadataObject.h"

const char* const AVMetadataObjectTypeQRCode = "org.iso.QRCode";
const char* const AVMetadataObjectTypeFace = "face";

AVMetadataObject* AVMetadataObject::objectWithTypeBoundsTime(const std::string& type, const CGRect& bounds,
                                                             double time) {
    AVMetadataObject* o = new AVMetadataObject(type, bounds, time);
    o->autorelease();
    return o;
}
