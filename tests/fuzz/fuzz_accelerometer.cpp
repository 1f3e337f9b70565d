// Accelerometer datagrams, from bytes: every input is cut into datagrams
// at its NUL bytes (each at most the 1024 bytes a datagram read keeps),
// queued as the receiving thread queues them, and delivered on the run
// loop to a delegate, as scripts receive samples. What reaches the
// delegate must be finite numbers; the queue never holds more than its
// bound, however many datagrams one input carries.
#include "AccelerometerSimulation.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

struct FiniteCheck : UIAccelerometerDelegate {
    void accelerometerDidAccelerate(UIAccelerometer*, UIAcceleration* a) override {
        if (!std::isfinite(a->timestamp()) || !std::isfinite(a->x()) || !std::isfinite(a->y()) ||
            !std::isfinite(a->z()))
            __builtin_trap();
    }
};

AccelerometerSimulation* g_sim = nullptr;
FiniteCheck g_check;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sdk::setLogSink([](const std::string&) {});
    // No socket: the datagrams come from the inputs.
    g_sim = AccelerometerSimulation::createListening("off");
    g_sim->setDelegate(&g_check);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (;;) {
        const size_t end = input.find('\0', start);
        const std::string datagram = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!datagram.empty()) g_sim->queueDatagram(datagram.substr(0, 1024));
        if (g_sim->queuedSamples() > AccelerometerSimulation::kQueueLimit) __builtin_trap();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    if (g_sim->queuedSamples() != 0) __builtin_trap();
    return 0;
}
