#ifndef TESTS_SPRITES_SPRITETESTSUPPORT_H
#define TESTS_SPRITES_SPRITETESTSUPPORT_H

// Shared pieces of the sprite and label tests: a headless GL context with a
// pixel projection, frame read-back, PNG files and golden comparison.

#include <cstdint>
#include <string>
#include <vector>

namespace talvo2d {
class CCNode;
}

namespace spritetest {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;   // RGBA rows, top row first
    Rgba at(int x, int y) const;   // x from the left, y from the top
};

// Makes a headless GL ES 2 context (surfaceless EGL on Mesa) with a
// width x height framebuffer, points = pixels, origin bottom-left.
// Returns false when no GL is available.
bool startGL(int width, int height);
int viewWidth();
int viewHeight();

// Clears to the colour and draws the node (its visit()).
void clearTo(Rgba colour);
void drawNode(talvo2d::CCNode* node);

// The framebuffer, top row first.
Image readFrame();
// Pixel at GL coordinates (x from the left, y from the bottom).
Rgba pixelAt(int x, int y);

bool readPng(const std::string& path, Image* out);
bool writePng(const std::string& path, const Image& image);

// Compares with the golden PNG; each channel may differ by tolerance. On a
// mismatch (or a missing golden) the actual image is written beside the
// test tmp dir and the message says where. TALVO_UPDATE_GOLDEN=1 rewrites
// the golden instead.
bool matchesGolden(const Image& actual, const std::string& goldenName, int tolerance, std::string* message);

std::string dataPath(const std::string& name);
std::string tmpPath(const std::string& name);

}  // namespace spritetest

#include <functional>

namespace spritetest {

// Collects the engine's log lines while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return m_lines; }
    // Number of lines that contain the text.
    int count(const std::string& text) const;
    void clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
    std::function<void(const std::string&)> m_previous;
};

}  // namespace spritetest

#endif
