// What an allocation with its free costs, in instructions, in the frames
// of three packages that allocate much, in the wallpaper view on the
// stepped clock:
//   - dictionary: each frame fills a dictionary of 300 keys and drops it;
//   - label: each frame sets a menu item's text anew (the text engine lays
//     it out and draws it into a picture);
//   - movie: a movie each of whose frames makes 3,000 objects and drops
//     those of the frame before.
// The program runs itself under callgrind (valgrind --tool=callgrind
// --instr-atstart=no), each shape's steady frames collected alone, then
// reads the dumps: every call into the C allocator's entry points (malloc,
// free, calloc, realloc, the aligned ones) from code outside them, and the
// instructions those calls took with all they called. A pair is an
// allocation with its free; its instructions are the calls' total over
// the number of pairs. The same shapes played in another build (another
// checkout's copy of this program) give the figure to set beside it.
// Without valgrind it says so and plays the shapes natively.
//
//   bench_allocation_pairs [frames]
#include "BenchDevice.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKSettings.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "UIKit/UIScreen.h"

#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The shapes

const char* const kEveryFrame = "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n";

struct Shape {
    const char* name;
    const char* id;
    std::string script;
};

std::vector<Shape> shapes() {
    return {
        {"dictionary", "7993",
         std::string(kEveryFrame) +
             "  local d = CCDictionary:create()\n"
             "  for i = 1, 300 do d:setObject(CCString:create(tostring(i)), 'key' .. i) end\n"
             "end, 0, false)\n"},
        {"label", "7994",
         "local item = CCMenuItemFont:create('0')\n"
         "local menu = CCMenu:create()\n"
         "menu:addChild(item)\n"
         "sceneControllerLayer():addChild(menu)\n"
         "local n = 0\n" +
             std::string(kEveryFrame) +
             "  n = n + 1\n"
             "  item:setString('frame ' .. n .. ' of the label')\n"
             "end, 0, false)\n"},
        {"movie", "7995",
         "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'movie.qjf'))\n"
         "sceneControllerLayer():addChild(node)\n"
         "node:setRepeat(true)\n"
         "node:runAction()\n"},
    };
}

// A movie of two frames at 60 a second, each of which makes 3,000 empty
// objects in a new array and drops the array of the frame before (the
// movie's collector frees them). Written by tools/swf-writer/timeline.py
// from this text, each frame's actions being:
//     push "keep", 0, "Array" / new / set_var / push "i", 0 / set_var
//   more:
//     push 0, "Object" / new / push 1, "keep" / get_var / push "push"
//     call_method / pop / push "i", "i" / get_var / inc / set_var
//     push "i" / get_var / push 3000 / lt_t / if more
const unsigned char kMovieOf3000Objects[] = {
    0x46, 0x57, 0x53, 0x08, 0x06, 0x01, 0x00, 0x00, 0x68, 0x00, 0x1f, 0x40, 0x00, 0x03, 0xe8, 0x00,
    0x00, 0x3c, 0x02, 0x00, 0x3f, 0x03, 0x70, 0x00, 0x00, 0x00, 0x96, 0x12, 0x00, 0x00, 0x6b, 0x65,
    0x65, 0x70, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41, 0x72, 0x72, 0x61, 0x79, 0x00, 0x40,
    0x1d, 0x96, 0x08, 0x00, 0x00, 0x69, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x1d, 0x96, 0x0d, 0x00,
    0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4f, 0x62, 0x6a, 0x65, 0x63, 0x74, 0x00, 0x40, 0x96, 0x0b,
    0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x00, 0x6b, 0x65, 0x65, 0x70, 0x00, 0x1c, 0x96, 0x06, 0x00,
    0x00, 0x70, 0x75, 0x73, 0x68, 0x00, 0x52, 0x17, 0x96, 0x06, 0x00, 0x00, 0x69, 0x00, 0x00, 0x69,
    0x00, 0x1c, 0x50, 0x1d, 0x96, 0x03, 0x00, 0x00, 0x69, 0x00, 0x1c, 0x96, 0x05, 0x00, 0x07, 0xb8,
    0x0b, 0x00, 0x00, 0x48, 0x9d, 0x02, 0x00, 0xb4, 0xff, 0x00, 0x40, 0x00, 0x3f, 0x03, 0x70, 0x00,
    0x00, 0x00, 0x96, 0x12, 0x00, 0x00, 0x6b, 0x65, 0x65, 0x70, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x41, 0x72, 0x72, 0x61, 0x79, 0x00, 0x40, 0x1d, 0x96, 0x08, 0x00, 0x00, 0x69, 0x00, 0x07,
    0x00, 0x00, 0x00, 0x00, 0x1d, 0x96, 0x0d, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4f, 0x62,
    0x6a, 0x65, 0x63, 0x74, 0x00, 0x40, 0x96, 0x0b, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x00, 0x6b,
    0x65, 0x65, 0x70, 0x00, 0x1c, 0x96, 0x06, 0x00, 0x00, 0x70, 0x75, 0x73, 0x68, 0x00, 0x52, 0x17,
    0x96, 0x06, 0x00, 0x00, 0x69, 0x00, 0x00, 0x69, 0x00, 0x1c, 0x50, 0x1d, 0x96, 0x03, 0x00, 0x00,
    0x69, 0x00, 0x1c, 0x96, 0x05, 0x00, 0x07, 0xb8, 0x0b, 0x00, 0x00, 0x48, 0x9d, 0x02, 0x00, 0xb4,
    0xff, 0x00, 0x40, 0x00, 0x00, 0x00,
};

