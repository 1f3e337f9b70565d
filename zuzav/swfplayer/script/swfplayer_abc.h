#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_ABC_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_ABC_H

// One ActionScript 3 byte-code block of a DoABC tag: the constant pools,
// method signatures and bodies, instances, classes and scripts, in the
// subset this player runs (no metadata, no parameter names, no run-time
// qualified names).
//
// The block is input: every count is checked against the bytes left
// before an array is sized, every index a check names is range-checked,
// and every read stays inside the tag. A block that fails any check is
// refused as a whole (read answers false, logged); accessors given an
// index outside their pool answer an empty value.

#include "base/container.h"
#include "base/ref_counted.h"
#include "base/weak_ptr.h"
#include "script/swfplayer_avm2.h"

namespace swfplayer {

class stream;
class player;

struct namespac {
    int m_kind;
    int m_name;
    namespac() : m_kind(0), m_name(0) {}
};

struct multiname {
    enum kind {
        CONSTANT_QName = 0x07,
        CONSTANT_QNameA = 0x0D,
        CONSTANT_Multiname = 0x09,
        CONSTANT_MultinameA = 0x0E,
        CONSTANT_MultinameL = 0x1B,
        CONSTANT_MultinameLA = 0x1C,
    };
    int m_kind;
    int m_flags;
    int m_ns;
    int m_ns_set;
    int m_name;
    multiname() : m_kind(0), m_flags(0), m_ns(0), m_ns_set(0), m_name(0) {}
    bool is_qname() const { return m_kind == CONSTANT_QName; }
};

struct traits_info : public ref_counted {
    enum kind { Trait_Slot = 0, Trait_Method, Trait_Getter, Trait_Setter, Trait_Class, Trait_Function, Trait_Const };
    int m_name;
    unsigned char m_kind;
    unsigned char m_attr;
    union {
        struct {
            int m_slot_id;
            int m_type_name;
            int m_vindex;
            unsigned char m_vkind;
        } trait_slot;
        struct {
            int m_slot_id;
            int m_classi;
        } trait_class;
        struct {
            int m_slot_id;
            int m_function;
        } trait_function;
        struct {
            int m_disp_id;
            int m_method;
        } trait_method;
    };
    array<int> m_metadata;
    traits_info() : m_name(0), m_kind(0), m_attr(0) {
        trait_slot.m_slot_id = 0;
        trait_slot.m_type_name = 0;
        trait_slot.m_vindex = 0;
        trait_slot.m_vkind = 0;
    }
    bool read(abc_reader* in, abc_def* abc);
};

struct except_info : public ref_counted {
    int m_from;
    int m_to;
    int m_target;
    int m_exc_type;
    int m_var_name;
    except_info() : m_from(0), m_to(0), m_target(0), m_exc_type(0), m_var_name(0) {}
    bool read(abc_reader* in, abc_def* abc);
};

struct instance_info : public as_instance_traits {
    enum flags { CONSTANT_ClassSealed = 0x01, CONSTANT_ClassFinal = 0x02, CONSTANT_ClassInterface = 0x04,
                 CONSTANT_ClassProtectedNs = 0x08 };
    int m_name;
    int m_super_name;
    unsigned char m_flags;
    int m_protectedNs;
    array<int> m_interface;
    int m_iinit;
    array<gc_ptr<traits_info> > m_trait;
    tu_weak_ptr<abc_def> m_abc;
    instance_info() : m_name(0), m_super_name(0), m_flags(0), m_protectedNs(0), m_iinit(0) {}
    bool read(abc_reader* in, abc_def* abc);
    int find_trait_kind(const tu_stringi& name) const override;
};

struct class_info : public ref_counted {
    tu_weak_ptr<abc_def> m_abc;
    int m_cinit;
    array<gc_ptr<traits_info> > m_trait;
    class_info() : m_cinit(0) {}
    bool read(abc_reader* in, abc_def* abc);
};

struct script_info : public ref_counted {
    int m_init;
    array<gc_ptr<traits_info> > m_trait;
    script_info() : m_init(0) {}
    bool read(abc_reader* in, abc_def* abc);
};

// The bounded reader every record reads through: no read passes the
// block's end; the first one that would marks the reading failed.
class abc_reader {
public:
    abc_reader(stream* in, int eof) : m_in(in), m_eof(eof), m_ok(true) {}
    unsigned char read_u8();
    int read_u16();
    int read_u30();
    int read_s32();
    unsigned int read_u32();
    double read_d64();
    void read_string(tu_string* out);
    void read_bytes(membuf* out, int count);
    int get_position() const;
    int bytes_left() const;
    bool ok() const { return m_ok; }
    // Logs the failed check (its expression text) and marks the reading failed.
    bool check(bool condition, const char* expression);
    // A count of entries each at least min_bytes long must fit the bytes left.
    bool check_count(int count, int min_bytes, const char* what);

private:
    bool have(int n);
    stream* m_in;
    int m_eof;
    bool m_ok;
};

class abc_def : public ref_counted {
public:
    explicit abc_def(player* player);
    ~abc_def() override;

    // Reads the block up to the tag's end, making its methods for player
    // p; false (logged) when it fails a check, after which the block must
    // not be used.
    bool read(stream* in, player* p);
    bool read_cpool(abc_reader* in);

    const char* get_string(int i) const;
    const char* get_namespace(int i) const;
    const char* get_multiname(int i) const;
    int get_multiname_type(int i) const;
    const char* get_multiname_namespace(int i) const;
    int get_integer(int i) const;
    double get_double(int i) const;
    instance_info* get_instance_info(const tu_string& name) const;
    class_info* get_class_info(const tu_string& name) const;
    class_info* get_class_info(int i) const;
    as_3_function* get_class_function(int i) const;
    as_3_function* get_class_constructor(const tu_string& name) const;
    const char* get_class_from_constructor(int method) const;
    const char* get_super_class(tu_string& name) const;
    as_3_function* get_script_function(const tu_string& name = "") const;
    as_3_function* get_method(int i) const;

    array<int> m_integer;
    array<unsigned int> m_uinteger;
    array<double> m_double;
    array<tu_string> m_string;
    array<namespac> m_namespace;
    array<array<int> > m_ns_set;
    array<multiname> m_multiname;
    array<gc_ptr<as_3_function> > m_method;
    array<gc_ptr<ref_counted> > m_metadata;
    array<gc_ptr<instance_info> > m_instance;
    array<gc_ptr<class_info> > m_class;
    array<gc_ptr<script_info> > m_script;

private:
    int find_class(const tu_string& name) const;
};

}  // namespace swfplayer

#endif
