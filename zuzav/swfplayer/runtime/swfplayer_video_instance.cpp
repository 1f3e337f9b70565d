#include "runtime/swfplayer_video_instance.h"

#include "reader/swfplayer_render.h"
#include "script/swfplayer_function.h"

namespace swfplayer {

namespace {

// attachVideo(stream): any object is taken as the stream (the stream
// class has no class of its own to test); anything else detaches.
void attach_video(const fn_call& fn) {
    video_stream_instance* video = cast_to<video_stream_instance>(fn.this_ptr);
    if (video == nullptr || fn.nargs < 1) return;
    video->attach_netstream(fn.arg(0).is_object() ? fn.arg(0).to_object() : nullptr);
}

// The setter of clearBackgroundColor: a video draws no background.
void clear_video_background(const fn_call&) {}

}  // namespace

video_stream_instance::video_stream_instance(player* p, video_stream_definition* def, character* parent, int id)
    : display_character(p, parent, id), m_def(def) {
    TU_ASSERT(m_def.get() != nullptr);
    builtin_member("attachVideo", as_value(attach_video));
    builtin_member("clearBackgroundColor", as_value(as_value(), as_value(clear_video_background)));
}

video_stream_instance::~video_stream_instance() {}

void video_stream_instance::attach_netstream(as_object* stream) {
    gc_ptr<as_object> hold(stream);
    m_stream = hold;
}

void video_stream_instance::display() {
    if (m_stream.get() == nullptr) return;
    rect bounds;
    m_def->get_bound(&bounds);
    const rgba color = get_world_cxform().transform(rgba(255, 255, 255, 255));
    const matrix m = get_world_matrix();
    // No decoder: the stream never has a frame, and the renderer draws
    // nothing for a frame of no pixels.
    render::draw_video(nullptr, 0, 0, &m, &bounds, color);
    do_display_callback();
}

}  // namespace swfplayer
