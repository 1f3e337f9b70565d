#ifndef TALVO_CATALOGUE_TALVOCOREDATA_H
#define TALVO_CATALOGUE_TALVOCOREDATA_H

#include "Foundation/NSValue.h"

#include <optional>
#include <string>
#include <vector>

namespace talvopapers {

// A catalogue category as the store keeps it.
struct WallpaperType {
    std::string typeID, name, tag, show, sequence, color, localpath, time;
};

// A catalogue item of one category (typeTag).
struct WallpaperItem {
    std::string itemID, typeTag, name, author, createTime, download, length, localpath, sequence, thumbLocalpath,
        hThumbLocalpath, itemDescription, zipLocalpath;
    bool zipDownloaded = false;
};

// The store's side of the application's context: the open SQLite file.
// Each batch is committed when it is written, so a save only has work to
// do when a batch is still open; it reports whether the store is usable.
class TalvoStoreContext {
public:
    bool hasChanges() const;
    // False (logged) when the store cannot be opened.
    bool save();
    std::string storePath() const;
};

// The catalogue store: every insert, update and query of the local copy
// of the catalogue, over one SQLite file ("TalvoPapers_iPhone.sqlite" in
// the documents folder). Values are always bound parameters; each batch
// is one transaction. A file that cannot be opened or brought to the
// current schema is moved aside (logged) and a new store made, so the
// application keeps running. Used on the main thread.
class TalvoCoreData {
public:
    // The store's file; opened on the first operation.
    static std::string storePath();
    // Opens (or reopens) the store at path, for tests and benchmarks.
    static bool openStoreAtPath(const std::string& path);
    static void closeStore();
    // The application's context, through which every operation below
    // reaches the store (opened on first use).
    static TalvoStoreContext* getAppContext();
    static int schemaVersion();

    static bool insertWallpaperTypes(const NSArray& types);
    static bool insertWallpaperItemsWithListArray(const NSArray& items, const std::string& typeTag);
    // An absent timestamp keeps the stored one (and returns false).
    static bool updateWallpaperTypeTimestamp(const std::optional<std::string>& timestamp, const std::string& typeTag);
    static bool updateWallpaperItemWithZipDownloaded(bool downloaded, const std::string& itemID,
                                                     const std::string& typeTag);

    static std::vector<WallpaperType> searchWallpaperTypeArray();
    static std::vector<WallpaperItem> searchWallpaperItemsArrayByTypeTag(const std::string& typeTag);
    static std::optional<WallpaperItem> searchWallpaperHThumbItemsByTypeTag(const std::string& typeTag);
    static std::vector<WallpaperItem> searchWallpaperVThumbItemsByTypeTag(const std::string& typeTag);
    static std::optional<WallpaperType> searchWallpaperTypeByID(const std::string& typeID);
    static std::optional<WallpaperItem> searchWallpaperItemByID(const std::string& itemID, const std::string& typeTag);
    // The item of that id in whichever category the store has it (the
    // first one stored), for what the device holds of a package: its
    // name and thumbnail.
    static std::optional<WallpaperItem> searchWallpaperItemByIDInAnyCategory(const std::string& itemID);
    static std::optional<std::string> searchWallpaperTypeTimestampByTypeTag(const std::string& typeTag);
    static bool wallpaperZipHasDownloaded(const std::string& itemID, const std::string& typeTag);

    // The per-row lines are trace lines (a verbose log, a test's sink);
    // quiet mode leaves them out even there (benchmarks).
    static void setRowLogging(bool on);
};

}  // namespace talvopapers

#endif
