#include "PackageCrashGuard.h"

#include "FileIO/AtomicWrite.h"
#include "Foundation/PackageContract.h"
#include "Foundation/SDKPaths.h"
#include "platform/CCCommon.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using talvo2d::CCLog;

namespace {

bool s_enabled = false;
// The guard is the application preview's (its own files) rather than the
// home screen's.
bool s_preview = false;
// The marker this process wrote, by its full path ("" when none stands):
// a test or host that changes the device root while a package plays still
// removes the marker where it was written. And the id it names.
std::string s_written;
std::string s_named;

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

// The ids a file names, one a line, in their order, without repeats
// (lines that name no id are left out and counted in *bad); none for a
// missing file. present says whether the file is there. Something else in
// its place (a FIFO, a folder, a device) is never opened to wait on: it is
// said and taken as absent, and the next write of the file replaces it.
std::vector<std::string> idsIn(const std::string& path, bool* present, size_t* bad) {
    std::vector<std::string> ids;
    std::vector<uint8_t> bytes;
    *present = false;
    *bad = 0;
    int error = 0;
    // A list of the most ids, with room for their line ends.
    if (!sdk::readWholeFile(path, bytes, PackageCrashGuard::kMostSetAside * 24, &error)) {
        if (error == ENOENT) return ids;
        if (error == EFBIG) {
            *present = true;
            *bad = 1;
        } else if (error == EINVAL || error == EISDIR) {
            CCLog("PackageCrashGuard: %s is not a regular file; taken as absent", path.c_str());
        } else {
            CCLog("PackageCrashGuard: %s cannot be read (%s); taken as absent", path.c_str(), std::strerror(error));
        }
        return ids;
    }
    *present = true;
    std::string line;
    bytes.push_back('\n');
    for (uint8_t c : bytes) {
        if (c != '\n') {
            line.push_back(char(c));
            continue;
        }
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (sdk::package::isPackageId(line)) {
            if (std::find(ids.begin(), ids.end(), line) == ids.end()) ids.push_back(line);
        } else if (!line.empty()) {
            ++*bad;
        }
        line.clear();
    }
    return ids;
}

// The one id a file names, or "" (a missing file, or one that names no
// single id).
std::string idIn(const std::string& path, bool* present) {
    size_t bad = 0;
    const std::vector<std::string> ids = idsIn(path, present, &bad);
    return ids.size() == 1 && bad == 0 ? ids[0] : "";
}

bool writeIds(const std::string& path, const std::vector<std::string>& ids) {
    std::string text;
    for (const std::string& id : ids) text += id + "\n";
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

std::string PackageCrashGuard::stateFolder() { return sdk::devicePath(sdk::package::kStateFolder); }

std::string PackageCrashGuard::markerPath() {
    return s_preview ? previewMarkerPath() : sdk::package::crashMarkerPath();
}

std::string PackageCrashGuard::setAsidePath() {
    return s_preview ? previewSetAsidePath() : stateFolder() + "/set-aside-package";
}

std::string PackageCrashGuard::previewMarkerPath() { return stateFolder() + "/previewing-package"; }

std::string PackageCrashGuard::previewSetAsidePath() { return stateFolder() + "/preview-set-aside-package"; }

void PackageCrashGuard::enable() {
    s_enabled = true;
    s_preview = false;
}

void PackageCrashGuard::enableForPreview() {
    s_enabled = true;
    s_preview = true;
}

void PackageCrashGuard::working(const std::string& id) {
    if (!s_enabled || id.empty()) return;
    if (id == s_named && !s_written.empty() && s_written == markerPath()) return;
    if (!usableStateFolder(stateFolder())) return;
    const std::string path = markerPath();
    // A marker this process wrote under another device root goes first.
    if (!s_written.empty() && s_written != path) removeFile(s_written);
    s_written.clear();
    s_named.clear();
    if (writeIds(path, {id})) {
        s_written = path;
        s_named = id;
    }
}

void PackageCrashGuard::ended() {
    if (s_written.empty()) return;
    removeFile(s_written);
    s_written.clear();
    s_named.clear();
}

const std::string& PackageCrashGuard::named() { return s_named; }

PackageCrashGuard::Working::Working(const std::string& id) : m_before(s_named) { working(id); }

PackageCrashGuard::Working::~Working() {
    if (m_before.empty())
        ended();
    else
        working(m_before);
}

std::vector<std::string> PackageCrashGuard::setAsideAtStart(std::string* justNow) {
    if (justNow) justNow->clear();
    if (!s_enabled || !usableStateFolder(stateFolder())) return {};
    const std::string listPath = setAsidePath();
    bool present = false;
    size_t bad = 0;
    std::vector<std::string> aside = idsIn(listPath, &present, &bad);
    if (bad > 0) {
        CCLog("PackageCrashGuard: %s has %zu line(s) that name no package; left out", listPath.c_str(), bad);
        if (aside.empty()) removeFile(listPath);
    }
    const std::string marker = markerPath();
    if (marker != s_written) {
        const std::string left = idIn(marker, &present);
        if (left == sdk::package::kDefaultPackageId) {
            // The system's own package: setting it aside would leave the
            // home screen nothing to fall back on.
            CCLog("PackageCrashGuard: the default package %s was %s when the %s went down; it is never set aside",
                  left.c_str(), s_preview ? "previewed" : "playing", s_preview ? "application" : "home screen");
            removeFile(marker);
        } else if (!left.empty()) {
            std::vector<std::string> listed = aside;
            if (std::find(listed.begin(), listed.end(), left) == listed.end()) listed.push_back(left);
            if (listed.size() > kMostSetAside) listed.erase(listed.begin(), listed.end() - kMostSetAside);
            if (writeIds(listPath, listed)) {
                aside = listed;
                removeFile(marker);
                if (justNow) *justNow = left;
            }
        } else if (present) {
            CCLog("PackageCrashGuard: %s names no package; removed", marker.c_str());
            removeFile(marker);
        }
    }
    // The default package is never held back, whatever the list says.
    aside.erase(std::remove(aside.begin(), aside.end(), std::string(sdk::package::kDefaultPackageId)), aside.end());
    return aside;
}

bool PackageCrashGuard::isSetAside(const std::string& id) {
    if (!s_enabled || id.empty() || id == sdk::package::kDefaultPackageId) return false;
    bool present = false;
    size_t bad = 0;
    const std::vector<std::string> aside = idsIn(setAsidePath(), &present, &bad);
    return std::find(aside.begin(), aside.end(), id) != aside.end();
}

void PackageCrashGuard::chosenAgain(const std::string& id) {
    if (!s_enabled || id.empty()) return;
    bool present = false;
    size_t bad = 0;
    const std::string path = setAsidePath();
    std::vector<std::string> aside = idsIn(path, &present, &bad);
    const auto it = std::find(aside.begin(), aside.end(), id);
    if (it == aside.end()) return;
    aside.erase(it);
    CCLog("PackageCrashGuard: package %s is chosen again; it is no longer set aside", id.c_str());
    if (aside.empty())
        removeFile(path);
    else
        writeIds(path, aside);
}
