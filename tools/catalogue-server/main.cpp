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

#include "Foundation/PackageContract.h"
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

// This is the one object the signal handler shares with main. A volatile sig_atomic_t can be
// written by a handler while ordinary code reads it.
volatile std::sig_atomic_t s_stop = 0;

// Only stores the flag, since very little is permitted inside a signal handler. Stopping the
// server and printing its log are left to main, which polls the flag.
void onSignal(int) { s_stop = 1; }


void usage(FILE* to) {
    std::fprintf(to,
                 "usage: catalogue-server --packages DIR [--client-text TEXT] [--settings-out FILE] "
                 "[--serve-seconds N]\n"
                 "       catalogue-server --write-archive local|ID PACKAGES OUT.zip\n"
                 "  --packages DIR       the packages served as the catalogue's items\n"
                 "  --client-text TEXT   the client text of the requests' signatures (default: the settings', which\n"
                 "                       hold the application's own)\n"
                 "  --settings-out FILE  write the settings that point the application at this server\n"
                 "  --serve-seconds N    serve for N seconds, then stop (default 600; SIGTERM or SIGINT stops\n"
                 "                       it sooner), then list the requests it answered\n"
                 "  --write-archive local|ID PACKAGES OUT.zip\n"
                 "                       write the application bundle's archive of the scripts (local) or of\n"
                 "                       package ID, read from the packages folder PACKAGES, to OUT.zip, and exit\n"
                 "  --help               this text\n"
                 "The settings (the client text, the limits) are read from the usual files and from the file\n"
                 "TALVO_SETTINGS names (docs/settings.md).\n");
}

// Returns the exit status, so main can report and leave in one statement. Status 2 means the
// arguments were not accepted; work that fails later gives 1.
int refuse(const std::string& why) {
    std::fprintf(stderr, "catalogue-server: %s\n", why.c_str());
    usage(stderr);
    return 2;
}

}  // namespace

// Arguments are handled from left to right. --help and --write-archive finish inside the loop, so
// neither needs --packages; serving starts only once the whole line has been accepted. A repeated
// option keeps its last value.
int main(int argc, char** argv) {
    std::string packages, clientText, settingsOut;
    double serveSeconds = 600;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Lists the options that take a value, so that one check further down covers them all and
        // their branches can use argv[++i] unchecked. A new option with a value must be added here
        // too.
        const bool valued = a == "--packages" || a == "--client-text" || a == "--settings-out" || a == "--serve-seconds";
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--write-archive") {
            // All three operands must exist: with the option at index 1 the last is argv[4], so
            // argc must be at least 5.
            if (i + 3 >= argc) return refuse("--write-archive needs local|ID, a packages folder and an output file");
            std::string what = argv[i + 1], folder = argv[i + 2], out = argv[i + 3];
            // An id is checked before it becomes part of a path; the word local is exempt because
            // it selects the scripts, not a package.
            const std::string problem = what == "local" ? "" : sdk::package::packageIdProblem(what);
            if (!problem.empty())
                return refuse("--write-archive wants local or a wallpaper id (" + problem + "), not '" + what + "'");
            // An archive without its configuration would install nothing.
            const std::string config = sdk::package::configPath(folder, what);
            struct stat st;
            // stat follows symbolic links, so a link to a regular file passes, while a directory
            // of that name does not.
            if (what != "local" && (stat(config.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
                std::fprintf(stderr, "catalogue-server: no package %s in %s (%s is missing)\n", what.c_str(),
                             folder.c_str(), config.c_str());
                return 1;
            }
            auto entries = what == "local" ? catalogueserver::scriptEntries(folder)
                                           : catalogueserver::packageEntries(folder, what);
            // The empty test comes first, so writeArchive is not called when there is nothing to
            // pack.
            if (entries.empty() || !catalogueserver::writeArchive(out, entries)) {
                std::fprintf(stderr, "catalogue-server: cannot write %s\n", out.c_str());
                return 1;
            }
            return 0;
        } else if (valued && i + 1 >= argc) {
            return refuse(a + " needs a value");
        } else if (a == "--packages") {
            packages = argv[++i];
        } else if (a == "--client-text") {
            clientText = argv[++i];
        } else if (a == "--settings-out") {
            settingsOut = argv[++i];
        } else if (a == "--serve-seconds") {
            const std::string v = argv[++i];
            char* end = nullptr;
            serveSeconds = std::strtod(v.c_str(), &end);
            // An end still at the start means no number was read, as with "abc" or an empty value;
            // a leftover character refuses "10s". The range is written as a negated test so that
            // "nan", for which both comparisons are false, is refused as well.
            if (end == v.c_str() || *end || !(serveSeconds > 0 && serveSeconds <= 86400))
                return refuse("--serve-seconds wants seconds above 0 and at most 86400, not '" + v + "'");
        } else {
            return refuse("unknown argument '" + a + "'");
        }
    }
    if (packages.empty()) return refuse("--packages is needed");
    // A folder named wrong would be served as an empty catalogue.
    struct stat folder;
    if (stat(packages.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return refuse("--packages: no folder " + packages);
    // Comes before the client text is looked up in the shared settings, so a refusal here ends the
    // program before any of them is used.
    if (sdk::Settings::refuseMissingNamedFiles("catalogue-server")) return 2;
    // The command line wins over the settings. The text may still be empty afterwards.
    if (clientText.empty()) clientText = sdk::Settings::shared().stringForKey("catalogue.client_text");
    catalogueserver::ServerOptions options;
    options.packagesFolder = packages;
    options.clientText = clientText;
    options.sayRefusals = true;
    catalogueserver::CatalogueServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "catalogue-server: cannot listen on loopback\n");
        return 1;
    }
    if (!settingsOut.empty()) {
        // What a client needs to reach this server instead of the maker's.
        sdk::Settings client;
        // Needs a started server, because the port is part of the value.
        client.setStringForKey(server.discoveryHostPattern(), "catalogue.discovery_host");
        client.setStringForKey("http://127.0.0.1:" + std::to_string(server.port()) + "/files",
                               "catalogue.staging_url");
        // Left out when empty, so that the client is not handed a blank value.
        if (!clientText.empty()) client.setStringForKey(clientText, "catalogue.client_text");
        if (!client.saveFile(settingsOut)) {
            std::fprintf(stderr, "catalogue-server: cannot write %s\n", settingsOut.c_str());
            return 1;
        }
    }
    // Printed after the settings file is saved, so a script that waits for this line can then read
    // the file.
    std::printf("catalogue-server: listening on 127.0.0.1:%d\n", server.port());
    // Standard output is usually block buffered when it goes to a pipe or file, so without the
    // flush the line could stay unseen while the server runs.
    std::fflush(stdout);
    // From here on both signals lead to the normal ending, with the log printed and status 0,
    // instead of killing the process. The loop wakes about every 100 ms to look at the flag.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Serves for a bounded time, then stops by itself.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(serveSeconds);
    while (!s_stop && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Stopped before the log is read, so the list is not taken while requests are still being
    // answered.
    server.stop();
    for (const std::string& line : server.requestLog()) std::printf("catalogue-server: %s\n", line.c_str());
    return 0;
}
