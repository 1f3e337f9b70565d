#ifndef ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_SOUND_H
#define ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_SOUND_H

// Sound tags (DefineSound, StartSound, SoundStreamHead/2,
// SoundStreamBlock) and the ADPCM expander. Everything goes to one
// player-wide sound_handler; without one (as in this system) the tags
// are parsed and dropped: no sound is registered, no frame tag is made.

#include "base/container.h"
#include "reader/swfplayer_character_def.h"

namespace swfplayer {

class stream;
class movie_definition_sub;
class as_object;

enum { AS_SOUND_SAMPLE = 12 };

class sound_handler {
public:
    // The SWF format code, plus 7 for data already expanded to 16-bit samples.
    enum format_type {
        FORMAT_RAW = 0,
        FORMAT_ADPCM = 1,
        FORMAT_MP3 = 2,
        FORMAT_UNCOMPRESSED = 3,
        FORMAT_NELLYMOSER = 6,
        FORMAT_NATIVE16 = 7,
        FORMAT_LAST = 15
    };
    virtual ~sound_handler() {}
    virtual int create_sound(void* data, int data_bytes, int sample_count, format_type format, int sample_rate,
                             bool stereo, movie_definition_sub* def) = 0;
    virtual int load_sound(const char* /*url*/) { return -1; }
    virtual void append_sound(int handle, void* data, int data_bytes) = 0;
    virtual void play_sound(as_object* listener, int handle, int loop_count, int sound_type, int start,
                            int end) = 0;
    virtual void set_volume(int /*handle*/, int /*volume*/) {}
    virtual void stop_sound(int handle) = 0;
    virtual void stop_all_sounds() {}
    virtual void delete_sound(int handle) = 0;
    virtual int get_position(int /*handle*/) { return 0; }
    virtual int get_data_size(int handle) = 0;
    virtual int get_play_position(int /*handle*/) { return 0; }
    virtual void advance(float /*delta_time*/) {}
};

void set_sound_handler(sound_handler* handler);
sound_handler* get_sound_handler(bool unused = false);
int get_sample_rate(int index);

// What stream blocks ask of the sprite that runs them and of its root
// (the runtime's sprites implement it; found by a cross cast).
class sound_stream_target {
public:
    virtual ~sound_stream_target() {}
    virtual void set_stream_sound_id(int id) = 0;
    virtual void stop_stream_sound() = 0;
    // The root's side: the synchronised stream and its current block.
    virtual void root_set_stream_sound_id(int id) = 0;
    virtual void root_set_stream_block(int id, int start, int size) = 0;
};

class sound_sample : public character_def {
public:
    enum { class_id = AS_SOUND_SAMPLE };
    sound_sample(player* p, int handle) : character_def(p), m_sound_handler_id(handle) {}
    ~sound_sample() override;
    bool is(int class_id) const override { return class_id == AS_SOUND_SAMPLE || character_def::is(class_id); }
    int m_sound_handler_id;
};

struct sound_envelope {
    unsigned int m_mark44;
    unsigned short m_level0;
    unsigned short m_level1;
};

class start_sound_tag : public execute_tag {
public:
    start_sound_tag() : m_handler_id(0), m_loop_count(0), m_stop_playback(false) {}
    void read(stream* in, int tag_type, movie_definition_sub* m, const sound_sample* sam);
    void execute(character* m) override;

    int m_handler_id;
    int m_loop_count;
    bool m_stop_playback;
    array<sound_envelope> m_envelopes;
};

class stream_sound_tag : public execute_tag {
public:
    stream_sound_tag() : m_handler_id(-1), m_start(0), m_size(0), m_segment_end(-1) {}
    void read(stream* in, int tag_type, movie_definition_sub* m, int handle);
    void execute(character* m) override;
    void set_segment_end_pos(int pos) { m_segment_end = pos; }

    int m_handler_id;
    int m_start;
    int m_size;
    int m_segment_end;
};

// Expands sample_count 16-bit samples per channel (interleaved when
// stereo) from SWF ADPCM data.
void adpcm_expand(void* out, stream* in, int sample_count, bool stereo);
// One n-bit code (2 to 5 bits) applied to a channel's sample and step index.
void adpcm_decode_code(int code, int n, int* sample, int* index);

// Expanded sounds larger than this are dropped rather than allocated.
enum { SOUND_EXPANDED_BYTE_LIMIT = 1 << 28 };

void define_sound_loader(stream* in, int tag_type, movie_definition_sub* m);
void start_sound_loader(stream* in, int tag_type, movie_definition_sub* m);
void sound_stream_head_loader(stream* in, int tag_type, movie_definition_sub* m);
void sound_stream_block_loader(stream* in, int tag_type, movie_definition_sub* m);

}  // namespace swfplayer

#endif
