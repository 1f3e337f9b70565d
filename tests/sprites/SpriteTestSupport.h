#ifndef TESTS_SPRITES_SPRITETESTSUPPORT_H
#define TESTS_SPRITES_SPRITETESTSUPPORT_H

// The sprite and label tests draw on the tests' GL stage, find their
// fixtures in data/, and compare frames with the golden pictures in
// golden/.

#include "GLStage.h"
#include "Golden.h"
#include "LogCapture.h"

#include <string>

namespace spritetest {

using talvotest::drawNode;
using talvotest::Image;
using talvotest::LogCapture;
using talvotest::readPng;
using talvotest::Rgba;
using talvotest::writePng;

// Opens the stage width x height pixels (points = pixels, origin bottom
// left) with blending on, data/ and the test tmp folder among the
// engine's roots; false when no GL is available.
bool startGL(int width, int height);
inline int viewWidth() { return talvotest::stageWidth(); }
inline int viewHeight() { return talvotest::stageHeight(); }

inline void clearTo(Rgba colour) { talvotest::clearStage(colour); }
// The frame buffer, top row first.
inline Image readFrame() { return talvotest::readStage(); }
// Pixel at GL coordinates (x from the left, y from the bottom).
inline Rgba pixelAt(int x, int y) { return talvotest::stagePixel(x, y); }

// Compares with golden/NAME; each channel may differ by tolerance, no
// pixel by more. On a mismatch the message says where the actual is.
bool matchesGolden(const Image& actual, const std::string& goldenName, int tolerance, std::string* message);

std::string dataPath(const std::string& name);
std::string tmpPath(const std::string& name);

}  // namespace spritetest

#endif
