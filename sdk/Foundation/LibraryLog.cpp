#include "Foundation/NSLog.h"

#include <glib.h>

#include <cstring>
#include <string>

// GLib, Pango and the libraries under them (the text engine's) say their
// warnings through GLib's log, which writes to standard error by itself:
// routed to the platform log, their lines pass its gate like the engine's,
// so that a warning a package's text causes (600 a frame, say) counts
// against that package's share of the log.
namespace sdk {
namespace {

std::string glibLine(const char* domain, GLogLevelFlags level, const char* message) {
    const char* kind = (level & G_LOG_LEVEL_ERROR)      ? "ERROR"
                       : (level & G_LOG_LEVEL_CRITICAL) ? "CRITICAL"
                       : (level & G_LOG_LEVEL_WARNING)  ? "WARNING"
                       : (level & G_LOG_LEVEL_MESSAGE)  ? "Message"
                       : (level & G_LOG_LEVEL_INFO)     ? "INFO"
                                                        : "DEBUG";
    std::string line = domain && *domain ? std::string(domain) + "-" + kind : std::string(kind);
    line += ": ";
    line += message ? message : "(no message)";
    return line;
}

void logGLibMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    // What GLib's own handler would not show (debug lines unless asked
    // for), this one does not either.
    if (g_log_writer_default_would_drop(level, domain)) return;
    logLine(glibLine(domain, level, message));
    // A fatal message ends the process next: its line leaves first.
    if (level & G_LOG_FLAG_FATAL) flushLogLines();
}

GLogWriterOutput writeGLibFields(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    const char* domain = nullptr;
    const char* message = nullptr;
    for (gsize i = 0; i < count; ++i) {
        if (fields[i].length >= 0) continue;  // a binary field: no text of ours
        const char* key = fields[i].key;
        if (std::strcmp(key, "GLIB_DOMAIN") == 0) domain = static_cast<const char*>(fields[i].value);
        else if (std::strcmp(key, "MESSAGE") == 0) message = static_cast<const char*>(fields[i].value);
    }
    if (!g_log_writer_default_would_drop(level, domain)) logLine(glibLine(domain, level, message));
    if (level & G_LOG_FLAG_FATAL) flushLogLines();
    return G_LOG_WRITER_HANDLED;
}

void printGLibError(const gchar* text) {
    std::string line = text ? text : "";
    while (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty()) logLine(line);
}

// Set once, as the platform library loads, before any of those libraries
// can say anything (GLib takes a writer only once in a process).
bool routeLibraryLogs() {
    g_log_set_default_handler(logGLibMessage, nullptr);
    g_log_set_writer_func(writeGLibFields, nullptr, nullptr);
    g_set_printerr_handler(printGLibError);
    return true;
}
const bool g_libraryLogsRouted = routeLibraryLogs();

}  // namespace
}  // namespace sdk
