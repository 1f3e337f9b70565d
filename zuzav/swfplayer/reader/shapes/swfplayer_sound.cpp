/*
 * Reads the SWF sound tags and passes their data to one global sound_handler, which does the
 * playing. An event sound is handed over whole, with ADPCM expanded to 16-bit samples first, and
 * is kept in the movie as a sound_sample holding the handler's id; StartSound tags look it up and
 * play or stop it. A streamed sound is created empty by its head tag and grows as blocks are
 * appended, so head and blocks must be read in file order. The state between them, such as the
 * stream id, last frame and first tag of the segment, is kept in the movie definition.
 */
#include "reader/shapes/swfplayer_sound.h"

#include <new>
#include <vector>

#include "base/swfplayer_log.h"
#include "reader/swfplayer_movie_def.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

namespace {

// Held but not owned: nothing here deletes it. Null means no sound, and the code below tests for
// it before calling.
sound_handler* s_sound_handler = nullptr;

// Samples per second, indexed by the 2-bit rate field of the sound tags, whose values 0 to 3 are
// in range by width.
const int s_sample_rate_table[] = {5512, 11025, 22050, 44100};

// The IMA ADPCM step sizes. Indices run from 0 to 88, and the decoder clamps to that range.
const int s_stepsize[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Change of the step index by the magnitude bits of a code, sign bit left out, so n-bit codes need
// 2^(n-1) entries. Small magnitudes lower the step by one place, large ones raise it faster.
const int s_index_update_table_2bits[2] = {-1, 2};
const int s_index_update_table_3bits[4] = {-1, -1, 2, 4};
const int s_index_update_table_4bits[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
const int s_index_update_table_5bits[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
const int* const s_index_update_tables[4] = {s_index_update_table_2bits, s_index_update_table_3bits,
                                             s_index_update_table_4bits, s_index_update_table_5bits};

}  // namespace

// Decodes one code of n bits (2 to 5) and updates the channel's sample and step index in place.
// With n 4, code 13, sample 100 and index 0: top is 8, magnitude 5, step 7, delta (11 * 7) >> 3 =
// 9; the sign bit is set, so the sample becomes 91, and the index moves up by 4.
void adpcm_decode_code(int code, int n, int* sample, int* index) {
    const int top = 1 << (n - 1);
    const int magnitude = code & (top - 1);
    const int step = s_stepsize[*index];
    const int delta = ((2 * magnitude + 1) * step) >> (n - 1);
    int s = (code & top) ? *sample - delta : *sample + delta;
    if (s < -32768) s = -32768;
    if (s > 32767) s = 32767;
    *sample = s;
    int i = *index + s_index_update_tables[n - 2][magnitude];
    // Without the clamp a run of small codes would take the index below 0, and a run of large ones
    // past 88, outside the step table for the next code.
    if (i < 0) i = 0;
    if (i > 88) i = 88;
    *index = i;
}

void set_sound_handler(sound_handler* handler) { s_sound_handler = handler; }
sound_handler* get_sound_handler(bool) { return s_sound_handler; }

int get_sample_rate(int index) {
    TU_ASSERT(index >= 0 && index < 4);
    return s_sample_rate_table[index];
}

// Gives the sound back to whichever handler is set at this moment; with none set there is nothing
// to release.
sound_sample::~sound_sample() {
    if (s_sound_handler) s_sound_handler->delete_sound(m_sound_handler_id);
}

// Writes sample_count 16-bit samples per channel, left and right interleaved for stereo, so
// out_data needs room for twice as many shorts then. The code width is read once and holds for the
// whole sound.
void adpcm_expand(void* out_data, stream* in, int sample_count, bool stereo) {
    short* out = static_cast<short*>(out_data);
    const int n = static_cast<int>(in->read_uint(2)) + 2;
    while (sample_count > 0) {
        // The data comes in blocks of up to 4096 samples per channel, each starting with a raw
        // sample and step index: 5000 samples make blocks of 4096 and 904.
        const int k = sample_count < 4096 ? sample_count : 4096;
        sample_count -= k;
        int left = in->read_sint(16);
        // Six bits reach 63 at most, so a start index read from the file stays inside the 89
        // steps.
        int left_index = static_cast<int>(in->read_uint(6));
        int right = 0;
        int right_index = 0;
        if (stereo) {
            right = in->read_sint(16);
            right_index = static_cast<int>(in->read_uint(6));
        }
        *out++ = static_cast<short>(left);
        if (stereo) *out++ = static_cast<short>(right);
        // Starts at 1 because the raw sample of the block header already was the first output
        // sample.
        for (int i = 1; i < k; i++) {
            adpcm_decode_code(static_cast<int>(in->read_uint(n)), n, &left, &left_index);
            *out++ = static_cast<short>(left);
            if (stereo) {
                adpcm_decode_code(static_cast<int>(in->read_uint(n)), n, &right, &right_index);
                *out++ = static_cast<short>(right);
            }
        }
    }
}

// DefineSound

void define_sound_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 14);
    const int id = in->read_u16();
    const int format = static_cast<int>(in->read_uint(4));
    const int rate = static_cast<int>(in->read_uint(2));
    const bool sample_16bit = in->read_uint(1) != 0;
    const bool stereo = in->read_uint(1) != 0;
    const unsigned int sample_count = in->read_u32();
    if (get_verbose_parse())
        log_msg("define sound: ch=%d, format=%d, rate=%d, 16=%d, stereo=%d, ct=%d\n", id, format, rate,
                sample_16bit ? 1 : 0, stereo ? 1 : 0, static_cast<int>(sample_count));
    sound_handler* handler = s_sound_handler;
    // Without a handler the id is never registered, which is why start_sound_loader stays quiet
    // about unknown ids in that case.
    if (handler == nullptr) return;

    std::vector<unsigned char> data;
    sound_handler::format_type passed = static_cast<sound_handler::format_type>(format);
    if (format == sound_handler::FORMAT_ADPCM) {
        // Computed in 64 bits: 1073741825 stereo samples need 4294967300 bytes, which would wrap
        // to 4 in 32 bits and slip under the limit.
        const unsigned long long bytes = static_cast<unsigned long long>(sample_count) * (stereo ? 4 : 2);
        if (bytes > SOUND_EXPANDED_BYTE_LIMIT) {
            log_error("define_sound_loader: %u samples are too many to expand; sound %d is dropped\n",
                      sample_count, id);
            return;
        }
        // Running out of memory drops this one sound and lets the rest of the movie load.
        try {
            data.resize(static_cast<size_t>(bytes));
        } catch (const std::bad_alloc&) {
            log_error("define_sound_loader: no memory for %u samples; sound %d is dropped\n", sample_count, id);
            return;
        }
        if (bytes > 0) adpcm_expand(data.data(), in, static_cast<int>(sample_count), stereo);
        // The handler gets plain 16-bit samples now, so it must not be told ADPCM.
        passed = sound_handler::FORMAT_NATIVE16;
    } else {
        // Other formats are passed on as the bytes left in the tag, without decoding.
        const int left = in->get_tag_end_position() - in->get_position();
        if (left > 0) {
            data.resize(static_cast<size_t>(left));
            in->read_byte(data.data(), left);
        }
        if (format == sound_handler::FORMAT_UNCOMPRESSED && sample_16bit) passed = sound_handler::FORMAT_NATIVE16;
    }
    // The buffer is freed when this function returns, so a handler that needs the samples later
    // has to copy them during the call.
    const int handle = handler->create_sound(data.empty() ? nullptr : data.data(), static_cast<int>(data.size()),
                                             static_cast<int>(sample_count), passed, get_sample_rate(rate), stereo, m);
    log_msg("define_sound_loader[id=%d]", handle);
    gc_ptr<sound_sample> sam = TU_GC_NEW(sound_sample, (m->get_player(), handle));
    m->add_sound_sample(id, sam.get());
}

// StartSound

void start_sound_tag::read(stream* in, int /*tag_type*/, movie_definition_sub* /*m*/, const sound_sample* sam) {
    TU_ASSERT(sam);
    in->read_uint(2);
    m_stop_playback = in->read_uint(1) != 0;
    in->read_uint(1);
    const bool has_envelope = in->read_uint(1) != 0;
    const bool has_loops = in->read_uint(1) != 0;
    const bool has_out_point = in->read_uint(1) != 0;
    const bool has_in_point = in->read_uint(1) != 0;
    // The in and out points are read to move the stream on to the loop count and envelope; the
    // optional fields come in this fixed order.
    if (has_in_point) in->read_u32();
    if (has_out_point) in->read_u32();
    if (has_loops) m_loop_count = in->read_u16();
    if (has_envelope) {
        const int count = in->read_u8();
        for (int i = 0; i < count; i++) {
            sound_envelope e;
            e.m_mark44 = in->read_u32();
            e.m_level0 = in->read_u16();
            e.m_level1 = in->read_u16();
            m_envelopes.push_back(e);
        }
    }
    m_handler_id = sam->m_sound_handler_id;
}

void start_sound_tag::execute(character* /*m*/) {
    sound_handler* handler = s_sound_handler;
    if (handler == nullptr) return;
    if (m_stop_playback) handler->stop_sound(m_handler_id);
    else handler->play_sound(nullptr, m_handler_id, m_loop_count, 1, -1, -1);
}

void start_sound_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 15);
    const int id = in->read_u16();
    sound_sample* sam = m->get_sound_sample(id);
    if (sam == nullptr) {
        // A missing sample is only worth an error with a handler set, since define_sound_loader
        // registers nothing without one.
        if (s_sound_handler) log_error("start_sound_loader: sound_id %d is not defined\n", id);
        return;
    }
    start_sound_tag* sst = new start_sound_tag;
    sst->read(in, tag_type, m, sam);
    log_msg("start_sound_loader[id=%d]", sst->m_handler_id);
    m->add_execute_tag(sst);
    if (get_verbose_parse())
        log_msg("start_sound tag: id=%d, stop = %d, loop ct = %d\n", id, sst->m_stop_playback ? 1 : 0,
                sst->m_loop_count);
}

