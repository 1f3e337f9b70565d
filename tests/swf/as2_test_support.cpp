/*
 * Builds a small player world for script tests, runs byte code in it and takes it down again. The
 * stage holds the player, root, movie and added clips by counted pointers, while each clip's
 * environment points back at its clip. Collection therefore relies on test_clip marking what its
 * environment holds, and teardown on cutting those links by hand.
 */
#include "as2_test_support.h"

#include <fstream>
#include <sstream>

namespace swftest {

using namespace swfplayer;

test_clip::test_clip(player* p, character* parent) : character(p, parent), m_env(p) { m_env.set_target(this); }

void test_clip::clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) {
    if (!begin_clear_refs(visited)) return;
    clear_member_refs(visited, target);
    m_env.clear_refs(visited, target);
    end_clear_refs();
}

void test_clip::this_alive() {
    player* p = get_player();
    // Marks only while the clip still counts as garbage, so a clip already marked is not walked
    // again.
    if (p && p->is_garbage(this)) {
        as_object::this_alive();
        // What the clip's own scripts hold stays alive with it.
        for (int i = 0; i < m_env.m_local_frames.size(); i++) {
            as_object* obj = m_env.m_local_frames[i].m_value.to_object();
            if (obj) obj->this_alive();
        }
    }
}

stage::stage() {
    m_player = TU_GC_NEW(player, ());
    m_root = TU_GC_NEW(root, (m_player.get()));
    m_movie = TU_GC_NEW(test_clip, (m_player.get(), nullptr));
    m_movie->set_name("_level0");
    m_root->set_root_movie(m_movie.get());
}

stage::~stage() {
    // The clip's environment targets the clip itself: cut that cycle.
    m_movie->m_env.set_target(nullptr);
    // One visited table serves the movie and all the clips, so the whole teardown is a single
    // walk.
    tu_hash<as_object*, bool> visited;
    m_movie->clear_refs(&visited, nullptr);
    for (size_t i = 0; i < m_clips.size(); i++) {
        m_clips[i]->m_env.set_target(nullptr);
        m_clips[i]->clear_refs(&visited, nullptr);
    }
    m_clips.clear();
    m_movie = nullptr;
    m_root = nullptr;
    // The player goes last, after the objects that were built with a pointer to it.
    m_player = nullptr;
}

test_clip* stage::add_clip(const char* name) {
    gc_ptr<test_clip> clip = TU_GC_NEW(test_clip, (m_player.get(), m_movie.get()));
    clip->set_name(name);
    m_movie->set_member(name, as_value(clip.get()));
    m_clips.push_back(clip);
    return clip.get();
}

void stage::run(const std::string& bytes) {
    action_buffer ab;
    ab.read_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    m_player->begin_frame_budget();
    ab.execute(&m_movie->m_env);
}

void stage::collect() {
    // As a sprite does when it advances: the root movie is registered and
    // marks what it holds.
    m_player->set_alive(m_movie.get());
    m_player->set_as_garbage();
    // Marking has to fall between these two calls: before set_as_garbage, test_clip::this_alive
    // could find the clip not to be garbage and skip its locals; after clear_garbage it would come
    // too late to keep them.
    m_movie->this_alive();
    m_player->clear_garbage();
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace swftest
