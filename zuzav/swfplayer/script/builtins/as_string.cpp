#include "script/builtins/as_string.h"

#include <cmath>
#include <cstring>

#include "base/utf8.h"
#include "script/builtins/as_array.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_function.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

// Positions and counts are in characters (UTF-8 sequences); the byte
// offsets below walk the text one decoded sequence at a time.

// Bytes of the character that starts at offset (at least 1, so that a
// walk always ends, also over a NUL inside the text).
int char_bytes_at(const tu_string& s, int offset) {
    const char* p = s.c_str() + offset;
    const char* q = p;
    utf8::decode_next_unicode_character(&q);
    const int n = static_cast<int>(q - p);
    if (n <= 0) return 1;
    return offset + n > s.length() ? s.length() - offset : n;
}

// Byte offset of character position pos (clamped to the text).
int byte_offset_of(const tu_string& s, int pos) {
    tu_string::note_work(pos);
    int offset = 0;
    for (int i = 0; i < pos && offset < s.length(); i++) offset += char_bytes_at(s, offset);
    return offset;
}

// Characters between two byte offsets, the first at a character start.
int count_between(const tu_string& s, int from, int to) {
    tu_string::note_work(to - from);
    int n = 0;
    for (int offset = from; offset < to; offset += char_bytes_at(s, offset)) n++;
    return n;
}

int char_count(const tu_string& s) { return count_between(s, 0, s.length()); }

// Characters from position start up to end; both already inside [0, count].
tu_string chars(const tu_string& s, int start, int end) {
    const int from = byte_offset_of(s, start);
    int to = from;
    for (int i = start; i < end && to < s.length(); i++) to += char_bytes_at(s, to);
    return tu_string(s.c_str() + from, to - from);
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Byte offset of the first occurrence of needle at or after from, or -1.
int find_bytes(const tu_string& s, const tu_string& needle, int from) {
    const int n = s.length();
    const int m = needle.length();
    tu_string::note_work(n - from);
    for (int i = from; i + m <= n; i++) {
        if (std::memcmp(s.c_str() + i, needle.c_str(), m) == 0) return i;
    }
    return -1;
}

void set_result(const fn_call& fn, const tu_string& text) {
    if (fn.result) fn.result->set_tu_string(text);
}

}  // namespace

void as_global_string_ctor(const fn_call& fn) {
    set_result(fn, fn.nargs == 1 ? fn.arg(0).to_tu_string() : tu_string());
}

gc_ptr<as_object> get_global_string_ctor(player* p) {
    gc_ptr<as_object> ctor = TU_GC_NEW(as_c_function, (p, as_global_string_ctor));
    ctor->builtin_member("fromCharCode", as_value(string_from_char_code));
    return ctor;
}

void string_to_string(const fn_call& fn) { set_result(fn, fn.this_value.to_tu_string()); }

void string_length(const fn_call& fn) {
    // Bytes, not characters: scripts of the movies this plays rely on it.
    if (fn.result) fn.result->set_int(fn.this_value.to_tu_string().length());
}

void string_from_char_code(const fn_call& fn) {
    tu_string result;
    for (int i = 0; i < fn.nargs; i++) {
        const double d = fn.arg(i).to_number();
        // Negative values and NaN give 0; values past 32 bits the top code.
        const unsigned int code = !(d > 0) ? 0u : (d >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<unsigned int>(d));
        if (code == 0 || code >= 0x80000000u) continue;
        result.append_wide_char(code);
    }
    set_result(fn, result);
}

void string_char_code_at(const fn_call& fn) {
    const tu_string& s = fn.this_value.to_tu_string();
    const int index = fn.arg(0).to_int();
    if (fn.result == nullptr) return;
    if (index < 0 || index >= char_count(s)) {
        fn.result->set_nan();
        return;
    }
    const char* p = s.c_str() + byte_offset_of(s, index);
    fn.result->set_double(utf8::decode_next_unicode_character(&p));
}

void string_char_at(const fn_call& fn) {
    const tu_string s = fn.this_value.to_tu_string();
    const int index = fn.arg(0).to_int();
    if (index < 0 || index >= char_count(s)) return;
    set_result(fn, chars(s, index, index + 1));
}

void string_concat(const fn_call& fn) {
    tu_string result = fn.this_value.to_tu_string();
    for (int i = 0; i < fn.nargs; i++) {
        const tu_string& part = fn.arg(i).to_tu_string();
        if (!script_string_fits(fn.get_player(), static_cast<long long>(result.size()) + part.size(),
                                "String.concat"))
            return;
        result += part;
    }
    set_result(fn, result);
}

void string_index_of(const fn_call& fn) {
    if (fn.result == nullptr) return;
    fn.result->set_int(-1);
    if (fn.nargs < 1) return;
    const tu_string s = fn.this_value.to_tu_string();
    const tu_string search = fn.arg(0).to_tu_string();
    // A start before the text searches from its beginning; one past its
    // end finds nothing.
    int start = fn.nargs > 1 ? fn.arg(1).to_int() : 0;
    if (start < 0) start = 0;
    if (start > char_count(s)) return;
    const int from = byte_offset_of(s, start);
    const int at = find_bytes(s, search, from);
    if (at < 0) return;
    fn.result->set_int(start + count_between(s, from, at));
}

