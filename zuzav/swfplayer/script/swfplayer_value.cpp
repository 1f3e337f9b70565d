/*
 * Implements the script value as a type tag over a number or boolean, a text and two counted
 * references, and converts between the types on demand. The inline fast paths of the header fall
 * through to the converted_ methods and assign here. A property value holds a getter/setter pair
 * plus, once bound, a target object in the same field an object value uses; reading it runs the
 * getter and converts what comes back. Conversions can thus run script, so references are held in
 * locals around such calls.
 */
#include "script/swfplayer_value.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "script/builtins/as_boolean.h"
#include "script/builtins/as_number.h"
#include "script/builtins/as_string.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_function.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

double get_nan() {
    // The default quiet NaN: sign 0, exponent all ones, top fraction bit.
    const uint64_t bits = 0x7FF8000000000000ULL;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool string_to_number(double* result, const char* str) {
    char* tail = nullptr;
    *result = std::strtod(str, &tail);
    // Empty text leaves tail at str and is refused; \"12px\" stops at the p, so it is refused too,
    // although 12 has been written.
    return tail != str && *tail == 0;
}

bool string_to_number(int* result, const char* str, int base) {
    char* tail = nullptr;
    const long value = std::strtol(str, &tail, base);
    *result = static_cast<int>(value);
    return tail != str && *tail == 0;
}

int double_to_int(double d) {
    if (std::isnan(d)) return 0;
    // The limits are tested before the cast because converting a double outside the int range is
    // undefined.
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d);
}

namespace {

// The unsigned counterpart of double_to_int: NaN and values of zero or below give 0, and large
// ones stop at 4294967295.
unsigned int double_to_uint(double d) {
    if (std::isnan(d) || d <= 0) return 0;
    if (d >= 4294967295.0) return 4294967295u;
    return static_cast<unsigned int>(d);
}

}  // namespace

as_value::as_value() : m_number(0), m_type(UNDEFINED), m_flags(0) {}
as_value::as_value(bool val) : m_number(0), m_type(BOOLEAN), m_flags(0) { m_bool = val; }
as_value::as_value(int val) : m_number(val), m_type(NUMBER), m_flags(0) {}
as_value::as_value(float val) : m_number(val), m_type(NUMBER), m_flags(0) {}
as_value::as_value(double val) : m_number(val), m_type(NUMBER), m_flags(0) {}
as_value::as_value(const char* str) : m_string(str ? str : ""), m_number(0), m_type(STRING), m_flags(0) {}
as_value::as_value(const tu_string& str) : m_string(str), m_number(0), m_type(STRING), m_flags(0) {}

as_value::as_value(const wchar_t* wstr) : m_number(0), m_type(STRING), m_flags(0) {
    array<unsigned int> code_points;
    for (const wchar_t* p = wstr; p && *p; p++) code_points.push_back(static_cast<unsigned int>(*p));
    // The encoder gets no length, so the list is closed with a zero; a null wstr leaves just that
    // zero.
    code_points.push_back(0);
    tu_string::encode_utf8_from_wchar(&m_string, code_points.data());
}

as_value::as_value(as_object* obj) : m_number(0), m_object(obj), m_type(OBJECT), m_flags(0) {}
as_value::as_value(as_s_function* func) : m_number(0), m_object(func), m_type(OBJECT), m_flags(0) {}

as_value::as_value(as_c_function_ptr func) : m_number(0), m_type(OBJECT), m_flags(0) {
    // Wraps the bare function pointer in a function object, so native and script functions are
    // both held as objects.
    m_object = TU_GC_NEW(as_c_function, (nullptr, func));
}

as_value::as_value(const as_value& getter, const as_value& setter) : m_number(0), m_type(PROPERTY), m_flags(0) {
    m_property = TU_GC_NEW(as_property, (getter, setter));
}

// Starts as an undefined value without references, because the assignment inspects this value's
// own references before it writes.
as_value::as_value(const as_value& v) : m_number(0), m_type(UNDEFINED), m_flags(0) { *this = v; }

as_value::~as_value() {}

// The out-of-line half of drop_refs, reached only when a reference is set. Type and flags are left
// to the callers.
void as_value::drop_object_refs() {
    m_object = nullptr;
    m_property = nullptr;
}

