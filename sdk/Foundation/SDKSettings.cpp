#include "Foundation/SDKSettings.h"

#include "Foundation/MemoryBound.h"
#include "Foundation/NSLog.h"
#include "Foundation/SDKPaths.h"
#include "FileIO/AtomicWrite.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sdk {
namespace {
bool validKey(const std::string& k) {
    if (k.empty() || k.size() > 256) return false;
    for (char c : k)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// ---------------------------------------------------------------------------
// The keys the system reads, and what each value must be
// ---------------------------------------------------------------------------

// A misspelt key would otherwise be read by nothing, and a value out of
// range would be found (or not) only when its reader first asks, which
// may be before that program's log is connected. So a file is checked as
// it is read: an unknown key is kept but named in the log; a value its
// reader would not take is named (by key, never by value) and skipped,
// and the reader's default holds.
//
// This table is the one home of every number key's range and default:
// the readers ask wholeNumberForKey / positiveNumberForKey, which check
// the value against the same row the file check uses. (The SWF player's
// keys are read by the player itself, which is built apart from these
// stand-ins; their rows give the file check its ranges.)
enum class ValueKind { Text, Whole, Positive, ScrambleKey };

// Every number key has both ends of its range: a budget set to "inf" or
// to a number no reader can hold would turn the budget off, or reach a
// conversion that cannot hold it.
struct KnownKey {
    const char* key;
    ValueKind kind;
    uint64_t min;  // Whole only; a Positive value is above 0
    uint64_t max;  // Whole and Positive
    // Whole and Positive: what holds without a good value (every whole
    // default is far below 2^53, so a double holds it exactly).
    double fallback;
};

constexpr uint64_t MiB = uint64_t(1) << 20;
// The upper ends that are far above any real need and still fit every
// reader's arithmetic: bytes, milliseconds and seconds.
constexpr uint64_t kMostBytes = uint64_t(1) << 40;
constexpr uint64_t kMostMilliseconds = 3600 * 1000;
constexpr uint64_t kMostSeconds = 24 * 3600;
// The SWF player keeps its defaults: no reader here asks for them.
constexpr double kPlayerOwn = 0;
// A default its reader derives from other keys (0 from the table).
constexpr double kDerived = 0;

const KnownKey kKnownKeys[] = {
    // The plug-in's built-in keys and the SWF player's device glyphs.
    {"AESDecryptKey", ValueKind::Text, 0, 0, 0},
    {"TalvoAnalyticsApiKey", ValueKind::Text, 0, 0, 0},
    {"swfplayer.scramble_key", ValueKind::ScrambleKey, 0, 0, 0},
    {"swfplayer.device_font", ValueKind::Text, 0, 0, 0},
    // Budgets of downloaded content.
    {"talvo2d.inflate_size_limit", ValueKind::Whole, 1, UINT32_MAX, 128 * MiB},
    {"talvo2d.image_pixel_limit", ValueKind::Whole, 1, uint64_t(1) << 30, 4096 * 4096},
    {"talvo2d.user_default_value_limit", ValueKind::Whole, 1, 1024 * MiB, 1 * MiB},
    {"talvo2d.user_default_store_limit", ValueKind::Whole, 1, 1024 * MiB, 4 * MiB},
    {"talvo2d.alert_limit", ValueKind::Whole, 1, 64, 4},
    {"talvo2d.alert_text_limit", ValueKind::Whole, 1, 65536, 2048},
    {"talvo.config_size_limit", ValueKind::Whole, 1, 1024 * MiB, 1 * MiB},
    {"talvo.config_resource_limit", ValueKind::Whole, 1, 1000000, 1000},
    {"talvo.message_client_timeout_ms", ValueKind::Whole, 1, kMostMilliseconds, 1000},
    {"talvo.package_data_quota", ValueKind::Whole, 1, kMostBytes, 64 * MiB},
    // The GL driver's compiled shaders, in the host's own folder: what a
    // package's blend and filter states add there is bounded (0: no cache).
    {"talvo.shader_cache_limit", ValueKind::Whole, 0, kMostBytes, 8 * MiB},
    {"lua.memory_limit", ValueKind::Whole, 1, kMostBytes, 64 * MiB},
    {"lua.call_time_limit_ms", ValueKind::Whole, 1, kMostMilliseconds, 500},
    {"lua.setup_time_limit_ms", ValueKind::Whole, 1, kMostMilliseconds, 5000},
    {"lua.frame_time_limit_ms", ValueKind::Whole, 1, kMostMilliseconds, 1000},
    {"lua.engine_memory_limit", ValueKind::Whole, 1, kMostBytes, 256 * MiB},
    // After the watchdog flagged a call: an hour at most.
    {"lua.stuck_call_limit_ms", ValueKind::Whole, 1, kMostMilliseconds, 10000},
    // Above a start's budget and the stuck-call watchdog's end of it
    // (twice 5 s, then 10 s more), and a stop's close and walks; never at
    // or under the longest a package can make the display link wait
    // between two passes (60 refreshes, 1 s), an idle wait that no stuck
    // thread is.
    {"talvo.frame_loop_limit_ms", ValueKind::Whole, 2000, kMostMilliseconds, 30000},
    // What one frame may cost in CPU time, scripts and the engine's walks
    // together: above a frame's script budget, with room for the shipped
    // packages' heaviest first frame in the sanitizer build; under the
    // frame watch's bound, which stays the backstop.
    {"talvo.frame_cpu_limit_ms", ValueKind::Whole, 10, kMostMilliseconds, 3000},
    // The home screen's own memory (Foundation/MemoryBound.h, which holds
    // the default the user unit takes too); under 256 MiB it could not
    // start its default package.
    {"talvo.home_screen_memory_limit", ValueKind::Whole, 256 * MiB, kMostBytes, double(kHomeScreenMemoryLimit)},
    // A package's share of the log: a burst, then a sustained rate that
    // keeps it under 1 MB a minute, the burst included (256 KiB + 60 x
    // 10 KiB).
    {"lua.log_burst_bytes", ValueKind::Whole, 4096, 1024 * MiB, 256 * 1024},
    {"lua.log_bytes_per_second", ValueKind::Whole, 1, 1024 * MiB, 10 * 1024},
    // A descriptor table holds a few thousand entries; one package is not
    // given more than a quarter of the usual soft limit.
    {"lua.open_file_limit", ValueKind::Whole, 1, 256, 64},
    {"audio.device", ValueKind::Text, 0, 0, 0},
    {"audio.decoded_byte_limit", ValueKind::Whole, 1, kMostBytes, 64 * MiB},
    {"swfplayer.inflate_size_limit", ValueKind::Whole, 1, kMostBytes, kPlayerOwn},
    {"swfplayer.image_byte_limit", ValueKind::Whole, 1, kMostBytes, kPlayerOwn},
    {"swfplayer.call_depth_limit", ValueKind::Whole, 1, 10000, kPlayerOwn},
    {"swfplayer.action_budget", ValueKind::Whole, 1, uint64_t(1) << 40, kPlayerOwn},
    {"swfplayer.walk_depth_limit", ValueKind::Whole, 1, 10000, kPlayerOwn},
    {"swfplayer.target_path_limit", ValueKind::Whole, 1, uint64_t(1) << 20, kPlayerOwn},
    {"swfplayer.string_limit", ValueKind::Whole, 1, uint64_t(1) << 30, kPlayerOwn},
    {"swfplayer.array_limit", ValueKind::Whole, 1, uint64_t(1) << 30, kPlayerOwn},
    {"swfplayer.frame_time_limit_ms", ValueKind::Whole, 1, 3600 * 1000, kPlayerOwn},
    {"swfplayer.import_depth_limit", ValueKind::Whole, 1, 1000, kPlayerOwn},
    // Stand-ins.
    {"accelerometer.simulation_address", ValueKind::Text, 0, 0, 0},
    {"accelerometer.simulation_sender", ValueKind::Text, 0, 0, 0},
    {"share.response_code", ValueKind::Whole, 0, 999, 200},
    // The catalogue application.
    {"catalogue.client_text", ValueKind::Text, 0, 0, 0},
    {"catalogue.discovery_host", ValueKind::Text, 0, 0, 0},
    {"catalogue.session_host", ValueKind::Text, 0, 0, 0},
    {"catalogue.service_domain", ValueKind::Text, 0, 0, 0},
    {"catalogue.vendor_host", ValueKind::Text, 0, 0, 0},
    {"catalogue.staging_url", ValueKind::Text, 0, 0, 0},
    {"catalogue.analytics_key", ValueKind::Text, 0, 0, 0},
    {"catalogue.share_app_key", ValueKind::Text, 0, 0, 0},
    {"catalogue.wechat_app_key", ValueKind::Text, 0, 0, 0},
    {"catalogue.wechat_app_secret", ValueKind::Text, 0, 0, 0},
    {"catalogue.share_redirect_url", ValueKind::Text, 0, 0, 0},
    // Seconds.
    {"catalogue.request_timeout", ValueKind::Positive, 0, kMostSeconds, 30},
    {"catalogue.download_timeout", ValueKind::Positive, 0, kMostSeconds, 60},
    // Without it, the change-wallpaper message's own wait
    // (sdk::package::changeReplySeconds).
    {"catalogue.message_timeout", ValueKind::Positive, 0, kMostSeconds, kDerived},
    {"catalogue.reply_max_bytes", ValueKind::Whole, 1, kMostBytes, 8 * MiB},
    {"catalogue.download_max_bytes", ValueKind::Whole, 1, kMostBytes, 256 * MiB},
    {"catalogue.xml_max_bytes", ValueKind::Whole, 1, kMostBytes, 8 * MiB},
    {"catalogue.session_retries", ValueKind::Whole, 0, 1000, 3},
    // What an archive may unpack to: entries, bytes, and bytes unpacked
    // per byte packed.
    {"catalogue.unzip_max_entries", ValueKind::Whole, 1, 1000000, 20000},
    {"catalogue.unzip_max_bytes", ValueKind::Whole, 1, kMostBytes, 1024 * MiB},
    {"catalogue.unzip_max_ratio", ValueKind::Positive, 0, 1000000, 200},
};

const KnownKey* knownKey(const std::string& key) {
    for (const KnownKey& k : kKnownKeys)
        if (key == k.key) return &k;
    return nullptr;
}

bool wholeNumber(const std::string& text, uint64_t* out) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0) return false;
    *out = v;
    return true;
}

