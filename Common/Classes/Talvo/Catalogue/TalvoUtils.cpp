/*
 * Keeps the app's local state: digests and request ids, the first-run setup, the account, the
 * folders for unpacked packages and the current wallpaper. The setters share one preferences
 * object; they change it, tighten the file's mode and then synchronize. The password takes a
 * separate path: setUidAndPasswd writes it to its own file and leaves a placeholder in the
 * preferences, and accountPassword reads the two back in that order. checkFirstRun seeds the
 * preferences and unpacks the bundled archives into the folders that the path methods create on
 * demand.
 */
#include "TalvoUtils.h"
#include "Foundation/PackageContract.h"

#include "TalvoConstants.h"
#include "TalvoZipUtils.h"

#include "FileIO/AtomicWrite.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SDKPaths.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <sys/stat.h>

namespace talvopapers {

const char* const kPasswordPlaceholder = "********";

namespace {

// Each digest byte becomes two lower-case digits, zero-padded, so byte 10 gives "0a" and the
// length stays fixed for a given algorithm. A failed digest gives an empty string.
std::string digestHex(const EVP_MD* md, const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, md, nullptr) != 1) return "";
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof(two), "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// Creates the folder when it is absent. The path is returned whether or not that worked, so a
// caller learns of a failure only when it uses the folder.
std::string ensureFolder(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) sdk::createDirectories(path);
    return path;
}

// The preferences hold the account and the current wallpaper: owner-only,
// whoever wrote the file first. A replaced file keeps its mode, so this
// holds once set.
void keepPreferencesOwnerOnly() {
    std::string path = TalvoUtils::preferencesPath();
    struct stat st;
    // The mask 077 picks the group and other bits: mode 0644 leaves 044 and is changed to 0600,
    // while 0600 leaves 0 and is not touched. When there is no file yet, nothing happens.
    if (stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) chmod(path.c_str(), 0600);
}

}  // namespace

std::string TalvoUtils::getMd5_32Bit_String(const std::string& text) { return digestHex(EVP_md5(), text); }

// Takes the middle half of the 32 digits, positions 8 to 23.
std::string TalvoUtils::getMd5_16Bit_String(const std::string& text) {
    return getMd5_32Bit_String(text).substr(8, 16);
}

std::string TalvoUtils::sha256Hex(const std::string& text) { return digestHex(EVP_sha256(), text); }

// Hashes the current time plus a random number and reads the 16 middle digits as one number.
// Sixteen hexadecimal digits are exactly 64 bits, so the conversion cannot overflow. The lock is
// needed because all callers draw from the same generator, which is not safe to use from two
// threads at once.
uint64_t TalvoUtils::makeIqID() {
    static std::mutex mutex;
    static std::mt19937 random{std::random_device{}()};
    uint32_t r;
    {
        std::lock_guard<std::mutex> lock(mutex);
        r = static_cast<uint32_t>(random());
    }
    double seed = NSDate::now() + static_cast<double>(r);
    char text[64];
    std::snprintf(text, sizeof(text), "%f", seed);
    return std::strtoull(getMd5_16Bit_String(text).c_str(), nullptr, 16);
}

// Created on the first call and kept for the life of the process, so callers must not delete it.
NSUserDefaults* TalvoUtils::sharedPreferences() {
    static NSUserDefaults* defaults = (new NSUserDefaults())->initWithSuiteName(AppBundleIdentifier);
    return defaults;
}

std::string TalvoUtils::preferencesPath() { return sdk::package::preferencesPath(); }

bool TalvoUtils::isWallpaperID(const std::string& id) { return sdk::package::isPackageId(id); }

void TalvoUtils::checkFirstRun() {
    NSUserDefaults* prefs = sharedPreferences();
    if (prefs->boolForKey(UserDefaultKeyAppEverRun)) return;
    // A first run that did not finish may have been followed by a register
    // reply: an account that exists is kept.
    if (prefs->objectForKey(UserDefaultKeyUserID).isNil()) {
        prefs->setObjectForKey(NSValue(StringNil), UserDefaultKeyUserID);
        prefs->setObjectForKey(NSValue(StringNil), UserDefaultKeyPasswd);
    }
    keepPreferencesOwnerOnly();

    std::string bundle = sdk::bundleRoot();
    bool scripts = TalvoZipUtils::unzipFileToPath(bundle + "/local.zip", pathForUnzipScriptTo());
    // The default package is installed as any package is: its files are
    // recorded as its own.
    UnzipLimits limits = UnzipLimits::fromSettings();
    // The limits otherwise come from the settings; only the owner is set here.
    limits.ownerId = defaultWallpaperID;
    bool package = TalvoZipUtils::unzipFileToPath(bundle + "/" + std::string(defaultWallpaperID) + ".zip",
                                                  pathForUnzipTo(), limits);

    // These defaults are written even when an archive failed. The next launch then runs this
    // method again from the top and sets them again.
    prefs->setBoolForKey(false, dSettingsKeyIsWallpaperRunning);
    prefs->setBoolForKey(true, dSettingsKeyIsWallpaperFirstSet);
    prefs->setObjectForKey(NSValue(defaultWallpaperID), dSettingsKeyCurrentWallpaperID);
    prefs->setBoolForKey(false, dSettingsKeyCurrentWallpaperUnlock);
    if (scripts && package)
        prefs->setBoolForKey(true, UserDefaultKeyAppEverRun);
    else
        NSLog("first run: the bundled archives could not be unpacked; tried again at the next launch");
    prefs->synchronize();
}

