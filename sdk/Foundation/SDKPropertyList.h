#ifndef SDK_FOUNDATION_SDKPROPERTYLIST_H
#define SDK_FOUNDATION_SDKPROPERTYLIST_H

#include "FileIO/AtomicWrite.h"
#include "Foundation/NSValue.h"

#include <string>

namespace sdk {
// Property lists through libplist: XML or binary in, XML out. Geometry
// values and nil have no property-list form and are refused.
bool propertyListFromData(const std::string& bytes, NSValue* out, std::string* error = nullptr);
bool propertyListToXML(const NSValue& value, std::string* out, std::string* error = nullptr);
bool propertyListToXML(const NSDictionary& dictionary, std::string* out, std::string* error = nullptr);
// Whole-file helpers. Writing goes to a temporary file in the same
// folder renamed over the target, so readers see the old or the new
// file, never a mix, even when the writer dies half-way. durable also
// flushes the data to disk before the rename (slow; for files that must
// survive a power cut, not for every defaults change).
bool readPropertyListFile(const std::string& path, NSValue* out, std::string* error = nullptr);
bool writePropertyListFileAtomically(const std::string& path, const NSValue& value, std::string* error = nullptr,
                                     bool durable = false);
bool writePropertyListFileAtomically(const std::string& path, const NSDictionary& dictionary,
                                     std::string* error = nullptr, bool durable = false);
// Whether the value (and everything in it) can be stored in a property list.
bool isPropertyListValue(const NSValue& value);
}  // namespace sdk

#endif
