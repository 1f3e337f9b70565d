// The root's clock and frame rates, flash variables, the standard
// properties of characters and the display list's depth search, on a
// small movie (tests/swf/runtime/files/units.txt); the movie of one
// bitmap that loaded images become; the runtime's tag loaders.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <utility>

#include "base/image.h"
#include "reader/shapes/swfplayer_shape.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_render_recording.h"
#include "reader/swfplayer_sprite_def.h"
#include "runtime/swfplayer_button.h"
#include "runtime/swfplayer_display_list.h"
#include "runtime/swfplayer_loading.h"
#include "runtime/swfplayer_sprite.h"
#include "runtime_test_support.h"

using namespace swfplayer;

namespace {

class runtime_units : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.load(runtimetest::case_movie_dir() + "/files/units.swf")); }
    movie_root* root() { return host.get_root(); }
    sprite_instance* movie() { return root()->get_root_sprite(); }
    sprite_instance* clip(const char* name) {
        as_value v;
        movie()->get_member(name, &v);
        return cast_to<sprite_instance>(v.to_object());
    }
    runtimetest::movie_host host;
};

TEST_F(runtime_units, FirstTickRunsAFrameAndLaterTicksWaitForAWholeFrame) {
    root()->advance(0.001f);  // the remainder starts at a whole second
    EXPECT_EQ(0, root()->get_current_frame());
    root()->advance(0.001f);
    EXPECT_EQ(0, root()->get_current_frame()) << "a frame ran before its time";
    root()->advance(1.0f / 24);
    EXPECT_EQ(1, root()->get_current_frame());
    // A slow host does not catch up: one frame per tick, the remainder
    // never above one frame.
    root()->advance(0.5f);
    EXPECT_EQ(2, root()->get_current_frame());
    EXPECT_LT(root()->get_time_remainder(), root()->get_frame_time());
}

TEST_F(runtime_units, FrameRatesOutsideOneTo120AreIgnored) {
    const struct {
        float rate;
        float expected;
    } cases[] = {{0.5f, 24}, {121, 24}, {120, 120}, {1, 1}, {std::nanf(""), 24}};
    for (const auto& c : cases) {
        root()->set_frame_rate(24);
        root()->set_frame_rate(c.rate);
        EXPECT_EQ(c.expected, root()->get_frame_rate()) << "rate " << c.rate;
    }
}

TEST_F(runtime_units, TheFastestPlayingMovieSetsTheDynamicRate) {
    EXPECT_EQ(24, root()->getMaxFPS(10)) << "below the current rate";
    EXPECT_EQ(60, root()->addFPS(60));
    EXPECT_EQ(60, root()->getMaxFPS(30));
    EXPECT_EQ(24, root()->removeFPS(60)) << "the file's own rate is left";
    EXPECT_EQ(24, root()->removeFPS(33)) << "a rate not in the list changes nothing";
    root()->removeFPS(24);
    EXPECT_EQ(0, root()->getMaxFPS(24)) << "an empty list";
}

TEST_F(runtime_units, FlashVariablesArePairsSeparatedByCommas) {
    const struct {
        const char* text;
        const char* name;
        const char* value;  // null: not set
    } cases[] = {
        {"p=1,q=two", "q", "two"},
        {"p=1&q=2", "p", "1&q=2"},
        {"p=1&q=2", "q", nullptr},
        {"novalue", "novalue", nullptr},
        {"x=1,", "x", "1"},
    };
    for (const auto& c : cases) {
        runtimetest::movie_host fresh;
        ASSERT_TRUE(fresh.load(runtimetest::case_movie_dir() + "/files/units.swf"));
        fresh.get_player()->set_flash_vars(c.text);
        fresh.step();
        as_value v;
        const bool found = fresh.get_root()->get_root_sprite()->get_member(c.name, &v);
        if (c.value == nullptr) {
            EXPECT_FALSE(found) << c.text;
        } else {
            EXPECT_TRUE(found && v.is_string()) << c.text;
            EXPECT_EQ(std::string(c.value), v.to_string()) << c.text;
        }
    }
}

