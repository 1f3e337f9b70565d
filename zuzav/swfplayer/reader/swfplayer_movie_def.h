#ifndef ZUZAV_SWFPLAYER_READER_SWFPLAYER_MOVIE_DEF_H
#define ZUZAV_SWFPLAYER_READER_SWFPLAYER_MOVIE_DEF_H

// A loaded movie: the dictionary of definitions by character id, the
// per-frame control tags and init actions, labels, exports, bitmaps and
// the ActionScript 3 block. movie_definition is what the runtime sees,
// movie_definition_sub what the tag loaders write to, movie_def_impl one
// whole SWF file with its reader and tag loop.
//
// Files are input: every count, length and position read from one is
// checked before it is used. A file that cannot be read completely and
// correctly is refused (read answers false, with a log line saying
// why); it is never half-loaded as if it were whole.

#include <cstddef>
#include <string>

#include "base/container.h"
#include "base/ref_counted.h"
#include "reader/swfplayer_character_def.h"
#include "reader/swfplayer_types.h"

class tu_file;

namespace swfplayer {

class stream;
class bitmap_info;
class bitmap_character_def;
class abc_def;
class movie_definition_sub;
class font;
class sound_sample;
class stream_sound_tag;

typedef void (*loader_function)(stream* in, int tag_type, movie_definition_sub* m);

void register_tag_loader(int tag_type, loader_function lf);
bool get_tag_loader(int tag_type, loader_function* lf);
void clears_tag_loaders();
// Verbose hex listing of the rest of the open tag.
void dump_tag_bytes(stream* in);

// Why a reading stopped; the tag loop turns anything but OK into a
// refusal of the whole movie.
enum read_status { READ_OK = 0, READ_DAMAGED = 1 };

class movie_definition : public character_def {
public:
    explicit movie_definition(player* p) : character_def(p) {}
    bool is(int class_id) const override { return class_id == AS_CHARACTER_DEF; }

    virtual int get_version() const = 0;
    virtual float get_width_pixels() const = 0;
    virtual float get_height_pixels() const = 0;
    virtual int get_frame_count() const = 0;
    virtual float get_frame_rate() const = 0;
    class import_visitor {
    public:
        virtual ~import_visitor() {}
        virtual void visit(const char* source_url) = 0;
    };
    virtual void visit_imported_movies(import_visitor* visitor) = 0;
    virtual int get_bitmap_info_count() const = 0;
    virtual bitmap_info* get_bitmap_info(int i) const = 0;
};

class movie_definition_sub : public movie_definition {
public:
    enum { class_id = AS_MOVIE_DEF_SUB };
    explicit movie_definition_sub(player* p);
    ~movie_definition_sub() override;
    bool is(int class_id) const override { return class_id == AS_MOVIE_DEF_SUB || movie_definition::is(class_id); }

    int get_frame_count() const override { return m_frame_count; }
    void set_frame_count(int n) { m_frame_count = n <= 0 ? 1 : n; }
    int get_loading_frame() const { return m_loading_frame - m_loading_type_index; }
    void add_loading_frame() {}
    // One ShowFrame: the frame being loaded is complete.
    void inc_loading_frame();
    void wait_frame(int /*frame*/) {}
    void break_loading() { m_break_loading = true; }
    bool get_break_loading() const { return m_break_loading; }

    // A loader found the file damaged beyond the tag it is reading; the
    // tag loop stops and the movie is refused.
    void set_damaged(const char* why);
    bool is_damaged() const { return m_damaged; }
    // Reading ran out of its caller's time or memory (base/work_deadline.h): the tag
    // loop stops and the movie is refused, as a damaged one is. where says
    // how far it got, for the log line; null says nothing (a sprite's
    // tags: the movie that holds the sprite says it).
    void set_out_of_time(const char* where);
    bool is_out_of_time() const { return m_out_of_time; }
    // Why the movie was refused, in its author's words ("it is cut
    // short: ..."), or "" while it is not.
    const std::string& refusal() const { return m_refusal; }

