// swf-dump [--settings FILE] [--verbose] MOVIE...
//
// Loads each movie with the player's reader and prints what it holds:
// header, characters, bitmaps (kind, size and a checksum of the decoded
// pixels), frame lists, labels, the ActionScript 3 block, and the log of
// the loading. The reader takes its scrambling key and import depth from
// the settings files (the shared ones, then --settings).
#include <cstring>
#include <cstdio>
#include <string>

#include "Foundation/SDKSettings.h"
#include "base/ref_counted.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "reader/swfplayer_dump.h"
#include "reader/swfplayer_reader_limits.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"

namespace {

tu_file* open_file(const char* path) { return new tu_file(std::fopen(path, "rb"), true); }

// What the player says before a movie is read (a setting it refuses) goes
// to standard error; each movie's own log is part of its dump.
void log_to_stderr(bool, const char* message) { std::fprintf(stderr, "swf-dump: %s", message); }

}  // namespace

int main(int argc, char** argv) {
    if (sdk::Settings::refuseMissingNamedFiles("swf-dump")) return 2;
    sdk::Settings settings;
    for (const std::string& path : sdk::Settings::sourceFiles()) settings.loadFile(path);
    int first = 1;
    bool verbose = false;
    auto usage = [](FILE* to) {
        std::fprintf(to,
                     "usage: swf-dump [--settings FILE] [--verbose] MOVIE...\n"
                     "  --settings FILE  a settings file read after the shared ones (the reader's key and depth)\n"
                     "  --verbose        also the reader's log of every tag\n"
                     "Exits 0 when every movie was read, 1 when one was refused, 2 on a bad argument.\n");
    };
    auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "swf-dump: %s\n", why.c_str());
        usage(stderr);
        return 2;
    };
    while (first < argc && argv[first][0] == '-') {
        const std::string a = argv[first];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--settings" && first + 1 < argc) {
            const std::string missing = sdk::Settings::missingNamedFile(argv[first + 1]);
            if (!missing.empty()) return refuse("--settings: " + missing);
            if (!settings.loadFile(argv[first + 1])) {
                std::fprintf(stderr, "swf-dump: can't read %s\n", argv[first + 1]);
                return 2;
            }
            first += 2;
        } else if (a == "--settings") {
            return refuse("--settings needs a value");
        } else if (a == "--verbose") {
            verbose = true;
            first++;
        } else if (a == "--") {
            first++;
            break;
        } else {
            return refuse("unknown option '" + a + "'");
        }
    }
    if (first >= argc) return refuse("no movie given");
    swfplayer::register_log_callback(log_to_stderr);
    swfplayer::apply_reader_settings([&](const char* key) { return settings.stringForKey(key); });
    swfplayer::register_file_opener_callback(open_file);
    swfplayer::set_verbose_parse(verbose);
    int refused = 0;
    for (int i = first; i < argc; i++) {
        swfplayer::gc_ptr<swfplayer::player> p = TU_GC_NEW(swfplayer::player, ());
        const char* name = std::strrchr(argv[i], '/');
        const std::string text = swfplayer::dump_movie(p.get(), argv[i], name ? name + 1 : argv[i]);
        std::fputs(text.c_str(), stdout);
        if (text.find("result: refused") != std::string::npos) refused++;
    }
    return refused ? 1 : 0;
}
