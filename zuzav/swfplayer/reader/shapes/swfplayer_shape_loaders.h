#ifndef ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_SHAPE_LOADERS_H
#define ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_SHAPE_LOADERS_H

// The rows of the tag-loader table for shapes, morph shapes, fonts and
// sounds; the reader's table calls this once when it fills itself.

namespace swfplayer {

void register_content_loaders();

}  // namespace swfplayer

#endif