std::string movieOf3000Objects() {
    return std::string(reinterpret_cast<const char*>(kMovieOf3000Objects), sizeof kMovieOf3000Objects);
}

// ---------------------------------------------------------------------------
// Playing them (the child under callgrind, or natively)

int g_presented = 0;

long show(TalvoWallpaperView* view, const std::string& id) {
    return view->handleClientCommandWithUserInfo("TalvoPaperMSG", NSDictionary{{"wallpaper-id", NSValue(id)}})["Status"]
        .integerValue();
}

void frames(int count) {
    const int until = g_presented + count;
    while (g_presented < until) NSRunLoop::mainRunLoop()->advanceBy(1.0 / 60);
}

int play(int count) {
    std::string why;
    if (!sdk::glAvailable(&why)) {
        std::printf("bench_allocation_pairs: no headless GL (%s)\n", why.c_str());
        return 0;
    }
    const std::string root = makeBenchDevice("allocationpairs");
    if (root.empty()) return 1;
    // Budgets no run under callgrind reaches.
    for (const char* key : {"lua.call_time_limit_ms", "lua.setup_time_limit_ms", "lua.frame_time_limit_ms",
                            "swfplayer.frame_time_limit_ms", "talvo.frame_cpu_limit_ms"})
        sdk::Settings::shared().setStringForKey("600000", key);
    const std::string packages = root + "/Documents/Talvo/";
    for (const Shape& shape : shapes())
        if (!scriptpackage::write(packages, shape.id, shape.script, std::string(shape.id) + "/bg.png.png")) return 1;
    // A package's files are found beside its picture.
    for (const Shape& shape : shapes()) {
        std::ifstream picture(packages + "4524/bg.qjb", std::ios::binary);
        std::stringstream bytes;
        bytes << picture.rdbuf();
        if (!scriptpackage::writeFile(packages + shape.id + "/bg.qjb", bytes.str())) return 1;
    }
    if (!scriptpackage::writeFile(packages + "7995/movie.qjf", movieOf3000Objects())) return 1;
    sdk::setPresentHook([](const sdk::PresentedFrame&) { ++g_presented; });
    TalvoWallpaperView* view = new TalvoWallpaperView();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    frames(30);
    for (const Shape& shape : shapes()) {
        if (show(view, shape.id) != 1) {
            std::printf("%s: package %s did not start\n", shape.name, shape.id);
            return 1;
        }
        frames(20);
        CALLGRIND_ZERO_STATS;
        CALLGRIND_START_INSTRUMENTATION;
        frames(count);
        CALLGRIND_STOP_INSTRUMENTATION;
        CALLGRIND_DUMP_STATS_AT(shape.name);
    }
    view->release();
    return 0;
}

// ---------------------------------------------------------------------------
// Reading the dumps

// The entry points, and what stands behind them in either build (the C
// library's own names, the count's helpers): a call from one of these to
// another is inside an allocation already.
bool isAllocator(std::string name) {
    const size_t quote = name.find('\'');  // callgrind's recursion suffix
    if (quote != std::string::npos) name.resize(quote);
    static const std::set<std::string> names = {
        "malloc",        "free",          "calloc",         "realloc",        "reallocarray",
        "memalign",      "aligned_alloc", "posix_memalign", "valloc",         "pvalloc",
        "cfree",         "__libc_malloc", "__libc_free",    "__libc_calloc",  "__libc_realloc",
        "__libc_memalign", "__libc_valloc", "__libc_pvalloc", "malloc_usable_size"};
    return names.count(name) != 0 || name.find("heapcount::") != std::string::npos;
}

