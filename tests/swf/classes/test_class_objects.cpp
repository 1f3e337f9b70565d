// Class objects of ActionScript 3: static members by name, with an object
// made on demand for a static slot, over a class description built in
// memory (names resolve through the block's multiname table).

#include <gtest/gtest.h>

#include "script/as_class.h"
#include "script/swfplayer_abc.h"
#include "script/swfplayer_player.h"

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

// The lookup answers the holder of the name, as every object's does: a
// script that finds a static slot and stores through what it found must
// reach the class, not the slot's placeholder object.
TEST(ClassObjects, StaticSlotIsMadeOnceAndTheClassHoldsIt) {
    class_fixture f;
    as_value owner;
    ASSERT_TRUE(f.cls->find_property("count", &owner));
    EXPECT_EQ(f.cls.get(), owner.to_object());
    as_value first;
    ASSERT_TRUE(f.cls->members().get("count", &first));
    ASSERT_NE(nullptr, first.to_object());
    // Later lookups, in any letter case, find the member: the same object.
    const char* spellings[] = {"count", "COUNT", "Count"};
    for (const char* name : spellings) {
        as_value again;
        ASSERT_TRUE(f.cls->find_property(name, &again)) << name;
        EXPECT_EQ(f.cls.get(), again.to_object()) << name;
        as_value member;
        ASSERT_TRUE(f.cls->get_member(name, &member)) << name;
        EXPECT_EQ(first.to_object(), member.to_object()) << name;
    }
    // A store through the found holder replaces the placeholder.
    owner.to_object()->set_member("count", as_value(3));
    as_value stored;
    ASSERT_TRUE(f.cls->get_member("count", &stored));
    EXPECT_EQ(3, stored.to_int());
}

TEST(ClassObjects, LookupsByTraitKindAndMembers) {
    class_fixture f;
    f.cls->set_member("plain", as_value(7));
    struct row {
        const char* name;
        bool found;
    } rows[] = {
        {"plain", true},          // an own member
        {"make", false},          // a static method not stored yet
        {"MAKE", false},          // likewise in another case
        {"other", true},          // a slot, matched regardless of case
        {"missing", false},       // no member, no trait
        {"hasOwnProperty", true}, // a built-in method of every object
    };
    for (const row& r : rows) {
        as_value v;
        EXPECT_EQ(r.found, f.cls->find_property(r.name, &v)) << r.name;
        if (r.found) { EXPECT_EQ(f.cls.get(), v.to_object()) << r.name; }
    }
    // Once the static initialiser stored the method, the class holds it.
    f.cls->set_member("make", as_value(42));
    as_value holder;
    ASSERT_TRUE(f.cls->find_property("make", &holder));
    EXPECT_EQ(f.cls.get(), holder.to_object());
}

TEST(ClassObjects, UnboundOrOrphanedClassAnswersLikeAnObject) {
    class_fixture f;
    gc_ptr<as_class> unbound = TU_GC_NEW(as_class, (f.p.get()));
    as_value v;
    EXPECT_FALSE(unbound->find_property("count", &v));
    unbound->set_member("count", as_value(3));
    ASSERT_TRUE(unbound->find_property("count", &v));
    EXPECT_EQ(unbound.get(), v.to_object());
    // The block gone (the class description refers to it weakly): no
    // trait can be named, and nothing is read from freed memory.
    f.abc = nullptr;
    EXPECT_FALSE(f.cls->find_property("count", &v));
}

}  // namespace
