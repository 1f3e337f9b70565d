#ifndef ZUZAV_SWFPLAYER_READER_SWFPLAYER_VIDEO_IMPL_H
#define ZUZAV_SWFPLAYER_READER_SWFPLAYER_VIDEO_IMPL_H

// Video tags: the player decodes no video. DefineVideoStream becomes a
// definition with the stream's size and one empty slot per frame;
// VideoFrame tags are parsed and their data dropped.

#include "base/container.h"
#include "reader/swfplayer_character_def.h"

namespace swfplayer {

class movie_definition;

class video_stream_definition : public character_def {
public:
    enum { class_id = AS_VIDEO_DEF };
    explicit video_stream_definition(player* p);
    ~video_stream_definition() override;
    bool is(int class_id) const override { return class_id == AS_VIDEO_DEF || character_def::is(class_id); }

    void read(stream* in, int tag, movie_definition* m);
    void get_bound(rect* bound) override;

    int m_width;
    int m_height;
    unsigned char m_deblocking;
    bool m_smoothing;
    unsigned char m_codec_id;
    array<void*> m_frames;
};

}  // namespace swfplayer

#endif