std::string TalvoUtils::passwordFilePath() { return NSHomeDirectory() + "/Library/Talvo/catalogue-account"; }

// Replaces the whole account: a key missing from the dictionary is removed from the preferences,
// and a missing password also deletes the password file. Pass both values even when only one has
// changed.
bool TalvoUtils::setUidAndPasswd(const NSDictionary& account) {
    auto uid = account.find(UserDefaultKeyUserID);
    auto pw = account.find(UserDefaultKeyPasswd);
    NSUserDefaults* prefs = sharedPreferences();
    bool ok = true;
    if (pw != account.end()) {
        std::string path = passwordFilePath();
        // The folder must exist before the write, and it is created with access for the owner
        // alone.
        sdk::createDirectories(sdk::parentDirectory(path), 0700);
        sdk::AtomicWriteOptions options;
        options.ownerOnly = true;
        std::string secret = pw->second.stringValue();
        ok = sdk::writeFileAtomically(path, reinterpret_cast<const uint8_t*>(secret.data()), secret.size(), options);
        if (!ok) NSLog("account: the password file could not be written");
        prefs->setObjectForKey(NSValue(kPasswordPlaceholder), UserDefaultKeyPasswd);
    } else {
        prefs->removeObjectForKey(UserDefaultKeyPasswd);
        std::remove(passwordFilePath().c_str());
    }
    if (uid != account.end())
        prefs->setObjectForKey(uid->second, UserDefaultKeyUserID);
    else
        prefs->removeObjectForKey(UserDefaultKeyUserID);
    keepPreferencesOwnerOnly();
    // synchronize stands first so that the preferences are saved even when the password file could
    // not be written; the result is still false then.
    return prefs->synchronize() && ok;
}

std::string TalvoUtils::accountPassword() {
    std::vector<uint8_t> bytes;
    if (sdk::readWholeFile(passwordFilePath(), bytes, 4096)) return std::string(bytes.begin(), bytes.end());
    std::string stored = sharedPreferences()->stringForKey(UserDefaultKeyPasswd);
    // The placeholder must not reach the server as a password, so it is turned into an empty
    // string when the file cannot be read.
    return stored == kPasswordPlaceholder ? "" : stored;
}

std::string TalvoUtils::documentPath() { return NSHomeDirectory() + "/Documents"; }

std::string TalvoUtils::pathForUnzipTo() { return ensureFolder(documentPath() + "/Talvo"); }

// Going through pathForUnzipTo makes sure the parent folder is created first; pathForZipFiles does
// the same.
std::string TalvoUtils::pathForUnzipScriptTo() { return ensureFolder(pathForUnzipTo() + "/" + sdk::package::kSharedScriptFolder); }

std::string TalvoUtils::pathForZipFiles() { return ensureFolder(pathForUnzipTo() + "/" + sdk::package::kArchiveFolder); }

bool TalvoUtils::setCurrentWallpaper(const std::string& wallpaperID) {
    if (!isWallpaperID(wallpaperID)) {
        NSLog("setCurrentWallpaper: refused a wallpaper id that is not a number");
        return false;
    }
    NSUserDefaults* prefs = sharedPreferences();
    prefs->setObjectForKey(NSValue(wallpaperID), dSettingsKeyCurrentWallpaperID);
    // Choosing a wallpaper also clears the unlock flag, so the flag does not carry over from the
    // one before.
    prefs->setBoolForKey(false, dSettingsKeyCurrentWallpaperUnlock);
    keepPreferencesOwnerOnly();
    return prefs->synchronize();
}

bool TalvoUtils::wallpaperAfterFirstSet() {
    NSUserDefaults* prefs = sharedPreferences();
    bool written = prefs->setBoolForKey(false, dSettingsKeyIsWallpaperFirstSet);
    keepPreferencesOwnerOnly();
    // synchronize runs first here too, whatever the write returned; true needs both to succeed.
    return prefs->synchronize() && written;
}

}  // namespace talvopapers
