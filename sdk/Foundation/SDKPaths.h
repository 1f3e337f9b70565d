#ifndef SDK_FOUNDATION_SDKPATHS_H
#define SDK_FOUNDATION_SDKPATHS_H

#include <string>
#include <vector>

// Where the device's files live on this machine.
//
// The device root stands in for the phone's "/var/mobile": every fixed
// device path is built on it. It is, in order: what a host or test set
// with setDeviceRoot(), the environment variable TALVO_DEVICE_ROOT, or
// $XDG_DATA_HOME/TalvoPapers/device (~/.local/share/... when unset).
// The bundle root is the running program's bundle (setBundleRoot(),
// TALVO_BUNDLE_ROOT, else the executable's folder). The writable root is
// the engine's writable folder, the one folder scripts write into
// (setWritableRoot(), TALVO_WRITABLE_ROOT, else
// <device root>/Library/Talvo/PackageData/host; a running package has
// its own, <device root>/Library/Talvo/PackageData/<id>). A root given
// relative to the working folder is made absolute where it is given.
namespace sdk {
std::string deviceRoot();
void setDeviceRoot(const std::string& path);  // "" returns to the default
std::string bundleRoot();
void setBundleRoot(const std::string& path);
std::string writableRoot();
void setWritableRoot(const std::string& path);
// Moves whenever a root is set (a package's start sets its writable
// root): what is kept of the roots (the data quota's count of the
// writable folder, the path policy's resolved roots) is taken afresh then.
unsigned long long rootsGeneration();
// Whether all three roots were set (setDeviceRoot, setBundleRoot,
// setWritableRoot): none of them then depends on the environment.
bool rootsAllSet();

// A path on the phone mapped to this machine: "/var/mobile/X" becomes
// <device root>/X; any other absolute path P becomes <device root>/system/P.
// Relative paths are returned unchanged.
std::string devicePath(const std::string& phonePath);

// mkdir -p; true when the folder exists afterwards.
bool createDirectories(const std::string& path, unsigned mode = 0755);
// The folder part of a path ("" for a bare name).
std::string parentDirectory(const std::string& path);
}  // namespace sdk

std::string NSHomeDirectory();
std::string NSTemporaryDirectory();

typedef int NSSearchPathDirectory;
enum {
    NSLibraryDirectory = 5,
    NSDocumentDirectory = 9,
    NSCachesDirectory = 13,
    NSApplicationSupportDirectory = 14,
};
typedef int NSSearchPathDomainMask;
enum { NSUserDomainMask = 1 };
// The user-domain folder of the kind, under the home (device root).
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domainMask, bool expandTilde);

#endif