TEST_F(runtime_units, StandardPropertiesConvertBetweenPixelsAndTwips) {
    sprite_instance* a = clip("a");
    ASSERT_NE(nullptr, a);
    as_value v;
    a->get_member("_x", &v);
    EXPECT_EQ(10.5, v.to_number());
    a->set_member("_x", as_value(12.25));
    EXPECT_EQ(245.0f, a->get_matrix().m[0][2]);
    a->set_member("_x", as_value(std::nan("")));
    EXPECT_EQ(245.0f, a->get_matrix().m[0][2]) << "NaN is ignored";
    a->set_member("_rotation", as_value(90));
    a->get_member("_rotation", &v);
    EXPECT_NEAR(90, v.to_number(), 1e-3);
    a->get_member("_xscale", &v);
    EXPECT_NEAR(100, v.to_number(), 1e-3);
    a->set_member("_alpha", as_value(150));
    a->get_member("_alpha", &v);
    EXPECT_NEAR(150, v.to_number(), 1e-4);
}

TEST_F(runtime_units, ScriptOwnsTheTransformOnceItSetsOne) {
    sprite_instance* a = clip("a");
    ASSERT_NE(nullptr, a);
    a->set_member("_alpha", as_value(50));
    matrix m;
    m.m[0][2] = 400;
    movie()->move_display_object(1, false, cxform(), true, m, 0.5f, 0, 3);
    EXPECT_NE(400.0f, a->get_matrix().m[0][2]) << "a timeline move after a script write";
    EXPECT_EQ(0.5f, a->get_ratio());
    EXPECT_EQ(3, a->get_blend_mode());
}

TEST_F(runtime_units, PathsNameTheClipsFromTheRoot) {
    sprite_instance* a = clip("a");
    ASSERT_NE(nullptr, a);
    as_value bv;
    a->get_member("b", &bv);
    sprite_instance* b = cast_to<sprite_instance>(bv.to_object());
    ASSERT_NE(nullptr, b);
    as_value target;
    b->get_member("_target", &target);
    EXPECT_STREQ("/a/b", target.to_string());
    EXPECT_STREQ("_level0.a.b", b->to_string());
    b->set_member("_name", as_value("renamed"));
    EXPECT_STREQ("_level0.a.b", b->to_string()) << "the dotted path is computed once";
    b->get_member("_target", &target);
    EXPECT_STREQ("/a/renamed", target.to_string());
}

TEST_F(runtime_units, HostCallsReachOnlyTheRootMovie) {
    movie()->set_variable("greeting", "hello");
    EXPECT_STREQ("hello", movie()->get_variable("greeting"));
    movie()->set_variable("a.inner", "set through a path");
    EXPECT_STREQ("set through a path", movie()->get_variable("a.inner"));
    movie()->set_variable(nullptr, "x");
    movie()->set_variable("nothing", static_cast<const char*>(nullptr));
    EXPECT_STREQ("undefined", movie()->get_variable("nothing"));
    // A clip with a parent is not the host's to call.
    clip("a")->set_variable("refused", "x");
    EXPECT_STREQ("undefined", movie()->get_variable("a.refused"));
    EXPECT_STREQ("0", movie()->call_method("getNextHighestDepth", nullptr, 0).c_str());
    EXPECT_STREQ("true", movie()->call_method("getPlayState", ""));
}

// While the button is held, pointer moves reach the mouse listeners
// every second move; the thinning state belongs to each root, so a second
// movie's pointer does not change what the first one's listeners hear.
TEST_F(runtime_units, MouseMoveThinningIsPerRoot) {
    runtimetest::movie_host other;
    ASSERT_TRUE(other.load(runtimetest::case_movie_dir() + "/files/units.swf"));
    int count = 0;
    struct counter : as_object {
        int* n;
        counter(player* p, int* out) : as_object(p), n(out) {}
        bool on_event(const event_id& id) override {
            if (id.m_id == event_id::MOUSE_MOVE) (*n)++;
            return true;
        }
    };
    gc_ptr<counter> listener = TU_GC_NEW(counter, (host.get_player(), &count));
    root()->add_mouse_listener(listener.get());
    for (int i = 1; i <= 4; i++) {
        root()->notify_mouse_state(i * 10, 5, 1);
        other.get_root()->notify_mouse_state(i * 10 + 1, 7, 1);
    }
    EXPECT_EQ(2, count) << "moves 1 and 3 of this root";
}

TEST_F(runtime_units, DepthSearchFindsTheLowerBound) {
    display_list list;
    for (int depth : {1, 3, 5}) {
        gc_ptr<sprite_instance> ch = TU_GC_NEW(sprite_instance, (host.get_player(), movie()->get_def(), root(),
                                                                 movie(), 0));
        list.add_display_object(ch.get(), depth, false, cxform(), matrix(), 0, 0, 0);
    }
    const struct {
        int depth;
        int index;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 2}, {6, 3}};
    for (const auto& c : cases) EXPECT_EQ(c.index, list.find_display_index(c.depth)) << "depth " << c.depth;
    EXPECT_EQ(-1, list.get_display_index(4));
    EXPECT_EQ(16384, list.get_highest_depth());
    list.clear();
    EXPECT_EQ(16384, list.get_highest_depth());
}

