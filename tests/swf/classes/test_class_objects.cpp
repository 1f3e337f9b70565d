// Class objects of ActionScript 3: static members by name, with an object
// made on demand for a static slot, over a class description built in
// memory (names resolve through the block's multiname table).

#include <gtest/gtest.h>

#include "reader/swfplayer_abc.h"
#include "swfplayer/swfplayer_as_classes/as_class.h"
#include "swfplayer/swfplayer_player.h"

using namespace swfplayer;

namespace {

// A block whose multinames 1..3 are "count", "make" and "Other", and a
// class with the static traits count (a slot), make (a method) and
// Other (a slot).
struct class_fixture {
    gc_ptr<player> p;
    gc_ptr<abc_def> abc;
    gc_ptr<class_info> info;
    gc_ptr<as_class> cls;

    class_fixture() {
        p = TU_GC_NEW(player, ());
        abc = TU_GC_NEW(abc_def, (p.get()));
        const char* names[] = {"", "count", "make", "Other"};
        for (int i = 0; i < 4; i++) {
            abc->m_string.push_back(names[i]);
            multiname m;
            m.m_kind = multiname::CONSTANT_QName;
            m.m_name = i;
            abc->m_multiname.push_back(m);
        }
        info = TU_GC_NEW(class_info, ());
        info->m_abc = abc.get();
        const int kinds[] = {0, traits_info::Trait_Slot, traits_info::Trait_Method, traits_info::Trait_Slot};
        for (int i = 1; i < 4; i++) {
            gc_ptr<traits_info> t = TU_GC_NEW(traits_info, ());
            t->m_name = i;
            t->m_kind = static_cast<unsigned char>(kinds[i]);
            info->m_trait.push_back(t);
        }
        cls = TU_GC_NEW(as_class, (p.get()));
        cls->set_class(info.get());
    }
};

TEST(ClassObjects, StaticSlotIsMadeOnceAndThenAMember) {
    class_fixture f;
    as_value first;
    ASSERT_TRUE(f.cls->find_property("count", &first));
    ASSERT_NE(nullptr, first.to_object());
    EXPECT_TRUE(first.is_enum());
    as_value member;
    ASSERT_TRUE(f.cls->members().get("count", &member));
    EXPECT_EQ(first.to_object(), member.to_object());
    // Later lookups, in any letter case, find the member: the same object.
    const char* spellings[] = {"count", "COUNT", "Count"};
    for (const char* name : spellings) {
        as_value again;
        ASSERT_TRUE(f.cls->find_property(name, &again)) << name;
        EXPECT_EQ(first.to_object(), again.to_object()) << name;
    }
}

TEST(ClassObjects, LookupsByTraitKindAndMembers) {
    class_fixture f;
    f.cls->set_member("plain", as_value(7));
    struct row {
        const char* name;
        bool found;
        const char* value;  // the found value as text; "object" for a new slot object
    } rows[] = {
        {"plain", true, "7"},         // an own member: its value, not the holder
        {"make", false, ""},          // a static method not stored yet
        {"MAKE", false, ""},          // likewise in another case
        {"other", true, "object"},    // a slot, matched regardless of case
        {"missing", false, ""},       // no member, no trait
        {"hasOwnProperty", true, ""}, // a built-in method of every object
    };
    for (const row& r : rows) {
        as_value v;
        EXPECT_EQ(r.found, f.cls->find_property(r.name, &v)) << r.name;
        if (!r.found) continue;
        if (std::string(r.value) == "object") {
            EXPECT_NE(nullptr, v.to_object()) << r.name;
        } else if (*r.value) {
            EXPECT_EQ(std::string(r.value), v.to_string()) << r.name;
        } else {
            EXPECT_TRUE(v.is_function()) << r.name;
        }
    }
    // Once the static initialiser stored the method, its value is given.
    f.cls->set_member("make", as_value(42));
    as_value made;
    ASSERT_TRUE(f.cls->find_property("make", &made));
    EXPECT_EQ(42, made.to_int());
}

TEST(ClassObjects, UnboundOrOrphanedClassAnswersLikeAnObject) {
    class_fixture f;
    gc_ptr<as_class> unbound = TU_GC_NEW(as_class, (f.p.get()));
    as_value v;
    EXPECT_FALSE(unbound->find_property("count", &v));
    unbound->set_member("count", as_value(3));
    ASSERT_TRUE(unbound->find_property("count", &v));
    EXPECT_EQ(3, v.to_int());
    // The block gone (the class description refers to it weakly): no
    // trait can be named, and nothing is read from freed memory.
    f.abc = nullptr;
    EXPECT_FALSE(f.cls->find_property("count", &v));
}

}  // namespace
