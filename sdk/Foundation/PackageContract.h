#ifndef SDK_FOUNDATION_PACKAGECONTRACT_H
#define SDK_FOUNDATION_PACKAGECONTRACT_H

#include <cstddef>
#include <string>
#include <vector>

// What the catalogue, the engine host, the home-screen hosts, the hook
// library, the catalogue server and the path policy agree on about
// wallpaper packages, written down once: where packages lie, where a
// package's configuration is, which ids are ids, the shared preferences
// and the change-wallpaper message. Every package's files lie side by
// side in the one packages root, under whatever folders the package
// chose; only the configuration's place is fixed.
namespace sdk {
namespace package {

// The packages root on the device (taken under the device root).
inline constexpr const char kPackagesFolder[] = "/var/mobile/Documents/Talvo";
// Where each package keeps what its scripts write, one folder per id.
inline constexpr const char kDataFolder[] = "/var/mobile/Library/Talvo/PackageData";
inline constexpr const char kStateFolder[] = "/var/mobile/Library/Talvo/state";
// Folders of the packages root every package shares and none may replace:
// the scene controller and its helpers, and the downloaded archives.
inline constexpr const char kSharedScriptFolder[] = "script";
inline constexpr const char kArchiveFolder[] = "wallpaperzf";
// The top folder of every package's configuration, and the folder that
// holds them all.
inline constexpr const char kConfigTopFolder[] = "software";
inline constexpr const char kConfigFolder[] = "software/wallpaper";
// Which files each installed package owns, one list per id.
inline constexpr const char kOwnersFolder[] = ".owners";
// Where each package keeps the files it ships outside its own folders,
// one folder per id ("<kApartFolder>/<id>/res/anim/1/frame.qjb"): two
// packages shipping one such name each keep their own file, and each
// reads its own under the name it shipped (PathPolicy.h).
inline constexpr const char kApartFolder[] = ".apart";
inline constexpr const char kDefaultPackageId[] = "4524";

// The shared preferences: the catalogue writes them, the hosts read them.
inline constexpr const char kPreferencesDomain[] = "com.talvo.TalvoPapers-iPhone";
inline constexpr const char kPrefKeyCurrentWallpaperID[] = "currentWallpaperID";
inline constexpr const char kPrefKeyIsWallpaperRunning[] = "isWallpaperRunning";
inline constexpr const char kPrefKeyIsWallpaperFirstSet[] = "isWallpaperFirstSet";
inline constexpr const char kPrefKeyCurrentWallpaperUnlock[] = "wallpaperCouldUnlock";

// The change-wallpaper message: the centre the engine host serves, the
// message's name and the key that carries the id.
inline constexpr const char kMessageCenterName[] = "com.talvo";
inline constexpr const char kMessageChangeWallpaper[] = "TalvoPaperMSG";
inline constexpr const char kMessageKeyWallpaperID[] = "wallpaper-id";
// How long a sender of the change-wallpaper message waits for the reply,
// in seconds: the start it asks for may run its whole budget
// (lua.setup_time_limit_ms) before it is stopped and answered, so the
// wait is twice that budget (10 s at the default budget).
double changeReplySeconds();
// The home-screen host's and the catalogue application's own centres.
inline constexpr const char kMessageCenterHomeScreen[] = "com.talvo.springboard";
inline constexpr const char kMessageCenterApplication[] = "com.talvo.TalvoPapers-iPhone";
// The application asks the home-screen host to restart itself; the host
// hands the application URLs opened in the home screen, one each.
inline constexpr const char kMessageRestartHomeScreen[] = "RestartHomeScreen";
inline constexpr const char kMessageOpenURL[] = "OpenURL";
// What choosing TalvoPapers as the wallpaper in the phone's Settings tells
// the home screen (talvo-msg --choose sends it): it updates its wallpaper
// on the home and the lock screen, where the hook library finds the
// plug-in's wallpaper on screen.
inline constexpr const char kMessageChooseWallpaper[] = "ChooseWallpaper";
inline constexpr const char kMessageKeyURL[] = "url";

// The packages root under the current device root.
std::string packagesRoot();
// The preferences file of the shared domain under the device root.
std::string preferencesPath();
// A package's data folder under the device root.
std::string dataFolder(const std::string& id);
// The home screen's marker naming the package it works on, in its state
// folder under the device root (PackageCrashGuard writes it; what ends the
// process names the package it names).
std::string crashMarkerPath();

// An id is a non-empty string of digits, short enough for a 64-bit
// number; ids end up in file and folder names.
inline constexpr size_t kMaxIdDigits = 18;
bool isPackageId(const std::string& id);
// What id lacks to be a package id, for a person: "digits only", or
// "at most 18 digits, not 26" for one too long; "" when it is one.
std::string packageIdProblem(const std::string& id);

// A configuration's path relative to the packages root, and under root.
std::string configRelativePath(const std::string& id);
std::string configPath(const std::string& root, const std::string& id);
// Whether relative (a canonical path below the packages root) is some
// package's configuration, letters as written (the file system tells
// "WALLPAPER_ITEM_…" from "wallpaper_item_…"); its id in *id. The one
// configuration rule: the owner function and the grid of installed
// packages both ask it.
bool isConfigRelativePath(const std::string& relative, std::string* id);

// The files (relative to root) that the package id installed; empty when
// it has no record.
std::vector<std::string> ownedFiles(const std::string& root, const std::string& id);
// Adds files to what id owns (kept sorted, each once). False when the
// record could not be written.
bool recordOwnedFiles(const std::string& root, const std::string& id, const std::vector<std::string>& files);
// Records files as id's and takes them out of every other package's
// record: what a package's own download laid down is its own, whatever
// another archive claimed before. False when a record failed.
bool claimOwnedFiles(const std::string& root, const std::string& id, const std::vector<std::string>& files);
// Records, for every package whose configuration lies under from, the
// files of from that the layout gives it (PackageOwner.h): its
// configuration and each file below its id's folder ("<id>/…",
// "res/<id>/…"); from may be root itself, or the folder a host copied
// root from. False when a record failed.
bool recordLaidOutPackages(const std::string& from, const std::string& root);
// Lays package id in root as its new install (an archive, a packages
// folder) holds it, when that holds its configuration (a whole package):
// of what it owns (its folders by the layout, what it keeps apart, the
// files its record gives it), every file not in shipped goes, and the
// folders that leaves empty; its record then lists exactly the shipped
// files of its own places (those not kept apart), taken out of every
// other package's record. An install without its configuration (a part,
// a fix) only adds: its files are claimed as claimOwnedFiles does.
// shipped holds canonical paths below root, kept-apart files under their
// ".apart/<id>/" names. *removed (when given) counts the files removed.
// False when a file could not be removed or a record written.
bool keepOnlyShippedFiles(const std::string& root, const std::string& id, const std::vector<std::string>& shipped,
                          size_t* removed = nullptr);
// Moves each time this process writes a record (a reader that keeps what
// it read of the records reads them again then).
unsigned long recordsWritten();
// The ids that have a record under root, in order.
std::vector<std::string> recordedIds(const std::string& root);

// A configuration names a package's file in a stored form that carries
// its type word ("7301/sea.png.png"); the file lies under the word's
// disguised extension ("7301/sea.qjb"). The words are looked for in a
// fixed order (swf png gif jpg bmp avi mp4 flv txt data send plist lua js
// ccbi zip pkm svi): the first that occurs anywhere in the name decides,
// and the name's last characters (the word and four more) give way to its
// code. The real name of stored, relative as stored is; *word, when
// given, is the word that decided ("" when none occurs).
std::string disguisedPath(const std::string& stored, std::string* word = nullptr);
// The words in their order, joined by spaces, as the line above lists them.
std::string disguiseWords();

}  // namespace package
}  // namespace sdk

#endif
