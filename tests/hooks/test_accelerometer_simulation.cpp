#include "AccelerometerSimulation.h"
#include "Datagrams.h"
#include "LogCapture.h"

#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        {"A,1,1e999,0,0", nullptr},
        {"A,1e999,0,0,0", nullptr},
        {"A,1,0,-1e999,0", nullptr},
        {"A,1,0,0,9" + std::string(400, '9'), nullptr},
        {"A,1,1e-999,0,0", "1 0 0 0"},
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

// Values that do not read as finite numbers are refused with a log line;
// the line comes at the 1st, 2nd, 4th... refusal, so a flood of them
// cannot fill the log.
TEST(AccelerometerSimulation, NonFiniteSamplesAreRefusedWithACountedLine) {
    talvotest::LogCapture log;
    AccelerometerSimulation* sim = AccelerometerSimulation::createListening("off");
    Recorder r;
    sim->setDelegate(&r);
    for (int i = 0; i < 100; ++i) sim->processNotification("A,1,1e999,0,0");
    sim->processNotification("A,2,0.5,0,0");
    EXPECT_EQ(r.samples, std::vector<std::string>{"2 0.5 0 0"});
    EXPECT_EQ(sim->refusedSamples(), 100u);
    EXPECT_TRUE(log.contains("AccelerometerSimulation: refused a sample with a value that is not a finite number: "
                             "\"A,1,1e999,0,0\" (1 refused so far)"))
        << log.all();
    EXPECT_TRUE(log.contains("(64 refused so far)")) << log.all();
    EXPECT_FALSE(log.contains("(100 refused so far)")) << log.all();
    sim->setDelegate(nullptr);
    sim->release();
}

// While the delivery thread is busy, datagrams wait in a bounded queue:
// the oldest give way to the newest, each drop is counted, and the run
// loop holds one wake-up for the lot. Rows: a queue filled directly, and
// a flood of real datagrams.
TEST(AccelerometerSimulation, AFloodWaitsInABoundedQueue) {
    const size_t limit = AccelerometerSimulation::kQueueLimit;
    {
        talvotest::LogCapture log;
        AccelerometerSimulation* sim = AccelerometerSimulation::createListening("off");
        Recorder r;
        sim->setDelegate(&r);
        const size_t sent = limit * 4 + 7;
        for (size_t i = 0; i < sent; ++i) sim->queueDatagram("A," + std::to_string(i) + ",0,0,0");
        EXPECT_EQ(sim->queuedSamples(), limit);
        EXPECT_EQ(sim->droppedSamples(), sent - limit);
        EXPECT_TRUE(log.contains("AccelerometerSimulation: " + std::to_string(limit) +
                                 " samples wait; dropped the oldest (1 dropped so far)"))
            << log.all();
        runUntil(r, limit);
        ASSERT_EQ(r.samples.size(), limit);
        // The newest survive, in order.
        EXPECT_EQ(r.samples.front(), std::to_string(sent - limit) + " 0 0 0");
        EXPECT_EQ(r.samples.back(), std::to_string(sent - 1) + " 0 0 0");
        EXPECT_EQ(sim->queuedSamples(), 0u);
        sim->setDelegate(nullptr);
        sim->release();
    }
    {
        AccelerometerSimulation* sim = AccelerometerSimulation::createListening("127.0.0.1:0");
        ASSERT_TRUE(sim->isListening());
        Recorder r;
        sim->setDelegate(&r);
        // Far more than the queue holds, with the run loop not turning;
        // the receiving thread takes them as they come.
        const size_t sent = limit * 8;
        size_t peak = 0;
        for (size_t i = 0; i < sent; ++i) {
            sendDatagram(sim->boundPort(), "A," + std::to_string(i) + ",0,0,0");
            peak = std::max(peak, sim->queuedSamples());
        }
        // Then a closing sample, sent again until it arrives (the kernel
        // may drop datagrams of a flood before the thread reads them).
        const std::string last = "999999 1 1 1";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((r.samples.empty() || r.samples.back() != last) && std::chrono::steady_clock::now() < deadline) {
            sendDatagram(sim->boundPort(), "A,999999,1,1,1");
            NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 0.05);
        }
        ASSERT_FALSE(r.samples.empty());
        EXPECT_EQ(r.samples.back(), last);
        EXPECT_LE(peak, limit);
        EXPECT_GT(r.samples.size(), 1u);
        sim->setDelegate(nullptr);
        sim->release();
    }
}
