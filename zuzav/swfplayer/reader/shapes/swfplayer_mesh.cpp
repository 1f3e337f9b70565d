// Mesh sets: a shape tesselated for one curve tolerance, its trapezoids
// joined into one triangle strip per fill style and record, its
// polylines kept as line strips, all in 16-bit twips.
#include <map>

#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "reader/shapes/swfplayer_shape.h"

namespace swfplayer {

namespace {

// Meshes sit in an array indexed by style, so a style number sets how long that array grows; this
// bounds it, both for drawn shapes and for slot counts read from a cache.
const int kMeshStyleLimit = 10000;
const int kLineStripStyleLimit = 1000;
// Cache records larger than this are taken as damage, not as data.
const unsigned int kCachedCoordLimit = 1u << 24;
const unsigned int kCachedCountLimit = 1u << 20;

// Points become interleaved x and y values: point 3 lands in elements 6 and 7.
void store_points(array<short>* out, const point* pts, int count) {
    out->resize(count * 2);
    for (int i = 0; i < count; i++) {
        (*out)[i * 2] = s16_saturate(pts[i].m_x);
        (*out)[i * 2 + 1] = s16_saturate(pts[i].m_y);
    }
}

// The count written is of coordinates, not points: 5 points give a count of 10 and then ten 16-bit
// values. read_coord_array relies on this layout.
void write_coord_array(tu_file* out, const array<short>& pts) {
    out->write_le32(static_cast<unsigned int>(pts.size()));
    for (int i = 0; i < pts.size(); i++) out->write_le16(static_cast<unsigned short>(pts[i]));
}

bool read_coord_array(tu_file* in, array<short>* pts) {
    const unsigned int n = in->read_le32();
    // Checked before the resize, so a damaged count cannot ask for a huge array.
    if (n > kCachedCoordLimit || in->get_error() != tu_file::TU_FILE_NO_ERROR) return false;
    pts->resize(static_cast<int>(n));
    for (unsigned int i = 0; i < n; i++) {
        (*pts)[static_cast<int>(i)] = static_cast<short>(in->read_le16());
        // Reaching the end of the file at the last value is no failure here, since the array may
        // be the last thing in it.
        if (in->get_eof() && i + 1 < n) return false;
    }
    return in->get_error() == tu_file::TU_FILE_NO_ERROR;
}

void log_style_dropped(const char* what, int style) {
    // One counter serves both fills and lines of all mesh sets, so at most eight such lines are
    // logged in the life of the process.
    static int s_logged = 0;
    if (s_logged < 8) {
        s_logged++;
        log_error("mesh_set: %s of style %d is beyond what a mesh holds; it is not drawn\n", what, style);
    }
}

}  // namespace

// mesh

void mesh::set_tri_strip(const point* pts, int count) { store_points(&m_triangle_strip, pts, count); }

// The count is the total wanted, not an addition to what is there; each triangle takes six values,
// three points of x and y.
void mesh::reserve_triangles(int count) {
    if (count * 6 > m_triangle_list.size()) m_triangle_list.reserve(count * 6);
}

void mesh::add_triangle(const short coords[6]) { m_triangle_list.append(coords, 6); }

// A mesh may hold a strip, a list, both or neither. The style is applied again before each draw
// and not at all for an empty part.
void mesh::display(const base_fill_style& style, float ratio, render_handler::bitmap_blend_mode blend_mode) const {
    if (m_triangle_strip.size() > 0) {
        style.apply(0, ratio, blend_mode);
        render::draw_mesh_strip(m_triangle_strip.data(), m_triangle_strip.size() / 2);
    }
    if (m_triangle_list.size() > 0) {
        style.apply(0, ratio, blend_mode);
        render::draw_triangle_list(m_triangle_list.data(), m_triangle_list.size() / 2);
    }
}

void mesh::output_cached_data(tu_file* out) const {
    write_coord_array(out, m_triangle_strip);
    write_coord_array(out, m_triangle_list);
}

// Strip first, then list, as output_cached_data writes them. When the strip fails the list is not
// tried, as the position in the file can no longer be relied on.
bool mesh::input_cached_data(tu_file* in) {
    return read_coord_array(in, &m_triangle_strip) && read_coord_array(in, &m_triangle_list);
}

// line_strip

line_strip::line_strip(int style, const point* coords, int coord_count) : m_style(style) {
    TU_ASSERT(style >= 0);
    TU_ASSERT(coords);
    TU_ASSERT(coord_count > 1);
    store_points(&m_coords, coords, coord_count);
}

void line_strip::display(const base_line_style& style, float ratio) const {
    TU_ASSERT(m_coords.size() > 1);
    // The array holds x and y in turn, so an odd length would mean half a point.
    TU_ASSERT((m_coords.size() & 1) == 0);
    style.apply(ratio);
    render::draw_line_strip(m_coords.data(), m_coords.size() / 2);
}

void line_strip::output_cached_data(tu_file* out) const {
    out->write_le32(static_cast<unsigned int>(m_style));
    write_coord_array(out, m_coords);
}

// Values from a file are refused by the result rather than asserted, so a strip accepted here
// meets the asserts in display. The upper limit of the style is left to mesh_set::display, which
// knows the line styles.
bool line_strip::input_cached_data(tu_file* in) {
    m_style = static_cast<int>(in->read_le32());
    if (!read_coord_array(in, &m_coords)) return false;
    return m_style >= 0 && m_coords.size() > 1 && (m_coords.size() & 1) == 0;
}

// tri_stripper

void tri_stripper::add_trapezoid(const point& l0, const point& r0, const point& l1, const point& r1) {
    // With m_last_strip_used at -1 the first search loop below covers all strips and the second
    // none.
    TU_ASSERT(m_last_strip_used >= -1 && m_last_strip_used < m_strips.size());
    // When the first edge is a single point there is no edge to share with an earlier strip, so
    // the trapezoid starts a new one.
    if (!l0.bitwise_equal(r0)) {
        auto matches = [&](int i) {
            // A strip can be continued only if its last two points are exactly this trapezoid's
            // first edge, left then right; there is no tolerance.
            const array<point>& str = m_strips[i];
            TU_ASSERT(str.size() >= 3);
            return str[str.size() - 2].bitwise_equal(l0) && str[str.size() - 1].bitwise_equal(r0);
        };
        // The search is as long as the strips are many: each strip looked
        // at is a piece of the tesselation's work.
        int found = -1;
        // The search starts after the strip used last and wraps round: with five strips and strip
        // 2 used last, the order is 3, 4, 0, 1, 2.
        for (int i = m_last_strip_used + 1; i < m_strips.size() && found < 0; i++) {
            // Running out of time leaves this trapezoid out of the strips. collect_traps does not
            // flush a record once the work counts as cut.
            if (tesselate::piece_out_of_time()) return;
            if (matches(i)) found = i;
        }
        for (int i = 0; i <= m_last_strip_used && found < 0; i++) {
            if (tesselate::piece_out_of_time()) return;
            if (matches(i)) found = i;
        }
        if (found >= 0) {
            // The shared edge is already in the strip, so two more points add the trapezoid's two
            // triangles.
            m_strips[found].push_back(l1);
            m_strips[found].push_back(r1);
            m_last_strip_used = found;
            return;
        }
    }
    // The reference below is taken after the resize, which may move the strips. Four points make
    // the first two triangles.
    m_strips.resize(m_strips.size() + 1);
    array<point>& str = m_strips.back();
    str.push_back(l0);
    str.push_back(r0);
    str.push_back(l1);
    str.push_back(r1);
}

namespace {

// Compares by value, unlike bitwise_equal, so 0 and -0 count as the same coordinate.
bool same(const point& a, const point& b) { return a.m_x == b.m_x && a.m_y == b.m_y; }

}  // namespace

// Joins the strips of one style into a single strip, picking for each the join that needs the
// fewest extra points. It works on a copy, and the strips themselves stay as they are.
void tri_stripper::flush(mesh_set* set, int style) const {
    if (m_strips.size() == 0) return;
    array<point> big_strip = m_strips[0];
    array<point>& big = big_strip;
    TU_ASSERT(big_strip.size() >= 3);
    for (int i = 1; i < m_strips.size(); i++) {
        const array<point>& s = m_strips[i];
        TU_ASSERT(s.size() >= 3);
        // Copied rather than referenced, because the push_back calls below may move the array.
        const point a = big[big.size() - 1];
        const point b = big[big.size() - 2];
        if (same(a, s[1]) && same(b, s[0])) {
            // The strip begins with the edge the big one ends on: after P, Q a strip P, Q, R, S
            // adds just R, S.
            for (int k = 2; k < s.size(); k++) big.push_back(s[k]);
        } else if (same(a, s[0]) && same(b, s[1])) {
            // The same edge reversed: after P, Q comes a strip Q, P, R, S. Repeating P makes the
            // end read Q, P, at the price of one triangle without area, and then R, S follow.
            big.push_back(b);
            for (int k = 2; k < s.size(); k++) big.push_back(s[k]);
        } else {
            // No shared edge: after P, Q a strip R, S, T, U is joined as P, Q, Q, R, R, S, T, U.
            // The triangles that span the gap each repeat a point, so they have no area and draw
            // nothing.
            big.push_back(a);
            big.push_back(s[0]);
            for (int k = 0; k < s.size(); k++) big.push_back(s[k]);
        }
    }
    // This replaces the style's strip in the current record, so a style must be flushed once per
    // record with all its strips joined.
    set->set_tri_strip(style, big.data(), big.size());
}

// mesh_set

mesh_set::shapeRecord::~shapeRecord() {
    // The record owns its meshes and line strips. Slots of unused styles are null, which delete
    // accepts.
    for (int i = 0; i < m_meshes.size(); i++) delete m_meshes[i];
    for (int i = 0; i < m_line_strips.size(); i++) delete m_line_strips[i];
}

mesh_set::layer::~layer() {
    for (int i = 0; i < m_shapes.size(); i++) delete m_shapes[i];
}

void mesh_set::layer::new_shape() { m_shapes.push_back(new shapeRecord); }

// A tolerance of 0 marks a set that holds nothing to draw yet: display returns at once until
// input_cached_data reads a positive one.
mesh_set::mesh_set() : m_error_tolerance(0) {}

namespace {

// Collects the tesselator's output into a mesh set: one stripper per
// fill style of the current record.
class collect_traps : public tesselate::trapezoid_accepter {
public:
    // Starting with m_new_layer true lets the first output open the layer, so a shape without
    // output adds none.
    explicit collect_traps(mesh_set* set) : m_set(set), m_new_layer(true) {}
    ~collect_traps() override {
        // Strippers are left here only when the tesselation stops without ending its record; their
        // strips are then discarded.
        for (auto& s : m_strippers) delete s.second;
    }