// The next depth above the highest one in use stays inside the int range:
// a character at its top keeps the answer there.
TEST_F(runtime_units, TheNextHighestDepthSaturatesAtTheTop) {
    const struct {
        int depth;    // of the one character in the list
        int highest;  // get_highest_depth()
    } cases[] = {{1, 16384}, {16384, 16385}, {2147483646, 2147483647}, {2147483647, 2147483647}};
    for (const auto& c : cases) {
        display_list list;
        gc_ptr<sprite_instance> ch = TU_GC_NEW(sprite_instance, (host.get_player(), movie()->get_def(), root(),
                                                                 movie(), 0));
        list.add_display_object(ch.get(), c.depth, false, cxform(), matrix(), 0, 0, 0);
        EXPECT_EQ(c.highest, list.get_highest_depth()) << "depth " << c.depth;
        list.clear();
    }
}

// Whether a definition type offers a create_instance() of its own.
template <class T, class = void>
struct has_own_create_instance : std::false_type {};
template <class T>
struct has_own_create_instance<T, std::void_t<decltype(std::declval<T&>().create_instance())>> : std::true_type {};

// A definition becomes a playing root one way only: the runtime's
// create_instance(def), which also runs the top movie's frame 0. The
// definitions offer no second way that could drift from it.
TEST_F(runtime_units, OnlyTheRuntimeMakesARootFromADefinition) {
    EXPECT_FALSE(has_own_create_instance<movie_definition>::value);
    EXPECT_FALSE(has_own_create_instance<movie_def_impl>::value);
    EXPECT_FALSE(has_own_create_instance<sprite_definition>::value);
    ASSERT_NE(nullptr, movie());
    EXPECT_EQ(root(), movie()->get_movie_root()) << "the top movie belongs to the root the runtime made";
}

TEST_F(runtime_units, ABitmapMovieIsOneFrameShowingTheBitmapAtDepthOne) {
    recording_render_handler recorder;
    set_render_handler(&recorder);
    image::rgb im(64, 32);
    gc_ptr<bitmap_info> bi = render::create_bitmap_info_rgb(&im);
    set_render_handler(nullptr);
    gc_ptr<movie_def_impl> def = create_bitmap_movie(host.get_player(), bi.get());
    ASSERT_NE(nullptr, def.get());
    EXPECT_EQ(1, def->get_frame_count());
    ASSERT_NE(nullptr, def->get_bitmap_character(1));
    EXPECT_EQ(bi.get(), def->get_bitmap_character(1)->get_bitmap_info());
    shape_character_def* shape = dynamic_cast<shape_character_def*>(def->get_character_def(2));
    ASSERT_NE(nullptr, shape) << "character 2 is the shape filled with the bitmap";
    rect b;
    shape->get_bound(&b);
    EXPECT_EQ(64 * 20, b.x_max);
    EXPECT_EQ(32 * 20, b.y_max);
    const array<execute_tag*>* tags = def->get_playlist(0);
    ASSERT_TRUE(tags && tags->size() == 1);
    const place_object_2* place = dynamic_cast<const place_object_2*>((*tags)[0]);
    ASSERT_NE(nullptr, place);
    EXPECT_EQ(1, place->m_depth);
    EXPECT_EQ(2, place->m_character_id);
    EXPECT_TRUE(place->m_has_matrix);
    const matrix& m = place->m_matrix;
    EXPECT_TRUE(m.m[0][0] == 1 && m.m[0][1] == 0 && m.m[0][2] == 0 && m.m[1][0] == 0 && m.m[1][1] == 1 &&
                m.m[1][2] == 0)
        << "the identity matrix";
}

// A host that only reads movies, and even one that empties the tag
// table, reads buttons: the runtime's loaders join the table whenever it
// is filled, without the host asking.
TEST_F(runtime_units, TheRuntimeTagLoadersJoinEveryFilledTable) {
    clears_tag_loaders();
    set_s_registered(false);
    loader_function lf = nullptr;
    EXPECT_FALSE(get_tag_loader(34, &lf));
    ensure_loaders_registered();
    for (int tag : {7, 17, 34}) EXPECT_TRUE(get_tag_loader(tag, &lf)) << "tag " << tag;
    register_runtime_loaders();  // again: nothing more, nothing asserted twice
    EXPECT_TRUE(get_tag_loader(7, &lf));
}

}  // namespace
