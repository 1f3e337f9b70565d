/*
 * Keeps the catalogue's categories and items in one SQLite file and answers the searches over
 * them. The connection is opened on first use by database(), which also creates the schema and
 * replaces a file it cannot use. Connection and path are shared by the whole process under one
 * mutex, which is recursive because public methods call one another while holding it. Each list
 * from the server is written in one transaction that updates known rows and inserts new ones; the
 * searches copy rows into plain structs, so results stay valid after the store is closed.
 */
#include "TalvoCoreData.h"

#include "TalvoConstants.h"

#include "Foundation/NSLog.h"
#include "Foundation/SDKPaths.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

namespace talvopapers {

namespace {

// Kept in the file's user_version. Raising it needs a matching step in openAndMigrate; a file with
// a higher number than this is not opened.
const int kSchemaVersion = 1;

// IF NOT EXISTS lets the script run on a version 0 file that already has the tables. The unique
// indexes allow one row for a typeID and one for an itemID within a typeTag, so the same item may
// be stored under two categories.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS WallpaperType (typeID TEXT, name TEXT, tag TEXT, show TEXT, sequence TEXT,"
    " color TEXT, localpath TEXT, time TEXT);"
    "CREATE UNIQUE INDEX IF NOT EXISTS WallpaperTypeByID ON WallpaperType(typeID);"
    "CREATE INDEX IF NOT EXISTS WallpaperTypeByTag ON WallpaperType(tag);"
    "CREATE TABLE IF NOT EXISTS WallpaperItem (itemID TEXT, typeTag TEXT, name TEXT, author TEXT,"
    " createTime TEXT, download TEXT, length TEXT, localpath TEXT, sequence TEXT, thumbLocalpath TEXT,"
    " hThumbLocalpath TEXT, itemDescription TEXT, zipLocalpath TEXT, zipDownloaded INTEGER NOT NULL DEFAULT 0);"
    "CREATE UNIQUE INDEX IF NOT EXISTS WallpaperItemByKey ON WallpaperItem(itemID, typeTag);"
    "CREATE INDEX IF NOT EXISTS WallpaperItemByTag ON WallpaperItem(typeTag, hThumbLocalpath);";

// readItem reads these columns by position, from itemID at 0 to zipDownloaded at 13. A column
// added or moved here must be added or moved there as well.
const char* const kItemColumns =
    "itemID, typeTag, name, author, createTime, download, length, localpath, sequence, thumbLocalpath,"
    " hThumbLocalpath, itemDescription, zipLocalpath, zipDownloaded";
// The order is the one readType counts on, typeID at 0 to time at 7.
const char* const kTypeColumns = "typeID, name, tag, show, sequence, color, localpath, time";

std::recursive_mutex s_mutex;
sqlite3* s_db = nullptr;
// Empty means that no path has been chosen; database() then fills in the default one.
std::string s_path;
// Rows are traced only when this is on and sdk::traceLinesShown() agrees.
bool s_rowLogging = true;

// A prepared statement, finalised when it goes out of scope.
class Statement {
public:
    // With a null db, or SQL that does not compile, m_stmt stays null. Binding then does nothing
    // and step() gives SQLITE_ERROR, so callers can chain the calls and test only the final
    // result.
    Statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            NSLog("store: a statement could not be prepared: %s", sqlite3_errmsg(db));
            m_stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    bool ok() const { return m_stmt != nullptr; }
    Statement& bind(int i, const std::string& v) {
        // Parameters count from 1. SQLITE_TRANSIENT makes SQLite take its own copy, so the string
        // may be gone before the statement runs.
        if (m_stmt) sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindInt(int i, int64_t v) {
        if (m_stmt) sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    // Rewinds a reused statement for its next row.
    void reset() {
        if (!m_stmt) return;
        // Resetting alone keeps the bound values, so they are cleared separately.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    std::string text(int i) const {
        // Columns count from 0, unlike parameters. The text is fetched before its byte count, so
        // that the count is that of the UTF-8 form. A NULL column reads as an empty string.
        const unsigned char* t = sqlite3_column_text(m_stmt, i);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(m_stmt, i)) : "";
    }
    int64_t integer(int i) const { return sqlite3_column_int64(m_stmt, i); }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

bool exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        NSLog("store: %s", error ? error : "failed");
        // The message is allocated by SQLite and has to be released with its own function; a null
        // one is accepted.
        sqlite3_free(error);
        return false;
    }
    return true;
}

int userVersion(sqlite3* db) {
    Statement s(db, "PRAGMA user_version");
    // A new file answers 0, so -1 is free to mean that the number could not be read.
    return s.step() == SQLITE_ROW ? static_cast<int>(s.integer(0)) : -1;
}

// Opens the file and brings it to the current schema; null when either fails.
sqlite3* openAndMigrate(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed too.
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to two seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db, 2000);
    int version = userVersion(db);
    bool ok = version >= 0 && version <= kSchemaVersion;
    // Version 0 is a new file; later versions add their steps here, each
    // in the transaction that records its number.
    if (ok && version < kSchemaVersion) {
        // The write lock is taken at the start, and the tables and the version number are
        // committed together, so a broken-off run leaves the file at its old version.
        ok = exec(db, "BEGIN IMMEDIATE") && exec(db, kSchema) &&
             exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str()) && exec(db, "COMMIT");
        if (!ok) exec(db, "ROLLBACK");
    }
    if (ok) {
        // The tables must be readable as this version knows them.
        Statement check(db, (std::string("SELECT ") + kItemColumns + " FROM WallpaperItem LIMIT 0").c_str());
        // Preparing is the whole test: it fails if a table or a column is absent, and the
        // statements are never stepped.
        Statement check2(db, (std::string("SELECT ") + kTypeColumns + " FROM WallpaperType LIMIT 0").c_str());
        ok = check.ok() && check2.ok();
    }
    // Both checks have left their scope by now. SQLite refuses to close a connection that still
    // has unfinalised statements.
    if (!ok) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Callers hold s_mutex. A null result is not remembered: the next call tries to open the store
// again.
sqlite3* database() {
    if (s_db) return s_db;
    if (s_path.empty()) s_path = TalvoCoreData::storePath();
    // SQLite creates a missing file but not a missing directory.
    sdk::createDirectories(sdk::parentDirectory(s_path));
    s_db = openAndMigrate(s_path);
    if (!s_db) {
        // The store is a cache of the server's catalogue: a file that
        // cannot be used is kept aside for inspection and a new one made.
        std::string aside = s_path + ".broken-" + std::to_string(static_cast<long long>(std::time(nullptr)));
        NSLog("store: the catalogue store could not be opened or migrated; moved aside to %s and made anew",
              aside.c_str());
        std::rename(s_path.c_str(), aside.c_str());
        // These side files belong to the file just moved away. Left in place, they could be taken
        // for the new file's and applied to it.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) std::remove((s_path + suffix).c_str());
        s_db = openAndMigrate(s_path);
        if (!s_db) NSLog("store: a new catalogue store could not be made at %s", s_path.c_str());
    }
    return s_db;
}

// "%@" of a value: its text, or "(null)" for an absent one.
std::string formatted(const NSDictionary& d, const char* key) {
    // A key that is present with a nil value counts as absent.
    auto it = d.find(key);
    return it == d.end() || it->second.isNil() ? "(null)" : it->second.stringValue();
}

// Like formatted(), but an absent value becomes "0", the text that the thumbnail queries compare
// with.
std::string orNil(const NSDictionary& d, const char* key) {
    auto it = d.find(key);
    return it == d.end() || it->second.isNil() ? StringNil : it->second.stringValue();
}

std::string dateText(const NSValue& v) {
    // The value is in milliseconds: 86400000 gives 86400 seconds, which is "1970-01-02" where
    // local time is UTC. Year, month, day order makes the texts sort by date, which the search for
    // the newest item relies on.
    time_t seconds = static_cast<time_t>(v.doubleValue() / 1000.0);
    struct tm local;
    if (!localtime_r(&seconds, &local)) return StringNil;
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d", &local);
    return text;
}

std::string lengthText(const NSValue& v) {
    // Divides by 1024 twice, so 1572864 bytes become "1.50MB".
    float megabytes = v.floatValue() * 0.0009765625f * 0.0009765625f;
    char text[64];
    std::snprintf(text, sizeof(text), "%0.2fMB", megabytes);
    return text;
}

WallpaperType readType(const Statement& s) {
    WallpaperType t;
    t.typeID = s.text(0);
    t.name = s.text(1);
    t.tag = s.text(2);
    t.show = s.text(3);
    t.sequence = s.text(4);
    t.color = s.text(5);
    t.localpath = s.text(6);
    t.time = s.text(7);
    return t;
}

WallpaperItem readItem(const Statement& s) {
    WallpaperItem i;
    i.itemID = s.text(0);
    i.typeTag = s.text(1);
    i.name = s.text(2);
    i.author = s.text(3);
    i.createTime = s.text(4);
    i.download = s.text(5);
    i.length = s.text(6);
    i.localpath = s.text(7);
    i.sequence = s.text(8);
    i.thumbLocalpath = s.text(9);
    i.hThumbLocalpath = s.text(10);
    i.itemDescription = s.text(11);
    i.zipLocalpath = s.text(12);
    i.zipDownloaded = s.integer(13) != 0;
    return i;
}

std::vector<WallpaperItem> queryItems(const std::string& where, const std::string& order,
                                      const std::vector<std::string>& values) {
    std::vector<WallpaperItem> out;
    // The conditions and the order become part of the SQL text, so they must come from the code.
    // Values from outside go through the bound list, where values[0] fills ?1. A store that cannot
    // be opened gives an empty result.
    std::string sql = std::string("SELECT ") + kItemColumns + " FROM WallpaperItem WHERE " + where + order;
    Statement s(database(), sql.c_str());
    for (size_t i = 0; i < values.size(); ++i) s.bind(static_cast<int>(i + 1), values[i]);
    while (s.step() == SQLITE_ROW) out.push_back(readItem(s));
    return out;
}

// Sequences are ordered as numbers, highest first ("10" before "9"); rows
// whose sequence is equal keep the order they were stored in.
const char* const kBySequence = " ORDER BY CAST(sequence AS INTEGER) DESC, sequence DESC, rowid";

}  // namespace

