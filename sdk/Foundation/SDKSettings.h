#ifndef SDK_FOUNDATION_SDKSETTINGS_H
#define SDK_FOUNDATION_SDKSETTINGS_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sdk {

// The settings file: built-in keys and secrets (configuration key, API
// keys, server addresses) that the system reads instead of carrying them
// in code. Text, one "key = value" per line; '#' starts a comment line;
// keys are letters, digits and "._-"; the value is the rest of the line
// without surrounding blanks. Values are never logged.
//
// shared() loads, later files overriding earlier ones:
//   <bundle root>/TalvoSettings.conf   (what the program ships with)
//   <device root>/Library/Talvo/settings.conf   (the device's own)
//   the file named by TALVO_SETTINGS
// Files readable by other users are still read, with a warning, since
// they should not be.
class Settings {
public:
    static Settings& shared();
    // Reloads shared() from the files above (after a root changed).
    static void reloadShared();

    std::string stringForKey(const std::string& key, const std::string& fallback = "") const;
    bool hasKey(const std::string& key) const;
    // A number setting as its reader takes it. The table of the keys the
    // system reads (SDKSettings.cpp) is the one home of each key's range
    // and default: an absent key gives the default; a value out of the
    // range gives the default too, with a log line naming the key and
    // what it wants ("settings: KEY is not a whole number from 1 to 100;
    // using 64"). A key the table has not as a number is a slip of the
    // program: logged, and 0.
    uint64_t wholeNumberForKey(const std::string& key) const;
    // A key that wants a number above 0 (seconds, a ratio).
    double positiveNumberForKey(const std::string& key) const;
    // The default of a number key, as the table gives it.
    static uint64_t defaultWholeNumber(const std::string& key);
    static double defaultPositiveNumber(const std::string& key);

    // In memory only (hosts, tests).
    void setStringForKey(const std::string& value, const std::string& key);
    void removeKey(const std::string& key);
    void clear();

    // Merges the file's keys. A missing file is not an error; a line
    // that is not "key = value" is skipped with a log line naming the
    // file and line number. A key the system does not read is kept and
    // logged by name; a value the key's reader would not take (a budget
    // that is no whole number in its range, say) is logged by key and
    // skipped, so that the reader's default holds. Returns false when
    // the file exists but cannot be read.
    bool loadFile(const std::string& path);
    // Writes every key, owner-only (0600), atomically.
    bool saveFile(const std::string& path) const;

    // A settings file a person names (TALVO_SETTINGS, a --settings
    // option) must be there: a misspelt name would otherwise pass in
    // silence and every key keep its default. Why the file cannot be
    // read, "" when it is a file.
    static std::string missingNamedFile(const std::string& path);
    // Why the file TALVO_SETTINGS names is not there; "" when it is, or
    // when the variable is not set.
    static std::string missingEnvironmentFile();
    // For a program's main: true, with "PROGRAM: TALVO_SETTINGS names …"
    // on standard error, when that file is missing (the program then
    // ends with its bad-argument code).
    static bool refuseMissingNamedFiles(const char* program);

    static std::string devicePath();
    // The files shared() reads, in the order above; the path policy keeps
    // them out of every root a package can read.
    static std::vector<std::string> sourceFiles();

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_values;
};

}  // namespace sdk

#endif
