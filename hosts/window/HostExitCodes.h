#ifndef HOSTS_WINDOW_HOSTEXITCODES_H
#define HOSTS_WINDOW_HOSTEXITCODES_H

// The exit codes that the programs showing the screen (the home-screen
// host and the application) share, so that scripts read both alike. Each
// program ends with 0 when it did what it was asked, 1 when it failed and
// 2 on a bad argument.

namespace host {

// No GL, or no display for the window asked for: the screen the run
// needs is missing.
constexpr int kExitNoGL = 3;
// Another home screen holds the device root (its lock, or a server
// answering on one of its sockets).
constexpr int kExitAnotherHost = 4;
// The device root cannot be made or written to: a wallpaper would only
// play black and blame its package.
constexpr int kExitDeviceRoot = 5;

}  // namespace host

#endif
