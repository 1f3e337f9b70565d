#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_MATRIX_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_MATRIX_H

// flash.geom.Matrix: a 2x3 affine transform in single precision whose
// cells never hold NaN or an infinity (they become 0, as the renderer's
// matrices do). Its cells are not readable members.

#include "script/builtins/as_library.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

class as_matrix : public as_object {
public:
    enum { class_id = AS_MATRIX };

    explicit as_matrix(player* player);
    ~as_matrix() override {}

    bool is(int class_id) const override { return class_id == AS_MATRIX || as_object::is(class_id); }

    // Cells [row][column]; row 0 maps to x, row 1 to y, column 2 is the
    // translation.
    float m[2][3];

    void set_cell(int row, int column, float value);
    // this := a·this (this transform first, then a).
    void premultiply(const float a[2][3]);
    void invert();
    void transform(float* x, float* y) const;
};

void as_global_matrix_ctor(const fn_call& fn);

}  // namespace swfplayer

#endif