bool isFree(std::string name) {
    const size_t quote = name.find('\'');
    if (quote != std::string::npos) name.resize(quote);
    return name == "free" || name == "cfree" || name == "__libc_free";
}

struct Figures {
    uint64_t allocations = 0, frees = 0, instructions = 0, total = 0;
};

// One dump: callgrind's name compression ("fn=(12) malloc", then "fn=(12)").
bool read(const std::string& path, std::string* trigger, Figures* out) {
    std::ifstream in(path);
    if (!in) return false;
    std::map<std::string, std::string> names;
    auto nameOf = [&names](const std::string& value) {
        if (value.empty() || value[0] != '(') return value;
        const size_t close = value.find(')');
        const std::string id = value.substr(0, close + 1);
        if (close + 1 < value.size()) names[id] = value.substr(close + 2);
        return names[id];
    };
    std::string line, caller, callee;
    bool nextIsCall = false;
    uint64_t calls = 0;
    while (std::getline(in, line)) {
        if (nextIsCall) {
            nextIsCall = false;
            std::istringstream costs(line);
            std::string position;
            uint64_t ir = 0;
            costs >> position >> ir;
            if (!isAllocator(caller) && isAllocator(callee)) {
                out->instructions += ir;
                (isFree(callee) ? out->frees : out->allocations) += calls;
            }
        } else if (line.compare(0, 3, "fn=") == 0) {
            caller = nameOf(line.substr(3));
        } else if (line.compare(0, 4, "cfn=") == 0) {
            callee = nameOf(line.substr(4));
        } else if (line.compare(0, 6, "calls=") == 0) {
            calls = std::strtoull(line.c_str() + 6, nullptr, 10);
            nextIsCall = true;
        } else if (line.compare(0, 7, "totals:") == 0 || line.compare(0, 8, "summary:") == 0) {
            out->total = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
        } else if (line.compare(0, 6, "desc: ") == 0 && line.find("Trigger:") != std::string::npos) {
            const size_t colon = line.rfind(": ");
            *trigger = colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return true;
}

int measure(const char* self, int count) {
    char folder[] = "/tmp/allocation-pairs-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("bench_allocation_pairs: a folder for the dumps");
        return 1;
    }
    const std::string out = std::string(folder) + "/pairs.out";
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const std::string outArg = "--callgrind-out-file=" + out;
        const std::string frameArg = std::to_string(count);
        execlp("valgrind", "valgrind", "--tool=callgrind", "--instr-atstart=no", outArg.c_str(), "-q", self,
               "--under-callgrind", frameArg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("bench_allocation_pairs: the run under callgrind failed (status %d)\n", status);
        return 1;
    }
    std::printf("%-12s %8s %12s %12s %14s %12s %10s\n", "shape", "frames", "allocations", "frees",
                "instructions", "a pair", "of frame");
    bool any = false;
    for (int dump = 1;; ++dump) {
        std::string trigger;
        Figures f;
        const std::string path = out + "." + std::to_string(dump);
        if (!read(path, &trigger, &f)) break;
        any = true;
        const double pairs = double(f.allocations + f.frees) / 2;
        std::printf("%-12s %8d %12llu %12llu %14llu %12.1f %9.1f%%\n", trigger.c_str(), count,
                    (unsigned long long)f.allocations, (unsigned long long)f.frees,
                    (unsigned long long)f.instructions, pairs > 0 ? double(f.instructions) / pairs : 0.0,
                    f.total ? 100.0 * double(f.instructions) / double(f.total) : 0.0);
        std::remove(path.c_str());
    }
    std::remove(out.c_str());
    rmdir(folder);
    if (!any) std::printf("bench_allocation_pairs: callgrind wrote no dump\n");
    return any ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--under-callgrind") == 0) {
        return play(argc > 2 ? std::max(1, std::atoi(argv[2])) : 10);
    }
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (RUNNING_ON_VALGRIND) return play(count);
    if (std::system("valgrind --version > /dev/null 2>&1") != 0) {
        std::printf("bench_allocation_pairs: no valgrind: the shapes play natively, no figure\n");
        return play(count);
    }
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::perror("bench_allocation_pairs: its own path");
        return 1;
    }
    self[length] = 0;
    return measure(self, count);
}
