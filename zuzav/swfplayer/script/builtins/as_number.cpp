#include "script/builtins/as_number.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "script/swfplayer_environment.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

namespace {

// Digit d of a radix text; the letters after V are in this order on
// purpose (movies print them so).
const char k_digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZW";
const int k_max_radix = sizeof(k_digits) - 1;

}  // namespace

void as_global_number_ctor(const fn_call& fn) {
    if (fn.result) fn.result->set_double(fn.nargs == 1 ? fn.arg(0).to_number() : 0);
}

void as_global_parse_float(const fn_call& fn) {
    if (fn.result == nullptr) return;
    fn.result->set_nan();
    if (fn.nargs < 1) return;
    double value = 0;
    if (string_to_number(&value, fn.arg(0).to_string())) fn.result->set_double(value);
}

void as_global_parse_int(const fn_call& fn) {
    if (fn.result == nullptr) return;
    fn.result->set_nan();
    if (fn.nargs < 1) return;
    const int radix = fn.nargs > 1 ? fn.arg(1).to_int() : 10;
    // strtol parses nothing in a radix it does not know.
    if (radix != 0 && (radix < 2 || radix > 36)) return;
    const tu_string text = fn.arg(0).to_tu_string();
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, radix);
    if (end == begin || *end != 0) return;
    // The low 32 bits, as the device's conversion keeps them.
    fn.result->set_int(static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value))));
}

void as_global_isnan(const fn_call& fn) {
    if (fn.result) fn.result->set_bool(fn.nargs == 1 ? std::isnan(fn.arg(0).to_number()) : true);
}

void as_number_to_string(const fn_call& fn) {
    if (fn.result == nullptr) return;
    const double number = fn.this_value.to_number();
    if (fn.nargs < 1) {
        fn.result->set_tu_string(as_value(number).to_tu_string());
        return;
    }
    const int radix = fn.arg(0).to_int();
    if (radix < 2 || radix > k_max_radix) {
        fn.result->set_string("");
        return;
    }
    // A negative value is written as a minus sign and the digits of its
    // magnitude, so that no remainder below 0 indexes the digit table.
    const int value = double_to_int(number);
    unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    char buffer[40];
    int pos = sizeof(buffer) - 1;
    buffer[pos] = 0;
    do {
        buffer[--pos] = k_digits[magnitude % static_cast<unsigned int>(radix)];
        magnitude /= static_cast<unsigned int>(radix);
    } while (magnitude != 0);
    if (value < 0) buffer[--pos] = '-';
    fn.result->set_string(buffer + pos);
}

void as_number_valueof(const fn_call& fn) {
    if (fn.result) fn.result->set_double(fn.this_value.to_number());
}

}  // namespace swfplayer
