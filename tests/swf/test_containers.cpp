// Growable arrays, the queue, hash tables and hash functions.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/container.h"
#include "base/ref_counted.h"
#include "base/tu_queue.h"

namespace {

// Records constructions and destructions by id, to check their order.
std::vector<std::string>* g_events = nullptr;

// The destructor reports to g_events only when the id is nonzero, so default-built slots and
// temporaries that never got an id stay out of the record. Copies carry the id along, which means
// a temporary and its copy in an array each report the same number once.
struct tracked {
    int id = 0;
    tracked() {}
    tracked(const tracked& o) : id(o.id) {}
    tracked& operator=(const tracked& o) {
        id = o.id;
        return *this;
    }
    ~tracked() {
        if (g_events && id) g_events->push_back("~" + std::to_string(id));
    }
};

TEST(Array, CapacitiesOfPushBackAndPopBack) {
    array<int> a;
    EXPECT_EQ(0, a.size());
    EXPECT_EQ(0, a.capacity());
    EXPECT_EQ(nullptr, a.data());
    a.clear();
    EXPECT_EQ(nullptr, a.data());

    std::vector<int> capacities;
    for (int i = 0; i < 139; i++) {
        a.push_back(i);
        if (capacities.empty() || capacities.back() != a.capacity()) capacities.push_back(a.capacity());
    }
    // Each new capacity is n + n/2 for the size n that no longer fitted: the 4th element gives 4 +
    // 2 = 6, the 7th gives 7 + 3 = 10, and the 139th gives 139 + 69 = 208. That is why the loop
    // stops at 139.
    EXPECT_EQ((std::vector<int>{1, 3, 6, 10, 16, 25, 39, 60, 91, 138, 208}), capacities);

    array<int> b;
    for (int i = 0; i < 10; i++) b.push_back(i);
    ASSERT_EQ(10, b.capacity());
    const struct {
        int size, capacity;
    } shrink[] = {{9, 10}, {8, 10}, {7, 10}, {6, 10}, {5, 7}, {4, 7}, {3, 4}, {2, 3}, {1, 1}, {0, 0}};
    // Storage shrinks once the size is at most half the capacity, and the new capacity again
    // follows n + n/2. At size 6 of 10 nothing happens; at size 5 it becomes 5 + 2 = 7, which then
    // holds until size 3 gives 3 + 1 = 4. Size 0 frees the block, so data() is null again.
    for (const auto& s : shrink) {
        b.pop_back();
        EXPECT_EQ(s.size, b.size());
        EXPECT_EQ(s.capacity, b.capacity()) << "size " << s.size;
    }
    EXPECT_EQ(nullptr, b.data());
}

TEST(Array, ResizeDestroysInOrderAndShrinksByTheRule) {
    std::vector<std::string> events;
    g_events = &events;
    {
        array<tracked> a;
        for (int i = 0; i < 10; i++) {
            tracked t;
            t.id = 100 + i;
            a.push_back(t);
        }
        // Each temporary t has reported its own destruction by now, so the record is emptied to
        // leave just what resize destroys.
        events.clear();
        a.resize(6);
        EXPECT_EQ(10, a.capacity());
        a.resize(5);
        // The first four entries come from resize(6), the last from resize(5). The second call
        // also moves to a smaller block, yet ids 100 to 104 do not appear: survivors change blocks
        // without being destroyed.
        EXPECT_EQ((std::vector<std::string>{"~106", "~107", "~108", "~109", "~105"}), events);
        EXPECT_EQ(7, a.capacity());
        events.clear();

        array<tracked> two;
        two.resize(2);
        two[0].id = 1;
        two[1].id = 2;
        array<tracked> ten;
        for (int i = 0; i < 10; i++) {
            tracked t;
            t.id = 10 + i;
            ten.push_back(t);
        }
        events.clear();
        ten = two;
        EXPECT_EQ(2, ten.size());
        EXPECT_EQ(3, ten.capacity());
        // Going from ten elements to two destroys the eight at the tail. The two that remain are
        // assigned over in place, so ids 10 and 11 vanish without a report.
        EXPECT_EQ(8u, events.size());
        EXPECT_EQ(1, ten[0].id);
        EXPECT_EQ(2, ten[1].id);
        events.clear();
    }
    // The arrays died at the brace above, while the record was still alive. The global has to be
    // cleared before events goes out of scope, or a later tracked object would write into a dead
    // vector.
    g_events = nullptr;
}

TEST(Array, RemoveInsertAppend) {
    array<int> a;
    a.push_back(7);
    a.remove(0);
    EXPECT_EQ(0, a.capacity());
    for (int i = 0; i < 5; i++) a.push_back(i);
    const int cap = a.capacity();
    a.remove(1);
    // Five elements sit in a capacity of 6. Four are still more than half of that, so the block
    // stays, while removing the single element above freed it.
    EXPECT_EQ(cap, a.capacity());
    EXPECT_EQ((std::vector<int>{0, 2, 3, 4}), std::vector<int>(a.data(), a.data() + a.size()));
    // An index equal to the size is allowed and appends; one further stops the program, as the
    // death test below checks.
    a.insert(a.size(), 9);
    a.insert(0, 8);
    EXPECT_EQ((std::vector<int>{8, 0, 2, 3, 4, 9}), std::vector<int>(a.data(), a.data() + a.size()));
    array<int> empty;
    empty.append(a.data(), 0);
    // A count of zero or less appends nothing and allocates nothing, so data() stays null.
    empty.append(a.data(), -3);
    EXPECT_EQ(nullptr, empty.data());
    empty.append(a);
    EXPECT_EQ(6, empty.size());

    array<int> r;
    r.reserve(100);
    r.push_back(1);
    // A reservation does not outlive the next change of size: with one element in 100 slots the
    // shrink rule applies at once and leaves 1 + 0 = 1.
    EXPECT_EQ(1, r.capacity());
}

TEST(Array, ValueInitialisesNewElements) {
    struct plain {
        int a;
        float b;
    };
    // The struct has no constructor or initialisers, so the zeros checked below can come only from
    // the array's own initialisation of new slots.
    array<plain> p;
    p.resize(3);
    p.resize(1);
    p.resize(3);  // reuses slots: still value-initialised
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(0, p[i].a);
        EXPECT_EQ(0.0f, p[i].b);
    }
    array<tu_string> s;
    s.push_back(tu_string("a string longer than twenty-three bytes"));
    array<tu_string> copy(s);
    EXPECT_TRUE(copy[0] == s[0]);
}