// Takes the last documents directory reported, or builds the path from the home directory when
// none is.
std::string TalvoCoreData::storePath() {
    std::vector<std::string> docs = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    return (docs.empty() ? NSHomeDirectory() + "/Documents" : docs.back()) + "/TalvoPapers_iPhone.sqlite";
}

bool TalvoCoreData::openStoreAtPath(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    // Closing comes first because database() returns a connection that is already open, and before
    // the path is set because closeStore() clears it.
    closeStore();
    s_path = path;
    return database() != nullptr;
}

void TalvoCoreData::closeStore() {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    if (s_db) sqlite3_close(s_db);
    s_db = nullptr;
    // The next use of the store therefore opens the default path, not the one closed here.
    s_path.clear();
}

int TalvoCoreData::schemaVersion() {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    return database() ? userVersion(database()) : -1;
}

void TalvoCoreData::setRowLogging(bool on) { s_rowLogging = on; }

TalvoStoreContext* TalvoCoreData::getAppContext() {
    static TalvoStoreContext context;
    return &context;
}

bool TalvoStoreContext::hasChanges() const {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    // Autocommit is off only between BEGIN and the end of the transaction. A store not opened yet
    // has no changes and is not opened for the question.
    return s_db && !sqlite3_get_autocommit(s_db);
}