// SoundStreamHead, SoundStreamBlock

void sound_stream_head_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 18 || tag_type == 45);
    in->read_u8();  // playback settings
    const int format = static_cast<int>(in->read_uint(4));
    const int rate = static_cast<int>(in->read_uint(2));
    const bool sample_16bit = in->read_uint(1) != 0;
    const bool stereo = in->read_uint(1) != 0;
    const int sample_count = in->read_u16();
    // MP3 streams carry an extra 16-bit latency field here.
    if (format == sound_handler::FORMAT_MP3) in->read_s16();
    if (get_verbose_parse())
        log_msg("define stream sound: format=%d, rate=%d, 16=%d, stereo=%d, ct=%d\n", format, rate,
                sample_16bit ? 1 : 0, stereo ? 1 : 0, sample_count);
    int handle = 0;
    if (sound_handler* handler = s_sound_handler) {
        // Created without data; the SoundStreamBlock tags that follow append to this handle.
        handle = handler->create_sound(nullptr, 0, sample_count, static_cast<sound_handler::format_type>(format),
                                       get_sample_rate(rate), stereo, m);
        m->set_loading_sound_stream_id(handle);
        m->set_loading_sound_stream_format(format);
        // The next block starts a segment.
        m->set_loading_sound_stream_frame(-2);
        m->set_loading_sound_stream_tag(nullptr);
    }
    log_msg("sound_stream_head_loader[%d]", handle);
}

