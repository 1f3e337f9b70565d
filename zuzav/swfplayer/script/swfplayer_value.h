#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_VALUE_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_VALUE_H

// as_value: the one value of the player's scripting. Every operand,
// member, argument, result, register and local is one of these:
// undefined, boolean, number, string, object (or null) or a getter/setter
// property, plus the three member flags.

#include <cstdint>

#include "base/container.h"
#include "base/ref_counted.h"

// The few value setters every action runs.
#define SWF_VALUE_INLINE inline __attribute__((always_inline))

namespace swfplayer {

class as_object;
class as_function;
class as_s_function;
class as_property;
struct fn_call;

typedef void (*as_c_function_ptr)(const fn_call& fn);

double get_nan();

// The whole text must parse (strtod / strtol); the parsed number is
// written in every case.
bool string_to_number(double* result, const char* str);
bool string_to_number(int* result, const char* str, int base);

class as_value {
public:
    enum type { UNDEFINED = 0, BOOLEAN = 1, NUMBER = 2, STRING = 3, OBJECT = 4, PROPERTY = 5 };
    enum flag { DONT_ENUM = 1, DONT_DELETE = 2, READ_ONLY = 4 };

    as_value();
    as_value(bool val);
    as_value(int val);
    as_value(float val);
    as_value(double val);
    as_value(const char* str);
    as_value(const wchar_t* wstr);
    as_value(const tu_string& str);
    as_value(as_object* obj);
    as_value(as_s_function* func);
    as_value(as_c_function_ptr func);
    as_value(const as_value& getter, const as_value& setter);
    as_value(const as_value& v);
    ~as_value();

    // Copies between values that hold no references (undefined, booleans,
    // numbers into a slot without objects) are the interpreter's most
    // frequent operation: they stay inline, also in the interpreter's
    // loop, which is too large for the compiler to inline them on its own
    // judgement.
    SWF_VALUE_INLINE void operator=(const as_value& v) {
        if (v.m_type <= NUMBER && m_object.get() == nullptr && m_property.get() == nullptr) {
            m_type = v.m_type;
            if (v.m_type == UNDEFINED) {
                m_flags = 0;
                return;
            }
            if (v.m_type == BOOLEAN) {
                m_bool = v.m_bool;
            } else {
                m_number = v.m_number;
            }
            m_flags = v.m_flags;
            return;
        }
        assign(v);
    }

    int value_type() const { return m_type; }
    bool is_undefined() const { return m_type == UNDEFINED; }
    bool is_bool() const { return m_type == BOOLEAN; }
    bool is_number() const;
    bool is_string() const { return m_type == STRING; }
    bool is_object() const { return m_type == OBJECT; }
    bool is_null() const { return m_type == OBJECT && m_object.get() == nullptr; }
    bool is_property() const { return m_type == PROPERTY; }
    bool is_function() const;
    bool is_enum() const { return (m_flags & DONT_ENUM) == 0; }
    bool is_readonly() const { return (m_flags & READ_ONLY) != 0; }

    void set_flags(int flags) const { m_flags = static_cast<uint8_t>(flags); }
    int get_flags() const { return m_flags; }

    const char* to_string() const { return to_tu_string().c_str(); }
    // Strings, numbers and booleans read as themselves inline: the
    // interpreter converts on most actions.
    const tu_string& to_tu_string() const { return m_type == STRING ? m_string : converted_tu_string(); }
    const tu_stringi& to_tu_stringi() const { return to_tu_string().to_tu_stringi(); }
    const char* to_xstring() const;
    double to_number() const { return m_type == NUMBER ? m_number : converted_number(); }
    int to_int() const;
    float to_float() const { return static_cast<float>(to_number()); }
    bool to_bool() const { return m_type == BOOLEAN ? m_bool : converted_bool(); }
    as_object* to_object() const;
    as_function* to_function() const;
    as_property* to_property() const;
    const char* type_of() const;

    // The interpreter sets numbers and booleans on almost every action:
    // without references to drop these stay inline.
    SWF_VALUE_INLINE void set_undefined() {
        drop_refs();
        m_type = UNDEFINED;
    }
    SWF_VALUE_INLINE void set_bool(bool val) {
        drop_refs();
        m_type = BOOLEAN;
        m_bool = val;
    }
    SWF_VALUE_INLINE void set_double(double val) {
        drop_refs();
        m_type = NUMBER;
        m_number = val;
    }
    void set_int(int val) { set_double(val); }
    void set_nan() { set_double(get_nan()); }
    void set_string(const char* str);
    void set_tu_string(const tu_string& str);
    void set_as_object(as_object* obj);
    void set_null() { set_as_object(nullptr); }
    void set_as_c_function(as_c_function_ptr func);

    // Getter/setter access; the value must be a property.
    void get_property(as_value* val) const;
    void get_property(const as_value& primitive, as_value* val) const;
    void set_property(const as_value& val);
    as_object* get_property_target() const;
    void set_property_target(as_object* target);

    bool find_property(const tu_string& name, as_value* val) const;
    bool find_property_owner(const tu_string& name, as_value* val) const;

    bool operator==(const as_value& v) const;
    bool operator!=(const as_value& v) const { return !(*this == v); }
    static bool abstract_equality_comparison(const as_value& a, const as_value& b);
    static as_value abstract_relational_comparison(const as_value& a, const as_value& b);
    bool is_instance_of(const as_function* constructor) const;

    void operator+=(double v) { set_double(to_number() + v); }
    void operator-=(double v) { set_double(to_number() - v); }
    void operator*=(double v) { set_double(to_number() * v); }
    void operator/=(double v) { set_double(to_number() / v); }
    bool operator<(double v) const { return to_number() < v; }
    void operator&=(int v) { set_int(to_int() & v); }
    void operator|=(int v) { set_int(to_int() | v); }
    void operator^=(int v) { set_int(to_int() ^ v); }
    void shl(int v);
    void asr(int v);
    void lsr(int v);

private:
    SWF_VALUE_INLINE void drop_refs() {
        if (m_object.get() != nullptr || m_property.get() != nullptr) drop_object_refs();
        m_flags = 0;
    }
    void drop_object_refs();
    void assign(const as_value& v);
    const tu_string& converted_tu_string() const;
    double converted_number() const;
    bool converted_bool() const;

    mutable tu_string m_string;
    union {
        double m_number;
        bool m_bool;
    };
    gc_ptr<as_object> m_object;
    gc_ptr<as_property> m_property;
    uint8_t m_type;
    mutable uint8_t m_flags;
};

// The getter/setter pair behind a property value.
class as_property : public ref_counted {
public:
    as_property(const as_value& getter, const as_value& setter);
    ~as_property() override;

    void get(as_object* target, as_value* val) const;
    void get(const as_value& primitive, as_value* val) const;
    void set(as_object* target, const as_value& val);

    as_function* getter() const;
    as_function* setter() const;

private:
    gc_ptr<as_function> m_getter;
    gc_ptr<as_function> m_setter;
};

// Saturating truncation toward zero; NaN gives 0.
int double_to_int(double d);

}  // namespace swfplayer

#endif
