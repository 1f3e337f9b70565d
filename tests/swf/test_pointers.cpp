// Counted pointers, collected arrays and weak pointers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ref_counted.h"
#include "base/weak_ptr.h"

namespace {

// Checks when counted objects die and what weak pointers read afterwards. Each thing appends its
// name to this shared list from its destructor, so a test can read both the fact and the order of
// deaths; the Pointers fixture empties the list before each of its tests. An object fresh from
// make has a count of zero and gets its first reference from the gc_ptr that takes it up, so block
// ends and resets decide when it dies. The later tests turn to weak pointers, the class ids behind
// cast_to and the stop on using a dead weak pointer.
std::vector<std::string> g_deaths;

struct thing : swfplayer::ref_counted {
    explicit thing(const char* name) : m_name(name) {}
    ~thing() override { g_deaths.push_back(m_name); }
    std::string m_name;
    swfplayer::gc_ptr<thing> m_next;
};

thing* make(const char* name) { return TU_GC_NEW(thing, (name)); }
int count_of(thing* t) { return tu_gc::singlethreaded_refcount::debug_get_ref_count(t); }

class Pointers : public ::testing::Test {
protected:
    void SetUp() override { g_deaths.clear(); }
};

TEST_F(Pointers, CountsAndDestruction) {
    thing* a = make("a");
    EXPECT_EQ(0, count_of(a));
    {
        swfplayer::gc_ptr<thing> p1(a);
        swfplayer::gc_ptr<thing> p2 = p1;
        EXPECT_EQ(2, count_of(a));
        // Assigning a pointer to itself, or resetting it to the object it already holds, must
        // leave the count at 2.
        p1 = p1;
        p2.reset(a);
        EXPECT_EQ(2, count_of(a));
        p1.reset(nullptr);
        EXPECT_EQ(1, count_of(a));
        EXPECT_TRUE(g_deaths.empty());
    }
    EXPECT_EQ((std::vector<std::string>{"a"}), g_deaths);

    { swfplayer::gc_ptr<thing> temp(make("temp")); }
    EXPECT_EQ("temp", g_deaths.back());

    swfplayer::gc_ptr<thing> empty;
    empty.reset(nullptr);
    EXPECT_EQ(nullptr, empty.operator->());
    swfplayer::gc_ptr<thing> other_empty;
    EXPECT_TRUE(empty == other_empty);
}

TEST_F(Pointers, RepointingReferencesTheNewTargetFirst) {
    swfplayer::gc_ptr<thing> p(make("A"));
    p->m_next = make("B");  // B held only by A
    p = p->m_next;          // A dies; B must survive
    EXPECT_EQ((std::vector<std::string>{"A"}), g_deaths);
    EXPECT_EQ("B", p->m_name);
    // A's m_next gave up its reference to B when A was destroyed, so p's is the only one left.
    EXPECT_EQ(1, count_of(p.get()));
    EXPECT_TRUE(p == p.get());
}

TEST_F(Pointers, DebugDecrement) {
    swfplayer::gc_ptr<thing> p1(make("x")), p2(p1), p3(p1);
    // Takes the count from 3 to 2 while three pointers still hold the address, so the pointers
    // have to be cleared by hand below, or their destructors would release too often.
    tu_gc::singlethreaded_refcount::debug_decrement_ref_count(p1.get());
    EXPECT_EQ(2, count_of(p1.get()));
    p1.raw_set_ptr_gc_access_only(nullptr);  // the forced release stands for p1's reference
    // A raw set leaves the count alone, so p2's reference stays counted with no pointer behind it.
    p2.raw_set_ptr_gc_access_only(nullptr);
    // Keeps the address, since after the next line no gc_ptr holds the object although its count
    // is still 2.
    thing* raw = p3.get();
    p3.raw_set_ptr_gc_access_only(nullptr);
    tu_gc::singlethreaded_refcount::debug_decrement_ref_count(raw);
    EXPECT_EQ(1, count_of(raw));
    // Takes the count from 1 to 0 and destroys the object; raw must not be used after this.
    tu_gc::singlethreaded_refcount::debug_decrement_ref_count(raw);
    EXPECT_EQ((std::vector<std::string>{"x"}), g_deaths);
}

TEST_F(Pointers, CollectedArrayReleasesInIndexOrder) {
    {
        swfplayer::gc_array<swfplayer::gc_ptr<thing> > a;
        a.resize(3);
        EXPECT_EQ(nullptr, a[1].get());
        a[0] = make("0");
        a[1] = make("1");
        a[2] = make("2");
        a[1] = a[1].get();  // same target: no change
        EXPECT_EQ(1, count_of(a[1].get()));
    }
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), g_deaths);

    array<swfplayer::gc_ptr<thing> > plain;
    plain.push_back(make("p0"));
    plain.push_back(make("p1"));
    // Both elements hold the only reference to their object; p1 as the last entry shows that the
    // plain array releases from the front as well.
    plain.clear();
    EXPECT_EQ("p1", g_deaths.back());
}

