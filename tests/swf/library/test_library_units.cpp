// The library built-ins where a script case cannot see the outcome: the
// requests Sound passes to a sound output (none is installed in this
// system), and the SharedObject store that belongs to one player and
// its package.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "as2_test_support.h"
#include "reader/shapes/swfplayer_sound.h"
#include "runtime/builtins/as_runtime_globals.h"
#include "runtime/swfplayer_loading.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_function.h"
#include "swf_test_support.h"

namespace fs = std::filesystem;
using namespace swfplayer;

namespace {

// Calls obj.name(args...) as a script would; the result.
as_value call(swftest::stage& stage, as_object* obj, const char* name, std::vector<as_value> args) {
    as_value method;
    // An object without the method gives a default value, not a test failure, so a mistyped name
    // shows up only in what the test checks later.
    if (!obj->get_member(name, &method)) return as_value();
    as_environment* env = stage.env();
    // Pushed from last to first, so the first argument ends on top, at the index handed to
    // call_method. For two arguments the second is pushed first. The drop afterwards takes off the
    // same number and leaves the stack as it was.
    for (int i = static_cast<int>(args.size()) - 1; i >= 0; i--) env->push(args[i]);
    as_value result = call_method(method, env, as_value(obj), static_cast<int>(args.size()), env->get_top_index());
    env->drop(static_cast<int>(args.size()));
    return result;
}

// Calls a function found on the player's global object, with the same argument order as call but
// with an empty value as its "this". The Sound test uses it to make its object.
as_value global_call(swftest::stage& stage, const char* name, std::vector<as_value> args) {
    as_value ctor;
    stage.get_player()->get_global()->get_member(name, &ctor);
    as_environment* env = stage.env();
    for (int i = static_cast<int>(args.size()) - 1; i >= 0; i--) env->push(args[i]);
    as_value result = call_method(ctor, env, as_value(), static_cast<int>(args.size()), env->get_top_index());
    env->drop(static_cast<int>(args.size()));
    return result;
}

// Turns the requests that matter here into lines of text, kept in the order they arrive, so a test
// can compare the whole exchange at once. Overrides that do not call note leave no trace in the
// list.
class recording_sound_handler : public sound_handler {
public:
    std::vector<std::string> calls;
    // Handles count up from 7, so the first load is 7 and the second 8, and each later line shows
    // which sound it concerns.
    int next_id = 7;

