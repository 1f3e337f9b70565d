// The local catalogue server as a program, for demonstrations and the
// end-to-end run: serves on loopback until its time is up, and writes the
// settings a client needs to reach it. Also writes the application
// bundle's archives from the project's packages.
//
//   catalogue-server --packages DIR [--client-text TEXT] [--settings-out FILE]
//                    [--serve-seconds N]
//   catalogue-server --write-archive local|ID PACKAGES OUT.zip
#include "ArchiveWriter.h"
#include "CatalogueServer.h"

#include "Foundation/SDKSettings.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

volatile std::sig_atomic_t s_stop = 0;

void onSignal(int) { s_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
    std::string packages, clientText, settingsOut;
    double serveSeconds = 600;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--write-archive" && i + 3 < argc) {
            std::string what = argv[i + 1], folder = argv[i + 2], out = argv[i + 3];
            auto entries = what == "local" ? catalogueserver::scriptEntries(folder)
                                           : catalogueserver::packageEntries(folder, what);
            if (entries.empty() || !catalogueserver::writeArchive(out, entries)) {
                std::fprintf(stderr, "catalogue-server: cannot write %s\n", out.c_str());
                return 1;
            }
            return 0;
        } else if (a == "--packages" && i + 1 < argc) {
            packages = argv[++i];
        } else if (a == "--client-text" && i + 1 < argc) {
            clientText = argv[++i];
        } else if (a == "--settings-out" && i + 1 < argc) {
            settingsOut = argv[++i];
        } else if (a == "--serve-seconds" && i + 1 < argc) {
            serveSeconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: catalogue-server --packages DIR [--client-text TEXT] [--settings-out FILE] "
                         "[--serve-seconds N]\n       catalogue-server --write-archive local|ID PACKAGES OUT.zip\n");
            return 2;
        }
    }
    if (packages.empty()) {
        std::fprintf(stderr, "catalogue-server: --packages is needed\n");
        return 2;
    }
    if (clientText.empty()) clientText = sdk::Settings::shared().stringForKey("catalogue.client_text");
    catalogueserver::ServerOptions options;
    options.packagesFolder = packages;
    options.clientText = clientText;
    catalogueserver::CatalogueServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "catalogue-server: cannot listen on loopback\n");
        return 1;
    }
    if (!settingsOut.empty()) {
        // What a client needs to reach this server instead of the maker's.
        sdk::Settings client;
        client.setStringForKey(server.discoveryHostPattern(), "catalogue.discovery_host");
        client.setStringForKey("http://127.0.0.1:" + std::to_string(server.port()) + "/files",
                               "catalogue.staging_url");
        if (!clientText.empty()) client.setStringForKey(clientText, "catalogue.client_text");
        if (!client.saveFile(settingsOut)) {
            std::fprintf(stderr, "catalogue-server: cannot write %s\n", settingsOut.c_str());
            return 1;
        }
    }
    std::printf("catalogue-server: listening on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Serves for a bounded time, then stops by itself.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(serveSeconds);
    while (!s_stop && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    for (const std::string& line : server.requestLog()) std::printf("catalogue-server: %s\n", line.c_str());
    return 0;
}
