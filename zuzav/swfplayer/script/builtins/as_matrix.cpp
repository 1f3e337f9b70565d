/*
 * Implements the script's matrix as a 2x3 grid of floats with an implied last row of 0, 0, 1.
 * Translate, rotate, scale and concat each build a second grid and hand it to premultiply, so the
 * new step acts after everything already in the matrix. Results go back through set_cell, which
 * turns NaN and infinities into 0. The script functions do nothing when this is no matrix or
 * arguments are missing, while clone and transformPoint return new objects and leave their inputs
 * alone.
 */
#include "script/builtins/as_matrix.h"

#include <cmath>

#include "script/builtins/as_point.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

void identity(float a[2][3]) {
    a[0][0] = 1;
    a[0][1] = 0;
    a[0][2] = 0;
    a[1][0] = 0;
    a[1][1] = 1;
    a[1][2] = 0;
}

// Null means too few arguments or a this that is not a matrix; extra arguments are accepted.
as_matrix* this_matrix(const fn_call& fn, int min_args) {
    if (fn.nargs < min_args) return nullptr;
    return cast_to<as_matrix>(fn.this_ptr);
}

void matrix_translate(const fn_call& fn) {
    as_matrix* mat = this_matrix(fn, 2);
    if (mat == nullptr) return;
    float t[2][3];
    identity(t);
    t[0][2] = finite_or_zero(fn.arg(0).to_float());
    t[1][2] = finite_or_zero(fn.arg(1).to_float());
    mat->premultiply(t);
}

void matrix_rotate(const fn_call& fn) {
    as_matrix* mat = this_matrix(fn, 1);
    if (mat == nullptr) return;
    const double angle = fn.arg(0).to_float();
    const float c = finite_or_zero(static_cast<float>(std::cos(angle)));
    const float s = finite_or_zero(static_cast<float>(std::sin(angle)));
    // A positive angle turns x toward y: a quarter turn takes (1, 0) to (0, 1). A NaN angle makes
    // c and s both 0, which clears the whole matrix, translation included.
    float r[2][3] = {{c, -s, 0}, {s, c, 0}};
    mat->premultiply(r);
}

void matrix_scale(const fn_call& fn) {
    as_matrix* mat = this_matrix(fn, 2);
    if (mat == nullptr) return;
    // The existing translation is scaled as well: with tx 10, scale(2, 3) leaves tx at 20.
    float s[2][3] = {{finite_or_zero(fn.arg(0).to_float()), 0, 0}, {0, finite_or_zero(fn.arg(1).to_float()), 0}};
    mat->premultiply(s);
}

void matrix_concat(const fn_call& fn) {
    as_matrix* mat = this_matrix(fn, 1);
    as_matrix* other = cast_to<as_matrix>(fn.arg(0).to_object());
    if (mat == nullptr || other == nullptr) return;
    float a[2][3];
    for (int r = 0; r < 2; r++) {
        for (int c = 0; c < 3; c++) a[r][c] = other->m[r][c];
    }
    mat->premultiply(a);
}

void matrix_clone(const fn_call& fn) {
    as_matrix* mat = this_matrix(fn, 0);
    if (mat == nullptr || fn.result == nullptr) return;
    gc_ptr<as_matrix> copy = TU_GC_NEW(as_matrix, (fn.get_player()));
    for (int r = 0; r < 2; r++) {
        // Only the six cells are copied; members a script added to the original are not.
        for (int c = 0; c < 3; c++) copy->m[r][c] = mat->m[r][c];
    }
    fn.result->set_as_object(copy.get());
}

void matrix_invert(const fn_call& fn) {
    as_matrix* mat = this_matrix(fn, 0);
    if (mat) mat->invert();
}

void matrix_transform_point(const fn_call& fn) {
    as_matrix* mat = this_matrix(fn, 1);
    as_point* p = cast_to<as_point>(fn.arg(0).to_object());
    if (mat == nullptr || p == nullptr || fn.result == nullptr) return;
    // Works on copies, so the point passed in keeps its coordinates.
    float x = p->m_x;
    float y = p->m_y;
    mat->transform(&x, &y);
    gc_ptr<as_point> out = TU_GC_NEW(as_point, (fn.get_player(), x, y));
    fn.result->set_as_object(out.get());
}

}  // namespace

