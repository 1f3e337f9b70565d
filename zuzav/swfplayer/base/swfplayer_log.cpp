#include "base/swfplayer_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace swfplayer {

namespace {

std::atomic<log_callback> s_log_callback{&standard_logger};
std::atomic<bool> s_verbose_parse{false};
std::atomic<bool> s_verbose_action{false};
const bool s_verbose_debug = true;

const int kLogBufferSize = 4096;

void log_formatted(bool error, const char* fmt, va_list ap) {
    const log_callback callback = s_log_callback.load(std::memory_order_acquire);
    if (callback == nullptr) return;
    // One buffer per thread, so that a second thread never overwrites a
    // message still being delivered. (A callback that itself logs reuses
    // its own thread's buffer; the engine's callback does not.)
    thread_local char s_buffer[kLogBufferSize];
    std::vsnprintf(s_buffer, sizeof(s_buffer), fmt, ap);
    callback(error, s_buffer);
}

}  // namespace

void log_msg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    log_formatted(false, fmt, ap);
    va_end(ap);
}

void log_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    log_formatted(true, fmt, ap);
    va_end(ap);
}

void register_log_callback(log_callback callback) { s_log_callback.store(callback, std::memory_order_release); }

void standard_logger(bool, const char*) {}

bool get_verbose_parse() { return s_verbose_parse.load(std::memory_order_relaxed); }
bool get_verbose_action() { return s_verbose_action.load(std::memory_order_relaxed); }
bool get_verbose_debug() { return s_verbose_debug; }
void set_verbose_parse(bool on) { s_verbose_parse.store(on, std::memory_order_relaxed); }
void set_verbose_action(bool on) { s_verbose_action.store(on, std::memory_order_relaxed); }

}  // namespace swfplayer
