#ifndef ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_SHAPE_H
#define ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_SHAPE_H

// Vector shapes (DefineShape 1 to 4, glyph outlines, the rectangle of a
// bitmap): styles, paths of straight and quadratic edges, bounds and hit
// tests in the shape's own twips, and drawing through a cache of mesh
// sets, each the shape tesselated for one curve tolerance.
//
// A shape record that this player does not accept (an unknown fill type,
// a style index past the style arrays, reserved bits set, new styles in a
// DefineShape, records running past the tag) makes read answer false
// with a log line; the loader then refuses the movie as damaged.

#include "base/container.h"
#include "reader/shapes/swfplayer_styles.h"
#include "reader/shapes/swfplayer_tesselate.h"
#include "reader/swfplayer_character_def.h"
#include "reader/swfplayer_render.h"
#include "reader/swfplayer_types.h"

namespace swfplayer {

class stream;
class movie_definition_sub;
class bitmap_character_def;
class character;

// What a definition's display asks of the display-list instance it
// draws. The runtime's characters implement it; display(character*)
// finds it by a cross cast and draws at the identity without it.
class instance_geometry {
public:
    virtual ~instance_geometry() {}
    virtual matrix get_world_matrix() const = 0;
    virtual cxform get_world_cxform() const = 0;
    // The pixel scale of the instance's parent (1 for a plain character).
    virtual float get_parent_pixel_scale() const = 0;
    virtual unsigned char get_blend_mode() const = 0;
    virtual float get_ratio() const = 0;
};

// Float to the 16-bit coordinates of meshes: truncated toward zero,
// saturated at the ends of the range (NaN gives 0).
short s16_saturate(float f);

struct edge {
    edge() : m_cx(0), m_cy(0), m_ax(0), m_ay(0) {}
    edge(float cx, float cy, float ax, float ay);
    bool is_straight() const { return m_cx == m_ax && m_cy == m_ay; }
    void tesselate_curve() const;

    float m_cx, m_cy;
    float m_ax, m_ay;
};

struct path {
    path();
    path(float ax, float ay, int fill0, int fill1, int line);
    void reset(float ax, float ay, int fill0, int fill1, int line);
    bool is_empty() const { return m_edges.size() == 0; }
    bool point_test(float x, float y) const;
    void tesselate() const;

    int m_fill0;
    int m_fill1;
    int m_line;
    float m_ax, m_ay;
    array<edge> m_edges;
    bool m_new_shape;
};

class mesh {
public:
    mesh() {}
    void set_tri_strip(const point* pts, int count);
    void reserve_triangles(int count);
    void add_triangle(const short coords[6]);
    void display(const base_fill_style& style, float ratio, render_handler::bitmap_blend_mode blend_mode) const;
    void output_cached_data(tu_file* out) const;
    bool input_cached_data(tu_file* in);

    array<short> m_triangle_strip;
    array<short> m_triangle_list;
};

class line_strip {
public:
    line_strip() : m_style(-1) {}
    line_strip(int style, const point* coords, int coord_count);
    void display(const base_line_style& style, float ratio) const;
    int get_style() const { return m_style; }
    void output_cached_data(tu_file* out) const;
    bool input_cached_data(tu_file* in);

    int m_style;
    array<short> m_coords;
};

class mesh_set {
public:
    struct shapeRecord {
        ~shapeRecord();
        array<mesh*> m_meshes;
        array<line_strip*> m_line_strips;
    };
    struct layer {
        ~layer();
        void new_shape();
        array<shapeRecord*> m_shapes;
    };

    mesh_set();
    mesh_set(const tesselate::tesselating_shape* sh, float error_tolerance);
    ~mesh_set();
    mesh_set(const mesh_set&) = delete;
    mesh_set& operator=(const mesh_set&) = delete;