// The slow path of operator=, for values with text or references on either side. Copying a
// property depends on its target: an unbound pair is copied as a pair, while a bound one is read
// through its getter and the result is stored instead.
void as_value::assign(const as_value& v) {
    if (this == &v) return;
    switch (v.m_type) {
        case UNDEFINED:
            // Returns early so the flags stay at 0, just as in the inline path.
            set_undefined();
            return;
        case BOOLEAN:
            set_bool(v.m_bool);
            break;
        case NUMBER:
            set_double(v.m_number);
            break;
        case STRING:
            set_tu_string(v.m_string);
            break;
        case OBJECT:
            set_as_object(v.m_object.get());
            break;
        case PROPERTY: {
            // Hold the source's parts: the source may live inside what we drop.
            gc_ptr<as_property> prop = v.m_property;
            gc_ptr<as_object> target = v.m_object;
            // Saved before drop_refs, which may destroy the object that contains v.
            const int flags = v.m_flags;
            drop_refs();
            if (target.get() == nullptr) {
                m_type = PROPERTY;
                m_property = prop;
            } else {
                as_value got;
                prop->get(target.get(), &got);
                *this = got;
            }
            // Set last, since storing the getter's result also overwrote the flags with those of
            // the result.
            m_flags = static_cast<uint8_t>(flags);
            return;
        }
        default:
            TU_ASSERT(0);
    }
    // The setters above clear the flags, so they can be copied only afterwards.
    m_flags = v.m_flags;
}

// NaN has type NUMBER yet is not a number here, while type_of still reports \"number\".
bool as_value::is_number() const { return m_type == NUMBER && !std::isnan(m_number); }

bool as_value::is_function() const {
    return m_type == OBJECT && m_object.get() != nullptr && m_object->is(AS_FUNCTION);
}

void as_value::set_string(const char* str) {
    drop_refs();
    m_type = STRING;
    m_string = str ? str : "";
}

void as_value::set_tu_string(const tu_string& str) {
    drop_refs();
    m_type = STRING;
    // The argument may be this value's own text, such as a cached conversion. drop_refs leaves
    // m_string alone, so it can simply stay.
    if (&str != &m_string) m_string = str;
}

void as_value::set_as_object(as_object* obj) {
    // Storing the object already held changes nothing, and the flags survive too; every other path
    // clears them.
    if (m_type == OBJECT && m_object == obj) return;
    // obj may be held only by this value's own references.
    gc_ptr<as_object> hold(obj);
    drop_refs();
    m_type = OBJECT;
    m_object = obj;
}

void as_value::set_as_c_function(as_c_function_ptr func) {
    gc_ptr<as_object> f = TU_GC_NEW(as_c_function, (nullptr, func));
    set_as_object(f.get());
}

// Writes the text into the mutable m_string and returns a reference to it, without changing the
// type. The reference, and the pointer to_string makes from it, hold only until this value is next
// converted or changed.
const tu_string& as_value::converted_tu_string() const {
    switch (m_type) {
        case UNDEFINED:
            m_string = "undefined";
            break;
        case BOOLEAN:
            m_string = m_bool ? "true" : "false";
            break;
        case NUMBER:
            if (std::isnan(m_number)) {
                m_string = "NaN";
            } else {
                char buffer[50];
                // Fourteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
                // Numbers from 1e14 up switch to exponent form.
                std::snprintf(buffer, sizeof buffer, "%.14g", m_number);
                m_string = buffer;
            }
            break;
        case STRING:
            break;
        case OBJECT:
            if (m_object.get() == nullptr) {
                m_string = "null";
            } else {
                // Copy before assigning: the object's text may be our own.
                tu_string text(m_object->to_string());
                m_string = text;
            }
            break;
        case PROPERTY: {
            as_value got;
            get_property(&got);
            tu_string text(got.to_tu_string());
            m_string = text;
            break;
        }
        default:
            TU_ASSERT(0);
    }
    return m_string;
}

const char* as_value::to_xstring() const {
    if (m_type == OBJECT) {
        // One buffer serves all objects, so the next call overwrites the text returned by this
        // one.
        static char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%p", static_cast<void*>(m_object.get()));
        return buffer;
    }
    return to_string();
}

double as_value::converted_number() const {
    switch (m_type) {
        case UNDEFINED:
            return get_nan();
        case BOOLEAN:
            return m_bool ? 1 : 0;
        case NUMBER:
            return m_number;
        case STRING: {
            double d = 0;
            // The explicit 0 is needed because a failed parse may have written a number: \"12px\"
            // leaves 12 in d but converts to 0.
            if (!string_to_number(&d, m_string.c_str())) return 0;
            return d;
        }
        case OBJECT:
            return m_object.get() == nullptr ? 0 : m_object->to_number();
        case PROPERTY: {
            as_value got;
            get_property(&got);
            return got.to_number();
        }
        default:
            return 0;
    }
}

int as_value::to_int() const { return double_to_int(to_number()); }

