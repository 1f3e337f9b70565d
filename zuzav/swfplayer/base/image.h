#ifndef ZUZAV_BASE_IMAGE_H
#define ZUZAV_BASE_IMAGE_H

// The player's in-memory pictures: RGB (3 bytes a pixel, rows padded to
// 4 bytes), RGBA, alpha (1 byte) and ETC (compressed blocks with an
// optional alpha plane), with factories, row addressing, mip halving and
// the readers and writers between streams and images.
//
// Sizes come from movies: the factories refuse (null, logged) a zero or
// negative side and an image whose width x height x bytes per pixel,
// counted in 64 bits, is over the limit of base_limits, before anything
// is allocated. The readers return null for data that is not a
// decodable JPEG.

class tu_file;

namespace jpeg {
class input;
}

namespace image {

class image_base {
public:
    enum id_image { RGB = 1, RGBA = 2, ALPHA = 3, ETC = 4 };

    image_base(unsigned char* data, int width, int height, int pitch, id_image type);
    virtual ~image_base();
    image_base(const image_base&) = delete;
    image_base& operator=(const image_base&) = delete;

    id_image m_type;
    unsigned char* m_data;
    int m_width;
    int m_height;
    int m_pitch;
};

class rgb : public image_base {
public:
    rgb(int width, int height);
    ~rgb() override;
};

class rgba : public image_base {
public:
    rgba(int width, int height);
    ~rgba() override;
    void set_pixel(int x, int y, unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void preAlpha();
};

class alpha : public image_base {
public:
    alpha(int width, int height);
    ~alpha() override;
    void set_pixel(int x, int y, unsigned char a);
    bool operator==(const alpha& a) const;
    unsigned int compute_hash() const;
};

class etc : public image_base {
public:
    etc(int width, int height);
    ~etc() override;
    // Replaces the compressed data with a copy of size bytes.
    void set_pixel(unsigned char* data, int size, int width, int height);

    int m_orig_height;
    int m_orig_width;
    int m_data_size;
    alpha* m_alpha;
};

rgb* create_rgb(int width, int height);
rgba* create_rgba(int width, int height);
alpha* create_alpha(int width, int height);
etc* create_etc(int width, int height);

// Whether a width x height image of bytes_per_pixel may be made; logs
// the refusal. The factories ask it; readers that size buffers of their
// own ask it too.
bool size_allowed(int width, int height, int bytes_per_pixel);

unsigned char* scanline(image_base* surf, int y);
const unsigned char* scanline(const image_base* surf, int y);

void make_next_miplevel(rgb* image);
void make_next_miplevel(rgba* image);

rgb* read_jpeg(tu_file* in);
rgb* read_jpeg(const char* filename);
rgb* read_image(const char* filename);
rgb* read_swf_jpeg2(tu_file* in);
// Null when the decoder refuses the image; the decoder stays usable.
rgb* read_swf_jpeg2_with_tables(jpeg::input* j_in);
rgba* read_swf_jpeg3(tu_file* in);

// False when the encoder or its stream failed.
bool write_jpeg(tu_file* out, rgb* image, int quality);
void write_tga(tu_file* out, rgba* image);

}  // namespace image

// The next power of two, at least 1; n must not exceed 2^30.
int p2(int n);

#endif
