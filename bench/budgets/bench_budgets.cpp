// Prints what the content budgets cost: the bounded property-list check
// beside the parse it guards, the image size check beside a decode, the
// time to refuse each hostile input, and a message's round trip through
// the non-blocking server with a silent client connected.
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "ImageIO/ImageCodec.h"
#include "Foundation/PlistPrecheck.h"
#include "Foundation/PropertyList.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Reads the whole file as raw bytes. A path that cannot be opened gives an empty vector rather
// than an error, and the caller would then time a zero-length buffer.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Microseconds per call, over at least a quarter of a second.
double perCall(const std::function<void()>& f) {
    using clock = std::chrono::steady_clock;
    // The body runs before the first test of the time, so n is at least 1 and the division below
    // is sound. A call slower than a quarter of a second is measured once; 1000 calls in 0.25 s
    // come out as 250 us. Each pass also reads the clock, and that small cost is part of the
    // figure.
    long n = 0;
    const auto start = clock::now();
    double elapsed = 0;
    do {
        f();
        ++n;
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    } while (elapsed < 0.25);
    return elapsed * 1e6 / double(n);
}

// Every entry has its own key and a three-element array, so the text grows linearly with the count
// and mixes strings, integers and reals.
std::string bigPlist(int entries) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    for (int i = 0; i < entries; ++i)
        xml += "<key>k" + std::to_string(i) + "</key><array><string>value " + std::to_string(i) +
               "</string><integer>" + std::to_string(i) + "</integer><real>0.5</real></array>";
    return xml + "</dict></plist>\n";
}

}  // namespace

