#ifndef ZUZAV_SWFPLAYER_READER_SWFPLAYER_CHARACTER_DEF_H
#define ZUZAV_SWFPLAYER_READER_SWFPLAYER_CHARACTER_DEF_H

// The two bases every tag reader builds on: character_def, whatever a
// movie's dictionary holds under a character id, and execute_tag, the
// control tags a frame list holds and a sprite runs when it enters the
// frame. The defaults are safe answers: input can place a definition
// that has nothing to show, and it must show nothing rather than stop.

#include "base/ref_counted.h"
#include "base/weak_ptr.h"
#include "reader/swfplayer_types.h"

class tu_file;

namespace swfplayer {

class player;
class character;
class as_function;
class stream;

// Class ids of the definitions (the object model's ids end below 9).
enum character_def_class_ids {
    AS_MOVIE_DEF = 7,
    AS_MOVIE_DEF_SUB = 8,
    AS_CHARACTER_DEF = 9,
    AS_SPRITE_DEF = 10,
    AS_VIDEO_DEF = 11,
};

struct cache_options {
    bool m_include_font_bitmaps;
    cache_options() : m_include_font_bitmaps(true) {}
};

class character_def : public as_object_interface {
public:
    enum { class_id = AS_CHARACTER_DEF };

    explicit character_def(player* player);
    ~character_def() override;

    bool is(int class_id) const override { return class_id == AS_CHARACTER_DEF; }
    virtual void display(character* /*instance*/) {}
    virtual bool point_test_local(float /*x*/, float /*y*/) { return false; }
    // Kinds without a bound (a sound or font placed by a damaged file)
    // answer an empty rectangle.
    virtual void get_bound(rect* bound) { *bound = rect(); }
    // The generic instance of a definition belongs to the display list;
    // until it exists a definition without its own instance places nothing.
    virtual character* create_character_instance(character* /*parent*/, int /*id*/) { return nullptr; }
    virtual void output_cached_data(tu_file* /*out*/, const cache_options& /*options*/) {}
    virtual void input_cached_data(tu_file* /*in*/) {}
    // Only texts take text settings; others ignore them.
    virtual void csm_textsetting(stream* /*in*/, int /*tag_type*/) {}
    virtual as_function* instanciate_class(character* /*ch*/) const { return nullptr; }

    player* get_player() const { return m_player.get_ptr(); }
    int get_id() const { return m_id; }
    void set_registered_class_constructor(as_function* ctor);
    as_function* get_registered_class_constructor() const { return m_registered_class_constructor.get_ptr(); }

protected:
    int m_id;
    tu_weak_ptr<as_function> m_registered_class_constructor;
    tu_weak_ptr<player> m_player;
};

class execute_tag {
public:
    virtual ~execute_tag() {}
    virtual void execute(character* /*m*/) {}
    virtual void execute_state(character* /*m*/) {}
    virtual void execute_state_reverse(character* m, int /*frame*/) { execute_state(m); }
    virtual bool is_remove_tag() const { return false; }
    virtual bool is_action_tag() const { return false; }
    virtual unsigned int get_depth_id_of_replace_or_add_tag() const { return static_cast<unsigned int>(-1); }
};

}  // namespace swfplayer

#endif
