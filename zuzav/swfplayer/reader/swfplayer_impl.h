#ifndef ZUZAV_SWFPLAYER_READER_SWFPLAYER_IMPL_H
#define ZUZAV_SWFPLAYER_READER_SWFPLAYER_IMPL_H

// The tag-loader table and the tags small enough to read here: End,
// Protect, background colour, labels, scenes, exports and imports, file
// attributes, symbol classes, DoABC, sprites, video, the display-list
// tags and the action tags; the bitmap loaders are in swfplayer_bitmaps.
// Also the player's movie creation with its library of loaded movies.

#include <string>

#include "base/container.h"
#include "base/ref_counted.h"
#include "reader/swfplayer_character_def.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_value.h"

namespace swfplayer {

class stream;
class movie_definition;
class movie_definition_sub;
class as_environment;

void ensure_loaders_registered();
void set_s_registered(bool registered);
// Tag loaders that live above the reader (the runtime's buttons) join
// the table through a registrar: run now when the table is filled,
// and again every time it is filled anew. Adding one twice adds it once.
typedef void (*loader_registrar)();
void add_loader_registrar(loader_registrar registrar);
void execute_actions(as_environment* env, const array<action_buffer*>& actions);

// The movie definition of a file through the player's library: the same
// definition for the same name, or the file read through the registered
// file opener. Null (logged) when the file cannot be opened or is not a
// movie this player reads.
gc_ptr<movie_definition> create_movie(player* p, const char* filename);
// The same; a refusal's cause, in its author's words ("it is cut short:
// ..."), goes to *why.
gc_ptr<movie_definition> create_movie(player* p, const char* filename, std::string* why);

// Whether create_movie also reads a ".gsc" cache file beside the movie
// (off unless a host turns it on).
void set_use_cache_files(bool use);

// One clip event handler of a placed sprite.
struct swf_event {
    event_id m_event;
    as_value m_method;
};

class place_object_2 : public execute_tag {
public:
    enum place_type { PLACE = 0, MOVE = 1, REPLACE = 2 };
    place_object_2();
    ~place_object_2() override;

    // False when the tag could not be read to its end (a filter list of
    // unknown length); what was read before stays.
    bool read(player* p, stream* in, int tag_type, int movie_version);
    void execute(character* m) override;
    void execute_state(character* m) override { execute(m); }
    void execute_state_reverse(character* m, int frame) override;
    unsigned int get_depth_id_of_replace_or_add_tag() const override;

    int m_tag_type;
    tu_string m_name;
    float m_ratio;
    cxform m_color_transform;
    matrix m_matrix;
    bool m_has_matrix;
    bool m_has_cxform;
    int m_depth;
    int m_character_id;
    int m_clip_depth;
    unsigned char m_blend_mode;
    place_type m_place_type;
    array<swf_event*> m_event_handlers;

private:
    void read_actions(player* p, stream* in, int movie_version);
};

class remove_object_2 : public execute_tag {
public:
    remove_object_2() : m_depth(-1), m_id(-1) {}
    void read(stream* in, int tag_type);
    void execute(character* m) override;
    void execute_state(character* m) override { execute(m); }
    void execute_state_reverse(character* m, int frame) override;
    bool is_remove_tag() const override { return true; }

    int m_depth;
    int m_id;
};

class set_background_color : public execute_tag {
public:
    void read(stream* in);
    void execute(character* m) override;
    void execute_state(character* m) override { execute(m); }
    rgba m_color;
};

class do_action : public execute_tag {
public:
    void read(stream* in) { m_buf.read(in); }
    void execute(character* m) override;
    void execute_state(character*) override {}
    bool is_action_tag() const override { return true; }
    action_buffer m_buf;
};

}  // namespace swfplayer

#endif
