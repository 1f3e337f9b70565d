#ifndef HOSTS_COMMON_HOSTOPTIONS_H
#define HOSTS_COMMON_HOSTOPTIONS_H

#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>

#include "ExitCodes/ExitCodes.h"

namespace host {

// What a host program is asked to do on its command line.
struct Options {
    std::string outDir;
    std::string plugin;    // the wallpaper bundle
    std::string packages;  // packages copied into the device's packages root
    std::string wallpaperClass = "TalvoWallpaperView";
    std::string scenario;
    std::string windowShot;
    std::string audioOut;  // the WAV file the wallpaper's sound is written to
    std::string hooks;  // the hook libraries' folder; empty: none loaded
    int frames = 60;  // kUntilStopped: no count ends the run
    bool framesGiven = false;
    int every = 1;
    int from = 0;
    bool realTime = false;
    bool window = false;
    // A window when the session has a display that opens; otherwise a
    // dark screen (nothing drawn) unless frames are written or counted.
    bool windowOrDark = false;
    // With hooks: the home screen starts unlocked, as its owner unlocked it.
    bool unlocked = false;
    bool verbose = false;  // also the configuration and the scripts' sources in the log
    bool help = false;     // --help was asked for
    bool checkOnly = false;  // --check: the options are checked, nothing is played
    std::string error;     // why the command line was refused
};

// The frame count of a run on the real clock without --frames: one it
// never reaches (at 60 frames a second, 414 days), so that it goes on
// until it is stopped, as a home screen does.
constexpr int kUntilStopped = std::numeric_limits<int>::max();

// Reads the options; false on --help, or on one that is unknown, lacks
// its value or is out of range (options->error then names it).
// --device-root, --camera and --verbose take effect at once. A window runs in real
// time; on the real clock a run goes on until it is stopped (closed, a
// signal) unless --frames is given.
bool parseOptions(int argc, char** argv, Options* options);

// The options and the scenario language, to the stream given.
void printUsage(FILE* to = stderr);

// What a host ends with when parseOptions refused: the usage on standard
// output and 0 for --help; otherwise the refused argument on standard
// error, one line that says --help lists the options, and 2.
int refusedOptions(const Options& options);

// What every run needs before the bundle is loaded: the frames' folder and
// the folder of --audio-out's file (each made when missing),
// GL (exitcode::kNoGL when there is none), the clock, the settings and the
// project's packages. Returns the exit code to end with, or 0 to go on.
// A window with no display to show it on ends with the same code: the
// screen the run needs is missing.
int prepareRun(const Options& options);

// The device root a run cannot make or write to ends it before a frame:
// exitcode::kDeviceRoot, with the line that names the root and the reason, when
// the device root and its packages root cannot be made; else 0.
int refuseUnusableDeviceRoot();

// What --check answers once every check a run makes before its first
// frame passed: the line on standard output and 0.
int reportChecked(const Options& options);

// One home screen per device root: a second one would take the messaging
// sockets from the first, which would then play on unreached. A host that
// finds another one's socket answering names it:
// exitcode::kAnotherHost, with the line that says so, when another home screen
// holds the device root's home-screen lock or a server answers on the
// socket of one of centres on the current device root; else 0, and this
// process holds the lock from then on.
int refuseWhenServed(std::initializer_list<const char*> centres);

// The package the home screen shows first is the one the application
// chose (its id in the shared preferences), else the default one.
std::string chosenPackage();
// That id when its configuration is not in the packages root, else "".
std::string missingChosenPackage();

}  // namespace host

#endif
