#ifndef HOSTS_COMMON_FRAMESINK_H
#define HOSTS_COMMON_FRAMESINK_H

#include "HostOptions.h"

#include <chrono>
#include <string>
#include <vector>

class ScreenWindow;
namespace sdk {
class PresentedFrame;
}

namespace host {

// Where presented frames go: PNG files (--out, --every, --from), the
// window and its picture (--window, --window-shot), and the frame times.
// In real time the main run loop is stopped once --frames were presented.
class FrameSink {
public:
    // window may be null (no window).
    FrameSink(const Options& options, ScreenWindow* window);

    void present(const sdk::PresentedFrame& frame);

    int presented() const { return m_nPresented; }
    bool failed() const { return m_bFailed; }
    // The run's summary, a line each: how many frames were presented and
    // their mean time, and how many were written.
    std::vector<std::string> summary() const;

private:
    // The frame as PNG with every pixel opaque, as the screen shows it.
    static bool writeOpaque(const sdk::PresentedFrame& frame, const std::string& path);
    // Shows the frame as it is, scaled to the window; with a shot file,
    // the window's own pixels are read back before they go to the screen
    // and written there as PNG (false when that fails).
    bool showInWindow(const sdk::PresentedFrame& frame, const std::string& shotFile);

    const Options& m_options;
    ScreenWindow* m_pWindow;
    int m_nPresented = 0;
    int m_nWritten = 0;
    bool m_bFailed = false;
    // The time between frames, summed from the second frame on: a home
    // screen runs for months, so nothing is kept per frame.
    double m_frameGapsMs = 0;
    std::chrono::steady_clock::time_point m_last;
};

}  // namespace host

#endif