bool as_value::converted_bool() const {
    switch (m_type) {
        case UNDEFINED:
            return false;
        case BOOLEAN:
            return m_bool;
        case NUMBER:
            return m_number != 0;  // NaN differs from 0
        case STRING:
            // Only the length counts, so the texts \"0\" and \"false\" are both true.
            return m_string.length() > 0;
        case OBJECT:
            return m_object.get() == nullptr ? false : m_object->to_bool();
        case PROPERTY: {
            as_value got;
            get_property(&got);
            return got.to_bool();
        }
        default:
            TU_ASSERT(0);
    }
}

// Primitives give null; no wrapper object is made for them. For a property, the pointer is kept
// alive only until the next property is read this way on the same thread.
as_object* as_value::to_object() const {
    if (m_type == OBJECT) return m_object.get();
    if (m_type == PROPERTY) {
        as_value got;
        get_property(&got);
        // A getter may return a fresh object that nothing else holds; keep
        // the last one alive so the caller never sees a freed pointer.
        static thread_local gc_ptr<as_object> s_last_read;
        s_last_read = got.to_object();
        return s_last_read.get();
    }
    return nullptr;
}

as_function* as_value::to_function() const {
    if (m_type == OBJECT) return cast_to<as_function>(m_object.get());
    if (m_type == PROPERTY) {
        // Goes through to_object rather than reading the getter here, so that the returned
        // function is kept alive as well.
        return cast_to<as_function>(to_object());
    }
    return nullptr;
}

// Hands out the pair itself without running the getter, unlike to_object and to_function.
as_property* as_value::to_property() const { return m_type == PROPERTY ? m_property.get() : nullptr; }

const char* as_value::type_of() const {
    switch (m_type) {
        case UNDEFINED:
            return "undefined";
        case BOOLEAN:
            return "boolean";
        case NUMBER:
            return "number";
        case STRING:
            return "string";
        case OBJECT:
            return m_object.get() == nullptr ? "null" : m_object->type_of();
        case PROPERTY: {
            as_value got;
            get_property(&got);
            return got.type_of();
        }
        default:
            TU_ASSERT(0);
    }
}

void as_value::get_property(as_value* val) const {
    TU_ASSERT(is_property());
    // An unbound property has a null target here, and as_property::get then gives undefined.
    m_property->get(m_object.get(), val);
}

void as_value::get_property(const as_value& primitive, as_value* val) const {
    TU_ASSERT(is_property());
    m_property->get(primitive, val);
}

void as_value::set_property(const as_value& val) {
    TU_ASSERT(is_property());
    // The setter may overwrite this very value and drop its pair, so the pair is held until the
    // call returns.
    gc_ptr<as_property> prop = m_property;
    prop->set(m_object.get(), val);
}

as_object* as_value::get_property_target() const { return m_type == PROPERTY ? m_object.get() : nullptr; }

// Binding also changes how the value copies: from now on assignment reads the getter instead of
// copying the pair.
void as_value::set_property_target(as_object* target) {
    TU_ASSERT(is_property());
    m_object = target;
}

// Booleans, numbers and strings have no members of their own and look up a built-in method table
// by type. Undefined, null and property values find nothing; a property has to be read first.
bool as_value::find_property(const tu_string& name, as_value* val) const {
    switch (m_type) {
        case BOOLEAN:
            return get_builtin(BUILTIN_BOOLEAN_METHOD, name, val);
        case NUMBER:
            return get_builtin(BUILTIN_NUMBER_METHOD, name, val);
        case STRING:
            return get_builtin(BUILTIN_STRING_METHOD, name, val);
        case OBJECT:
            return m_object.get() != nullptr && m_object->get_member(name, val);
        default:
            return false;
    }
}

bool as_value::find_property_owner(const tu_string& name, as_value* val) const {
    if (m_type == OBJECT && m_object.get() != nullptr) return m_object->find_property(name, val);
    return false;
}

// Strict about types, apart from undefined equalling null: the number 1 and the string \"1\"
// differ. A property on the left is read first; one on the right is converted to the left side's
// type. NaN differs from itself, as in any double comparison.
bool as_value::operator==(const as_value& v) const {
    if (m_type == PROPERTY) {
        as_value got;
        get_property(&got);
        return got == v;
    }
    if (v.m_type == PROPERTY || m_type == v.m_type) {
        switch (m_type) {
            case UNDEFINED:
                return v.m_type == UNDEFINED;
            case BOOLEAN:
                return m_bool == v.to_bool();
            case NUMBER:
                return m_number == v.to_number();
            case STRING:
                return m_string == v.to_tu_string();
            case OBJECT:
                return m_object.get() == v.to_object();
            default:
                TU_ASSERT(0);
        }
    }
    return (m_type == UNDEFINED && v.is_null()) || (is_null() && v.m_type == UNDEFINED);
}

