#ifndef SDK_EXITCODES_EXITCODES_H
#define SDK_EXITCODES_EXITCODES_H

// The exit codes of the project's programs (the home-screen host, the
// application, the picker, the tools' programs), each with its meaning,
// so that scripts and the home screen's user unit read every program
// alike. A signal that ends a program counts frames and the like as its
// last frame would, then exits with 128 + the signal's number (SIGTERM:
// 143). The home screen's user unit takes the list of codes that a restart
// cannot mend from this file (kNotMendedByARestart): keep that line one
// line.

namespace exitcode {

// It did what it was asked: the run played, and the package the device
// chose (and each one a scenario's message asked for) played as meant.
constexpr int kDone = 0;
// It failed: a package that does not play as meant or is not installed, a
// frame or a sound file it could not write, a wallpaper it could not make.
constexpr int kFailed = 1;
// A bad argument, option, scenario or settings file, named on standard
// error before anything runs.
constexpr int kBadArguments = 2;
// No GL, or no display for the window asked for: the screen the run needs
// is missing.
constexpr int kNoGL = 3;
// Another home screen holds the device root (its lock, or a server
// answering on one of its sockets), or another run builds in the same
// build folder.
constexpr int kAnotherHost = 4;
// The device root cannot be made or written to: a wallpaper would only
// play black and blame its package.
constexpr int kDeviceRoot = 5;
// A script call stayed inside one C function past the stuck-call limit:
// the process ended itself, as a phone's watchdog ends a home screen that
// stopped answering, with the crash marker naming the package in place.
constexpr int kStuckCall = 6;
// The home screen went over its memory bound (talvo.home_screen_memory_limit):
// it ended itself, with the crash marker naming the package in place.
constexpr int kMemoryBound = 7;

// The refusals a restart of the home screen cannot mend: the same start
// would be refused again. Every other end (a clean one, a failure, a crash,
// the watchdog's) is followed by a start.
constexpr int kNotMendedByARestart[] = {kBadArguments, kNoGL, kAnotherHost, kDeviceRoot};

}  // namespace exitcode

#endif