as_matrix::as_matrix(player* p) : as_object(p) {
    identity(m);
    builtin_member("translate", as_value(matrix_translate));
    builtin_member("rotate", as_value(matrix_rotate));
    builtin_member("scale", as_value(matrix_scale));
    builtin_member("concat", as_value(matrix_concat));
    builtin_member("clone", as_value(matrix_clone));
    builtin_member("invert", as_value(matrix_invert));
    builtin_member("transformPoint", as_value(matrix_transform_point));
}

void as_matrix::set_cell(int row, int column, float value) { m[row][column] = finite_or_zero(value); }

void as_matrix::premultiply(const float a[2][3]) {
    // b is the live matrix under another name, so the product is gathered in r and written back
    // only once all six cells are known.
    const float (&b)[2][3] = m;
    float r[2][3];
    r[0][0] = a[0][0] * b[0][0] + a[0][1] * b[1][0];
    r[0][1] = a[0][0] * b[0][1] + a[0][1] * b[1][1];
    r[1][0] = a[1][0] * b[0][0] + a[1][1] * b[1][0];
    r[1][1] = a[1][0] * b[0][1] + a[1][1] * b[1][1];
    // The old translation goes through a's linear part before a's own translation is added.
    r[0][2] = a[0][0] * b[0][2] + a[0][1] * b[1][2] + a[0][2];
    r[1][2] = a[1][0] * b[0][2] + a[1][1] * b[1][2] + a[1][2];
    for (int row = 0; row < 2; row++) {
        // A product that overflows to infinity is stored as 0.
        for (int c = 0; c < 3; c++) set_cell(row, c, r[row][c]);
    }
}

void as_matrix::invert() {
    const float det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // A determinant of 0 has no inverse, so the result is the identity with the translation
    // negated: (5, 7) becomes (-5, -7). Tiny scales get here too, as 1e-30 on both axes underflows
    // to 0 in a float.
    if (det == 0) {
        // Saved first, because identity clears the translation cells.
        const float tx = m[0][2];
        const float ty = m[1][2];
        identity(m);
        set_cell(0, 2, -tx);
        set_cell(1, 2, -ty);
        return;
    }
    const float k = 1.0f / det;
    float i[2][3];
    i[0][0] = m[1][1] * k;
    i[1][1] = m[0][0] * k;
    i[0][1] = -m[0][1] * k;
    i[1][0] = -m[1][0] * k;
    // The inverse translation uses the inverse linear cells, so those must be filled first. For a
    // scale of 2 on both axes with tx 10, k is 0.25, i[0][0] is 0.5 and tx becomes -5.
    i[0][2] = -(i[0][0] * m[0][2] + i[0][1] * m[1][2]);
    i[1][2] = -(i[1][0] * m[0][2] + i[1][1] * m[1][2]);
    for (int row = 0; row < 2; row++) {
        for (int c = 0; c < 3; c++) set_cell(row, c, i[row][c]);
    }
}

void as_matrix::transform(float* x, float* y) const {
    // Both inputs are read before either is overwritten, since y's result also needs the old x.
    const float px = *x;
    const float py = *y;
    *x = m[0][0] * px + m[0][1] * py + m[0][2];
    *y = m[1][0] * px + m[1][1] * py + m[1][2];
}

void as_global_matrix_ctor(const fn_call& fn) {
    gc_ptr<as_matrix> mat = TU_GC_NEW(as_matrix, (fn.get_player()));
    // Argument order a, b, c, d, tx, ty fills m00, m01, m10, m11, m02, m12.
    static const int rows[6] = {0, 0, 1, 1, 0, 1};
    static const int columns[6] = {0, 1, 0, 1, 2, 2};
    // Cells without an argument keep their identity value, so a single argument of 2 gives a
    // matrix that only doubles x. Arguments past the sixth are ignored.
    for (int i = 0; i < fn.nargs && i < 6; i++) mat->set_cell(rows[i], columns[i], fn.arg(i).to_float());
    if (fn.result) fn.result->set_as_object(mat.get());
}

}  // namespace swfplayer