bool TalvoStoreContext::save() {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    // Opens the store if need be. Without an open transaction there is nothing to commit and the
    // result is true.
    sqlite3* db = database();
    if (!db) {
        NSLog("store: the catalogue store cannot be saved");
        return false;
    }
    if (!sqlite3_get_autocommit(db) && !exec(db, "COMMIT")) {
        NSLog("store: the catalogue store cannot be saved");
        return false;
    }
    return true;
}

std::string TalvoStoreContext::storePath() const {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    return s_path.empty() ? TalvoCoreData::storePath() : s_path;
}

// Adds and updates only: a category that the new list leaves out stays in the store.
bool TalvoCoreData::insertWallpaperTypes(const NSArray& types) {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    sqlite3* db = database();
    // One transaction covers the list, so it is stored whole or not at all, and no other
    // connection can write between looking a row up and writing it.
    if (!db || !exec(db, "BEGIN IMMEDIATE")) return false;
    Statement find(db, "SELECT time FROM WallpaperType WHERE typeID = ?1");
    Statement insert(db, "INSERT INTO WallpaperType (typeID, name, tag, show, sequence, color, localpath, time)"
                         " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    Statement update(db, "UPDATE WallpaperType SET name = ?2, tag = ?3, show = ?4, sequence = ?5, color = ?6,"
                         " localpath = ?7, time = ?8 WHERE typeID = ?1");
    bool ok = find.ok() && insert.ok() && update.ok();
    const NSDictionary empty;
    for (const NSValue& value : types) {
        if (!ok) break;
        const NSDictionary* d = value.dictionaryValue();
        // An entry that is not a dictionary is read as an empty one, so its fields take the text
        // for absent values.
        if (!d) d = &empty;
        WallpaperType t;
        t.typeID = formatted(*d, dXMLKeyWallpaperTypeID);
        t.name = formatted(*d, dXMLKeyWallpaperTypeName);
        t.tag = formatted(*d, dXMLKeyWallpaperTypeTag);
        t.show = formatted(*d, dXMLKeyWallpaperTypeShow);
        t.sequence = formatted(*d, dXMLKeyWallpaperTypeSequence);
        t.color = formatted(*d, dXMLKeyWallpaperTypeColor);
        t.localpath = formatted(*d, dXMLKeyWallpaperTypeLocalpath);
        find.bind(1, t.typeID);
        bool exists = find.step() == SQLITE_ROW;
        // A known category keeps the time of its last item list.
        t.time = exists ? find.text(0) : "";
        // The time has been copied by now, as resetting ends the row. It also finishes the read
        // before the same table is written.
        find.reset();
        // A new category has no item list yet and starts at "0"; an empty stored time is turned
        // into the same text.
        if (t.time.empty()) t.time = StringNil;
        // Both statements number their parameters alike, with the key at ?1, so one chain of
        // bindings serves either.
        Statement& write = exists ? update : insert;
        write.bind(1, t.typeID).bind(2, t.name).bind(3, t.tag).bind(4, t.show).bind(5, t.sequence)
            .bind(6, t.color).bind(7, t.localpath).bind(8, t.time);
        // SQLITE_DONE is the success of a write. Any other result ends the loop at its next turn
        // and leads to the rollback below.
        ok = write.step() == SQLITE_DONE;
        write.reset();
        if (s_rowLogging && sdk::traceLinesShown()) {
            sdk::traceLog("%s WallpaperType: %s success", exists ? "update" : "insert", t.name.c_str());
            sdk::traceLog("id: %s", t.typeID.c_str());
            sdk::traceLog("name: %s", t.name.c_str());
            sdk::traceLog("tag: %s", t.tag.c_str());
            sdk::traceLog("show: %s", t.show.c_str());
            sdk::traceLog("sequence: %s", t.sequence.c_str());
            sdk::traceLog("color: %s", t.color.c_str());
            sdk::traceLog("localpath: %s", t.localpath.c_str());
            sdk::traceLog("timestamp: %s", t.time.c_str());
            sdk::traceLog("===============================");
        }
    }
    if (!ok || !exec(db, "COMMIT")) {
        // The message is read before ROLLBACK, since the next call on the connection replaces it.
        NSLog("store: the categories could not be saved: %s", sqlite3_errmsg(db));
        exec(db, "ROLLBACK");
        return false;
    }
    return true;
}

