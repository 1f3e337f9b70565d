/*
 * Maps the script's Math functions onto the C++ math library in double precision. Each wrapper
 * reads its arguments through number_arg and stores its answer through set_number, so no argument
 * count is checked: a missing argument simply becomes NaN and usually carries through to the
 * result. Extra arguments are ignored. math_init puts the constants and wrappers on one object
 * from two tables, so a new function needs a table entry as well as its wrapper.
 */
#include "script/builtins/as_math.h"

#include <cmath>

#include "base/tu_random.h"
#include "script/swfplayer_environment.h"

namespace swfplayer {

namespace {

// Missing arguments read as undefined, that is NaN.
double number_arg(const fn_call& fn, int n) { return fn.arg(n).to_number(); }

// fn.result may be null, in which case the value is dropped.
void set_number(const fn_call& fn, double value) {
    if (fn.result) fn.result->set_double(value);
}

}  // namespace

void math_fabs(const fn_call& fn) { set_number(fn, std::fabs(number_arg(fn, 0))); }
// Arguments outside -1 to 1 give NaN, here and in asin. Angles are in radians throughout.
void math_acos(const fn_call& fn) { set_number(fn, std::acos(number_arg(fn, 0))); }
void math_asin(const fn_call& fn) { set_number(fn, std::asin(number_arg(fn, 0))); }
void math_atan(const fn_call& fn) { set_number(fn, std::atan(number_arg(fn, 0))); }
void math_ceil(const fn_call& fn) { set_number(fn, std::ceil(number_arg(fn, 0))); }
void math_cos(const fn_call& fn) { set_number(fn, std::cos(number_arg(fn, 0))); }
void math_exp(const fn_call& fn) { set_number(fn, std::exp(number_arg(fn, 0))); }
// Rounds toward minus infinity, so -2.5 gives -3, where ceil gives -2.
void math_floor(const fn_call& fn) { set_number(fn, std::floor(number_arg(fn, 0))); }
// Natural logarithm: 0 gives minus infinity and a negative argument NaN.
void math_log(const fn_call& fn) { set_number(fn, std::log(number_arg(fn, 0))); }
void math_sin(const fn_call& fn) { set_number(fn, std::sin(number_arg(fn, 0))); }
// A negative argument gives NaN.
void math_sqrt(const fn_call& fn) { set_number(fn, std::sqrt(number_arg(fn, 0))); }
void math_tan(const fn_call& fn) { set_number(fn, std::tan(number_arg(fn, 0))); }
// The first argument is y and the second x; their signs choose the quadrant, so (1, -1) gives
// three quarters of pi.
void math_atan2(const fn_call& fn) { set_number(fn, std::atan2(number_arg(fn, 0), number_arg(fn, 1))); }
// An exponent of 0 gives 1 even when the base is NaN, so pow does not always pass NaN on.
void math_pow(const fn_call& fn) { set_number(fn, std::pow(number_arg(fn, 0), number_arg(fn, 1))); }

// Halves go up: -2.5 gives -2.
void math_round(const fn_call& fn) { set_number(fn, std::floor(number_arg(fn, 0) + 0.5)); }

// The plain comparisons: a NaN first argument gives the second, a NaN
// second argument gives NaN.
void math_max(const fn_call& fn) {
    const double a = number_arg(fn, 0);
    const double b = number_arg(fn, 1);
    // Equal arguments give b, which shows only for zeros: max(0, -0) gives -0.
    set_number(fn, a > b ? a : b);
}

void math_min(const fn_call& fn) {
    const double a = number_arg(fn, 0);
    const double b = number_arg(fn, 1);
    set_number(fn, a < b ? a : b);
}

// Both ends can occur.
void math_random(const fn_call& fn) { set_number(fn, tu_random::next_random() / 4294967295.0); }

gc_ptr<as_object> math_init(player* p) {
    // The gc_ptr holds the new object while the members are added, and passes that hold on to the
    // caller.
    gc_ptr<as_object> math = TU_GC_NEW(as_object, (p));
    // Stored in lower case; member names ignore case, so scripts write PI.
    static const struct {
        const char* name;
        double value;
    } constants[] = {{"e", 2.718281828459045},       {"ln2", 0.6931471805599453},
                     {"log2e", 1.4426950408889634},  {"ln10", 2.302585092994046},
                     {"log10e", 0.4342944819032518}, {"pi", 3.141592653589793},
                     {"sqrt1_2", 0.7071067811865476}, {"sqrt2", 1.4142135623730951}};
    for (const auto& c : constants) math->builtin_member(c.name, as_value(c.value));
    // The script name need not match the C++ one: abs is served by math_fabs. Lower case suffices
    // here as for the constants.
    static const struct {
        const char* name;
        as_c_function_ptr func;
    } functions[] = {{"abs", math_fabs},     {"acos", math_acos},   {"asin", math_asin},   {"atan", math_atan},
                     {"ceil", math_ceil},    {"cos", math_cos},     {"exp", math_exp},     {"floor", math_floor},
                     {"log", math_log},      {"random", math_random}, {"round", math_round}, {"sin", math_sin},
                     {"sqrt", math_sqrt},    {"tan", math_tan},     {"atan2", math_atan2}, {"max", math_max},
                     {"min", math_min},      {"pow", math_pow}};
    for (const auto& f : functions) math->builtin_member(f.name, as_value(f.func));
    return math;
}

}  // namespace swfplayer
