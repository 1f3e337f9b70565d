#ifndef SDK_EAGL_GLFRAMEFENCE_H
#define SDK_EAGL_GLFRAMEFENCE_H

// At most one frame in flight. The GL driver draws what a frame queued on
// threads of its own, after the frame's code has moved on to the next
// frame. Left alone, frames that queue more drawing than the driver keeps
// up with pile up inside it (their vertices and the tiles they were sorted
// into: hundreds of megabytes a frame for a heavy one), and whatever asks
// the driver for a result next (a stop, a frame read back) waits for all
// of them. A fence set as each frame ends, and waited on as the next one
// ends, lets the driver draw one frame while the next is prepared, never
// more: the platform's own present holds a frame back the same way.

namespace sdk {

// The calling thread's frame ends in its current context: waits until the
// driver has drawn the frame before it (up to the fence set when that one
// ended), then sets a fence after what this frame queued. Nothing without
// a current context. Where the display has no fences, the frame is drawn
// before this returns (glFinish).
void glFrameEnds();

// Waits until the driver has drawn everything queued so far in the current
// context, for at most the seconds given: true once it is drawn, false when
// the time ran out first (the drawing goes on in the driver). True at once
// without a current context. Where the display has no fences, it waits for
// all of it (glFinish).
bool glDrawnWithin(double seconds);

// A mark after what the current context has queued so far: whether the
// driver has drawn up to it can be asked later, while more is queued
// meanwhile (what a stop's close draws, after the frame in flight). Where
// the display has no fences, or without a current context, the mark is
// drawn as it is made (glFinish, or nothing to draw).
class GLDrawnMark {
public:
    GLDrawnMark();
    ~GLDrawnMark();
    GLDrawnMark(const GLDrawnMark&) = delete;
    GLDrawnMark& operator=(const GLDrawnMark&) = delete;
    // Waits until the driver has drawn up to the mark, for at most the
    // seconds given: true once it is.
    bool drawnWithin(double seconds);

private:
    void* m_fence = nullptr;
};

}  // namespace sdk

#endif