// Adds and updates within one category. Items missing from the list keep their rows, and the same
// itemID under another typeTag is not touched.
bool TalvoCoreData::insertWallpaperItemsWithListArray(const NSArray& items, const std::string& typeTag) {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    sqlite3* db = database();
    if (!db || !exec(db, "BEGIN IMMEDIATE")) return false;
    Statement find(db, "SELECT 1 FROM WallpaperItem WHERE itemID = ?1 AND typeTag = ?2");
    Statement insert(db, "INSERT INTO WallpaperItem (itemID, typeTag, name, author, createTime, download, length,"
                         " localpath, sequence, thumbLocalpath, hThumbLocalpath, itemDescription, zipLocalpath,"
                         " zipDownloaded) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, 0)");
    // A delivered again item keeps its downloaded flag: its package is
    // still unpacked in the packages root.
    Statement update(db, "UPDATE WallpaperItem SET name = ?3, author = ?4, createTime = ?5, download = ?6,"
                         " length = ?7, localpath = ?8, sequence = ?9, thumbLocalpath = ?10,"
                         " hThumbLocalpath = ?11, itemDescription = ?12, zipLocalpath = ?13"
                         " WHERE itemID = ?1 AND typeTag = ?2");
    bool ok = find.ok() && insert.ok() && update.ok();
    const NSDictionary empty;
    for (const NSValue& value : items) {
        if (!ok) break;
        const NSDictionary* d = value.dictionaryValue();
        if (!d) d = &empty;
        WallpaperItem i;
        // An absent id becomes "(null)", while the other absent fields become "0".
        i.itemID = formatted(*d, dXMLKeyWallpaperItemID);
        i.typeTag = typeTag;
        i.author = orNil(*d, dXMLKeyWallpaperItemAuthor);
        i.download = orNil(*d, dXMLKeyWallpaperItemDownload);
        i.localpath = orNil(*d, dXMLKeyWallpaperItemLocalpath);
        i.name = orNil(*d, dXMLKeyWallpaperItemName);
        i.sequence = orNil(*d, dXMLKeyWallpaperItemSequence);
        i.itemDescription = orNil(*d, dXMLKeyWallpaperItemDescription);
        // These three are looked up by their store names, not by attribute names of the reply. An
        // entry without a hThumbLocalpath gets "0" and is then found by
        // searchWallpaperVThumbItemsByTypeTag.
        i.thumbLocalpath = orNil(*d, dEntityKeyWallpaperItemThumbLocalpath);
        i.hThumbLocalpath = orNil(*d, dEntityKeyWallpaperItemHThumbLocalpath);
        i.zipLocalpath = orNil(*d, dEntityKeyWallpaperItemZipLocalpath);
        auto created = d->find(dXMLKeyWallpaperItemCreateTime);
        i.createTime = created == d->end() ? StringNil : dateText(created->second);
        auto length = d->find(dXMLKeyWallpaperItemLength);
        i.length = length == d->end() ? StringNil : lengthText(length->second);

        find.bind(1, i.itemID).bind(2, typeTag);
        bool exists = find.step() == SQLITE_ROW;
        find.reset();
        Statement& write = exists ? update : insert;
        // Thirteen values fit both statements. The downloaded flag is not among them: the insert
        // sets it to 0 and the update leaves it out.
        write.bind(1, i.itemID).bind(2, typeTag).bind(3, i.name).bind(4, i.author).bind(5, i.createTime)
            .bind(6, i.download).bind(7, i.length).bind(8, i.localpath).bind(9, i.sequence)
            .bind(10, i.thumbLocalpath).bind(11, i.hThumbLocalpath).bind(12, i.itemDescription)
            .bind(13, i.zipLocalpath);
        ok = write.step() == SQLITE_DONE;
        write.reset();
        if (s_rowLogging && sdk::traceLinesShown()) {
            sdk::traceLog("%s WallpaperItem: %s success", exists ? "update" : "insert", i.itemID.c_str());
            sdk::traceLog("author: %s", i.author.c_str());
            sdk::traceLog("createTime: %s", i.createTime.c_str());
            sdk::traceLog("donwload: %s", i.download.c_str());
            sdk::traceLog("id: %s", i.itemID.c_str());
            sdk::traceLog("length: %s", i.length.c_str());
            sdk::traceLog("localpath: %s", i.localpath.c_str());
            sdk::traceLog("name: %s", i.name.c_str());
            sdk::traceLog("sequence: %s", i.sequence.c_str());
            sdk::traceLog("thumblocalpath: %s", i.thumbLocalpath.c_str());
            sdk::traceLog("hThumblocalpath: %s", i.hThumbLocalpath.c_str());
            sdk::traceLog("typeTag: %s", i.typeTag.c_str());
            sdk::traceLog("description: %s", i.itemDescription.c_str());
            sdk::traceLog("zipPath: %s", i.zipLocalpath.c_str());
            sdk::traceLog("=================================");
        }
    }
    if (!ok || !exec(db, "COMMIT")) {
        NSLog("store: the items could not be saved: %s", sqlite3_errmsg(db));
        exec(db, "ROLLBACK");
        return false;
    }
    return true;
}

