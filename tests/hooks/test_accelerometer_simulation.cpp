#include "AccelerometerSimulation.h"
#include "Datagrams.h"
#include "LogCapture.h"

#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using hookstest::sendDatagram;

namespace {

struct Recorder : UIAccelerometerDelegate {
    std::vector<std::string> samples;
    void accelerometerDidAccelerate(UIAccelerometer*, UIAcceleration* a) override {
        char text[128];
        std::snprintf(text, sizeof text, "%g %g %g %g", a->timestamp(), a->x(), a->y(), a->z());
        samples.push_back(text);
    }
};


// Turns this thread's run loop until the recorder holds n samples; the
// deadline only ends a test that would otherwise never finish.
void runUntil(const Recorder& r, size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (r.samples.size() < n && std::chrono::steady_clock::now() < deadline)
        NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 0.05);
}

}  // namespace

// A datagram's text becomes a sample (fields 1 to 4: timestamp, x, y,
// z, read the platform's way) or nothing.
TEST(AccelerometerSimulation, DatagramTextsAndTheirSamples) {
    AccelerometerSimulation* sim = AccelerometerSimulation::createListening("off");
    Recorder r;
    sim->setDelegate(&r);
    struct Case {
        std::string text;
        const char* sample;  // null: nothing delivered
    };
    const Case cases[] = {
        {"A,12.5,0.1,-0.2,0.98", "12.5 0.1 -0.2 0.98"},
        {"A,1,2,3,4,5,6", "1 2 3 4"},
        {"A,1,x,2,3", "1 0 2 3"},
        {"A,  7,+1.5e1,.5,-0", "7 15 0.5 -0"},
        {"A,3abc,2.,1e,0x10", "3 2 1 0"},
        {"A,nan,inf,1,1", "0 0 1 1"},
        {"1,2,3", nullptr},
        {"", nullptr},
        {"A,1,2,3", nullptr},
        {std::string("A,1,2,3,\xff"), nullptr},
        {std::string("A,1,\xc3\xa9,3,4"), "1 0 3 4"},
    };
    for (const Case& c : cases) {
        r.samples.clear();
        sim->processNotification(c.text);
        if (c.sample) {
            EXPECT_EQ(r.samples, std::vector<std::string>{c.sample}) << c.text;
        } else {
            EXPECT_TRUE(r.samples.empty()) << c.text;
        }
    }
    sim->setDelegate(nullptr);
    sim->processNotification("A,1,2,3,4");
    sim->release();
}

// Datagrams reach the delegate on the thread that made the simulator, in
// the order they arrived; a second simulator on the same port says so and
// idles, and the first goes on.
TEST(AccelerometerSimulation, DatagramsArriveInOrderAndASecondListenerIdles) {
    AccelerometerSimulation* sim = AccelerometerSimulation::createListening("127.0.0.1:0");
    ASSERT_TRUE(sim->isListening());
    const uint16_t port = sim->boundPort();
    Recorder r;
    sim->setDelegate(&r);
    {
        talvotest::LogCapture log;
        AccelerometerSimulation* second =
            AccelerometerSimulation::createListening("127.0.0.1:" + std::to_string(port));
        EXPECT_FALSE(second->isListening());
        EXPECT_TRUE(log.contains("AccelerometerSimulation: cannot listen on 127.0.0.1:" + std::to_string(port)))
            << log.all();
        second->release();
    }
    sendDatagram(port, "A,1,0.1,0.2,0.3");
    sendDatagram(port, "too,short");
    sendDatagram(port, "A,2,0.4,0.5,0.6");
    sendDatagram(port, std::string("A,3,1,1,1,") + std::string(2000, 'x'));
    runUntil(r, 3);
    EXPECT_EQ(r.samples, (std::vector<std::string>{"1 0.1 0.2 0.3", "2 0.4 0.5 0.6", "3 1 1 1"}));
    sim->release();
}

// Only the sender the settings name may send; others are refused once
// with a log line.
TEST(AccelerometerSimulation, SendersAreChecked) {
    talvotest::LogCapture log;
    AccelerometerSimulation* sim = AccelerometerSimulation::createListening("127.0.0.1:0", "127.0.0.2");
    ASSERT_TRUE(sim->isListening());
    Recorder r;
    sim->setDelegate(&r);
    sendDatagram(sim->boundPort(), "A,1,1,1,1", "127.0.0.1");
    sendDatagram(sim->boundPort(), "A,2,2,2,2", "127.0.0.2");
    runUntil(r, 1);
    EXPECT_EQ(r.samples, std::vector<std::string>{"2 2 2 2"});
    EXPECT_TRUE(log.contains("AccelerometerSimulation: datagrams from 127.0.0.1 refused")) << log.all();
    sim->release();
}
