/*
 * One definition object takes both video tags: tag 60 sets the size, the settings and the slot
 * array, and tag 61 then indexes that array, so 60 has to come first.
 */
#include "reader/swfplayer_video_impl.h"

#include "base/swfplayer_log.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

video_stream_definition::video_stream_definition(player* p)
    : character_def(p), m_width(0), m_height(0), m_deblocking(0), m_smoothing(false), m_codec_id(0) {}

video_stream_definition::~video_stream_definition() {}

void video_stream_definition::read(stream* in, int tag, movie_definition*) {
    TU_ASSERT(tag == 60 || tag == 61);
    if (tag == 60) {
        // One slot per declared frame, 8 bytes each: a 10-byte tag can
        // ask for at most 65535 of them.
        const int frames = in->read_u16();
        m_frames.resize(frames);
        for (int i = 0; i < frames; i++) m_frames[i] = nullptr;
        m_width = in->read_u16();
        m_height = in->read_u16();
        // Five bits are skipped so that the settings after them line up.
        in->read_uint(5);
        m_deblocking = static_cast<unsigned char>(in->read_uint(2));
        m_smoothing = in->read_uint(1) != 0;
        m_codec_id = in->read_u8();
    } else {
        const int frame = in->read_u16();
        // A frame number past the declared count is ignored, as it would write outside the array.
        if (frame < m_frames.size()) m_frames[frame] = nullptr;
    }
}

void video_stream_definition::get_bound(rect* bound) {
    bound->x_min = 0;
    bound->y_min = 0;
    // Pixels to twips: a width of 320 gives 6400.
    bound->x_max = m_width * 20.0f;
    bound->y_max = m_height * 20.0f;
}

}  // namespace swfplayer
