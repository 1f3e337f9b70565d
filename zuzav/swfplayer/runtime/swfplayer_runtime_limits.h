#ifndef ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_RUNTIME_LIMITS_H
#define ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_RUNTIME_LIMITS_H

// How far movies may nest what they build at run time. A movie is
// input: a sprite that places itself, a clip that attaches a clip in
// its first frame which does the same, or frame actions that call
// frames, must end with a log line, not with the native stack.

namespace swfplayer {

// Clips inside clips (the top movie counts as 1). Deeper trees than
// this are not placed; real movies stay far below it.
const int k_max_clip_nesting = 64;
// Frame executions running inside each other (a frame that places a
// clip runs that clip's frame 0 from inside its own).
const int k_max_frame_tag_nesting = 96;
// Frames whose actions are run by call_frame inside each other.
const int k_max_call_frame_nesting = 16;
// attachMovie calls running inside each other (the new clip runs its
// frame 0 before attachMovie returns).
const int k_max_attach_nesting = 16;

}  // namespace swfplayer

#endif
