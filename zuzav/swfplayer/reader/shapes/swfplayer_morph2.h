#ifndef ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_MORPH2_H
#define ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_MORPH2_H

// Morph shapes (DefineMorphShape, DefineMorphShape2): a start and an end
// form with paired styles and edges; an instance shows the interpolation
// at its ratio, tesselated again whenever the ratio changes. The
// inherited styles, paths and bound hold the shape of the last display.
//
// The two forms must pair: the same number of styles (each pair of one
// fill type, gradients of 1 to 8 records) and of edges, style indices
// within the arrays, no new-styles records, no reserved bits. A tag that
// breaks this is refused, which refuses the movie.

#include "reader/shapes/swfplayer_shape.h"

namespace swfplayer {

class morph2_character_def : public shape_character_def {
public:
    explicit morph2_character_def(player* p);
    ~morph2_character_def() override;

    bool read(stream* in, int tag_type, bool with_style, movie_definition_sub* m);
    void display(character* inst) override;
    // Interpolates at `ratio` (limited to 0..1) and draws with the matrix.
    void display_at(const matrix& mat, const cxform& cx, float pixel_scale, float ratio);

    const shape_character_def& get_shape1() const { return m_shape1; }
    const shape_character_def& get_shape2() const { return m_shape2; }
    const mesh_set* get_mesh() const { return m_mesh; }

private:
    bool read_fill_pair(stream* in, int tag_type, movie_definition_sub* m, fill_style* fs1, fill_style* fs2);
    void interpolate(float ratio);

    shape_character_def m_shape1;
    shape_character_def m_shape2;
    unsigned int m_end_edges_offset;
    float m_last_ratio;
    mesh_set* m_mesh;
};

void define_shape_morph_loader(stream* in, int tag_type, movie_definition_sub* m);

}  // namespace swfplayer

#endif