    virtual const array<execute_tag*>* get_playlist(int frame) const = 0;
    virtual const array<execute_tag*>* get_init_actions(int frame) const = 0;
    virtual character_def* get_exported_resource(const tu_string& name) const = 0;
    virtual character_def* get_character_def(int id) = 0;
    virtual bool get_labeled_frame(const char* label, int* frame) const = 0;
    virtual void add_symbol_class(int id, const tu_string& name) = 0;
    virtual void add_scene(int frame, const tu_string& name) = 0;
    virtual void add_frame_label(int frame, const tu_string& name) = 0;
    virtual void add_abc(const tu_string& name, abc_def* abc) = 0;
    virtual void add_character(int id, character_def* c) = 0;
    virtual void add_execute_tag(execute_tag* e) = 0;
    virtual void add_init_action(int sprite_id, execute_tag* e) = 0;
    virtual void add_frame_name(const char* name) = 0;
    // The movie's JPEGTables bytes, which DefineBits images share; null
    // when the movie has none (and always in a sprite).
    virtual void set_jpeg_tables(const std::string& tables) = 0;
    virtual const std::string* get_jpeg_tables() const = 0;
    virtual bitmap_character_def* get_bitmap_character(int id) = 0;
    virtual void add_bitmap_character(int id, bitmap_character_def* ch) = 0;
    virtual void export_resource(const tu_string& name, character_def* res) = 0;
    virtual void add_import(const tu_string& source_url, int id, const tu_string& symbol) = 0;
    virtual void add_bitmap_info(bitmap_info* bi) = 0;
    virtual int get_create_bitmaps() const = 0;
    virtual int get_create_font_shapes() const = 0;
    virtual bool is_multithread() const { return false; }
    // A sprite's timeline answers true: the movie-level tags refuse it.
    virtual bool is_sprite() const { return false; }

    // The font and sound dictionaries (a sprite asks its movie).
    virtual font* get_font(int /*id*/) { return nullptr; }
    virtual void add_font(int /*id*/, font* /*f*/) {}
    virtual sound_sample* get_sound_sample(int /*id*/) { return nullptr; }
    virtual void add_sound_sample(int /*id*/, sound_sample* /*sam*/) {}

    // The stream sound of the definition being loaded.
    void set_loading_sound_stream_id(int id) { m_ss_id = id; }
    int get_loading_sound_stream_id() const { return m_ss_id; }
    void set_loading_sound_stream_format(int format) { m_ss_format = format; }
    int get_loading_sound_stream_format() const { return m_ss_format; }
    void set_loading_sound_stream_frame(int frame) { m_ss_frame = frame; }
    int get_loading_sound_stream_frame() const { return m_ss_frame; }
    void set_loading_sound_stream_tag(stream_sound_tag* t) { m_ss_tag = t; }
    stream_sound_tag* get_loading_sound_stream_tag() const { return m_ss_tag; }

    unsigned char m_is_as3;
    int m_loading_type_index;
    unsigned char m_is_encrypted;

protected:
    int m_frame_count;
    int m_loading_frame;
    int m_ss_id;
    int m_ss_format;
    int m_ss_frame;
    stream_sound_tag* m_ss_tag;
    bool m_break_loading;
    bool m_damaged;
    bool m_out_of_time;
    std::string m_refusal;
};

class movie_def_impl : public movie_definition_sub {
public:
    enum { class_id = AS_MOVIE_DEF };
    enum create_bitmaps_flag { DO_LOAD_BITMAPS = 0, DO_NOT_LOAD_BITMAPS = 1 };
    enum create_font_shapes_flag { DO_LOAD_FONT_SHAPES = 0, DO_NOT_LOAD_FONT_SHAPES = 1 };

    movie_def_impl(player* p, create_bitmaps_flag cbf, create_font_shapes_flag cfs);
    explicit movie_def_impl(player* p);
    ~movie_def_impl() override;

    bool is(int class_id) const override { return class_id == AS_MOVIE_DEF || movie_definition_sub::is(class_id); }

    // Reading (takes the file: it is closed when reading ends).
    bool read_head(tu_file* in);
    bool read(tu_file* in);
    void read_tags();

    int get_version() const override { return m_version; }
    float get_width_pixels() const override;
    float get_height_pixels() const override;
    float get_frame_rate() const override { return m_frame_rate; }
    void set_frame_rate(float rate) { m_frame_rate = rate; }
    const rect& get_frame_rect() const { return m_frame_rect; }
    int get_file_bytes() const { return m_file_bytes; }
    int get_loaded_bytes() const { return m_loaded_bytes; }
    void visit_imported_movies(import_visitor* visitor) override;
    int get_bitmap_info_count() const override { return m_bitmap_list.size(); }
    bitmap_info* get_bitmap_info(int i) const override;

