#ifndef HOSTS_COMMON_MESSAGECLIENT_H
#define HOSTS_COMMON_MESSAGECLIENT_H

#include <string>

namespace host {

// The catalogue application's change-wallpaper message for package id.
// It goes out through the client side of the messaging centre on a thread
// of its own, over the socket, as it would from the other process; this
// thread meanwhile serves it on the main run loop. The clock does not move
// while the message is on its way, so the frames stay where they were.
// Logs the reply's status ("message for ID answered, Status S") or why
// nothing was delivered. It waits minutes for the reply, not the
// application's few seconds: a scenario is a test's road, and a loaded
// machine's stop and start may take longer than a device's.
void sendChangeWallpaperMessage(const std::string& id);

}  // namespace host

#endif