    void accept_trapezoid(int style, const tesselate::trapezoid& tr) override {
        // A reference into the map, so the stripper created on the next line is stored under its
        // style.
        tri_stripper*& s = m_strippers[style];
        if (s == nullptr) s = new tri_stripper;
        s->add_trapezoid(point(tr.m_lx0, tr.m_y0), point(tr.m_rx0, tr.m_y0), point(tr.m_lx1, tr.m_y1),
                         point(tr.m_rx1, tr.m_y1));
    }
    void accept_line_strip(int style, const point* coords, int coord_count) override {
        // Lines bypass the strippers and go straight into the set, so they too may be the first
        // output of a layer.
        if (m_new_layer) {
            m_set->new_layer();
            m_new_layer = false;
        }
        m_set->add_line_strip(style, coords, coord_count);
    }
    void end_shapeRecorder() override {
        for (auto& s : m_strippers) {
            // After a cut the strips may lack trapezoids, so they are not written, but the
            // strippers are still freed. Styles are flushed in ascending order.
            if (!tesselate::work_cut()) s.second->flush(m_set, s.first);
            delete s.second;
        }
        m_strippers.clear();
    }
    void begin_shapeRecorder() override {
        // Records that follow each other within a shape share one layer; the flag is cleared as
        // soon as that layer exists.
        if (m_new_layer) {
            m_set->new_layer();
            m_new_layer = false;
        }
        m_set->new_layer_record();
    }
    virtual void end_shape() { m_new_layer = true; }

private:
    mesh_set* m_set;
    bool m_new_layer;
    std::map<int, tri_stripper*> m_strippers;
};

}  // namespace

mesh_set::mesh_set(const tesselate::tesselating_shape* sh, float error_tolerance)
    : m_error_tolerance(error_tolerance) {
    collect_traps collector(this);
    tesselate::start_work();
    sh->tesselate(error_tolerance, &collector);
    // Read after the tesselation has returned. When it is false, the set may lack fills of the
    // record that was cut.
    m_complete = !tesselate::work_cut();
}

mesh_set::~mesh_set() = default;

void mesh_set::new_layer() { m_layers.resize(m_layers.size() + 1); }

void mesh_set::new_layer_record() {
    if (m_layers.size() == 0) new_layer();
    m_layers.back().new_shape();
}

// After a true result the current record, the last one of the last layer, is sure to have a mesh
// for this style. A missing layer or record is created on the way.
bool mesh_set::expand_styles_to_include(int style) {
    // "style < 10000": past it the fill is dropped, not asserted.
    if (style < 0 || style >= kMeshStyleLimit) {
        log_style_dropped("the fill", style);
        return false;
    }
    if (m_layers.size() == 0) new_layer();
    if (m_layers.back().m_shapes.size() == 0) m_layers.back().new_shape();
    shapeRecord* rec = m_layers.back().m_shapes.back();
    // With 2 slots and style 5 the array grows to 6; slots 2 to 4 stay null and only slot 5 gets a
    // mesh.
    if (rec->m_meshes.size() <= style) {
        const int old = rec->m_meshes.size();
        rec->m_meshes.resize(style + 1);
        for (int i = old; i <= style; i++) rec->m_meshes[i] = nullptr;
    }
    if (rec->m_meshes[style] == nullptr) rec->m_meshes[style] = new mesh;
    return true;
}

void mesh_set::set_tri_strip(int style, const point* pts, int count) {
    if (!expand_styles_to_include(style)) return;
    m_layers.back().m_shapes.back()->m_meshes[style]->set_tri_strip(pts, count);
}

// Null for a style out of range, so the result must be checked. The record keeps ownership of the
// mesh.
mesh* mesh_set::get_mutable_mesh(int style) {
    if (!expand_styles_to_include(style)) return nullptr;
    return m_layers.back().m_shapes.back()->m_meshes[style];
}

void mesh_set::add_line_strip(int style, const point* coords, int coord_count) {
    TU_ASSERT(coords);
    TU_ASSERT(coord_count > 1);
    // "style < 1000": past it the line is dropped, not asserted.
    if (style < 0 || style >= kLineStripStyleLimit) {
        log_style_dropped("a line", style);
        return;
    }
    if (m_layers.size() == 0) new_layer();
    if (m_layers.back().m_shapes.size() == 0) m_layers.back().new_shape();
    // The record owns the new strip and deletes it with itself.
    m_layers.back().m_shapes.back()->m_line_strips.push_back(new line_strip(style, coords, coord_count));
}

void mesh_set::display(const matrix& m, const cxform& cx, const array<fill_style>& fills,
                       const array<line_style>& lines, render_handler::bitmap_blend_mode blend_mode) const {
    // Written as a negation so that a tolerance that is not a number is turned away along with 0.
    if (!(m_error_tolerance > 0)) return;
    render::set_matrix(m);
    render::set_cxform(cx);
    // Layers are drawn in the order they were added, and within a record the fills come before the
    // lines, so outlines lie on top of their own fills.
    for (int l = 0; l < m_layers.size(); l++) {
        const layer& lay = m_layers[l];
        for (int r = 0; r < lay.m_shapes.size(); r++) {
            const shapeRecord* rec = lay.m_shapes[r];
            // Styles the arrays do not hold (a cache file's damage) are skipped.
            for (int k = 0; k < rec->m_meshes.size(); k++)
                if (rec->m_meshes[k] && k < fills.size()) rec->m_meshes[k]->display(fills[k], 1.0f, blend_mode);
            for (int k = 0; k < rec->m_line_strips.size(); k++) {
                const line_strip* ls = rec->m_line_strips[k];
                // Only the upper limit needs a test here: add_line_strip and
                // line_strip::input_cached_data both refuse negative styles.
                if (ls->get_style() < lines.size()) ls->display(lines[ls->get_style()], 1.0f);
            }
        }
    }
}

void mesh_set::output_cached_data(tu_file* out) const {
    out->write_float32(m_error_tolerance);
    // The number of layers is stored but not the number of records in each, so the reader has to
    // be given that number.
    out->write_le32(static_cast<unsigned int>(m_layers.size()));
    for (int l = 0; l < m_layers.size(); l++) {
        const layer& lay = m_layers[l];
        for (int r = 0; r < lay.m_shapes.size(); r++) {
            const shapeRecord* rec = lay.m_shapes[r];
            out->write_le32(static_cast<unsigned int>(rec->m_meshes.size()));
            for (int k = 0; k < rec->m_meshes.size(); k++) {
                if (rec->m_meshes[k]) {
                    // A marker byte stands before each slot, 1 for a mesh that follows and 0 for
                    // an unused style, so slots keep their style numbers when read back.
                    out->write_byte(1);
                    rec->m_meshes[k]->output_cached_data(out);
                } else {
                    out->write_byte(0);
                }
            }
            out->write_le32(static_cast<unsigned int>(rec->m_line_strips.size()));
            for (int k = 0; k < rec->m_line_strips.size(); k++) rec->m_line_strips[k]->output_cached_data(out);
        }
    }
}

// records_per_layer must match what each layer held when written, or the reads fall out of step
// with the data. A false result can leave layers already added, so the set is not to be drawn
// then.
bool mesh_set::input_cached_data(tu_file* in, int records_per_layer) {
    m_error_tolerance = in->read_float32();
    const unsigned int layers = in->read_le32();
    // The layer count is tested before the loop, so a damaged one cannot make it run for billions
    // of rounds.
    if (!(m_error_tolerance > 0) || layers > kCachedCountLimit) return false;
    for (unsigned int l = 0; l < layers; l++) {
        new_layer();
        for (int r = 0; r < records_per_layer; r++) {
            m_layers.back().new_shape();
            shapeRecord* rec = m_layers.back().m_shapes.back();
            const unsigned int slots = in->read_le32();
            if (slots > static_cast<unsigned int>(kMeshStyleLimit) || in->get_eof()) return false;
            rec->m_meshes.resize(static_cast<int>(slots));
            for (unsigned int k = 0; k < slots; k++) {
                rec->m_meshes[static_cast<int>(k)] = nullptr;
                const int present = in->read_byte();
                if (present == 1) {
                    mesh* m = new mesh;
                    // Attached before its data is read, so the record already owns the mesh if the
                    // read fails.
                    rec->m_meshes[static_cast<int>(k)] = m;
                    if (!m->input_cached_data(in)) return false;
                } else if (present != 0) {
                    return false;
                }
            }
            const unsigned int strips = in->read_le32();
            if (strips > kCachedCountLimit || in->get_error() != tu_file::TU_FILE_NO_ERROR) return false;
            for (unsigned int k = 0; k < strips; k++) {
                line_strip* ls = new line_strip;
                // Owned by the record from here, as with the meshes above, whatever the read
                // returns.
                rec->m_line_strips.push_back(ls);
                if (!ls->input_cached_data(in)) return false;
            }
        }
    }
    return in->get_error() == tu_file::TU_FILE_NO_ERROR;
}

}  // namespace swfplayer