// Decimal digits with at most one point ("2.5", "30"): no sign, exponent,
// hexadecimal, infinity or not-a-number, which strtod would all take.
bool positiveNumber(const std::string& text, double* out) {
    if (text.empty() || text.size() > 32) return false;
    int digits = 0, points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && ++points == 1)
            continue;
        else
            return false;
    }
    if (digits == 0) return false;
    const double v = std::strtod(text.c_str(), nullptr);
    if (!(v > 0)) return false;
    *out = v;
    return true;
}

// "" when the value is one the key's reader takes, else what it wants.
std::string wantedInstead(const KnownKey& k, const std::string& value) {
    switch (k.kind) {
    case ValueKind::Text:
        return "";
    case ValueKind::Whole: {
        uint64_t v = 0;
        if (wholeNumber(value, &v) && v >= k.min && v <= k.max) return "";
        // The upper limit is named even where it is only the largest
        // number a reader holds: "from 1 up" misleads for a value above it.
        return "a whole number from " + std::to_string(k.min) + " to " + std::to_string(k.max);
    }
    case ValueKind::Positive: {
        double v = 0;
        if (positiveNumber(value, &v) && v <= double(k.max)) return "";
        return "a number above 0 and at most " + std::to_string(k.max);
    }
    case ValueKind::ScrambleKey: {
        bool capitals = value.size() == 20;
        for (char c : value) capitals = capitals && c >= 'A' && c <= 'Z';
        return capitals ? "" : "20 capital letters";
    }
    }
    return "";
}

