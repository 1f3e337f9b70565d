#ifndef SDK_SPRINGBOARDSERVICES_SPRINGBOARDSERVICES_H
#define SDK_SPRINGBOARDSERVICES_SPRINGBOARDSERVICES_H

#include <functional>
#include <string>
#include <vector>

// The home screen's private services as an application reaches them: it
// loads the framework by its path, looks the launch function up by name
// and calls it. Here the framework is this library, and a launch is
// recorded (and handed to the handler a host installs) instead of
// bringing another application to the front.
extern "C" {
// 0 when the launch was taken; non-zero for an empty identifier.
int SBSLaunchApplicationWithIdentifier(const char* identifier, bool suspended);
}

namespace sdk {

// The device path of the framework.
extern const char* const kSpringBoardServicesPath;
// The library that stands for a private framework's device path: this
// library's file for the SpringBoardServices path, "" for any other.
std::string privateFrameworkLibrary(const std::string& devicePath);

struct ApplicationLaunch {
    std::string identifier;
    bool suspended = false;
};
// The launches asked for so far, oldest first.
std::vector<ApplicationLaunch> launchedApplications();
void clearLaunchedApplications();
// Runs after each launch is recorded (on the caller's thread): the
// application host sends itself to the background, as the platform does
// when another application comes to the front. Empty: none.
void setApplicationLaunchHandler(std::function<void(const ApplicationLaunch&)> handler);

}  // namespace sdk

#endif