TEST(ArrayDeathTest, MisuseStopsTheProgram) {
    array<int> a;
    EXPECT_DEATH((void)a.back(), "index >= 0 && index < m_size");
    EXPECT_DEATH((void)a[0], "index >= 0 && index < m_size");
    EXPECT_DEATH(a.pop_back(), "m_size > 0");
    // Each EXPECT_DEATH statement runs in a child process, so the array here is still empty and
    // usable. After this push the size is 1, which makes 2 the first index that insert refuses.
    a.push_back(1);
    EXPECT_DEATH(a.insert(2, 5), "index >= 0 && index <= m_size");
    EXPECT_DEATH(a.resize(-1), "new_size >= 0");
}

TEST(Queue, FirstInFirstOut) {
    tu_queue<tu_string> q;
    q.push(tu_string("a"));
    q.push(tu_string("b"));
    EXPECT_EQ(2, q.size());
    EXPECT_STREQ("a", q.front().c_str());
    q.pop();
    EXPECT_STREQ("b", q.front().c_str());
    q.pop();
    EXPECT_EQ(0, q.size());
    q.push(tu_string("a value long enough to live on the heap, freed with the queue"));
    q.push(tu_string("another value long enough to live on the heap too"));
}

TEST(QueueDeathTest, EmptyQueueStops) {
    tu_queue<int> q;
    EXPECT_DEATH((void)q.front(), "m_front");
    EXPECT_DEATH(q.pop(), "m_front");
}

