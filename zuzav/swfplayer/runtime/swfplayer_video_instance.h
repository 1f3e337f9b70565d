#ifndef ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_VIDEO_INSTANCE_H
#define ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_VIDEO_INSTANCE_H

// The place of a video on a display list. The player decodes no video:
// a stream a script attaches with attachVideo gives no frame, so the
// instance takes its place, answers its two members and draws nothing.

#include "reader/swfplayer_video_impl.h"
#include "runtime/swfplayer_display_character.h"

namespace swfplayer {

class video_stream_instance : public display_character {
public:
    enum { class_id = AS_VIDEO_STREAM_INSTANCE };

    video_stream_instance(player* player, video_stream_definition* def, character* parent, int id);
    ~video_stream_instance() override;

    bool is(int class_id) const override {
        return class_id == AS_VIDEO_STREAM_INSTANCE || display_character::is(class_id);
    }
    void display() override;
    character_def* get_character_def() override { return m_def.get(); }

    // The stream whose frames the instance shows; null detaches.
    void attach_netstream(as_object* stream);
    as_object* get_netstream() const { return m_stream.get(); }

private:
    gc_ptr<video_stream_definition> m_def;
    gc_ptr<as_object> m_stream;
};

}  // namespace swfplayer

#endif