// The loose comparison, chosen by type name so that a property counts as what its getter returns.
// With different names, a number against a string, or a boolean against something else, compares
// as numbers: true and \"1\" are equal because both give 1.
bool as_value::abstract_equality_comparison(const as_value& a, const as_value& b) {
    const char* ta = a.type_of();
    const char* tb = b.type_of();
    const bool a_nullish = a.is_undefined() || a.is_null();
    const bool b_nullish = b.is_undefined() || b.is_null();
    if (std::strcmp(ta, tb) != 0) {
        if (a_nullish && b_nullish) return true;
        if ((a.is_number() && b.is_string()) || (a.is_string() && b.is_number()) || a.is_bool() || b.is_bool()) {
            return a.to_number() == b.to_number();
        }
        return false;
    }
    if (a_nullish) return true;
    if (std::strcmp(ta, "number") == 0) return a.to_number() == b.to_number();
    if (std::strcmp(ta, "string") == 0) return a.to_tu_string() == b.to_tu_string();
    if (std::strcmp(ta, "boolean") == 0) return a.to_bool() == b.to_bool();
    // What remains are objects and functions, equal only when they are the same one.
    return a.to_object() == b.to_object();
}

as_value as_value::abstract_relational_comparison(const as_value& a, const as_value& b) {
    // Both sides compare as numbers, strings included: \"10\" < \"9\" is false because 10 < 9 is.
    // With NaN on either side the result is false.
    return as_value(a.to_number() < b.to_number());
}

// A primitive has no object to ask, so it is matched by the address of the native constructor: its
// own type's or the general object one. A constructor written in script never matches a primitive.
bool as_value::is_instance_of(const as_function* constructor) const {
    const as_c_function* native = cast_to<as_c_function>(constructor);
    switch (m_type) {
        case OBJECT:
            return m_object.get() != nullptr && m_object->is_instance_of(constructor);
        case BOOLEAN:
            return native && (native->m_func == as_global_boolean_ctor || native->m_func == as_global_object_ctor);
        case NUMBER:
            return native && (native->m_func == as_global_number_ctor || native->m_func == as_global_object_ctor);
        case STRING:
            return native && (native->m_func == as_global_string_ctor || native->m_func == as_global_object_ctor);
        default:
            return false;
    }
}

// Shifts in unsigned arithmetic to avoid signed overflow. The mask keeps the distance within 0 to
// 31, so 33 shifts by 1.
void as_value::shl(int v) { set_int(static_cast<int>(static_cast<uint32_t>(to_int()) << (v & 31))); }
void as_value::asr(int v) { set_int(to_int() >> (v & 31)); }
// Converts to unsigned instead of using to_int, which would stop at 2147483647: 4294967295 shifted
// by 28 gives 15.
void as_value::lsr(int v) { set_int(static_cast<int>(double_to_uint(to_number()) >> (v & 31))); }

// Either side may be missing or not a function and is then stored as null, which get answers with
// undefined and set ignores.
as_property::as_property(const as_value& getter, const as_value& setter) {
    m_getter = cast_to<as_function>(getter.to_object());
    m_setter = cast_to<as_function>(setter.to_object());
}

as_property::~as_property() {}

as_function* as_property::getter() const { return m_getter.get(); }
as_function* as_property::setter() const { return m_setter.get(); }

void as_property::get(as_object* target, as_value* val) const {
    if (target == nullptr) {
        val->set_undefined();
        return;
    }
    // The getter is script and may drop the last other reference to the target or to itself; both
    // locals keep them until the call is over.
    gc_ptr<as_object> hold(target);
    gc_ptr<as_function> getter = m_getter;
    if (getter.get() == nullptr) {
        val->set_undefined();
        return;
    }
    as_environment env(target->get_player());
    // Collected in a local, so val keeps its old content while the getter runs.
    as_value result;
    (*getter)(fn_call(&result, as_value(target), &env, 0, 0));
    *val = result;
}

// For members of numbers, strings and booleans: the primitive takes the place of the target
// object. No environment is passed, so a getter called this way must cope with a null one.
void as_property::get(const as_value& primitive, as_value* val) const {
    gc_ptr<as_function> getter = m_getter;
    if (getter.get() == nullptr) {
        val->set_undefined();
        return;
    }
    as_value result;
    (*getter)(fn_call(&result, primitive, nullptr, 0, 0));
    *val = result;
}

void as_property::set(as_object* target, const as_value& val) {
    if (target == nullptr) return;
    gc_ptr<as_object> hold(target);
    gc_ptr<as_function> setter = m_setter;
    if (setter.get() == nullptr) return;
    as_environment env(target->get_player());
    // The one argument travels on the environment's stack, and the call is told its index. The
    // result pointer is null, so a native setter must test it before writing.
    env.push(val);
    (*setter)(fn_call(nullptr, as_value(target), &env, 1, env.get_top_index()));
}

}  // namespace swfplayer
