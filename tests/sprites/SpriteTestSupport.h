#ifndef TESTS_SPRITES_SPRITETESTSUPPORT_H
#define TESTS_SPRITES_SPRITETESTSUPPORT_H

// The sprite and label tests draw into one offscreen target that lives
// as long as the test program (the engine's caches keep programs and
// textures made in its context), find their fixtures in data/, and
// compare frames with the golden pictures in golden/.

#include "EngineGL.h"
#include "Golden.h"
#include "Image.h"
#include "LogCapture.h"

#include <string>

namespace spritetest {

using talvotest::drawNode;
using talvotest::Image;
using talvotest::LogCapture;
using talvotest::readPng;
using talvotest::Rgba;
using talvotest::writePng;

// Makes the shared target width x height pixels (points = pixels, origin
// bottom left) with blending on; false when no GL is available.
bool startGL(int width, int height);
int viewWidth();
int viewHeight();

void clearTo(Rgba colour);
// The frame buffer, top row first.
Image readFrame();
// Pixel at GL coordinates (x from the left, y from the bottom).
Rgba pixelAt(int x, int y);

// Compares with golden/NAME; each channel may differ by tolerance, no
// pixel by more. On a mismatch the message says where the actual is.
bool matchesGolden(const Image& actual, const std::string& goldenName, int tolerance, std::string* message);

std::string dataPath(const std::string& name);
std::string tmpPath(const std::string& name);

}  // namespace spritetest

#endif