bool TalvoCoreData::updateWallpaperTypeTimestamp(const std::optional<std::string>& timestamp,
                                                 const std::string& typeTag) {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    // Without a timestamp the store is left alone.
    if (!timestamp) return false;
    // The first category of the tag, as the lookup by tag finds it.
    Statement s(database(), "UPDATE WallpaperType SET time = ?1 WHERE rowid ="
                            " (SELECT rowid FROM WallpaperType WHERE tag = ?2 LIMIT 1) AND time IS NOT ?1");
    // IS NOT also tells a NULL time from the new one, and a row that already holds the timestamp
    // is not matched. The result is thus true only for a real change: storing "5" over "5" gives
    // false.
    s.bind(1, *timestamp).bind(2, typeTag);
    return s.step() == SQLITE_DONE && sqlite3_changes(database()) > 0;
}

bool TalvoCoreData::updateWallpaperItemWithZipDownloaded(bool downloaded, const std::string& itemID,
                                                         const std::string& typeTag) {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    // As with the timestamp, an unknown item and a flag that already has this value both give
    // false.
    Statement s(database(), "UPDATE WallpaperItem SET zipDownloaded = ?1 WHERE itemID = ?2 AND typeTag = ?3"
                            " AND zipDownloaded IS NOT ?1");
    s.bindInt(1, downloaded ? 1 : 0).bind(2, itemID).bind(3, typeTag);
    return s.step() == SQLITE_DONE && sqlite3_changes(database()) > 0;
}