TEST(HashFunctions, KnownValues) {
    // The hash starts at 5381 and, from the last byte to the first, multiplies by 33 and XORs the
    // byte in. For "abc" the first step is 177573 ^ 'c' = 177606; "cba" starts with 'a' and so
    // ends elsewhere.
    EXPECT_EQ(193415941u, bernstein_hash("abc", 3));
    EXPECT_EQ(193409669u, bernstein_hash("cba", 3));
    for (const char* s : {"ABC", "AbC", "abc"}) EXPECT_EQ(193415941u, bernstein_hash_case_insensitive(s, 3));
    EXPECT_EQ(686020125u, sdbm_hash("abc", 3));
    EXPECT_EQ(3077107717u, fixed_size_hash<int>()(0));
    EXPECT_EQ(3077107718u, fixed_size_hash<int>()(1));
    EXPECT_EQ(5381u, string_hash_functor<tu_string>()(tu_string()));
    EXPECT_EQ(5381u, stringi_hash_functor<tu_stringi>()(tu_stringi()));
    // A negative length counts as empty and returns the starting value.
    EXPECT_EQ(5381u, bernstein_hash("abc", -2));
    const unsigned char high[] = {0xE9};
    // Bytes above 127 must enter as unsigned. A sign-extended 0xE9 would flip all the upper bits
    // and give another hash, and the case-insensitive version must leave the byte unfolded.
    EXPECT_EQ((5381u * 33) ^ 0xE9u, bernstein_hash(high, 1));
    EXPECT_EQ((5381u * 33) ^ 0xE9u, bernstein_hash_case_insensitive(high, 1));
}

TEST(HashTable, GrowsThrough8To64) {
    tu_hash<int, int> h;
    EXPECT_TRUE(h.is_empty());
    EXPECT_EQ(0, h.size());
    EXPECT_TRUE(h.begin() == h.end());
    std::vector<std::pair<int, int>> growth;  // (insertion number, slots)
    int slots = 0;
    for (int i = 1; i <= 23; i++) {
        h.add(i * 7919, i);
        if (h.slot_count() != slots) {
            slots = h.slot_count();
            growth.push_back({i, slots});
        }
    }
    // The table doubles when the entries already present exceed two thirds of the slots: 6 of 8 at
    // the 7th insertion, 11 of 16 at the 12th, 22 of 32 at the 23rd. Five of 8 is still below the
    // mark.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 8}, {7, 16}, {12, 32}, {23, 64}}), growth);
    for (int i = 1; i <= 23; i++) {
        int v = 0;
        EXPECT_TRUE(h.get(i * 7919, &v));
        EXPECT_EQ(i, v);
    }
    int count = 0;
    for (tu_hash<int, int>::iterator it = h.begin(); it != h.end(); ++it) count++;
    EXPECT_EQ(23, count);
}

TEST(HashTable, SetGetAndIndex) {
    tu_hash<int, int> h;
    h.set(1, 10);
    h.set(1, 11);
    EXPECT_EQ(1, h.size());
    int out = 99;
    EXPECT_FALSE(h.get(2, &out));
    // A failed lookup leaves the output untouched, so a caller's default survives. A null output,
    // as below, turns get into a plain test for presence.
    EXPECT_EQ(99, out);
    EXPECT_TRUE(h.get(1, nullptr));
    EXPECT_EQ(0, h[5]);
    h[5] += 3;
    EXPECT_EQ(3, h[5]);
}

// Every key hashes to a chosen value: chains and displacement on demand.
struct chosen_hash {
    size_t operator()(const int& key) const { return static_cast<size_t>(key >> 8); }
};
typedef tu_hash<int, tu_string, chosen_hash> chain_table;
// The home sits above the low eight bits and chosen_hash shifts them away, so key(3, 1) = 769 and
// key(3, 2) = 770 both hash to 3. Keep n below 256, or it spills into the home.
int key(int home, int n) { return (home << 8) | n; }

