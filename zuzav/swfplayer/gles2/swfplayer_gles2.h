#ifndef ZUZAV_SWFPLAYER_GLES2_SWFPLAYER_GLES2_H
#define ZUZAV_SWFPLAYER_GLES2_SWFPLAYER_GLES2_H

// The SWF player's OpenGL ES 2.0 renderer, as its host sees it.
//
// The host (the SWF manager) makes one handler with the GL context
// current, installs it with swfplayer::set_render_handler before the
// first movie loads, and deletes it after uninstalling it at teardown.
//
// When the GL context goes away and comes back, the host calls, on the
// installed handler (swfplayer::get_render_handler()):
//   clear_shader()  while the old context is still current, or right
//                   after it is lost: drops the programs and every
//                   texture the handler made (their names are forgotten);
//   reload_shader() with the new context current: builds the programs
//                   again. Bitmaps upload their pixels again when next
//                   drawn; a bitmap whose pixels were already uploaded
//                   answers need_reload() until the movie definition
//                   hands them back (the node's shader reload).
// Deleting the handler runs clear_shader(), and a handler made while no
// programs exist builds them, so ending the manager and starting it
// again in a new context rebuilds everything.
//
// Drawing a frame (between begin_display and end_display) changes GL
// state behind any cache the host keeps: the current program, textures
// bound on units 0 and 1 and the active unit, the blend function (left
// at GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), vertex attribute arrays 0 to
// 2 (disabled again by end_display), the stencil test and its function,
// the unpack alignment and the line width. The host enables blending
// before the frame and forgets its cached state after it. Masks need a
// stencil buffer in the frame buffer; without one they do nothing.
//
// A shader that fails to compile or link is logged through the player's
// log and leaves drawing off (every draw call does nothing) until a
// later reload_shader() succeeds; the process goes on.

namespace swfplayer {

class render_handler;

// A new handler, owned by the caller (delete it through the interface).
render_handler* create_render_handler_ogles();

// False while the handler's programs are missing (not built yet, cleared,
// or a shader failed): nothing is drawn then.
bool render_handler_ogles_can_draw();

// Asked before each draw call the handler makes, with the share of the
// target its primitives make the rasteriser work (raster_rule below; 1: a
// whole target), each primitive by itself under the projection in force:
// false when it is not to be
// queued (the budget of the work that draws it is spent). The engine's
// side sets it; none set, everything is drawn.
using draw_gate = bool (*)(double displays);
void set_render_handler_ogles_draw_gate(draw_gate gate);

// What the rasteriser in use works for a primitive, as a share of a target
// of width x height pixels (1: every pixel of it shaded): a triangle by
// its corners, a segment by its ends and its width in pixels (all in
// normalised device coordinates), and the most any one triangle comes to.
// The engine's side sets its one rule; none set, nothing is counted (no
// gate asks either).
struct raster_rule {
    double (*triangle)(const double* corners, double width, double height) = nullptr;
    double (*segment)(const double* ends, double width_pixels, double width, double height) = nullptr;
    double (*whole)(double width, double height) = nullptr;
};
void set_render_handler_ogles_raster_rule(const raster_rule& rule);

// Asked before other work of the driver's for a movie: an upload or a
// read-back of so many texels, a clear or a redraw of the whole target.
bool driver_texels_may_queue(double texels);
bool driver_target_may_queue();

}  // namespace swfplayer

#endif