std::vector<WallpaperType> TalvoCoreData::searchWallpaperTypeArray() {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    std::vector<WallpaperType> out;
    // Only categories whose show is exactly "1" are listed, so one stored as "(null)" stays
    // hidden. A sequence that is not a number is ordered as 0.
    Statement s(database(), (std::string("SELECT ") + kTypeColumns + " FROM WallpaperType WHERE show = '1'" +
                             kBySequence).c_str());
    while (s.step() == SQLITE_ROW) out.push_back(readType(s));
    sdk::traceLog("search Types Count: %lu", static_cast<unsigned long>(out.size()));
    return out;
}

std::optional<WallpaperItem> TalvoCoreData::searchWallpaperHThumbItemsByTypeTag(const std::string& typeTag) {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    // createTime holds only a day, so items of the same day are told apart by rowid, the one
    // stored first winning. The text "0" sorts below the dates and comes last.
    auto items = queryItems("hThumbLocalpath != '0' AND typeTag = ?1", " ORDER BY createTime DESC, rowid LIMIT 1",
                            {typeTag});
    if (items.empty()) return std::nullopt;
    return items.front();
}

std::vector<WallpaperItem> TalvoCoreData::searchWallpaperVThumbItemsByTypeTag(const std::string& typeTag) {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    return queryItems("hThumbLocalpath = '0' AND typeTag = ?1", kBySequence, {typeTag});
}

std::vector<WallpaperItem> TalvoCoreData::searchWallpaperItemsArrayByTypeTag(const std::string& typeTag) {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    std::vector<WallpaperItem> out;
    // At most one item with a hThumbLocalpath leads the list, and the others that have one are
    // left out: three with it and five without give six entries.
    if (auto newest = searchWallpaperHThumbItemsByTypeTag(typeTag)) out.push_back(*newest);
    std::vector<WallpaperItem> rest = searchWallpaperVThumbItemsByTypeTag(typeTag);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::optional<WallpaperType> TalvoCoreData::searchWallpaperTypeByID(const std::string& typeID) {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    Statement s(database(), (std::string("SELECT ") + kTypeColumns + " FROM WallpaperType WHERE typeID = ?1").c_str());
    s.bind(1, typeID);
    // typeID is unique in the table, so one step is enough.
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return readType(s);
}

std::optional<WallpaperItem> TalvoCoreData::searchWallpaperItemByID(const std::string& itemID,
                                                                    const std::string& typeTag) {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    // The pair is the unique key of the table, so there is at most one match and no order is
    // needed.
    auto items = queryItems("itemID = ?1 AND typeTag = ?2", "", {itemID, typeTag});
    if (items.empty()) return std::nullopt;
    return items.front();
}

std::optional<WallpaperItem> TalvoCoreData::searchWallpaperItemByIDInAnyCategory(const std::string& itemID) {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    // An item may be stored under several categories; the row stored first is taken.
    auto items = queryItems("itemID = ?1", " ORDER BY rowid", {itemID});
    if (items.empty()) return std::nullopt;
    return items.front();
}

std::optional<std::string> TalvoCoreData::searchWallpaperTypeTimestampByTypeTag(const std::string& typeTag) {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    // Reads by tag with the same LIMIT 1 as updateWallpaperTypeTimestamp. No value means that no
    // category has the tag, whereas "0" means a category without a time yet.
    Statement s(database(), "SELECT time FROM WallpaperType WHERE tag = ?1 LIMIT 1");
    s.bind(1, typeTag);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return s.text(0);
}

bool TalvoCoreData::wallpaperZipHasDownloaded(const std::string& itemID, const std::string& typeTag) {
    // The search takes the lock itself and returns a copy, so none is needed here. An unknown item
    // counts as not downloaded.
    auto item = searchWallpaperItemByID(itemID, typeTag);
    return item && item->zipDownloaded;
}

}  // namespace talvopapers
