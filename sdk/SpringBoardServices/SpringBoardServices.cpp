/*
 * Keeps a process-wide list of requested launches and passes each one to a single replaceable
 * handler. One mutex guards both the list and the handler.
 */
#include "SpringBoardServices/SpringBoardServices.h"

#include "Foundation/NSLog.h"

#include <dlfcn.h>
#include <mutex>

namespace {
std::mutex g_servicesMutex;
std::vector<sdk::ApplicationLaunch> g_launches;
std::function<void(const sdk::ApplicationLaunch&)> g_handler;
}  // namespace

extern "C" int SBSLaunchApplicationWithIdentifier(const char* identifier, bool suspended) {
    // Has to come before the launch is built: a std::string cannot be made from a null pointer.
    if (!identifier || !*identifier) {
        NSLog("SpringBoardServices: launch refused: no application identifier");
        return 1;
    }
    sdk::ApplicationLaunch launch{identifier, suspended};
    NSLog("SpringBoardServices: launch %s%s", identifier, suspended ? " (suspended)" : "");
    std::function<void(const sdk::ApplicationLaunch&)> handler;
    {
        // The handler is copied under the lock but called after its release. The mutex is not
        // recursive, so a handler that calls launchedApplications() would otherwise deadlock.
        std::lock_guard<std::mutex> lock(g_servicesMutex);
        g_launches.push_back(launch);
        handler = g_handler;
    }
    if (handler) handler(launch);
    return 0;
}

namespace sdk {

const char* const kSpringBoardServicesPath =
    "/System/Library/PrivateFrameworks/SpringBoardServices.framework/SpringBoardServices";

std::string privateFrameworkLibrary(const std::string& devicePath) {
    if (devicePath != kSpringBoardServicesPath) return "";
    Dl_info info;
    // Asks the dynamic linker which file holds the launch function, so the answer follows the
    // library wherever it was loaded from.
    if (!dladdr(reinterpret_cast<void*>(&SBSLaunchApplicationWithIdentifier), &info) || !info.dli_fname) return "";
    return info.dli_fname;
}

std::vector<ApplicationLaunch> launchedApplications() {
    std::lock_guard<std::mutex> lock(g_servicesMutex);
    return g_launches;
}

void clearLaunchedApplications() {
    std::lock_guard<std::mutex> lock(g_servicesMutex);
    g_launches.clear();
}

void setApplicationLaunchHandler(std::function<void(const ApplicationLaunch&)> handler) {
    std::lock_guard<std::mutex> lock(g_servicesMutex);
    g_handler = std::move(handler);
}

}  // namespace sdk
