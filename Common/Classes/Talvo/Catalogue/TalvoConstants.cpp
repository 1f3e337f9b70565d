/*
 * Defines the texts declared in TalvoConstants.h: preference keys, the attribute names looked up
 * in the server's replies, and store names. They are plain constant pointers, so nothing has to be
 * set up before their use.
 */
#include "TalvoConstants.h"

namespace talvopapers {

const char* const AppVersion = "1.0.0";
// The store writes this text for absent item fields, and its thumbnail queries spell it out as '0'
// in their SQL; a change here has to be made there too.
const char* const StringNil = "0";

const char* const UserDefaultKeyAppEverRun = "appEverRun";
const char* const UserDefaultKeyUserID = "userID";
const char* const UserDefaultKeyPasswd = "passwd";

const char* const dXMLKeyWallpaperTypeID = "id";
const char* const dXMLKeyWallpaperTypeName = "name";
const char* const dXMLKeyWallpaperTypeTag = "tag";
const char* const dXMLKeyWallpaperTypeShow = "show";
const char* const dXMLKeyWallpaperTypeSequence = "seq";
const char* const dXMLKeyWallpaperTypeColor = "color";
const char* const dXMLKeyWallpaperTypeLocalpath = "localpath";
const char* const dXMLKeyWallpaperTypeTimestamp = "time";
const char* const dXMLKeyWallpaperItemsArray = "itemsArray";

// Several texts equal those of the categories, but each list has its own constants so that one can
// change alone.
const char* const dXMLKeyWallpaperItemID = "id";
const char* const dXMLKeyWallpaperItemName = "name";
const char* const dXMLKeyWallpaperItemAuthor = "author";
const char* const dXMLKeyWallpaperItemCreateTime = "create_time";
const char* const dXMLKeyWallpaperItemDownload = "download";
const char* const dXMLKeyWallpaperItemLength = "length";
const char* const dXMLKeyWallpaperItemLocalpath = "localpath";
const char* const dXMLKeyWallpaperItemSequence = "seq";
const char* const dXMLKeyWallpaperItemDescription = "description";

const char* const dEntityNameWallpaperType = "WallpaperType";
const char* const dEntityNameWallpaperItem = "WallpaperItem";
const char* const dEntityKeyWallpaperTypeSequence = "sequence";
const char* const dEntityKeyWallpaperItemSequence = "sequence";
const char* const dEntityKeyWallpaperItemCreateTime = "createTime";
// Item dictionaries are searched for these three keys when a list is stored. The SQL spells its
// column names itself, so changing a key does not rename a column.
const char* const dEntityKeyWallpaperItemThumbLocalpath = "thumbLocalpath";
const char* const dEntityKeyWallpaperItemHThumbLocalpath = "hThumbLocalpath";
const char* const dEntityKeyWallpaperItemZipLocalpath = "zipLocalpath";

const char* const httpUserAgent = "TalvoPapers-Cydia";


}  // namespace talvopapers
