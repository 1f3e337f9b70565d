#ifndef ZUZAV_SWFPLAYER_READER_SWFPLAYER_BITMAPS_H
#define ZUZAV_SWFPLAYER_READER_SWFPLAYER_BITMAPS_H

// Bitmap tags: JPEG images sharing the movie's tables (DefineBits with
// JPEGTables), self-contained JPEGs (DefineBitsJPEG2), JPEGs with a zlib
// alpha plane (DefineBitsJPEG3), zlib lossless images in their three
// formats (DefineBitsLossless and DefineBitsLossless2) and the system's
// own tag 99, an ETC texture with an optional alpha plane. Pixels go to
// the renderer at once; the bitmap_info remembers the tag and position
// so the image can be read again after the graphics context is lost.
//
// Every length and size is checked against the bytes the tag holds and
// the image limits before anything is allocated or decoded, and no
// decoder ever reads past the tag: a bitmap that fails marks the movie
// damaged, which refuses it.

#include "base/container.h"
#include "reader/swfplayer_character_def.h"

class tu_file;
namespace image {
class rgb;
class rgba;
class etc;
}  // namespace image

namespace swfplayer {

class bitmap_info;
class movie_definition;
class movie_definition_sub;

class bitmap_character_def : public character_def {
public:
    explicit bitmap_character_def(player* p) : character_def(p) {}
    virtual bitmap_info* get_bitmap_info() = 0;
};

class bitmap_character : public bitmap_character_def {
public:
    bitmap_character(movie_definition* m, bitmap_info* bi);
    ~bitmap_character() override;
    bool point_test_local(float x, float y) override;
    void get_bound(rect* bound) override;
    bitmap_info* get_bitmap_info() override;

private:
    gc_ptr<bitmap_info> m_bitmap_info;
};

// The image readers. `end` is the position the data must not pass (the
// tag's end while a tag is open); each answers null, logged, for data
// that does not decode completely within it.
image::rgb* read_bits(stream* in, int end, movie_definition_sub* m);
image::rgba* read_jpeg3(stream* in, int end);
image::rgb* read_lossless_20(stream* in, int end);
image::rgba* read_lossless_36(stream* in, int end);
image::etc* read_etc(stream* in, int end);
image::rgb* read_jpeg2(stream* in, int end);

// Inflates one zlib stream from the input's position, reading no byte at
// or past `end`, into exactly buffer_bytes bytes; leaves the input just
// behind the compressed data. False (logged) when the data is damaged,
// ends early or holds more or fewer bytes than the buffer.
bool inflate_wrapper(tu_file* in, int end, void* buffer, int buffer_bytes);

void update_swf_jpeg_tables(stream* in, int pos, movie_definition_sub* m);
bool update_swf_bitmap(stream* in, bitmap_info* bi, movie_definition_sub* m);

void jpeg_tables_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_bits_jpeg_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_bits_jpeg2_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_bits_jpeg3_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_bits_lossless_2_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_bits_etc_loader(stream* in, int tag_type, movie_definition_sub* m);

}  // namespace swfplayer

#endif
