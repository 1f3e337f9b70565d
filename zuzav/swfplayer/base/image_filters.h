#ifndef ZUZAV_BASE_IMAGE_FILTERS_H
#define ZUZAV_BASE_IMAGE_FILTERS_H

// Rescaling of RGB and RGBA images. resample maps a rectangle of the
// input (float pixel coordinates) onto a rectangle of the output with a
// separable two-pass filter: rows first into a temporary image that
// already has the output's width, then columns. The weights of every
// output column and row are computed once per pass. zoom scales a 4-byte
// image with 16.16 fixed-point bilinear interpolation.
//
// Not reentrant: the pixel writer remembers its last row per form.

namespace image {

class image_base;
class rgb;
class rgba;

typedef float (*kernel_function)(float t);

struct filter_kernel {
    kernel_function filter_function;
    float support;
};

enum filter_type {
    FILTER0 = 0,
    FILTER_BOX = FILTER0,
    FILTER_TRIANGLE,
    FILTER_BELL,
    FILTER_BSPLINE,
    FILTER_CUBIC,
    FILTER_LANCZOS3,
    FILTER_MITCHELL,
    FILTER_COUNT
};

extern const filter_kernel filter_table[FILTER_COUNT];

// The kernel resample uses; the triangle filter.
extern int default_type;

float box_filter(float t);
float triangle_filter(float t);
float bell_filter(float t);
float B_spline_filter(float t);
float cubic_filter(float t);
float Lanczos3_filter(float t);
float Mitchell_filter(float t);

// Fills columns out_x0..out_x1 and rows out_y0..out_y1 (ends included)
// of out from the input rectangle (in_x0, in_y0)-(in_x1, in_y1). An input
// rectangle that starts outside the input image is refused (logged) and
// nothing is written.
void resample(rgb* out, int out_x0, int out_y0, int out_x1, int out_y1, rgb* in, float in_x0, float in_y0, float in_x1,
              float in_y1);
void resample(rgba* out, int out_x0, int out_y0, int out_x1, int out_y1, rgba* in, float in_x0, float in_y0,
              float in_x1, float in_y1);

// Fills all of dst from all of src; both hold 4 bytes a pixel and src is
// at least 2 x 2 (anything else is refused, logged, dst untouched).
void zoom(image_base* src, image_base* dst);

}  // namespace image

// Rounds half up: fchop(x + 0.5), the addition in float.
int frnd(float x);

#endif
