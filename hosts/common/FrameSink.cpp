/*
 * Takes each presented frame through present(), which times it, writes the selected ones as PNG,
 * draws it in the window if there is one and counts it last, so that until then the count is the
 * zero-based index of the frame in hand. A failed PNG or window picture only marks the run as
 * failed; later frames are still handled. summary() turns the counters into text.
 */
#include "FrameSink.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "HostLog.h"
#include "ImageIO/SDKPNGWriter.h"
#include "ScreenWindow.h"

#include <cstdio>

namespace host {

// Keeps a reference to the options and the bare window pointer, so both must outlive the sink.
FrameSink::FrameSink(const Options& options, ScreenWindow* window)
    : m_options(options), m_pWindow(window), m_last(std::chrono::steady_clock::now()) {}

void FrameSink::present(const sdk::PresentedFrame& f) {
    auto now = std::chrono::steady_clock::now();
    // The first frame has no predecessor: N frames sum N - 1 gaps, the divisor summary() uses.
    if (m_nPresented > 0) m_frameGapsMs += std::chrono::duration<double, std::milli>(now - m_last).count();
    m_last = now;
    const Options& opt = m_options;
    // With from 5, every 3 and frames 10, frames 6 and 9 are written: multiples count from 0, not
    // from the first allowed frame.
    if (!opt.outDir.empty() && m_nPresented >= opt.from && m_nPresented < opt.frames && m_nPresented % opt.every == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", m_nPresented);
        if (writeOpaque(f, opt.outDir + name))
            ++m_nWritten;
        else
            m_bFailed = true;
    }
    if (m_pWindow) {
        // The count is not yet raised here, so with --frames 10 the picture is taken at index 9.
        const bool lastFrame = opt.framesGiven && m_nPresented + 1 == opt.frames;
        if (!showInWindow(f, lastFrame ? opt.windowShot : std::string())) m_bFailed = true;
    }
    // The increment stands left of the && so that frames are counted on the stepped clock too.
    if (++m_nPresented >= opt.frames && opt.realTime) NSRunLoop::mainRunLoop()->stop();
}

// The surface's alpha is what the scene's blending left there, not what
// the screen shows: the screen and the window draw the frame over black as
// if it were opaque, so the pictures a person opens are written that way.
bool FrameSink::writeOpaque(const sdk::PresentedFrame& f, const std::string& path) {
    std::vector<uint8_t> pixels = f.readPixels();
    if (pixels.empty()) {
        hostLog("cannot read the presented frame for %s", path.c_str());
        return false;
    }
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return sdk::writeRGBAPNG(path, f.width(), f.height(), pixels);
}

bool FrameSink::showInWindow(const sdk::PresentedFrame& f, const std::string& shotFile) {
    const std::vector<uint8_t> pixels = f.readPixels();
    if (pixels.empty() ||
        !m_pWindow->draw(pixels.data(), f.width(), f.height(), f.width() * 4, ScreenWindow::Pixels::RgbaBytes))
        return true;
    bool ok = true;
    if (!shotFile.empty()) {
        std::string why;
        if (m_pWindow->writeShot(shotFile, &why)) {
            hostLog("window picture written to %s", shotFile.c_str());
        } else {
            hostLog("cannot write the window picture to %s (%s)", shotFile.c_str(), why.c_str());
            ok = false;
        }
    }
    m_pWindow->present();
    return ok;
}

std::vector<std::string> FrameSink::summary() const {
    char line[256];
    if (m_nPresented > 1)
        std::snprintf(line, sizeof line, "%d frame(s) presented, %.3f ms per frame", m_nPresented,
                      m_frameGapsMs / static_cast<double>(m_nPresented - 1));
    else
        std::snprintf(line, sizeof line, "%d frame(s) presented", m_nPresented);
    std::vector<std::string> lines = {line};
    if (!m_options.outDir.empty())
        lines.push_back(std::to_string(m_nWritten) + " frame(s) written to " + m_options.outDir);
    return lines;
}

}  // namespace host
