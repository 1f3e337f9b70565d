#ifndef HOSTS_COMMON_FRAMESINK_H
#define HOSTS_COMMON_FRAMESINK_H

#include "HostOptions.h"

#include <chrono>
#include <vector>

namespace sdk {
class PresentedFrame;
}

namespace host {

class HostWindow;

// Where presented frames go: PNG files (--out, --every, --from), the
// window and its picture (--window, --window-shot), and the frame times.
// In real time the main run loop is stopped once --frames were presented.
class FrameSink {
public:
    // window may be null (no window).
    FrameSink(const Options& options, HostWindow* window);

    void present(const sdk::PresentedFrame& frame);

    int presented() const { return m_nPresented; }
    bool failed() const { return m_bFailed; }
    // Logs how many frames were presented, their mean time and how many
    // were written.
    void report() const;

private:
    const Options& m_options;
    HostWindow* m_pWindow;
    int m_nPresented = 0;
    int m_nWritten = 0;
    bool m_bFailed = false;
    std::vector<double> m_frameTimes;
    std::chrono::steady_clock::time_point m_last;
};

}  // namespace host

#endif