    const array<execute_tag*>* get_playlist(int frame) const override;
    const array<execute_tag*>* get_init_actions(int frame) const override;
    character_def* get_exported_resource(const tu_string& name) const override;
    character_def* get_character_def(int id) override;
    bool get_labeled_frame(const char* label, int* frame) const override;
    void add_symbol_class(int id, const tu_string& name) override;
    void add_scene(int frame, const tu_string& name) override;
    void add_frame_label(int frame, const tu_string& name) override;
    void add_abc(const tu_string& name, abc_def* abc) override;
    abc_def* get_abc() const;
    // Binds the movie's timeline to the class the symbol-class table names
    // for it: instance traits become its members; the class constructor is
    // the answer.
    as_function* instanciate_class(character* ch) const override;
    void add_character(int id, character_def* c) override;
    void add_execute_tag(execute_tag* e) override;
    void add_init_action(int sprite_id, execute_tag* e) override;
    void add_frame_name(const char* name) override;
    void set_jpeg_tables(const std::string& tables) override;
    const std::string* get_jpeg_tables() const override { return m_has_jpeg_tables ? &m_jpeg_tables : nullptr; }
    void clear_jpeg_tables() {
        m_jpeg_tables.clear();
        m_has_jpeg_tables = false;
    }
    void set_jpeg_tables_pos(int pos) { m_jpeg_tables_pos = pos; }
    bitmap_character_def* get_bitmap_character(int id) override;
    void add_bitmap_character(int id, bitmap_character_def* ch) override;
    font* get_font(int id) override;
    void add_font(int id, font* f) override;
    sound_sample* get_sound_sample(int id) override;
    void add_sound_sample(int id, sound_sample* sam) override;
    template <class F>
    void for_each_font(F f) const {
        for (auto it = m_fonts.begin(); it != m_fonts.end(); ++it) f(it->first, it->second.get());
    }
    void export_resource(const tu_string& name, character_def* res) override;
    void add_import(const tu_string& source_url, int id, const tu_string& symbol) override;
    bool in_import_table(int id) const;
    void add_bitmap_info(bitmap_info* bi) override;
    int get_create_bitmaps() const override { return m_create_bitmaps; }
    int get_create_font_shapes() const override { return m_create_font_shapes; }

    // Lookups for tools and tests.
    int get_character_count() const { return m_characters.size(); }
    template <class F>
    void for_each_character(F f) const {
        for (auto it = m_characters.begin(); it != m_characters.end(); ++it) f(it->first, it->second.get());
    }
    template <class F>
    void for_each_bitmap_character(F f) const {
        for (auto it = m_bitmap_characters.begin(); it != m_bitmap_characters.end(); ++it)
            f(it->first, it->second.get());
    }
    const tu_hash<int, tu_string>& get_symbol_classes() const { return m_symbol_classes; }
    const tu_hash<int, tu_string>& get_scenes() const { return m_scenes; }
    const tu_hash<int, tu_string>& get_frame_labels() const { return m_frame_labels; }
    const stringi_hash<int>& get_named_frames() const { return m_named_frames; }
    const tu_string& get_abc_name() const { return m_abc_name; }
    bool get_export_names(array<tu_string>* names) const;

    // Cache file next to the movie.
    void output_cached_data(tu_file* out, const cache_options& options) override;
    void input_cached_data(tu_file* in) override;

    // Bitmaps again after the graphics context was lost.
    void reload(const char* path);
    void reload_swf(const char* path);

    // The stream the loaders read through while the movie is read.
    stream* get_stream() const { return m_stream; }

private:
    void release_reader();
    bool check_frame_list(const char* what);

    tu_hash<int, gc_ptr<character_def> > m_characters;
    tu_hash<int, gc_ptr<bitmap_character_def> > m_bitmap_characters;
    tu_hash<int, gc_ptr<character_def> > m_fonts;
    tu_hash<int, gc_ptr<character_def> > m_sound_samples;
    array<array<execute_tag*> > m_playlist;
    array<array<execute_tag*> > m_init_actions;
    stringi_hash<int> m_named_frames;
    stringi_hash<gc_ptr<character_def> > m_exports;
    struct import_info {
        tu_string m_source_url;
        int m_character_id;
        tu_string m_symbol;
    };
    array<import_info> m_imports;
    array<gc_ptr<bitmap_info> > m_bitmap_list;
    array<character_def*> m_video_definitions;
    create_bitmaps_flag m_create_bitmaps;
    create_font_shapes_flag m_create_font_shapes;
    rect m_frame_rect;
    float m_frame_rate;
    int m_version;
    int m_loaded_bytes;
    std::string m_jpeg_tables;
    bool m_has_jpeg_tables;
    int m_jpeg_tables_pos;
    stream* m_stream;
    int m_file_bytes;
    tu_file* m_inflater;  // the inflated movie in memory (compressed files only)
    tu_file* m_source_file;
    tu_string m_abc_name;
    gc_ptr<abc_def> m_abc;
    tu_hash<int, tu_string> m_symbol_classes;
    tu_hash<int, tu_string> m_scenes;
    tu_hash<int, tu_string> m_frame_labels;
    bool m_frames_overrun_logged;
    bool m_inflate_failed;
};

// The movie's entry script, run once on the root's first advance: the
// initialiser of the block's last script with this = the root movie clip.
// Nothing happens unless the movie says it is ActionScript 3 and holds a
// block.
void run_as3_entry_script(movie_def_impl* def, character* root_movie);

}  // namespace swfplayer

#endif