    void note(const std::string& s) { calls.push_back(s); }
    int create_sound(void*, int, int, format_type, int, bool, movie_definition_sub*) override { return -1; }
    int load_sound(const char* url) override {
        // Keeps just the file name, because the temporary folder has a different name in each run.
        note(std::string("load ") + fs::path(url).filename().string());
        return next_id++;
    }
    void append_sound(int, void*, int) override {}
    void play_sound(as_object*, int handle, int loops, int type, int start, int end) override {
        note("play " + std::to_string(handle) + " loops " + std::to_string(loops) + " type " + std::to_string(type) +
             " " + std::to_string(start) + " " + std::to_string(end));
    }
    void set_volume(int handle, int volume) override {
        note("volume " + std::to_string(handle) + " " + std::to_string(volume));
    }
    void stop_sound(int handle) override { note("stop " + std::to_string(handle)); }
    void delete_sound(int handle) override { note("delete " + std::to_string(handle)); }
    // Derived from the handle, so that a position of 700 proves the query was made for handle 7.
    int get_position(int handle) override { return handle * 100; }
    int get_data_size(int) override { return 0; }
};

class temp_folder {
public:
    temp_folder() {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/talvo-library-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~temp_folder() { fs::remove_all(path); }
    std::string path;
};

TEST(SoundOutput, ReceivesTheRequestsOfALoadedSound) {
    temp_folder dir;
    for (const char* name : {"a.mp3", "b.mp3"}) std::ofstream(dir.path + "/" + name) << "sound";
    array<tu_string> roots;
    roots.push_back(dir.path.c_str());
    // The roots are process-wide, not part of the stage, which is why the test sets them back to
    // an empty list at its end.
    set_load_roots(roots);
    recording_sound_handler handler;
    set_sound_handler(&handler);
    {
        // The stage lives in an inner block so that the sound object and the player go while the
        // handler is still installed; otherwise the closing "delete 8" could not be recorded.
        swftest::stage stage;
        stage.get_player()->set_workdir((dir.path + "/").c_str());
        runtime_globals_init(stage.get_player());
        gc_ptr<as_object> s = global_call(stage, "Sound", {}).to_object();
        ASSERT_TRUE(s.get() != nullptr);
        call(stage, s.get(), "loadSound", {as_value("a.mp3"), as_value(false)});
        // The second argument arrives as the loop count, giving "loops 3"; the later start without
        // arguments gives "loops 0".
        call(stage, s.get(), "start", {as_value(0), as_value(3)});
        // Changes the type passed to play_sound from 1 to 2, as the two play lines expected below
        // show.
        call(stage, s.get(), "setType", {as_value("START_NOT_STOP")});
        call(stage, s.get(), "start", {});
        call(stage, s.get(), "setVolume", {as_value(50)});
        // Neither 101 nor -1 has a line in the expected list: volumes beyond either end of the
        // range are not passed on, and "volume 7 50" stands alone.
        call(stage, s.get(), "setVolume", {as_value(101)});
        call(stage, s.get(), "setVolume", {as_value(-1)});
        as_value position;
        s->get_member("position", &position);
        EXPECT_EQ(700, position.to_int());
        call(stage, s.get(), "stop", {});
        // A file outside the roots is refused before the output sees it;
        // a second good load gives the first sound back.
        call(stage, s.get(), "loadSound", {as_value("/etc/hostname"), as_value(false)});
        call(stage, s.get(), "loadSound", {as_value("b.mp3"), as_value(false)});
        s = nullptr;
    }
    // The handler is a local of this test, so it is uninstalled before it goes out of scope.
    set_sound_handler(nullptr);
    set_load_roots(array<tu_string>());
    // The order matters as much as the content: "load b.mp3" comes before "delete 7", so the first
    // sound is given back only once the second has loaded. The refused path leaves no line at all.
    const std::vector<std::string> expected = {
        "load a.mp3",  "play 7 loops 3 type 1 -1 -1", "play 7 loops 0 type 2 -1 -1", "volume 7 50", "stop 7",
        "load b.mp3",  "delete 7",                    "delete 8"};
    EXPECT_EQ(expected, handler.calls);
}

// Asks getLocal anew on each call, so the result follows the player's working folder at that
// moment.
as_value shared(swftest::stage& stage, const char* name) {
    as_value so;
    stage.get_player()->get_global()->get_member("SharedObject", &so);
    return call(stage, so.to_object(), "getLocal", {as_value(name)});
}

// Fetches the shared object again instead of reusing an earlier one, so a value found here came
// out of the store.
as_value stored(swftest::stage& stage, const char* name) {
    as_value data;
    shared(stage, name).to_object()->get_member("data", &data);
    as_value v;
    data.to_object()->get_member("best", &v);
    return v;
}

TEST(SharedObjectStore, BelongsToOnePlayerAndItsPackage) {
    swftest::stage first;
    swftest::stage second;
    first.get_player()->set_workdir("/packages/1001/");
    // Both players get the same package folder, so a difference between their stores can come only
    // from the player.
    second.get_player()->set_workdir("/packages/1001/");
    as_value data;
    shared(first, "scores").to_object()->get_member("data", &data);
    data.to_object()->set_member("best", as_value(42));
    EXPECT_EQ(42, stored(first, "scores").to_int());
    // Another player, even of the same package, has a store of its own.
    EXPECT_TRUE(stored(second, "scores").is_undefined());
    // A change of package starts empty.
    first.get_player()->set_workdir("/packages/2002/");
    EXPECT_TRUE(stored(first, "scores").is_undefined());
}

TEST(SharedObjectStore, BoundsTheMembersOfData) {
    swftest::stage stage;
    // Has to exist before the loop below, whose refused stores write the message checked at the
    // end.
    swftest::log_capture log;
    as_value data;
    shared(stage, "big").to_object()->get_member("data", &data);
    // The names run from "0" to "299". The first 256, "0" to "255", fill the object, so "256" is
    // the first one refused and the one named in the log line.
    for (int i = 0; i < 300; i++) data.to_object()->set_member(as_value(i).to_tu_string(), as_value(i));
    EXPECT_EQ(256, data.to_object()->members().size());
    // A member already there can still change.
    data.to_object()->set_member("3", as_value("changed"));
    as_value v;
    data.to_object()->get_member("3", &v);
    EXPECT_STREQ("changed", v.to_string());
    EXPECT_TRUE(log.contains("SharedObject data full (256 members): '256' not stored"));
}

}  // namespace
