#ifndef TESTS_SWF_AS2_TEST_SUPPORT_H
#define TESTS_SWF_AS2_TEST_SUPPORT_H

// A headless stage for script tests: a player, a root and a root movie
// clip with its own environment, plus named child clips; byte code runs
// in the root movie's environment as frame actions do.

#include <string>
#include <vector>

#include "script/swfplayer_action.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_root.h"

namespace swftest {

// A clip of the test stage: a character with an environment, so that
// functions defined on it run there and events find it.
class test_clip : public swfplayer::character {
public:
    test_clip(swfplayer::player* p, swfplayer::character* parent);
    swfplayer::as_environment* get_environment() override { return &m_env; }
    void clear_refs(tu_hash<swfplayer::as_object*, bool>* visited, swfplayer::as_object* target) override;
    void this_alive() override;

    swfplayer::as_environment m_env;
};

class stage {
public:
    stage();
    ~stage();

    swfplayer::player* get_player() { return m_player.get(); }
    test_clip* movie() { return m_movie.get(); }
    swfplayer::as_environment* env() { return &m_movie->m_env; }
    // A child clip stored as a member of the root movie.
    test_clip* add_clip(const char* name);

    // Runs the bytes as a frame's actions, with a fresh frame budget.
    void run(const std::string& bytes);
    // One collection cycle of the heap.
    void collect();

private:
    swfplayer::gc_ptr<swfplayer::player> m_player;
    swfplayer::gc_ptr<swfplayer::root> m_root;
    swfplayer::gc_ptr<test_clip> m_movie;
    // Every clip added: each environment targets its own clip, a cycle
    // the teardown cuts even when a script deleted the clip's member.
    std::vector<swfplayer::gc_ptr<test_clip> > m_clips;
};

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace swftest

#endif
