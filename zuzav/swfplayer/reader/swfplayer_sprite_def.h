#ifndef ZUZAV_SWFPLAYER_READER_SWFPLAYER_SPRITE_DEF_H
#define ZUZAV_SWFPLAYER_READER_SWFPLAYER_SPRITE_DEF_H

// A movie clip symbol (DefineSprite): a timeline of its own inside a
// movie, filled by the same tag loaders as a movie. Dictionary requests
// go to the owning movie; definitions and other movie-level tags inside
// a sprite are logged and dropped, never read into the sprite, so a
// sprite can never nest another sprite's reading.

#include "reader/swfplayer_movie_def.h"

namespace swfplayer {

class sprite_definition : public movie_definition_sub {
public:
    enum { class_id = AS_SPRITE_DEF };

    sprite_definition(player* p, movie_definition_sub* m);
    ~sprite_definition() override;

    bool is(int class_id) const override { return class_id == AS_SPRITE_DEF || movie_definition_sub::is(class_id); }
    bool is_sprite() const override { return true; }

    // Reads the timeline; the DefineSprite tag is open on `in`.
    void read(stream* in);

    int get_version() const override;
    float get_width_pixels() const override { return 1; }
    float get_height_pixels() const override { return 1; }
    float get_frame_rate() const override { return -1; }
    void visit_imported_movies(import_visitor* visitor) override;
    int get_bitmap_info_count() const override;
    bitmap_info* get_bitmap_info(int i) const override;

    const array<execute_tag*>* get_playlist(int frame) const override;
    const array<execute_tag*>* get_init_actions(int frame) const override { return nullptr; }
    character_def* get_exported_resource(const tu_string& name) const override;
    character_def* get_character_def(int id) override;
    bool get_labeled_frame(const char* label, int* frame) const override;
    void add_symbol_class(int id, const tu_string& name) override;
    void add_scene(int frame, const tu_string& name) override;
    void add_frame_label(int frame, const tu_string& name) override;
    void add_abc(const tu_string& name, abc_def* abc) override;
    void add_character(int id, character_def* c) override;
    void add_execute_tag(execute_tag* e) override;
    void add_init_action(int sprite_id, execute_tag* e) override;
    void add_frame_name(const char* name) override;
    void set_jpeg_tables(const std::string& tables) override;
    const std::string* get_jpeg_tables() const override { return nullptr; }
    bitmap_character_def* get_bitmap_character(int id) override;
    void add_bitmap_character(int id, bitmap_character_def* ch) override;
    font* get_font(int id) override { return m_movie_def ? m_movie_def->get_font(id) : nullptr; }
    void add_font(int id, font* f) override;
    sound_sample* get_sound_sample(int id) override {
        return m_movie_def ? m_movie_def->get_sound_sample(id) : nullptr;
    }
    void add_sound_sample(int id, sound_sample* sam) override;
    void export_resource(const tu_string& name, character_def* res) override;
    void add_import(const tu_string& source_url, int id, const tu_string& symbol) override;
    void add_bitmap_info(bitmap_info* bi) override;
    int get_create_bitmaps() const override { return 0; }
    int get_create_font_shapes() const override { return 0; }
    void output_cached_data(tu_file* /*out*/, const cache_options& /*options*/) override {}
    void input_cached_data(tu_file* /*in*/) override {}

    const stringi_hash<int>& get_named_frames() const { return m_named_frames; }

private:
    void refused(const char* what) const;

    movie_definition_sub* m_movie_def;
    array<array<execute_tag*> > m_playlist;
    stringi_hash<int> m_named_frames;
    bool m_frames_overrun_logged;
};

}  // namespace swfplayer

#endif