// The key's value in *text when its reader takes it; false when the
// default holds (logged when there is a value: the key and what it wants,
// never the value).
bool takenValue(const Settings& settings, const KnownKey& k, std::string* text) {
    *text = settings.stringForKey(k.key);
    if (text->empty()) return false;
    const std::string wanted = wantedInstead(k, *text);
    if (wanted.empty()) return true;
    char fallback[48];
    if (k.fallback == 0 && (k.kind == ValueKind::Positive || k.min > 0))
        std::snprintf(fallback, sizeof fallback, "its reader's default");
    else if (k.kind == ValueKind::Whole)
        std::snprintf(fallback, sizeof fallback, "%llu", static_cast<unsigned long long>(k.fallback));
    else
        std::snprintf(fallback, sizeof fallback, "%g", k.fallback);
    NSLog("settings: %s is not %s; using %s", k.key, wanted.c_str(), fallback);
    return false;
}

// The row of a number key a reader asks for; null (logged) when the
// program asks for a key the table has not of that kind.
const KnownKey* numberKey(const std::string& key, ValueKind kind) {
    const KnownKey* k = knownKey(key);
    if (k && k->kind == kind) return k;
    NSLog("settings: %s is not a %s key of the table; 0 is used", key.c_str(),
          kind == ValueKind::Whole ? "whole-number" : "number");
    return nullptr;
}
}  // namespace

namespace {
void loadDefaultFiles(Settings& s) {
    for (const std::string& file : Settings::sourceFiles()) s.loadFile(file);
}


Settings* sharedInstance() {
    static Settings* s = new Settings();
    return s;
}
std::once_flag g_loadOnce;

}  // namespace

std::string Settings::missingEnvironmentFile() {
    const char* env = std::getenv("TALVO_SETTINGS");
    if (!env || !*env) return "";
    struct stat st;
    // A folder would be read as an empty file, and its settings missed in silence.
    if (stat(env, &st) == 0)
        return S_ISREG(st.st_mode) ? "" : std::string("TALVO_SETTINGS names ") + env + ", which is not a file";
    const int error = errno;
    return std::string("TALVO_SETTINGS names ") + env + ", which " +
           (error == ENOENT ? "does not exist" : "cannot be reached: " + std::string(std::strerror(error)));
}