int main() {
    // The sink drops its text, which keeps log lines from the parser and the server out of the
    // printed table.
    sdk::setLogSink([](const std::string&) {});
    const std::string data = std::string(TALVO_SOURCE_DIR) + "/tests/resources/data/";

    std::printf("property lists (us per call)\n");
    for (int entries : {10, 1000, 20000}) {
        const std::string xml = bigPlist(entries);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(xml.data());
        std::string why;
        const double check = perCall([&] { sdk::plistSafeForParser(p, xml.size(), &why); });
        sdk::PlistValue v;
        const double parse = perCall([&] { sdk::parsePropertyList(p, xml.size(), v); });
        // The parse time already contains the check, so the percentage is a share of the whole: a
        // check of 10 us within a parse of 200 us prints 5.0 %.
        std::printf("  XML %7zu bytes: check %9.1f, parse incl. check %10.1f (check %.1f %%)\n", xml.size(), check,
                    parse, 100.0 * check / parse);
    }
    for (const char* name : {"plist/values.bin.plist", "hostile/sound.bplist"}) {
        const std::vector<uint8_t> b = readFile(data + name);
        std::string why;
        const double check = perCall([&] { sdk::plistSafeForParser(b.data(), b.size(), &why); });
        sdk::PlistValue v;
        const double parse = perCall([&] { sdk::parsePropertyList(b.data(), b.size(), v); });
        std::printf("  binary %-24s: check %6.2f, parse incl. check %8.2f\n", name, check, parse);
    }
    // The return value is dropped here, so the figure is simply the time until the call comes
    // back.
    for (const char* name : {"hostile/nul-string.plist", "hostile/cycle.bplist", "hostile/shared-2e64.bplist"}) {
        const std::vector<uint8_t> b = readFile(data + name);
        sdk::PlistValue v;
        std::printf("  refusing %-28s %8.2f\n", name, perCall([&] { sdk::parsePropertyList(b.data(), b.size(), v); }));
    }

    std::printf("images (us per call)\n");
    for (const char* name : {"images/folder-templates.png", "images/thin-white-stripe.jpg", "images/logo64.gif"}) {
        const std::vector<uint8_t> b = readFile(data + name);
        sdk::DecodedImage image;
        std::string error;
        // The check is given fixed numbers instead of the file's own size and touches no image
        // data, so its figure should hardly vary from one image to the next.
        const double check = perCall([] {
            std::string e;
            sdk::imageSizeAllowed(1024, 1024, 65535, e);
        });
        std::printf("  decode %-30s %9.1f (size check %.3f)\n", name,
                    perCall([&] { sdk::decodeImage(b.data(), b.size(), image, &error); }), check);
    }
    for (const char* name : {"hostile/bomb-65535.png", "hostile/bomb-65535.jpg", "hostile/bomb-65535.gif",
                             "hostile/bomb-65535.bmp", "hostile/bomb-65535.tif", "hostile/bomb-16384.webp",
                             "hostile/valid-16000.png"}) {
        const std::vector<uint8_t> b = readFile(data + name);
        sdk::DecodedImage image;
        std::string error;
        std::printf("  refusing %-28s %9.1f\n", name,
                    perCall([&] { sdk::decodeImage(b.data(), b.size(), image, &error); }));
    }

    // A message round trip while a silent client holds a connection: the
    // loop that serves is the one that would draw.
    char dir[] = "/tmp/bench-budgets-XXXXXX";
    // mkdtemp writes the final name into its argument, which is why dir is a writable array and
    // not a pointer to a literal.
    if (!mkdtemp(dir)) return 1;
    sdk::setDeviceRoot(dir);
    CPDistributedMessagingCenter::clientTimeout().set(60000);
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed("com.talvo.bench");
    // Messages are served by this thread, and only while its run loop turns. That is why the
    // sender below has a thread of its own.
    center->runServerOnCurrentThread();
    center->registerForMessageNameTargetSelector("Ping", [](const std::string&, const NSDictionary&) {
        NSDictionary r;
        r["Status"] = NSValue::numberWithInteger(1);
        return r;
    });
    const std::string path = center->socketPath();
    const size_t slash = path.rfind('/');
    // A socket address has room for only about a hundred characters of path, which a deep folder
    // can exceed. Naming the folder by its descriptor keeps it short: with descriptor 5,
    // "/a/long/folder/x" becomes "/proc/self/fd/5/x". The descriptor must stay open until connect
    // has resolved that path.
    const int folder = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    const std::string name = "/proc/self/fd/" + std::to_string(folder) + path.substr(slash);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", name.c_str());
    const int silent = socket(AF_UNIX, SOCK_STREAM, 0);
    // A local stream connect finishes once it is queued at a listening socket, so it need not wait
    // for this thread to accept it. Nothing is ever written to the socket, and it stays open until
    // the figures are printed.
    connect(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // Both counters are written by the client thread and read by this one, hence the atomics.
    std::atomic<bool> done{false};
    std::atomic<long> answered{0};
    std::vector<double> pass;
    std::thread client([&] {
        for (int i = 0; i < 200; ++i) {
            NSDictionary reply;
            // A send that fails is not counted and the loop goes on, so failures show as fewer
            // than 200 answered.
            if (center->sendMessageAndReceiveReplyName("Ping", NSDictionary(), 5.0, &reply)) ++answered;
        }
        done = true;
    });
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    const auto start = std::chrono::steady_clock::now();
    double longest = 0;
    // Each pass has a deadline 1 ms ahead, so done is looked at often. A pass that merely waits
    // can therefore read about 1 ms; a much longer one means that something held the loop.
    while (!done) {
        const auto a = std::chrono::steady_clock::now();
        loop->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 0.001);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
        if (ms > longest) longest = ms;
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Joining before the loop above would leave the client waiting for replies that this thread
    // was no longer serving.
    client.join();
    // The mean divides by all 200 sends, answered or not: 0.05 s in total prints 250 us.
    std::printf("messages: %ld of 200 answered with a silent client connected, %.1f us per round trip, "
                "longest loop pass %.2f ms\n",
                answered.load(), total * 1e6 / 200.0, longest);
    close(silent);
    close(folder);
    CPDistributedMessagingCenter::purgeCenters();
    std::system((std::string("rm -rf '") + dir + "'").c_str());
    return 0;
}