void stream_sound_tag::read(stream* in, int /*tag_type*/, movie_definition_sub* m, int handle) {
    // MP3 blocks begin with a sample count and a seek value. They are skipped first so that m_size
    // counts sound bytes only.
    if (m->get_loading_sound_stream_format() == sound_handler::FORMAT_MP3) {
        in->read_u16();
        in->read_s16();
    }
    m_size = in->get_tag_end_position() - in->get_position();
    if (m_size < 0) m_size = 0;
    m_handler_id = handle;
}

void sound_stream_block_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 19);
    const int handle = m->get_loading_sound_stream_id();
    if (handle < 0) return;
    stream_sound_tag* ssh = new stream_sound_tag;
    ssh->read(in, tag_type, m, handle);
    sound_handler* handler = s_sound_handler;
    // Must be asked before append_sound below: the size so far is the offset at which this block's
    // data will begin.
    if (handler) ssh->m_start = handler->get_data_size(handle);
    const int frame = m->get_loading_frame();
    // Blocks in the same or the next frame continue a segment, a gap starts a new one. Blocks of
    // 100 and 120 bytes in frames 5 and 6 start at 0 and 100, and the first tag's end grows from
    // 100 to 220; a block in frame 9 (9 - 6 = 3) opens a segment at 220.
    if (ssh->m_start == 0 || frame - m->get_loading_sound_stream_frame() > 1) m->set_loading_sound_stream_tag(ssh);
    m->set_loading_sound_stream_frame(frame);
    if (stream_sound_tag* first = m->get_loading_sound_stream_tag())
        first->set_segment_end_pos(ssh->m_start + ssh->m_size);
    if (ssh->m_size > 0) {
        std::vector<unsigned char> data(static_cast<size_t>(ssh->m_size));
        in->read_byte(data.data(), ssh->m_size);
        if (handler) handler->append_sound(handle, data.data(), ssh->m_size);
    }
    m->add_execute_tag(ssh);
}

void stream_sound_tag::execute(character* m) {
    sound_handler* handler = s_sound_handler;
    if (handler == nullptr) return;
    sound_stream_target* target = dynamic_cast<sound_stream_target*>(m);
    // The loader gives an end position to the first block of a segment only, so that tag starts
    // playback for the whole segment and the later ones do not play again.
    if (m_segment_end > 0) {
        if (m_start != 0) {
            handler->play_sound(nullptr, m_handler_id, 0, 3, m_start, m_segment_end);
        } else {
            // A segment at offset 0 is the start of the stream, so what is still playing of it is
            // stopped before it plays from the beginning, and the target learns the id.
            handler->stop_sound(m_handler_id);
            handler->play_sound(nullptr, m_handler_id, 0, 3, m_start, m_segment_end);
            if (target) {
                target->set_stream_sound_id(m_handler_id);
                target->root_set_stream_sound_id(m_handler_id);
            }
        }
    }
    // True for the block that ends the stream's data: with 220 bytes, the block at 100 of size 120
    // gives 220 >= 220. Earlier blocks report their position to the root instead.
    if (m_start + m_size >= handler->get_data_size(m_handler_id)) {
        log_msg("stream_sound_tag::stop_stream_sound[id=%d]", m_handler_id);
        if (target) target->stop_stream_sound();
    } else if (target) {
        target->root_set_stream_block(m_handler_id, m_start, m_size);
    }
}

}  // namespace swfplayer