TEST_F(Pointers, WeakPointerReadsNullAfterDeath) {
    swfplayer::gc_ptr<thing> strong(make("w"));
    thing* raw = strong.get();
    tu_weak_ptr<thing> w1(raw);
    tu_weak_ptr<thing> w2;
    w2 = raw;
    EXPECT_EQ(raw, w1.get_ptr());
    weak_proxy* proxy = raw->get_weak_proxy();
    // Three fits one reference each from w1, w2 and the object itself.
    EXPECT_EQ(3, proxy->debug_ref_count());
    w2 = raw;  // the same object again: count unchanged
    EXPECT_EQ(3, proxy->debug_ref_count());
    EXPECT_EQ(1, count_of(raw));  // weak pointers hold no reference

    // One copy is taken while the object lives and one after its death; both must read null in the
    // end.
    tu_weak_ptr<thing> copy_before;
    copy_before = w1;
    strong.reset(nullptr);
    EXPECT_EQ((std::vector<std::string>{"w"}), g_deaths);
    tu_weak_ptr<thing> copy_after;
    copy_after = w2;  // copies the dead proxy and the stale address
    EXPECT_EQ(nullptr, w1.get_ptr());
    EXPECT_TRUE(w1 == nullptr);
    // raw serves only as an address here, for the object is gone. A dead weak pointer must not
    // equal even the address it was made from.
    EXPECT_FALSE(w2 == raw);
    EXPECT_EQ(nullptr, copy_before.get_ptr());
    EXPECT_EQ(nullptr, copy_after.get_ptr());
    w2 = static_cast<thing*>(nullptr);
}

TEST_F(Pointers, ObjectWithoutWeakPointersHasNoProxy) {
    thing* t = make("plain");
    // No weak pointer was ever taken to this object, so no proxy was made for it.
    EXPECT_FALSE(t->debug_has_weak_proxy());
    { swfplayer::gc_ptr<thing> p(t); }
    EXPECT_EQ("plain", g_deaths.back());
}

TEST_F(Pointers, WeakPointerSeesTheObjectDuringDerivedDestruction) {
    struct watcher : swfplayer::ref_counted {
        tu_weak_ptr<watcher> self;
        bool alive_in_destructor = false;
        bool* out = nullptr;
        // The body of a destructor runs before the members are destroyed, so self can still be
        // read. The answer goes out through a pointer because the object's own fields do not
        // outlive it.
        ~watcher() override { *out = self.get_ptr() == this; }
    };
    bool seen = false;
    {
        swfplayer::gc_ptr<watcher> w(TU_GC_NEW(watcher, ()));
        // Must be set before the block ends, as the destructor writes through it and it starts out
        // null.
        w->out = &seen;
        // The object's weak pointer to itself adds no reference, so w remains the only holder.
        w->self = w.get();
    }
    EXPECT_TRUE(seen);
}

struct shape_like : swfplayer::as_object_interface {
    static const int class_id = 9;
    bool is(int id) const override { return id == 9; }
};
struct other_kind : swfplayer::as_object_interface {
    static const int class_id = 24;
    bool is(int id) const override { return id == 0; }
};

TEST_F(Pointers, CastToChecksTheClassId) {
    swfplayer::gc_ptr<shape_like> s(TU_GC_NEW(shape_like, ()));
    swfplayer::as_object_interface* base = s.get();
    EXPECT_EQ(s.get(), swfplayer::cast_to<shape_like>(base));
    // The object behind base accepts only the id 9, so asking it for 24 gives null.
    EXPECT_EQ(nullptr, swfplayer::cast_to<other_kind>(base));
    EXPECT_EQ(nullptr, swfplayer::cast_to<shape_like>(static_cast<swfplayer::as_object_interface*>(nullptr)));
    const swfplayer::as_object_interface* cbase = base;
    EXPECT_EQ(s.get(), swfplayer::cast_to<shape_like>(cbase));
}

TEST(PointersDeathTest, DeadWeakPointerArrowStops) {
    tu_weak_ptr<thing> w;
    {
        swfplayer::gc_ptr<thing> p(make("gone"));
        w = p.get();
    }
    // The object died with the block above. EXPECT_DEATH runs the statement in a child process and
    // matches m_ptr against its error output, so this process goes on.
    EXPECT_DEATH((void)w->m_name, "m_ptr");
}

}  // namespace