void string_last_index_of(const fn_call& fn) {
    if (fn.result == nullptr) return;
    fn.result->set_int(-1);
    if (fn.nargs < 1) return;
    const tu_string s = fn.this_value.to_tu_string();
    const tu_string search = fn.arg(0).to_tu_string();
    const int limit = fn.nargs > 1 ? fn.arg(1).to_int() : 0;
    if (limit < 0) return;
    // Each search resumes one byte after the last match, so overlapping
    // matches count. An empty search text matches at every byte up to
    // the end, so the scan still ends: one past the end finds nothing.
    int last = -1;
    int counted_to = 0;
    int counted = 0;
    for (int from = 0; from <= s.length();) {
        const int at = find_bytes(s, search, from);
        if (at < 0) break;
        counted += count_between(s, counted_to, at);
        counted_to = at;
        if (limit != 0 && counted > limit) break;
        last = counted;
        from = at + 1;
    }
    fn.result->set_int(last);
}

void string_slice(const fn_call& fn) {
    const tu_string s = fn.this_value.to_tu_string();
    const int length = char_count(s);
    int start = fn.nargs > 0 ? fn.arg(0).to_int() : 0;
    int end = fn.nargs > 1 ? fn.arg(1).to_int() : length;
    if (start < 0) start += length;
    if (end < 0) end += length;
    start = clamp(start, 0, length);
    end = clamp(end, start, length);
    set_result(fn, chars(s, start, end));
}

void string_substring(const fn_call& fn) {
    const tu_string s = fn.this_value.to_tu_string();
    const int length = char_count(s);
    int start = fn.nargs > 0 ? clamp(fn.arg(0).to_int(), 0, length) : 0;
    int end = fn.nargs > 1 ? clamp(fn.arg(1).to_int(), 0, length) : length;
    if (end < start) {
        const int t = start;
        start = end;
        end = t;
    }
    set_result(fn, chars(s, start, end));
}

void string_substr(const fn_call& fn) {
    if (fn.nargs < 1) return;
    const tu_string s = fn.this_value.to_tu_string();
    const int length = char_count(s);
    const int start = clamp(fn.arg(0).to_int(), 0, length);
    const int count = fn.nargs > 1 ? clamp(fn.arg(1).to_int(), 0, length) : length;
    if (count == 0) {
        set_result(fn, tu_string());
        return;
    }
    const int end = start + count < length ? start + count : length;
    if (start >= end) return;
    set_result(fn, chars(s, start, end));
}

namespace {

// Only the ASCII letters change; the bytes of every other character,
// malformed sequences included, are copied as they are.
tu_string map_ascii(const tu_string& s, char from_first, char from_last, int shift) {
    tu_string result(s);
    char* p = result.get_buffer();
    for (int i = 0; i < result.length(); i++) {
        if (p[i] >= from_first && p[i] <= from_last) p[i] = static_cast<char>(p[i] + shift);
    }
    return result;
}

}  // namespace

void string_to_lowercase(const fn_call& fn) { set_result(fn, map_ascii(fn.this_value.to_tu_string(), 'A', 'Z', 32)); }

void string_to_uppercase(const fn_call& fn) { set_result(fn, map_ascii(fn.this_value.to_tu_string(), 'a', 'z', -32)); }

void string_split(const fn_call& fn) {
    gc_ptr<as_array> pieces = TU_GC_NEW(as_array, (fn.get_player()));
    if (fn.result) fn.result->set_as_object(pieces.get());
    const tu_string s = fn.this_value.to_tu_string();
    const tu_string delimiter = fn.nargs > 0 ? fn.arg(0).to_tu_string() : tu_string();
    const int limit = fn.nargs > 1 ? fn.arg(1).to_int() : char_count(s);
    const int n = s.length();
    const int m = delimiter.length();
    int piece_start = 0;
    int scan = 0;
    for (int i = 0; i < limit; i++) {
        if (!script_array_fits(fn.get_player(), i + 1LL, "String.split")) break;
        if (m == 0) {
            if (scan >= n) break;
            const int bytes = char_bytes_at(s, scan);
            pieces->set_member(as_value(i).to_tu_string(), as_value(tu_string(s.c_str() + scan, bytes)));
            scan += bytes;
            continue;
        }
        while (scan < n && !(scan + m <= n && std::memcmp(s.c_str() + scan, delimiter.c_str(), m) == 0)) {
            scan += char_bytes_at(s, scan);
        }
        pieces->set_member(as_value(i).to_tu_string(),
                           as_value(tu_string(s.c_str() + piece_start, scan - piece_start)));
        if (scan < n) {
            scan += m;
            piece_start = scan;
        }
        if (scan >= n) break;
    }
}

}  // namespace swfplayer
