#ifndef ZUZAV_BASE_JPEG_H
#define ZUZAV_BASE_JPEG_H

// JPEG decoding and encoding over tu_file streams, through libjpeg.
//
// SWF particulars: a decoder can be opened header-only over a
// tables-only datastream (a movie's JPEGTables) and then decode any
// number of images against those tables; before each, the caller may
// drop what the source still buffers (discard_partial_buffer); and data
// that starts FF D9 FF D8 (end of image, start of image) is rewritten on
// the first refill into an empty datastream that the header loop skips.
//
// Bad data is input: libjpeg's fatal errors, an empty stream and a
// failing destination come back to the caller as a refusal (null from a
// factory, false from an operation) with a log line; nothing exits or
// throws. A decoder that refused an image returns to its idle state with
// its tables, ready for the next one.

class tu_file;

namespace jpeg {

class input {
public:
    virtual ~input() {}

    // A decoder that has read the first image header and started it, or
    // null (logged) when the data is not a decodable JPEG.
    static input* create(tu_file* in);
    // A decoder that has read one datastream's header (the tables) and
    // started no image, or null (logged).
    static input* create_swf_jpeg2_header_only(tu_file* in);

    virtual void discard_partial_buffer() = 0;
    // Reads up to the next image header and starts it; false (logged)
    // on bad data or an image over the size limit.
    virtual bool start_image() = 0;
    virtual void finish_image() = 0;
    virtual int get_height() const = 0;
    virtual int get_width() const = 0;
    // Decodes the next row as R, G, B bytes into the caller's buffer of
    // width x 3 bytes; false (logged) when the data fails or no image is
    // open.
    virtual bool read_scanline(unsigned char* rgb_data) = 0;
};

class output {
public:
    virtual ~output() {}
    // An encoder that has started compressing, or null (logged).
    static output* create(tu_file* out, int width, int height, int quality);
    // Compresses one row of width x 3 bytes (R, G, B); false once the
    // destination has failed.
    virtual bool write_scanline(unsigned char* rgb_data) = 0;
    // False when anything went wrong so far (the destructor finishes the
    // data and may fail too; see finish()).
    virtual bool ok() const = 0;
    // Completes the compressed data; false when the destination failed.
    // The destructor calls it when the caller has not.
    virtual bool finish() = 0;
};

}  // namespace jpeg

#endif
