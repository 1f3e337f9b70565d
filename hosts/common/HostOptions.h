#ifndef HOSTS_COMMON_HOSTOPTIONS_H
#define HOSTS_COMMON_HOSTOPTIONS_H

#include <string>

namespace host {

// What a host program is asked to do on its command line.
struct Options {
    std::string outDir;
    std::string plugin;    // the wallpaper bundle
    std::string packages;  // packages copied into the device's packages root
    std::string wallpaperClass = "TalvoWallpaperView";
    std::string scenario;
    std::string windowShot;
    std::string hooks;  // the hook libraries' folder; empty: none loaded
    int frames = 60;
    bool framesGiven = false;
    int every = 1;
    int from = 0;
    bool realTime = false;
    bool window = false;
};

// Reads the options; false on one that is unknown, lacks its value or is
// out of range. --device-root and --camera take effect at once. A window
// runs in real time, and until it is closed unless --frames is given.
bool parseOptions(int argc, char** argv, Options* options);

// The options and the scenario language, to standard error.
void printUsage();

// What every run needs before the bundle is loaded: the frames' folder,
// GL (kExitNoGL when there is none), the clock, the settings and the
// project's packages. Returns the exit code to end with, or 0 to go on.
constexpr int kExitNoGL = 3;
int prepareRun(const Options& options);

}  // namespace host

#endif