bool Settings::refuseMissingNamedFiles(const char* program) {
    const std::string why = missingEnvironmentFile();
    if (why.empty()) return false;
    std::fprintf(stderr, "%s: %s\n", program, why.c_str());
    return true;
}

std::string Settings::missingNamedFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        const int error = errno;
        return "no settings file " + path + (error == ENOENT ? "" : ": " + std::string(std::strerror(error)));
    }
    if (!S_ISREG(st.st_mode)) return path + " is not a file";
    return "";
}

std::vector<std::string> Settings::sourceFiles() {
    std::vector<std::string> files{bundleRoot() + "/TalvoSettings.conf", devicePath()};
    const char* env = std::getenv("TALVO_SETTINGS");
    if (env && *env) files.push_back(env);
    return files;
}

Settings& Settings::shared() {
    std::call_once(g_loadOnce, [] { loadDefaultFiles(*sharedInstance()); });
    return *sharedInstance();
}

void Settings::reloadShared() {
    Settings fresh;
    loadDefaultFiles(fresh);
    std::call_once(g_loadOnce, [] {});
    Settings* s = sharedInstance();
    std::lock_guard<std::mutex> guard(s->m_mutex);
    s->m_values = fresh.m_values;
}

std::string Settings::devicePath() { return deviceRoot() + "/Library/Talvo/settings.conf"; }

std::string Settings::stringForKey(const std::string& key, const std::string& fallback) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

bool Settings::hasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values.count(key) != 0;
}

uint64_t Settings::defaultWholeNumber(const std::string& key) {
    const KnownKey* k = numberKey(key, ValueKind::Whole);
    return k ? uint64_t(k->fallback) : 0;
}

double Settings::defaultPositiveNumber(const std::string& key) {
    const KnownKey* k = numberKey(key, ValueKind::Positive);
    return k ? k->fallback : 0;
}

uint64_t Settings::wholeNumberForKey(const std::string& key) const {
    const KnownKey* k = numberKey(key, ValueKind::Whole);
    if (!k) return 0;
    uint64_t v = uint64_t(k->fallback);
    std::string text;
    if (takenValue(*this, *k, &text)) wholeNumber(text, &v);
    return v;
}

double Settings::positiveNumberForKey(const std::string& key) const {
    const KnownKey* k = numberKey(key, ValueKind::Positive);
    if (!k) return 0;
    double v = k->fallback;
    std::string text;
    if (takenValue(*this, *k, &text)) positiveNumber(text, &v);
    return v;
}

void Settings::setStringForKey(const std::string& value, const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values[key] = value;
}

void Settings::removeKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.erase(key);
}

void Settings::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.clear();
}

bool Settings::loadFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) {
        NSLog("Settings: %s is not a file", path.c_str());
        return false;
    }
    if (st.st_mode & (S_IRGRP | S_IROTH)) NSLog("Settings: %s can be read by other users; it should be 0600", path.c_str());
    std::ifstream in(path);
    if (!in) {
        NSLog("Settings: cannot read %s", path.c_str());
        return false;
    }
    std::map<std::string, std::string> read;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t eq = t.find('=');
        std::string key = eq == std::string::npos ? "" : trim(t.substr(0, eq));
        if (!validKey(key)) {
            NSLog("Settings: %s:%d is not a \"key = value\" line; skipped", path.c_str(), number);
            continue;
        }
        const std::string value = trim(t.substr(eq + 1));
        const KnownKey* known = knownKey(key);
        if (!known) {
            NSLog("Settings: %s:%d: unknown key \"%s\"; nothing reads it", path.c_str(), number, key.c_str());
        } else if (!value.empty()) {
            const std::string wanted = wantedInstead(*known, value);
            if (!wanted.empty()) {
                NSLog("Settings: %s:%d: %s wants %s; skipped, its default holds", path.c_str(), number, key.c_str(),
                      wanted.c_str());
                continue;
            }
        }
        read[key] = value;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& kv : read) m_values[kv.first] = kv.second;
    return true;
}

bool Settings::saveFile(const std::string& path) const {
    std::string text = "# Settings of TalvoPapers: key = value\n";
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& kv : m_values) {
            if (!validKey(kv.first) || kv.second.find('\n') != std::string::npos) {
                NSLog("Settings: key \"%s\" cannot be written to a settings file", kv.first.c_str());
                return false;
            }
            text += kv.first + " = " + kv.second + "\n";
        }
    }
    createDirectories(parentDirectory(path), 0700);
    // The settings hold keys: the file stays owner-only, and a change
    // survives a power cut.
    AtomicWriteOptions options;
    options.ownerOnly = true;
    if (!writeFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), options)) {
        NSLog("Settings: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace sdk
