#ifndef ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_SHAPE_DUMP_H
#define ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_SHAPE_DUMP_H

// Text descriptions of content definitions for the movie dump: styles,
// paths and the recorded drawing of a shape at scale 1, a morph at
// ratios 0, 0.5 and 1, a font's tables, a sound.

#include <string>

namespace swfplayer {

class character_def;

// Appends the description of a shape, morph, font or sound to `out`
// and answers true; false (nothing appended) for other definitions.
bool describe_content(std::string* out, character_def* ch, int id);

class movie_def_impl;
// Appends the movie's fonts: names, flags, code tables, metrics,
// kerning and what the glyph lookup answers for their codes.
void describe_fonts(std::string* out, movie_def_impl* def);

}  // namespace swfplayer

#endif
