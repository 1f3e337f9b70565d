/*
 * Runs whole movies without a window and records what they do, for the runtime tests. A movie_host
 * loads a file into a definition, lets the test add characters such as box_def to it, and only
 * then makes the root that step() advances and describe_tree() prints. Bytes take the same path by
 * way of a temporary file. The file opener is registered globally by the constructor and cleared
 * by the destructor, so the lifetimes of two hosts must not overlap. The sound handler is
 * independent of the host: it plays nothing, but keeps the byte count of each sound.
 */
#include "runtime_test_support.h"
#include <cstdio>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_render.h"
#include "runtime/swfplayer_button.h"
#include "runtime/swfplayer_sprite.h"

namespace runtimetest {

using namespace swfplayer;

namespace {

// Never returns null: for a file that cannot be opened the tu_file wraps the null that fopen gave.
tu_file* open_file(const char* name) { return new tu_file(std::fopen(name, "rb"), true); }

// Appends to out and recurses into child clips. At depth_limit 0 a clip is still named, but its
// children are left out, which bounds the recursion.
void describe_list(sprite_instance* clip, std::string* out, int depth_limit) {
    display_list& list = clip->get_display_list();
    for (int i = 0; i < list.size(); i++) {
        display_character* ch = list.get_character(i);
        if (ch == nullptr) continue;
        if (i > 0) *out += " ";
        *out += ch->get_name().length() ? ch->get_name().c_str() : ("#" + std::to_string(ch->get_id()));
        *out += "@" + std::to_string(ch->get_depth());
        sprite_instance* child = cast_to<sprite_instance>(ch);
        if (child && child->get_display_list().size() > 0 && depth_limit > 0) {
            *out += "{";
            describe_list(child, out, depth_limit - 1);
            *out += "}";
        }
    }
}

}  // namespace

std::string case_movie_dir() { return RUNTIME_CASE_BIN_DIR; }
std::string case_source_dir() { return RUNTIME_CASE_SOURCE_DIR; }

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Corners come in pixels and are kept in twips, 20 to a pixel, as the renderer and the hit test
// expect.
box_def::box_def(player* p, int id, float x0, float y0, float x1, float y1) : character_def(p) {
    m_id = id;
    m_bound.x_min = x0 * 20;
    m_bound.y_min = y0 * 20;
    m_bound.x_max = x1 * 20;
    m_bound.y_max = y1 * 20;
}

void box_def::display(character* instance) {
    display_character* ch = cast_to<display_character>(instance);
    if (ch == nullptr) return;
    render::set_matrix(ch->get_world_matrix());
    // The id serves as the red value, so a recorded draw shows which box it came from. Only the
    // low 8 bits survive: 300 would show as 44.
    render::fill_style_color(0, rgba(static_cast<unsigned char>(m_id), 0, 0, 255));
    // Strip order: top left, top right, bottom left, bottom right, which makes two triangles. The
    // twips must fit a short, so corners have to stay within about 1638 pixels of the origin.
    const short coords[8] = {static_cast<short>(m_bound.x_min), static_cast<short>(m_bound.y_min),
                             static_cast<short>(m_bound.x_max), static_cast<short>(m_bound.y_min),
                             static_cast<short>(m_bound.x_min), static_cast<short>(m_bound.y_max),
                             static_cast<short>(m_bound.x_max), static_cast<short>(m_bound.y_max)};
    render::draw_mesh_strip(coords, 4);
}

bool box_def::point_test_local(float x, float y) { return m_bound.point_test(x, y); }

int recording_sound_handler::create_sound(void*, int data_bytes, int sample_count, format_type format,
                                          int sample_rate, bool stereo, movie_definition_sub*) {
    m_sizes.push_back(data_bytes);
    if (m_log) {
        log_msg("[sound] create %d bytes=%d samples=%d format=%d rate=%d stereo=%d\n",
                static_cast<int>(m_sizes.size()), data_bytes, sample_count, format, sample_rate, stereo ? 1 : 0);
    }
    // The count after the push is the new handle, so the first sound gets 1 and m_sizes[handle -
    // 1] is its entry.
    return static_cast<int>(m_sizes.size());
}

void recording_sound_handler::append_sound(int handle, void*, int data_bytes) {
    // Unknown handles are ignored. A sound created with 100 bytes and extended by 50 reports 150
    // from get_data_size.
    if (handle >= 1 && handle <= static_cast<int>(m_sizes.size())) m_sizes[handle - 1] += data_bytes;
}

void recording_sound_handler::play_sound(as_object*, int handle, int loop_count, int sound_type, int start,
                                         int end) {
    if (m_log) log_msg("[sound] play %d loops=%d type=%d start=%d end=%d\n", handle, loop_count, sound_type, start, end);
}

void recording_sound_handler::stop_sound(int handle) {
    if (m_log) log_msg("[sound] stop %d\n", handle);
}

void recording_sound_handler::stop_all_sounds() {
    if (m_log) log_msg("[sound] stop all\n");
}

int recording_sound_handler::get_data_size(int handle) {
    return handle >= 1 && handle <= static_cast<int>(m_sizes.size()) ? m_sizes[handle - 1] : 0;
}

movie_host::movie_host() {
    // No call to register the runtime's tag loaders: the runtime does it
    // itself, and the button cases show it did.
    register_file_opener_callback(open_file);
    m_player = TU_GC_NEW(player, ());
}

movie_host::~movie_host() {
    // The root, the definition and the player are released in this order, each before what it was
    // made from, and while the opener and the temporary file still exist.
    m_root = nullptr;
    m_def = nullptr;
    m_player = nullptr;
    register_file_opener_callback(nullptr);
    if (!m_temp.empty()) std::remove(m_temp.c_str());
}

bool movie_host::load(const std::string& path, const std::function<void(movie_def_impl*)>& prepare) {
    m_def = create_movie(m_player.get(), path.c_str());
    // The type check is what makes the static_casts below valid.
    if (m_def.get() == nullptr || !m_def->is(AS_MOVIE_DEF)) return false;
    if (prepare) prepare(static_cast<movie_def_impl*>(m_def.get()));
    m_root = create_instance(static_cast<movie_def_impl*>(m_def.get()));
    return m_root.get() != nullptr;
}

bool movie_host::load_bytes(const std::string& bytes) {
    char name[] = "/tmp/talvo-swf-runtime-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return false;
    // mkstemp has created the file and written its name into the array; the descriptor is not
    // needed, as the stream opens the file by name.
    close(fd);
    m_temp = name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before load reads it.
    std::ofstream(m_temp, std::ios::binary) << bytes;
    return load(m_temp);
}

void movie_host::step() {
    if (m_root.get() == nullptr) return;
    // Keeps the root that is being advanced alive until the function returns, even when the loop
    // below moves m_root on to its successor.
    gc_ptr<movie_root> hold = m_root;
    m_root->advance(m_root->get_frame_time());
    // A movie loaded into the main timeline replaced the root.
    while (m_root->get_successor()) m_root = m_root->get_successor();
}

std::string movie_host::describe_tree() const {
    std::string out;
    sprite_instance* movie = m_root.get() ? m_root->get_root_sprite() : nullptr;
    if (movie) describe_list(movie, &out, 8);
    return out;
}

}  // namespace runtimetest
