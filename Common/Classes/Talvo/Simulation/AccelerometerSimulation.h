#ifndef TALVO_SIMULATION_ACCELEROMETERSIMULATION_H
#define TALVO_SIMULATION_ACCELEROMETERSIMULATION_H

#include "UIKit/UIAccelerometer.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class NSRunLoop;
class UIAccelerationSimulation;

// The application's accelerometer: samples come from UDP datagrams
// ("name,timestamp,x,y,z[,...]", up to 1024 bytes of UTF-8) instead of a
// sensor. A receiving thread reads them and queues their text under a
// lock; the thread that made the simulator (the main thread) is woken
// through its run loop and parses and delivers them there, in order of
// arrival, one sample object refilled for each.
//
// Where it listens is the setting "accelerometer.simulation_address":
// "127.0.0.1:10552" by default, another address (0.0.0.0 for every
// interface) widens it, "off" turns it off. Datagrams are taken only from
// loopback senders, unless "accelerometer.simulation_sender" names the one
// IPv4 address to take them from, or says "any". A socket that cannot be made or bound is logged
// and the simulator idles: no thread, no samples.
//
// A flood while the main thread is busy must not grow the process: at
// most kQueueLimit datagrams wait, the oldest giving way to the newest
// (counted), and one wake-up at most is posted to the run loop at a time.
// A sample with a value that does not read as a finite number is refused.
class AccelerometerSimulation : public UIAccelerometer {
public:
    // The process's one simulator, made (under a lock) on the first call
    // on the calling thread, which becomes its delivery thread; never freed.
    static AccelerometerSimulation* getAccelerometer();
    // What the application's "Simulation" category does at launch: from
    // then on the shared accelerometer is the simulator, made (and its
    // socket bound) on the first ask, on the asking thread.
    static void installAsSharedAccelerometer();

    // A simulator of its own on an address "host:port" (port 0: any), for
    // tests; it stops its thread and closes its socket when freed.
    static AccelerometerSimulation* createListening(const std::string& address, const std::string& sender = "");

    static const size_t kQueueLimit = 256;

    ~AccelerometerSimulation() override;

    bool isListening() const { return udpSocket >= 0; }
    // The port bound, or 0.
    uint16_t boundPort() const { return m_boundPort; }

    // On the delivery thread: parses one datagram's text and hands the
    // sample to the delegate; text that is not a sample is dropped.
    void processNotification(const std::string& text);
    // What the receiving thread does with an accepted datagram's text:
    // queues it (dropping the oldest when kQueueLimit wait) and wakes the
    // delivery thread. Any thread.
    void queueDatagram(const std::string& text);

    // Datagrams dropped from a full queue, and samples refused for a
    // value that is not finite, since the simulator was made.
    uint64_t droppedSamples() const;
    uint64_t refusedSamples() const { return m_refused; }
    size_t queuedSamples() const;

    const char* className() const override { return "AccelerometerSimulation"; }

private:
    AccelerometerSimulation();
    AccelerometerSimulation* initialize(const std::string& address, const std::string& sender);
    void setUpThreadingSupport();
    void threadLoop();
    void handleMachMessage();

    // Shared with the receiving thread and the posted wake-ups, which may
    // outlive a test's simulator.
    struct Queue {
        std::mutex notificationLock;
        std::deque<std::string> notifications;
        uint64_t dropped = 0;
        bool wakePosted = false;
        AccelerometerSimulation* owner = nullptr;  // null once it is gone
    };

    int udpSocket = -1;
    int m_stopPipe[2] = {-1, -1};
    std::thread thread;
    bool isExiting = false;
    UIAccelerationSimulation* accObject = nullptr;
    std::shared_ptr<Queue> m_queue;
    std::thread::id notificationThread;
    NSRunLoop* notificationPort = nullptr;
    uint32_t m_allowedSender = 0;  // network order; 0: loopback senders
    bool m_anySender = false;
    uint16_t m_boundPort = 0;
    uint64_t m_refused = 0;  // delivery thread only
};

#endif