TEST(HashTable, TombstonesKeepChainsReachable) {
    chain_table h;
    h.add(key(3, 1), tu_string("first"));
    h.add(key(3, 2), tu_string("second"));
    h.add(key(3, 3), tu_string("third"));
    ASSERT_EQ(8, h.slot_count());
    // The newest key heads the chain in its home slot.
    EXPECT_EQ(3, h.find_index(key(3, 3)));
    h.erase(key(3, 3));
    EXPECT_EQ(2, h.size());
    // Lookups start at the home slot and follow the links from there. Blanking slot 3 would cut
    // off the first two keys, so the erased head stays as a tombstone that keeps its link.
    EXPECT_TRUE(h.E(3).is_tombstone());
    EXPECT_EQ(-1, h.find_index(key(3, 3)));
    EXPECT_NE(-1, h.find_index(key(3, 1)));
    EXPECT_NE(-1, h.find_index(key(3, 2)));
    int seen = 0;
    for (chain_table::iterator it = h.begin(); it != h.end(); ++it) seen++;
    EXPECT_EQ(2, seen);
    // A new key with the same home takes the tombstone and its link.
    h.add(key(3, 4), tu_string("fourth"));
    EXPECT_EQ(3, h.find_index(key(3, 4)));
    EXPECT_NE(-1, h.find_index(key(3, 1)));
    EXPECT_NE(-1, h.find_index(key(3, 2)));
}

TEST(HashTable, UnlinkedTombstoneBecomesEmptyOnce) {
    chain_table h;
    h.add(key(2, 1), tu_string("a value on the heap, freed exactly once"));
    h.add(key(2, 2), tu_string("head of the chain, also on the heap"));
    h.erase(key(2, 2));  // head with a follower: tombstone
    ASSERT_TRUE(h.E(2).is_tombstone());
    h.erase(key(2, 1));  // the follower: the tombstone is left unlinked
    // An index of -1 ends a chain. The slot now leads nowhere, and neither size() nor the iterator
    // counts it.
    EXPECT_EQ(-1, h.E(2).m_next_index);
    EXPECT_EQ(0, h.size());
    EXPECT_TRUE(h.begin() == h.end());
    // A key homed at slot 1 collides with itself and probes through slot 2.
    h.add(key(1, 1), tu_string("x"));
    h.add(key(1, 2), tu_string("y"));
    EXPECT_FALSE(h.E(2).is_tombstone());
    EXPECT_NE(-1, h.find_index(key(1, 1)));
    EXPECT_NE(-1, h.find_index(key(1, 2)));
}

TEST(HashTable, DisplacesAMemberOfAnotherChain) {
    chain_table h;
    h.add(key(4, 1), tu_string("a"));
    h.add(key(4, 2), tu_string("b"));  // its follower lands in slot 5
    ASSERT_EQ(key(4, 1), h.E(5).first);
    h.add(key(5, 1), tu_string("c"));  // home 5 is occupied by chain 4
    // The occupant of slot 5 belongs to the chain of slot 4, so the newcomer takes its home and
    // the occupant moves. Chain 4 must be linked to the new place, or key(4, 1) could no longer be
    // reached from slot 4.
    EXPECT_EQ(5, h.find_index(key(5, 1)));
    EXPECT_NE(-1, h.find_index(key(4, 1)));
    EXPECT_NE(-1, h.find_index(key(4, 2)));
    EXPECT_STREQ("a", h.find(key(4, 1))->second.c_str());
}

struct all_ones_hash {
    size_t operator()(const int&) const { return ~static_cast<size_t>(0); }
};

TEST(HashTable, AllOnesHashIsNotATombstone) {
    tu_hash<int, int, all_ones_hash> h;
    h.add(1, 5);
    const int index = h.find_index(1);
    ASSERT_NE(-1, index);
    // The stored hash has bit 15 flipped, so that a key whose real hash is all ones does not read
    // as an erased slot.
    EXPECT_EQ(~static_cast<size_t>(0) ^ 0x8000, h.E(index).m_hash_value);
    EXPECT_FALSE(h.E(index).is_tombstone());
}