    float get_error_tolerance() const { return m_error_tolerance; }
    // False when the tesselation that made the set ran out of its
    // caller's time: the set holds part of the shape, to be neither drawn
    // nor kept.
    bool complete() const { return m_complete; }
    void display(const matrix& m, const cxform& cx, const array<fill_style>& fills, const array<line_style>& lines,
                 render_handler::bitmap_blend_mode blend_mode) const;
    void new_layer();
    // Appends a record to the last layer (a layer first when there is none).
    void new_layer_record();
    // False (logged) for a style the mesh cannot hold; the output of that
    // style is dropped.
    bool expand_styles_to_include(int style);
    void set_tri_strip(int style, const point* pts, int count);
    mesh* get_mutable_mesh(int style);
    void add_line_strip(int style, const point* coords, int coord_count);

    void output_cached_data(tu_file* out) const;
    // records_per_layer: how many records each layer holds (the shape
    // knows it from its style groups; the file does not say).
    bool input_cached_data(tu_file* in, int records_per_layer);

    int get_layer_count() const { return m_layers.size(); }
    const layer& get_layer(int i) const { return m_layers[i]; }

private:
    float m_error_tolerance;
    bool m_complete = true;
    array<layer> m_layers;
};

class tri_stripper {
public:
    tri_stripper() : m_last_strip_used(-1) {}
    void add_trapezoid(const point& l0, const point& r0, const point& l1, const point& r1);
    void flush(mesh_set* set, int style) const;

    array<array<point> > m_strips;
    int m_last_strip_used;
};

void set_curve_max_pixel_error(float pixel_error);
float get_curve_max_pixel_error();

class shape_character_def : public character_def, public tesselate::tesselating_shape {
public:
    explicit shape_character_def(player* p);
    shape_character_def(player* p, bitmap_character_def* bitmap);
    ~shape_character_def() override;

    bool read(stream* in, int tag_type, bool with_style, movie_definition_sub* m);
    void display(character* inst) override;
    void display(const matrix& mat, const cxform& cx, float pixel_scale, const array<fill_style>& fills,
                 const array<line_style>& lines, render_handler::bitmap_blend_mode blend_mode) const;
    bool point_test_local(float x, float y) override;
    void get_bound(rect* r) override { *r = m_bound; }
    void set_bound(const rect& r) { m_bound = r; }
    const rect& get_bound_local() const { return m_bound; }
    void compute_bound(rect* r) const;

    void tesselate(float error_tolerance, tesselate::trapezoid_accepter* accepter) const override;
    void tesselate_new(float error_tolerance, tesselate_new::mesh_accepter* accepter) const override;

    const array<fill_style>& get_fill_styles() const { return m_fill_styles; }
    const array<line_style>& get_line_styles() const { return m_line_styles; }
    const array<path>& get_paths() const { return m_paths; }
    shape_character_def& operator=(const shape_character_def& o);

    void output_cached_data(tu_file* out, const cache_options& options) override;
    void input_cached_data(tu_file* in) override;
    void sort_and_clean_meshes() const;
    void flush_cache();
    int get_cached_mesh_count() const { return m_cached_meshes.size(); }
    const mesh_set* get_cached_mesh(int i) const { return m_cached_meshes[i]; }

    // The renderer's blend mode for a SWF blend-mode number.
    static render_handler::bitmap_blend_mode renderer_blend_mode(unsigned char swf_blend_mode);

    array<fill_style> m_fill_styles;
    array<line_style> m_line_styles;
    array<path> m_paths;
    rect m_bound;
    rect m_edge_bound;
    bool m_uses_nonscaling_strokes;
    bool m_uses_scaling_strokes;

protected:
    mutable array<mesh_set*> m_cached_meshes;
};

// The fill and line style arrays of a shape record; false when a record
// is not accepted or the arrays run past the tag.
bool read_fill_styles(array<fill_style>* styles, stream* in, int tag_type, movie_definition_sub* m);
bool read_line_styles(array<line_style>* styles, stream* in, int tag_type, movie_definition_sub* m);

// Whether the stream has read past the end of the open tag.
bool past_tag_end(stream* in);

// The tag loaders of the shape tags (2, 22, 32, 83).
void define_shape_loader(stream* in, int tag_type, movie_definition_sub* m);

}  // namespace swfplayer

#endif
