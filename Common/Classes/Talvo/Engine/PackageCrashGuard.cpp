#include "PackageCrashGuard.h"

#include "FileIO/AtomicWrite.h"
#include "Foundation/PackageContract.h"
#include "Foundation/SDKPaths.h"
#include "platform/CCCommon.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using talvo2d::CCLog;

namespace {

bool s_enabled = false;
// The marker this process wrote, by its full path ("" when none stands):
// a test or host that changes the device root while a package plays still
// removes the marker where it was written.
std::string s_written;

// The folder, made owner-only when missing; refused (and logged) when it
// is no folder of this user's or others may enter it and it cannot be
// closed to them: what it holds decides which package the home screen plays.
bool usableStateFolder(const std::string& dir) {
    if (!sdk::createDirectories(dir, 0700)) {
        CCLog("PackageCrashGuard: the state folder %s cannot be made; packages are not guarded", dir.c_str());
        return false;
    }
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)) {
        CCLog("PackageCrashGuard: the state folder %s is not this user's alone; packages are not guarded",
              dir.c_str());
        return false;
    }
    return true;
}

// The id a file names, or "" (a missing file, or one that names no id).
std::string idIn(const std::string& path, bool* present) {
    std::vector<uint8_t> bytes;
    *present = access(path.c_str(), F_OK) == 0;
    if (!*present || !sdk::readWholeFile(path, bytes, 64)) return "";
    std::string id(bytes.begin(), bytes.end());
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return sdk::package::isPackageId(id) ? id : "";
}

bool writeId(const std::string& path, const std::string& id) {
    const std::string text = id + "\n";
    sdk::AtomicWriteOptions options;
    // A process that goes down leaves what it wrote in the system's cache:
    // flushing to disk would guard against a power cut only, at the cost
    // of every switch.
    options.durable = false;
    options.ownerOnly = true;
    std::string error;
    if (sdk::writeFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), options, &error))
        return true;
    CCLog("PackageCrashGuard: %s could not be written (%s)", path.c_str(), error.c_str());
    return false;
}

void removeFile(const std::string& path) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        CCLog("PackageCrashGuard: %s could not be removed (%s)", path.c_str(), std::strerror(errno));
}

}  // namespace

std::string PackageCrashGuard::stateFolder() { return sdk::deviceRoot() + "/Library/Talvo/state"; }

std::string PackageCrashGuard::markerPath() { return stateFolder() + "/playing-package"; }

std::string PackageCrashGuard::setAsidePath() { return stateFolder() + "/set-aside-package"; }

void PackageCrashGuard::enable() { s_enabled = true; }

void PackageCrashGuard::starting(const std::string& id) {
    if (!s_enabled || !usableStateFolder(stateFolder())) return;
    const std::string path = markerPath();
    if (writeId(path, id)) s_written = path;
}

void PackageCrashGuard::ended() {
    if (s_written.empty()) return;
    removeFile(s_written);
    s_written.clear();
}

std::string PackageCrashGuard::setAsideAtStart(bool* justNow) {
    if (justNow) *justNow = false;
    if (!s_enabled || !usableStateFolder(stateFolder())) return "";
    const std::string marker = markerPath();
    bool present = false;
    if (marker != s_written) {
        const std::string left = idIn(marker, &present);
        if (!left.empty() && writeId(setAsidePath(), left)) {
            removeFile(marker);
            if (justNow) *justNow = true;
        } else if (present && left.empty()) {
            CCLog("PackageCrashGuard: %s names no package; removed", marker.c_str());
            removeFile(marker);
        }
    }
    const std::string aside = idIn(setAsidePath(), &present);
    if (present && aside.empty()) {
        CCLog("PackageCrashGuard: %s names no package; removed", setAsidePath().c_str());
        removeFile(setAsidePath());
    }
    return aside;
}

void PackageCrashGuard::chosenAgain(const std::string& id) {
    if (!s_enabled) return;
    bool present = false;
    const std::string path = setAsidePath();
    if (!id.empty() && idIn(path, &present) == id) {
        CCLog("PackageCrashGuard: package %s is chosen again; it is no longer set aside", id.c_str());
        removeFile(path);
    }
}