TEST(HashTable, EraseThroughForeignOrEndIteratorChangesNothing) {
    tu_hash<int, int> a, b;
    a.add(1, 1);
    b.add(1, 1);
    // Both tables hold key 1, so an erase that went by the key alone would remove it here. The
    // iterator has to belong to the table it is passed to.
    a.erase(b.find(1));
    a.erase(a.end());
    EXPECT_EQ(1, a.size());
    tu_hash<int, int> c;
    EXPECT_TRUE(a.end() == c.end());
}

TEST(HashTable, CopyAndCapacity) {
    tu_hash<int, int> one;
    one.add(42, 1);
    tu_hash<int, int> copy(one);
    EXPECT_EQ(1, copy.slot_count());
    EXPECT_TRUE(copy.get(42, nullptr));
    tu_hash<int, int> empty;
    tu_hash<int, int> empty_copy(empty);
    EXPECT_EQ(0, empty_copy.slot_count());

    tu_hash<int, int> ten;
    for (int i = 0; i < 10; i++) ten.add(i, i);
    ten.set_capacity(0);
    // A request below what the entries need is raised to fit them: ten entries keep 16 slots. With
    // no entries left, as below, the table drops to 0.
    EXPECT_EQ(16, ten.slot_count());
    tu_hash<int, int> none;
    none.add(1, 1);
    none.erase(1);
    none.set_capacity(0);
    EXPECT_EQ(0, none.slot_count());
}

TEST(HashTable, KeyedTables) {
    stringi_hash<int> members;
    members.add(tu_stringi("onEnterFrame"), 1);
    int v = 0;
    EXPECT_TRUE(members.get(tu_stringi("ONENTERFRAME"), &v));
    EXPECT_EQ(1, v);
    string_hash<int> exact;
    exact.add(tu_string("Name"), 2);
    EXPECT_FALSE(exact.get(tu_string("name"), nullptr));

    struct object : swfplayer::ref_counted {};
    swfplayer::gc_ptr<object> p = TU_GC_NEW(object, ());
    swfplayer::gc_ptr<object> q = p;
    EXPECT_EQ(fixed_size_hash<swfplayer::gc_ptr<object> >()(p), fixed_size_hash<swfplayer::gc_ptr<object> >()(q));
    swfplayer::gc_ptr<object> null_ptr;
    // The expected value hashes eight zero bytes, so this check relies on a gc_ptr being eight
    // bytes wide.
    EXPECT_EQ(sdbm_hash("\0\0\0\0\0\0\0\0", 8), fixed_size_hash<swfplayer::gc_ptr<object> >()(null_ptr));
}

TEST(HashTableDeathTest, AddingAPresentKeyStops) {
    tu_hash<int, int> h;
    h.add(1, 1);
    EXPECT_DEATH(h.add(1, 2), "find_index");
}

// A randomised cross-check against the standard map through adds,
// erases and growth.
TEST(HashTable, AgreesWithAReferenceMap) {
    tu_hash<int, int, chosen_hash> h;
    std::map<int, int> ref;
    unsigned s = 12345;
    for (int step = 0; step < 20000; step++) {
        s = s * 1103515245u + 12345u;
        // There are 37 homes with 5 keys each, 185 keys at most, so 20000 steps keep revisiting
        // the same chains. The fixed seed makes each run identical.
        const int k = key((s >> 8) % 37, (s >> 16) % 5);
        // The top four bits give 0 to 15, so 10 of 16 steps set a key and the rest erase one,
        // often a key that is absent.
        if ((s >> 28) < 10) {
            h.set(k, step);
            ref[k] = step;
        } else {
            h.erase(k);
            ref.erase(k);
        }
        if (step % 500 == 0) {
            // The loop below finds lost or stale entries; comparing sizes also catches keys the
            // table should have dropped.
            ASSERT_EQ(static_cast<int>(ref.size()), h.size());
            for (const auto& kv : ref) {
                int v = -1;
                ASSERT_TRUE(h.get(kv.first, &v));
                ASSERT_EQ(kv.second, v);
            }
        }
    }
}

}  // namespace
