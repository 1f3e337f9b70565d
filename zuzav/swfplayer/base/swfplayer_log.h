#ifndef ZUZAV_SWFPLAYER_BASE_SWFPLAYER_LOG_H
#define ZUZAV_SWFPLAYER_BASE_SWFPLAYER_LOG_H

// The player's two log functions and its verbosity flags. Every part of
// the player reports through log_msg (information) and log_error
// (errors); both format like printf and hand the text to one
// process-wide callback, which the host installs or removes (null turns
// logging off). No prefix, time or line end is added.
//
// Threads: the player runs on one thread and its loader thread stays
// off, but the formatting buffer is per thread all the same, so a
// message formatted on one thread can never be overwritten by another.

namespace swfplayer {

typedef void (*log_callback)(bool error, const char* message);

void log_msg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void log_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Installs the callback; null switches logging off. The initial one is
// standard_logger, which writes nothing.
void register_log_callback(log_callback callback);
void standard_logger(bool error, const char* message);

bool get_verbose_parse();
bool get_verbose_action();
bool get_verbose_debug();
void set_verbose_parse(bool on);
void set_verbose_action(bool on);

}  // namespace swfplayer

#endif
