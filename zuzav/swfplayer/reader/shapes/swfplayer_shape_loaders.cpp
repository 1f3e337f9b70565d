/*
 * Fills the tag-loader table's rows for shapes, morphs, fonts and sounds, pairing a SWF tag number
 * with the function that reads that tag.
 */
#include "reader/shapes/swfplayer_shape_loaders.h"

#include "reader/shapes/swfplayer_font.h"
#include "reader/shapes/swfplayer_morph2.h"
#include "reader/shapes/swfplayer_shape.h"
#include "reader/shapes/swfplayer_sound.h"
#include "reader/swfplayer_movie_def.h"

namespace swfplayer {

// Several tags share one loader, which receives the tag number and so can tell the variants apart:
// 2, 22, 32 and 83 are DefineShape 1 to 4. A further variant needs a row here as well as support
// in its loader.
void register_content_loaders() {
    register_tag_loader(2, define_shape_loader);
    register_tag_loader(22, define_shape_loader);
    register_tag_loader(32, define_shape_loader);
    register_tag_loader(83, define_shape_loader);
    register_tag_loader(46, define_shape_morph_loader);
    register_tag_loader(84, define_shape_morph_loader);
    register_tag_loader(10, define_font_loader);
    register_tag_loader(48, define_font_loader);
    register_tag_loader(75, define_font_loader);
    register_tag_loader(13, define_font_info_loader);
    register_tag_loader(62, define_font_info_loader);
    register_tag_loader(73, define_font_alignzones);
    register_tag_loader(88, define_font_name);
    register_tag_loader(14, define_sound_loader);
    register_tag_loader(15, start_sound_loader);
    register_tag_loader(18, sound_stream_head_loader);
    register_tag_loader(45, sound_stream_head_loader);
    register_tag_loader(19, sound_stream_block_loader);
}

}  // namespace swfplayer
