/*
 * Gives scripts a two-float point object with add, subtract and normalize. The first two share one
 * routine that makes a new point and leaves both operands as they were, while normalize changes
 * its own point in place. Reads of x, y and length and writes of x and y are answered here; other
 * names go on to the base object.
 */
#include "script/builtins/as_point.h"

#include <cmath>

#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

// sign is 1 or -1 and scales the second operand. With no result slot nothing is made, as the sum
// would have no receiver.
void point_combine(const fn_call& fn, float sign) {
    as_point* p = cast_to<as_point>(fn.this_ptr);
    as_point* other = cast_to<as_point>(fn.arg(0).to_object());
    if (p == nullptr || fn.nargs < 1 || other == nullptr || fn.result == nullptr) return;
    gc_ptr<as_point> sum = TU_GC_NEW(as_point, (fn.get_player(), p->m_x + sign * other->m_x, p->m_y + sign * other->m_y));
    fn.result->set_as_object(sum.get());
}

void point_add(const fn_call& fn) { point_combine(fn, 1.0f); }

void point_subtract(const fn_call& fn) { point_combine(fn, -1.0f); }

// Scales the point to the given length: (3, 4) with 10 has squares 25, so k is 10 / 5 = 2 and the
// point becomes (6, 8). A negative length also turns it round; a zero length leaves it unchanged.
void point_normalize(const fn_call& fn) {
    as_point* p = cast_to<as_point>(fn.this_ptr);
    if (p == nullptr || fn.nargs < 1) return;
    const float len = fn.arg(0).to_float();
    if (len == 0) return;
    const float squares = p->m_x * p->m_x + p->m_y * p->m_y;
    const float k = static_cast<float>(static_cast<double>(len) / std::sqrt(static_cast<double>(squares)));
    p->m_x = p->m_x * k;
    p->m_y = p->m_y * k;
}

}  // namespace

as_point::as_point(player* p, float x, float y) : as_object(p), m_x(x), m_y(y) {
    builtin_member("add", as_value(point_add));
    builtin_member("subtract", as_value(point_subtract));
    builtin_member("normalize", as_value(point_normalize));
}

float as_point::length() const {
    const float squares = m_x * m_x + m_y * m_y;
    return static_cast<float>(std::sqrt(static_cast<double>(squares)));
}

bool as_point::get_member(const tu_stringi& name, as_value* val) {
    if (name == "x") {
        val->set_double(m_x);
        return true;
    }
    if (name == "y") {
        val->set_double(m_y);
        return true;
    }
    if (name == "length") {
        val->set_double(length());
        return true;
    }
    return as_object::get_member(name, val);
}

bool as_point::set_member(const tu_stringi& name, const as_value& val) {
    if (name == "x") {
        m_x = val.to_float();
        return true;
    }
    if (name == "y") {
        m_y = val.to_float();
        return true;
    }
    return as_object::set_member(name, val);
}

void as_global_point_ctor(const fn_call& fn) {
    float x = 0;
    float y = 0;
    // Coordinates count only as a pair: with one argument, or three, the point is (0, 0).
    if (fn.nargs == 2) {
        x = fn.arg(0).to_float();
        y = fn.arg(1).to_float();
    }
    gc_ptr<as_point> p = TU_GC_NEW(as_point, (fn.get_player(), x, y));
    if (fn.result) fn.result->set_as_object(p.get());
}

}  // namespace swfplayer
