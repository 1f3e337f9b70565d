// Unit tests of the script machine's parts that the data-driven cases do
// not reach: the bit stream, values, event identifiers, listener lists,
// the player's tables and settings, native calls by name, extension
// classes, locks and deferred teardown.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <string>

#include "as2_test_support.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "script/builtins/as_array.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_function.h"
#include "script/swfplayer_listener.h"
#include "script/swfplayer_mutex.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_stream.h"
#include "swf_test_support.h"

using namespace swfplayer;

namespace {

// Drives the script machine's parts directly and compares what they return, store and log. The
// byte-level tests wrap a string in the struct declared here; tests that need a player build a
// swftest::stage, and the stage's scope decides how long the player and its tables live. Where a
// call should refuse its input, a log_capture is made beforehand and searched afterwards. Script
// limits and type handlers are shared between tests, so a test that changes them puts them back
// before it ends.
struct memory_stream {
    explicit memory_stream(const std::string& bytes)
        : file(tu_file::memory_buffer, static_cast<int>(bytes.size()), bytes.data()), in(&file) {}
    // Declared before the stream: members are built in this order and destroyed in reverse, so the
    // file is there for as long as the stream reads from it.
    tu_file file;
    stream in;
};

TEST(Stream, TagHeadersAndClosing) {
    // Long form: code 62, length 5, end after the six header bytes + 5.
    memory_stream m(std::string("\xBF\x0F\x05\x00\x00\x00", 6) + std::string(5, 'x') + std::string("\x00\x00", 2));
    // BF 0F is 0x0FBF in little-endian order. The upper ten bits give code 62; the low six are 63,
    // which says that a 32-bit length follows, here 5.
    EXPECT_EQ(62, m.in.open_tag());
    EXPECT_EQ(11, m.in.get_tag_end_position());
    m.in.read_u8();  // a loader that reads too little
    // Only one of the five body bytes was read, so the position is 7; closing moves it on to 11,
    // where the next header starts.
    m.in.close_tag();
    EXPECT_EQ(11, m.in.get_position());
    EXPECT_EQ(0, m.in.open_tag());
    // Two zero bytes are a short header with code 0 and length 0, so the tag ends right behind it,
    // at 11 + 2.
    EXPECT_EQ(13, m.in.get_tag_end_position());
    m.in.close_tag();
    EXPECT_EQ(13, m.in.get_position());
}

TEST(Stream, FieldReaders) {
    // The name in what picks the reader below. A name that matches none would leave got at 0, so a
    // new kind of row needs its own line in the loop.
    struct row {
        std::string bytes;
        std::string what;
        double expected;
    } rows[] = {
        {std::string("\x80", 1), "sint5", -16},          {std::string("\x78", 1), "sint5", 15},
        {std::string("\x80", 1), "sint1", -1},           {std::string("\x00\x3C", 2), "float16", 0.5},
        {std::string("\x00\x40", 2), "float16", 1.0},    {std::string("\x7F", 1), "vu32", 127},
        {std::string("\x80\x01", 2), "vu32", 128},       {std::string("\xFF\xFF\xFF\xFF\x0F", 5), "vu32", 4294967295.0},
        {std::string("\xFF\xFF\xFF\xFF\x7F", 5), "vu32", 4294967295.0},
        {std::string("\xFF\x2C\x01", 3), "count", 300}, {std::string("\xFE", 1), "count", 254},
        {std::string("\x00\x80\x01\x00", 4), "fixed", 1.5}, {std::string("\x00\x00\xFF\xFF", 4), "fixed", -1.0},
    };
    for (const row& r : rows) {
        memory_stream m(r.bytes);
        double got = 0;
        // Bits come from the top of the byte: 0x80 starts with 10000, which is -16 as a signed
        // five-bit number, and 0x78 starts with 01111, which is 15.
        if (r.what == "sint5") got = m.in.read_sint(5);
        if (r.what == "sint1") got = m.in.read_sint(1);
        // The exponent is biased by 16, not by 15 as in the IEEE half format: 0x3C00 has the
        // exponent field 15 and gives 2 to the power -1, or 0.5.
        if (r.what == "float16") got = m.in.read_float16();
        // Seven bits per byte, lowest first, with the top bit set while more follow: 80 01 is 0 +
        // (1 << 7) = 128. Of a fifth byte only four bits fit the word, so 0F and 7F give the same
        // value.
        if (r.what == "vu32") got = m.in.read_vu32();
        // One byte up to 254; the byte 255 announces a 16-bit count, so FF 2C 01 is 0x012C = 300.
        if (r.what == "count") got = m.in.read_variable_count();
        // A signed 32-bit number in units of 1/65536: 0x00018000 is 98304, and 98304 / 65536 =
        // 1.5.
        if (r.what == "fixed") got = m.in.read_fixed();
        EXPECT_EQ(r.expected, got) << r.what << " of " << swftest::hex(r.bytes);
    }
    // Bits then a byte: the rest of the first byte is dropped.
    memory_stream m(std::string("\xFF\x42", 2));
    EXPECT_EQ(31u, m.in.read_uint(5));
    EXPECT_EQ(0x42, m.in.read_u8());
    // A bit count from a damaged file above 32 is read, not shifted past the word.
    memory_stream wide(std::string(8, '\xFF'));
    swftest::log_capture log;
    // The data holds 64 set bits, more than the 40 asked for, so the result is a full word of ones
    // and does not come from running out of input.
    EXPECT_EQ(0xFFFFFFFFu, wide.in.read_uint(40));
    EXPECT_TRUE(log.contains("bit field of 40 bits"));
}

TEST(Stream, StringsEndAtTheirTerminatorOrTheData) {
    memory_stream m(std::string("abc\0\0xy", 7));
    tu_string s;
    m.in.read_string(&s);
    EXPECT_EQ(tu_string("abc"), s);
    // Three letters and the terminator are consumed, so the next read starts on the second zero
    // and gives an empty string.
    EXPECT_EQ(4, m.in.get_position());
    m.in.read_string(&s);
    EXPECT_EQ(0, s.length());
    m.in.read_string(&s);  // no terminator before the end of the data
    EXPECT_EQ(tu_string("xy"), s);
}

TEST(Stream, PositionsBeyondTheTagAreRefused) {
    memory_stream m(std::string("\x43\x00", 2) + std::string(10, 'a'));
    m.in.open_tag();  // code 1, length 3
    swftest::log_capture log;
    // The header 43 00 is 67 = 1 * 64 + 3, so the tag ends at 2 + 3 = 5. Position 9 lies inside
    // the 12 bytes of the file but outside the tag, and the stream ends up at 5.
    m.in.set_position(9);
    EXPECT_EQ(5, m.in.get_position());
    EXPECT_TRUE(log.contains("beyond the tag's end"));
}

TEST(Values, ConversionsAndFlags) {
    // The rows pin the less obvious rules: leading blanks are skipped in a number but a trailing
    // one turns it into 0, the text "false" and NaN both count as true, and negative zero keeps
    // its sign as text.
    struct row {
        as_value value;
        const char* text;
        double number;
        bool truth;
    } rows[] = {
        {as_value("  42"), "  42", 42, true},
        {as_value("42 "), "42 ", 0, true},
        {as_value(""), "", 0, false},
        {as_value("false"), "false", 0, true},
        {as_value(get_nan()), "NaN", NAN, true},
        {as_value(1.0 / 3), "0.33333333333333", 1.0 / 3, true},
        {as_value(-0.0), "-0", 0, false},
        {as_value(), "undefined", NAN, false},
        {as_value(true), "true", 1, true},
    };
    for (const row& r : rows) {
        EXPECT_STREQ(r.text, r.value.to_string());
        const double n = r.value.to_number();
        // NaN is unequal to itself, so a row that expects it cannot go through EXPECT_EQ.
        if (std::isnan(r.number)) {
            EXPECT_TRUE(std::isnan(n)) << r.text;
        } else {
            EXPECT_EQ(r.number, n) << r.text;
        }
        EXPECT_EQ(r.truth, r.value.to_bool()) << r.text;
    }
    EXPECT_FALSE(as_value(get_nan()).is_number());
    // Converting a double outside the range of int is undefined in C++, so to_int has to stop at
    // the limits itself.
    EXPECT_EQ(2147483647, as_value(1e20).to_int());
    EXPECT_EQ(-2147483647 - 1, as_value(-1e20).to_int());

    // Undefined never passes its flags on; other kinds do.
    as_value flagged(5);
    flagged.set_flags(as_value::DONT_ENUM);
    as_value copy;
    copy = flagged;
    EXPECT_EQ(as_value::DONT_ENUM, copy.get_flags());
    as_value undefined_flagged;
    undefined_flagged.set_flags(as_value::READ_ONLY);
    // copy still carries DONT_ENUM from the assignment above. Reading 0 afterwards shows that the
    // old flags are dropped as well as READ_ONLY being held back.
    copy = undefined_flagged;
    EXPECT_EQ(0, copy.get_flags());
    // Undefined equals a null object, but operator== does not convert between a number and a
    // string; only the abstract comparison does.
    EXPECT_TRUE(as_value() == as_value(static_cast<as_object*>(nullptr)));
    EXPECT_FALSE(as_value(1) == as_value("1"));
    EXPECT_TRUE(as_value::abstract_equality_comparison(as_value(1), as_value("1")));
}

void getter_seven(const fn_call& fn) {
    // The test allows for a caller that passes no place for a result.
    if (fn.result) fn.result->set_int(7);
}

TEST(Values, PropertyCopiesReadBoundPropertiesOnly) {
    swftest::stage stage;
    gc_ptr<as_object> obj = TU_GC_NEW(as_object, (stage.get_player()));
    const as_value getter(getter_seven);
    // A property made of a getter and an undefined setter, not yet tied to an object. Without a
    // target the getter cannot be run, so copying it gives a property again.
    const as_value unbound(getter, as_value());
    as_value copy(unbound);
    EXPECT_TRUE(copy.is_property());
    obj->builtin_member("p", unbound);
    as_value bound;
    // Reading the member ties the property to the object it was read from, which
    // get_property_target then reports.
    ASSERT_TRUE(obj->get_member("p", &bound));
    EXPECT_EQ(obj.get(), bound.get_property_target());
    // Copying a bound property runs its getter, so read holds the plain number 7.
    as_value read(bound);
    EXPECT_FALSE(read.is_property());
    EXPECT_EQ(7, read.to_int());
}

TEST(EventIds, NamesAndEquality) {
    EXPECT_EQ(tu_string("onRelease_Outside"), event_id(event_id::RELEASE_OUTSIDE).get_function_name());
    EXPECT_EQ(tu_string("onSoundComplete"), event_id(event_id::SOUND_COMPLETE).get_function_name());
    EXPECT_EQ(0, event_id().get_function_name().length());
    EXPECT_TRUE(event_id() == event_id());
    array<as_value> a;
    array<as_value> b;
    // Both arrays are empty, so their contents cannot tell them apart; the ids differ because the
    // arrays are different objects.
    EXPECT_FALSE(event_id(event_id::ONLOAD_INIT, &a) == event_id(event_id::ONLOAD_INIT, &b));
    EXPECT_TRUE(event_id(event_id::ONLOAD_INIT, &a) == event_id(event_id::ONLOAD_INIT, &a));
}

TEST(Listeners, SlotsSnapshotsAndLimits) {
    swftest::stage stage;
    player* p = stage.get_player();
    listener list;
    gc_ptr<as_object> a = TU_GC_NEW(as_object, (p));
    gc_ptr<as_object> c = TU_GC_NEW(as_object, (p));
    {
        gc_ptr<as_object> b = TU_GC_NEW(as_object, (p));
        list.add(a.get());
        // Adding the same object again takes no second slot.
        list.add(a.get());
        list.add(b.get());
        EXPECT_EQ(2, list.size());
        EXPECT_EQ(2, list.slot_count());
    }
    // The list holds its objects weakly, so the end of b's gc_ptr kills b. size() counts the
    // living, while slot_count() also counts a slot whose object is gone.
    EXPECT_EQ(1, list.size());  // b died
    list.add(c.get());          // reuses b's slot
    EXPECT_EQ(2, list.slot_count());
    EXPECT_EQ(c.get(), list[1]);
    EXPECT_EQ(c.get(), list[tu_stringi("1")]);
    // A text that is no number reads slot 0, which holds a.
    EXPECT_EQ(a.get(), list[tu_stringi("x")]);
    EXPECT_EQ(nullptr, list[5]);
    EXPECT_TRUE(list.remove(a.get()));
    EXPECT_FALSE(list.remove(a.get()));

    // A full list refuses a new object with a log line.
    listener full;
    // Keeps the objects alive, since the list does not. Without it each would die at once, its
    // slot would be reused and the list would never fill.
    array<gc_ptr<as_object> > keep;
    for (int i = 0; i < listener::max_slots; i++) {
        keep.push_back(TU_GC_NEW(as_object, (p)));
        full.add(keep.back().get());
    }
    swftest::log_capture log;
    EXPECT_FALSE(full.add(a.get()));
    EXPECT_TRUE(log.contains("listener list full"));
}

// A listener whose handler removes the other listener: the pass that is
// running still reaches it (the snapshot holds it).
TEST(Listeners, NotifyRunsOverASnapshot) {
    swftest::stage stage;
    swftest::log_capture log;
    // l1.onTick removes l2 from the list; l2.onTick traces.
    stage.run(swftest::read_file(std::string(SCRIPT_FIXTURE_DIR) + "/listener-fixture.bin"));
    as_value l1;
    as_value l2;
    ASSERT_TRUE(stage.movie()->get_member("l1", &l1));
    ASSERT_TRUE(stage.movie()->get_member("l2", &l2));
    listener list;
    list.add(l1.to_object());
    list.add(l2.to_object());
    stage.movie()->set_member("list_owner", as_value());
    // The callback is a plain function pointer, which a lambda can become only if it captures
    // nothing; the static pointer gives it the local list. It is good only while this test runs.
    static listener* s_list;
    s_list = &list;
    stage.get_player()->register_lua_callback(
        [](void*, const char*, as_value value) {
            s_list->remove(value.to_object());
            return as_value();
        },
        nullptr);
    as_environment* env = stage.env();
    env->push(as_value("tick"));
    // The argument lies on top of the environment's stack: 1 is the number of arguments and the
    // top index says where they start. The caller pushed it, so the caller drops it.
    list.notify("onTick", fn_call(nullptr, as_value(), env, 1, env->get_top_index()));
    env->drop(1);
    EXPECT_TRUE(log.contains("[trace] l2 heard tick"));
    // l2 heard the event and yet is no longer in the list: the removal took effect there, not in
    // the pass that was running.
    EXPECT_EQ(1, list.size());
}

TEST(PlayerTables, SharedTablesLiveWithThePlayers) {
    as_value v;
    {
        swftest::stage first;
        {
            swftest::stage second;
            // Upper case finds the entry too, so the lookup ignores case.
            EXPECT_TRUE(get_builtin(BUILTIN_OBJECT_METHOD, "WATCH", &v));
        }
        // The second player is gone by now, but the first still keeps the tables in place.
        EXPECT_TRUE(get_builtin(BUILTIN_STRING_METHOD, "length", &v));
        EXPECT_TRUE(v.is_property());
    }
    // No player is left, and the tables went with the last one; the next stage has to fill them
    // again.
    EXPECT_FALSE(get_builtin(BUILTIN_OBJECT_METHOD, "watch", &v));
    swftest::stage again;
    EXPECT_TRUE(get_builtin(BUILTIN_NUMBER_METHOD, "toString", &v));

    EXPECT_EQ(M_X, get_standard_member("_X"));
    EXPECT_EQ(M_ALPHA, get_standard_member("_ALPHA"));
    EXPECT_EQ(MTHIS, get_standard_member("THIS"));
    EXPECT_EQ(M_INVALID_MEMBER, get_standard_member("mysteryquality"));

    gc_ptr<as_object> obj = TU_GC_NEW(as_object, (again.get_player()));
    obj->set_member("_xmouse", as_value(3));
    // Property number 20 is read through the member _xmouse, set just above.
    EXPECT_EQ(3, get_property(obj.get(), 20).to_int());
    swftest::log_capture log;
    EXPECT_TRUE(get_property(obj.get(), 22).is_undefined());
    EXPECT_TRUE(log.contains("error: invalid property query, property number 22"));
    set_property(obj.get(), -1, as_value(1));
    EXPECT_TRUE(log.contains("error: invalid set_property, property number -1"));
}

TEST(PlayerTables, GlobalsDoNotEnumerateButCapabilitiesVersionDoes) {
    swftest::stage stage;
    as_environment* env = stage.env();
    stage.get_player()->get_global()->enumerate(env);
    // enumerate pushes one name per member it shows, so an unchanged stack means that no global is
    // shown.
    EXPECT_EQ(0, env->get_stack_size());
    as_value caps;
    ASSERT_TRUE(stage.get_player()->get_global()->get_member("capabilities", &caps));
    caps.to_object()->enumerate(env);
    ASSERT_EQ(1, env->get_stack_size());
    EXPECT_STREQ("version", env->top(0).to_string());
    env->drop(1);
}

// One collection cycle over a few small graphs: a registered pair that
// only refers to itself dies, what the global object reaches survives,
// and an object held from outside the heap leaves the heap alive with
// its references back to itself cut.
TEST(Heap, SweepFreesCyclesKeepsReachableAndCutsOutsideHeld) {
    swftest::stage stage;
    player* p = stage.get_player();
    // The player's heap may hold objects of its own already, so the counts below are taken
    // relative to this.
    const int base = p->heap_size();
    tu_weak_ptr<as_object> pair_a, pair_b, kept;
    gc_ptr<as_object> outside = TU_GC_NEW(as_object, (p));  // never registered
    gc_ptr<as_object> held = TU_GC_NEW(as_object, (p));
    {
        gc_ptr<as_object> a = TU_GC_NEW(as_object, (p));
        gc_ptr<as_object> b = TU_GC_NEW(as_object, (p));
        // The two keep each other's count above zero once the local pointers are gone, so counting
        // alone would not free them.
        a->set_member("peer", as_value(b.get()));
        b->set_member("peer", as_value(a.get()));
        pair_a = a.get();
        pair_b = b.get();
        gc_ptr<as_object> k = TU_GC_NEW(as_object, (p));
        p->get_global()->set_member("keep", as_value(k.get()));
        kept = k.get();
        held->set_member("self", as_value(held.get()));
        outside->set_member("held", as_value(held.get()));
        // Only the objects handed to set_alive are registered with the heap; outside is left out
        // on purpose.
        for (as_object* obj : {a.get(), b.get(), k.get(), held.get()}) p->set_alive(obj);
    }
    EXPECT_EQ(base + 4, p->heap_size());
    EXPECT_FALSE(p->is_garbage(outside.get()));  // unregistered: never garbage

    p->set_as_garbage();
    // Being marked says nothing yet about holders: held is marked although two references from
    // outside the heap exist. clear_garbage sorts that out.
    EXPECT_TRUE(p->is_garbage(held.get()));
    p->clear_garbage();

    EXPECT_EQ(nullptr, pair_a.get_ptr());
    EXPECT_EQ(nullptr, pair_b.get_ptr());
    ASSERT_NE(nullptr, kept.get_ptr());
    EXPECT_FALSE(p->is_garbage(kept.get_ptr()));
    // The pair is freed and held has left the heap, so of the four registered above one remains.
    EXPECT_EQ(base + 1, p->heap_size());  // only the kept one is still registered
    as_value self;
    held->get_member("self", &self);
    EXPECT_EQ(nullptr, self.to_object());  // the cycle through itself is cut
    as_value via_outside;
    outside->get_member("held", &via_outside);
    EXPECT_EQ(held.get(), via_outside.to_object());  // the path from outside stays
    held->set_member("self", as_value());
}

// The heap against a host's memory account: stores are charged in steps
// as they are made, a store the account has no room for is refused and
// stops the scripts, what the collection lets go is given back at a later
// frame's end, and everything when the player goes. Without an account
// nothing is counted or refused.
TEST(Heap, StoresAreChargedToTheAccountAndGivenBack) {
    // What the host knows: charged is the last total it accepted, and given_back is worked out
    // anew at each accepted total, so it stays true only if the last one was zero.
    struct account_book {
        long long limit;
        long long charged = 0;
        int refusals = 0;
        bool given_back = false;
    };
    const tu_string text(std::string(100 * 1024, 'x').c_str());
    for (const bool with_account : {true, false}) {
        SCOPED_TRACE(with_account ? "with an account" : "without");
        // Declared outside the stage's block because the callback refers to it and is called once
        // more while the player is being destroyed.
        account_book book;
        book.limit = 1 << 20;
        swftest::log_capture log;
        {
            swftest::stage stage;
            player* p = stage.get_player();
            if (with_account) {
                p->set_heap_account([&book](long long bytes) {
                    // bytes is the whole new total and not a difference, so it is compared with
                    // the limit and stored as it is. Returning false refuses the store.
                    if (bytes > book.limit) {
                        book.refusals++;
                        return false;
                    }
                    book.charged = bytes;
                    book.given_back = bytes == 0;
                    return true;
                });
                EXPECT_GT(book.charged, 0) << "the heap the player starts with";
            }
            as_object* g = p->get_global();
            // The total before any text is stored; it has to be reached again once the texts are
            // gone.
            const long long start = book.charged;
            int kept = 0;
            // Stops at the first refusal, so kept is both the number of texts stored and the index
            // of the one refused, which is looked up below.
            for (; kept < 20; kept++) {
                if (!g->set_member(string_printf("text%d", kept), as_value(text))) break;
            }
            if (!with_account) {
                EXPECT_EQ(20, kept);
                EXPECT_EQ(0, p->heap_charged());
                EXPECT_FALSE(p->scripts_stopped());
                continue;
            }
            // 100 KiB each: nine or ten fit in one MiB beside the rest of
            // the heap.
            EXPECT_GE(kept, 9);
            // One MiB is 1048576 bytes and ten texts take 1024000, which leaves 24576 for the rest
            // of the heap; if that needs more, the tenth text is refused.
            EXPECT_LE(kept, 10);
            EXPECT_TRUE(p->scripts_stopped());
            EXPECT_GT(book.refusals, 0);
            EXPECT_LE(book.charged, book.limit);
            EXPECT_EQ(book.charged, p->heap_charged());
            as_value missing;
            EXPECT_FALSE(g->get_member(string_printf("text%d", kept), &missing)) << "the refused store is not made";
            // The stop must be logged once, however many refusals the account has counted.
            int stops = 0;
            for (const swftest::log_line& line : log.lines()) {
                const size_t at = line.text.find("movie stopped: setting a member would take its heap to");
                if (at != std::string::npos) stops++;
            }
            EXPECT_EQ(1, stops);
            // Overwritten and deleted members are given back once measured.
            for (int i = 0; i < kept; i++) g->set_member(string_printf("text%d", i), as_value());
            // What was let go is not given back at once but when the heap is measured again, so
            // several frames are run before the total is compared.
            for (int frame = 0; frame < 40; frame++) {
                stage.collect();
                p->settle_heap();
            }
            EXPECT_EQ(start, book.charged);
        }
        // Checked after the block, because the player returns its last bytes only when it is
        // destroyed.
        if (with_account) {
            EXPECT_TRUE(book.given_back) << "the player gave everything back";
        }
    }
}

TEST(Environments, AnActionScript3RootOpensTheScopeStackWithTheGlobal) {
    swftest::stage stage;
    player* p = stage.get_player();
    EXPECT_FALSE(p->get_log_bitmap_info());
    {
        as_environment env(p);
        EXPECT_EQ(0, env.m_scope.size());
    }
    // The flag is looked at when an environment is made, so it must be set before env is built and
    // changes none that exist already.
    p->get_root()->set_avm2(true);
    as_environment env(p);
    ASSERT_EQ(1, env.m_scope.size());
    EXPECT_EQ(p->get_global(), env.m_scope.top(0).to_object());
    // The stage's own environment was made before: it stays as it was.
    EXPECT_EQ(0, stage.env()->m_scope.size());
    p->get_root()->set_avm2(false);
}

TEST(ScriptSettings, KeysApplyAndBadValuesAreLogged) {
    const script_limits saved = get_script_limits();
    swftest::log_capture log;
    // Stands in for the host's settings, with one text per key.
    apply_script_settings([](const char* key) -> std::string {
        if (std::string(key) == k_call_depth_limit_key) return "50";
        if (std::string(key) == k_action_budget_key) return "-3";
        if (std::string(key) == k_walk_depth_limit_key) return "abc";
        if (std::string(key) == k_string_limit_key) return "4096";
        if (std::string(key) == k_array_limit_key) return "300";
        if (std::string(key) == k_frame_time_key) return "0";
        return "";
    });
    EXPECT_EQ(4096, get_script_limits().string_limit);
    EXPECT_EQ(300, get_script_limits().array_limit);
    // Zero, a negative number and a text that is no number are all refused: the limit stays at its
    // default, and the log names the key with the value it was given.
    EXPECT_EQ(default_script_limits().frame_time_ms, get_script_limits().frame_time_ms);
    EXPECT_TRUE(log.contains("swfplayer.frame_time_limit_ms = '0'"));
    EXPECT_EQ(50, get_script_limits().call_depth_limit);
    EXPECT_EQ(default_script_limits().action_budget, get_script_limits().action_budget);
    EXPECT_EQ(default_script_limits().walk_depth_limit, get_script_limits().walk_depth_limit);
    EXPECT_TRUE(log.contains("swfplayer.action_budget = '-3'"));
    EXPECT_TRUE(log.contains("swfplayer.walk_depth_limit = 'abc'"));
    // The limits are shared by the whole process, so later tests would otherwise run with a string
    // limit of 4096.
    set_script_limits(saved);
}

// Turns a variable argument list into the va_list that call_method_parsed takes. The text returned
// lies in a buffer that the next such call overwrites, so compare or copy it before calling again.
const char* parsed_call(as_environment* env, as_object* obj, const char* name, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const char* result = call_method_parsed(env, obj, name, fmt, args);
    va_end(args);
    return result;
}

TEST(NativeCalls, ByNameAndByTypeString) {
    swftest::stage stage;
    // describe(a, b) returns "a|b|<argument count>"
    stage.run(swftest::read_file(std::string(SCRIPT_FIXTURE_DIR) + "/describe-fixture.bin"));
    as_environment* env = stage.env();
    const int height = env->get_stack_size();
    EXPECT_STREQ("7|seven|2", parsed_call(env, stage.movie(), "describe", "%d, %s", 7, "seven"));
    swftest::log_capture log;
    // An unknown letter adds no argument but does not stop the call, so describe runs and counts
    // 0.
    const char* first = parsed_call(env, stage.movie(), "describe", "%x");
    EXPECT_STREQ("undefined|undefined|0", first);
    EXPECT_TRUE(log.contains("invalid fmt '%x'"));
    // %f gives one argument and the lone % at the end gives none, hence the count of 1.
    parsed_call(env, stage.movie(), "describe", "%f %", 1.5);
    EXPECT_STREQ("1.5|undefined|1", first);  // the same buffer, overwritten
    const as_value args[] = {as_value("p"), as_value("q")};
    EXPECT_EQ(tu_string("p|q|2"), call_method(env, stage.movie(), "describe", args, 2));
    EXPECT_EQ(tu_string("undefined|undefined|0"), call_method(env, stage.movie(), "describe", nullptr, 0));
    // Each of the calls above must have taken its arguments and result off the stack again, the
    // one with the bad format included.
    EXPECT_EQ(height, env->get_stack_size());
    EXPECT_EQ(tu_string("undefined"), call_method(env, stage.movie(), "nothing", nullptr, 0));
}

// Records how many parameters arrived, so the test can see that they were passed on. The object is
// returned with a count of zero and needs a gc_ptr from the caller to hold it.
as_object* make_widget(player* p, const array<as_value>& params) {
    as_object* obj = TU_GC_NEW(as_object, (p));
    obj->set_member("args", as_value(params.size()));
    return obj;
}

TEST(Extensions, FactoriesFirstAndFailedLibrariesOnce) {
    swftest::stage stage;
    register_type_handler("Widget", make_widget);
    array<as_value> params;
    params.push_back(as_value(1));
    gc_ptr<as_object> widget = action_buffer::load_as_plugin(stage.get_player(), "Widget", params);
    ASSERT_TRUE(widget.get() != nullptr);
    as_value args;
    widget->get_member("args", &args);
    EXPECT_EQ(1, args.to_int());

    EXPECT_EQ(nullptr, action_buffer::load_as_plugin(stage.get_player(), "NoSuchLib", params));
    // Taken after the first failure, so an equal count later shows that a second try for the same
    // name adds no further entry.
    const int libraries = get_shared_libs()->size();
    EXPECT_EQ(nullptr, action_buffer::load_as_plugin(stage.get_player(), "NoSuchLib", params));
    EXPECT_EQ(libraries, get_shared_libs()->size());
    // The registry outlives the stage, so Widget would otherwise still be known to later tests.
    clear_registered_type_handlers();
}

TEST(Locks, ConditionKeepsAnEarlySignalAndThreadsJoin) {
    tu_condition cond;
    // Nobody waits yet. If the signal were lost here, the next line would block for ever.
    cond.signal();
    cond.wait();  // returns: the signal was kept
    int ran = 0;
    {
        // The pointer's end destroys the thread object, which has to wait for the thread to
        // finish; otherwise ran could be read below before it is written.
        gc_ptr<tu_thread> t = TU_GC_NEW(tu_thread, ([](void* arg) { *static_cast<int*>(arg) = 1; }, &ran));
    }
    EXPECT_EQ(1, ran);
}

// A Lua handler reached from callLua inside a root's advance destroys the
// node that owns the player: the destruction waits until the advance has
// released the engine mutex, and nothing deadlocks.
TEST(Locks, TeardownFromInsideAnAdvanceIsDeferred) {
    struct node {
        swftest::stage* stage;
        bool destroyed = false;
    };
    // Static, so that both lambdas can reach it without capturing anything.
    static node s_node;
    // On the heap, because the deferred function deletes it; the test itself never does.
    swftest::stage* stage = new swftest::stage;
    s_node.stage = stage;
    stage->get_player()->register_lua_callback(
        [](void*, const char*, as_value) {
            EXPECT_TRUE(engine_mutex_held_here());
            // Only queues the deletion. Done right here, it would destroy the player whose script
            // is in the middle of calling this handler.
            run_when_engine_unlocked([] {
                delete s_node.stage;
                s_node.stage = nullptr;
                s_node.destroyed = true;
            });
            return as_value("deferred");
        },
        nullptr);
    {
        // Plays the part of a root's advance: it holds the engine mutex while the script runs, and
        // its release is what lets the queued deletion go ahead.
        engine_lock advance;
        {
            engine_lock nested;  // a nested holder on the same thread does not deadlock
        }
        stage->run(swftest::read_file(std::string(SCRIPT_FIXTURE_DIR) + "/calllua-fixture.bin"));
        // The script has ended, but the outer lock is still held, so the stage must still exist.
        EXPECT_FALSE(s_node.destroyed);
    }
    // The closing brace above released the last lock, and the deletion had run by the time that
    // was done.
    EXPECT_TRUE(s_node.destroyed);
    EXPECT_FALSE(engine_mutex_held_here());
}

}  // namespace
