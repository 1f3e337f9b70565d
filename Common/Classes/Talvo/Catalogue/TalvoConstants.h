#ifndef TALVO_CATALOGUE_TALVOCONSTANTS_H
#define TALVO_CATALOGUE_TALVOCONSTANTS_H

// Every preference key, dictionary key and fixed text of the catalogue
// application, each in one named constant so that a text is changed in
// one place and every use of it can be found. What the application shares
// with the hosts and the hook library comes from the package contract.
#include "Foundation/PackageContract.h"

namespace talvopapers {

extern const char* const AppVersion;          // "1.0.0"
extern const char* const StringNil;           // "0": no value yet
inline constexpr const char* defaultWallpaperID = sdk::package::kDefaultPackageId;
inline constexpr const char* AppBundleIdentifier = sdk::package::kPreferencesDomain;

// Shared preferences.
extern const char* const UserDefaultKeyAppEverRun;
extern const char* const UserDefaultKeyUserID;
extern const char* const UserDefaultKeyPasswd;
inline constexpr const char* dSettingsKeyIsWallpaperRunning = sdk::package::kPrefKeyIsWallpaperRunning;
inline constexpr const char* dSettingsKeyIsWallpaperFirstSet = sdk::package::kPrefKeyIsWallpaperFirstSet;
inline constexpr const char* dSettingsKeyCurrentWallpaperID = sdk::package::kPrefKeyCurrentWallpaperID;
inline constexpr const char* dSettingsKeyCurrentWallpaperUnlock = sdk::package::kPrefKeyCurrentWallpaperUnlock;

// Category attributes of the category list reply.
extern const char* const dXMLKeyWallpaperTypeID;
extern const char* const dXMLKeyWallpaperTypeName;
extern const char* const dXMLKeyWallpaperTypeTag;
extern const char* const dXMLKeyWallpaperTypeShow;
extern const char* const dXMLKeyWallpaperTypeSequence;
extern const char* const dXMLKeyWallpaperTypeColor;
extern const char* const dXMLKeyWallpaperTypeLocalpath;
extern const char* const dXMLKeyWallpaperTypeTimestamp;
extern const char* const dXMLKeyWallpaperItemsArray;

// Item attributes of the item list reply.
extern const char* const dXMLKeyWallpaperItemID;
extern const char* const dXMLKeyWallpaperItemName;
extern const char* const dXMLKeyWallpaperItemAuthor;
extern const char* const dXMLKeyWallpaperItemCreateTime;
extern const char* const dXMLKeyWallpaperItemDownload;
extern const char* const dXMLKeyWallpaperItemLength;
extern const char* const dXMLKeyWallpaperItemLocalpath;
extern const char* const dXMLKeyWallpaperItemSequence;
extern const char* const dXMLKeyWallpaperItemDescription;

// Store entities and the keys of the three paths of an item.
extern const char* const dEntityNameWallpaperType;
extern const char* const dEntityNameWallpaperItem;
extern const char* const dEntityKeyWallpaperTypeSequence;
extern const char* const dEntityKeyWallpaperItemSequence;
extern const char* const dEntityKeyWallpaperItemCreateTime;
extern const char* const dEntityKeyWallpaperItemThumbLocalpath;
extern const char* const dEntityKeyWallpaperItemHThumbLocalpath;
extern const char* const dEntityKeyWallpaperItemZipLocalpath;

// Protocol.
extern const char* const httpUserAgent;  // "TalvoPapers-Cydia"

// Change-wallpaper message.
inline constexpr const char* dMessageCenterName = sdk::package::kMessageCenterName;
inline constexpr const char* dMessageChangeWallpaper = sdk::package::kMessageChangeWallpaper;
inline constexpr const char* dMessageKeyWallpaperID = sdk::package::kMessageKeyWallpaperID;

}  // namespace talvopapers

#endif
