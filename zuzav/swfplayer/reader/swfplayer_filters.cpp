/*
 * Steps over a filter list by working out byte lengths instead of decoding the filters.
 * read_filter_list reads the count and then, for each filter, its id and the size bytes its length
 * depends on, and skips the rest. Reads and moves are checked against the end of the open tag
 * first, so a false answer leaves the position inside the tag, but not at the field behind the
 * list.
 */
#include "reader/swfplayer_filters.h"

#include "base/swfplayer_log.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

namespace {

// Indexed by filter id, 0 to 7; other ids return before the table is used.
const char* const k_filter_names[8] = {
    "  filter = DropShadowFilter\n", "  filter = BlurFilter\n",         "  filter = GlowFilter\n",
    "  filter = BevelFilter\n",      "  filter = GradientGlowFilter\n", "  filter = ConvolutionFilter\n",
    "  filter = ColorMatrixFilter\n", "  filter = GradientBevelFilter\n",
};

// Moves over n bytes of the tag; false when they are not all there.
bool skip(stream* in, long long n) {
    const int pos = in->get_position();
    if (!in->has_open_tag() || n < 0 || pos + n > in->get_tag_end_position()) return false;
    in->set_position(static_cast<int>(pos + n));
    return true;
}

// Whether n more bytes of the open tag are left to read.
bool tag_has_bytes_left(stream* in, int n) { return in->has_open_tag() && in->get_position() + n <= in->get_tag_end_position(); }

}  // namespace

bool read_filter_list(stream* in) {
    if (!tag_has_bytes_left(in, 1)) {
        log_error("read_filter_list: the filter list runs past its tag\n");
        return false;
    }
    const int count = in->read_u8();
    for (int i = 0; i < count; i++) {
        if (!tag_has_bytes_left(in, 1)) {
            log_error("read_filter_list: the filter list runs past its tag\n");
            return false;
        }
        const int id = in->read_u8();
        long long bytes = 0;
        switch (id) {
            case 0: bytes = 23; break;
            case 1: bytes = 9; break;
            case 2: bytes = 15; break;
            case 3: bytes = 27; break;
            case 4:
            case 7: {
                if (!tag_has_bytes_left(in, 1)) return false;
                const int n = in->read_u8();
                // Five bytes for each entry and 19 fixed ones: n = 2 gives 29.
                bytes = 5LL * n + 19;  // the count byte is read
                break;
            }
            case 5: {
                if (!tag_has_bytes_left(in, 2)) return false;
                const int w = in->read_u8();
                const int h = in->read_u8();
                // A 3 by 3 matrix gives 13 + 36 = 49 bytes, the largest, 255 by 255, 260113.
                bytes = 13 + 4LL * w * h;  // the two size bytes are read
                break;
            }
            case 6: bytes = 80; break;
            default:
                log_error("read_filter_list: unknown filter id %d; the rest of the tag is skipped\n", id);
                return false;
        }
        if (!skip(in, bytes)) {
            log_error("read_filter_list: the filter list runs past its tag\n");
            return false;
        }
        if (get_verbose_parse()) log_msg("%s", k_filter_names[id]);
    }
    return true;
}

}  // namespace swfplayer
