// The reader's parts one by one: records, filter lists, the render
// facade, ActionScript 3 blocks, the cache file, sprite labels, bitmap
// reloading and the scrambling key's setting.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../swf_test_support.h"
#include "base/image.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "reader/swfplayer_bitmaps.h"
#include "reader/swfplayer_filters.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_reader_limits.h"
#include "reader/swfplayer_render.h"
#include "reader/swfplayer_render_recording.h"
#include "reader/swfplayer_sprite_def.h"
#include "reader/swfplayer_types.h"
#include "reader_test_support.h"
#include "script/swfplayer_abc.h"
#include "script/swfplayer_disasm.h"
#include "script/swfplayer_stream.h"

using namespace swfplayer;

namespace {

using readertest::bytes;
using readertest::tag_stream;

// The input bytes are packed by hand, high bit first, so that each block pins down one field
// width, sign or default. Where a marker byte follows the record, reading it back shows that the
// record ended on a byte boundary.
TEST(ReaderRecords, BitRecordsReadTheirFields) {
    {
        tag_stream t(bytes({0x00, 0xAA}));  // RECT with nbits 0
        rect r;
        r.read(&t.in);
        EXPECT_EQ(0, r.x_max);
        EXPECT_EQ(0xAA, t.in.read_u8());  // the rest of the first byte is dropped
    }
    {
        tag_stream t(bytes({0x00, 0x55}));  // MATRIX without scale, rotation or translation
        matrix m;
        // A translation is put in beforehand, so the 0 expected below proves that read() resets
        // the fields the record leaves out instead of keeping old values.
        m.m[0][2] = 7;
        m.read(&t.in);
        EXPECT_EQ(1.0f, m.m[0][0]);
        EXPECT_EQ(0.0f, m.m[0][2]);
        EXPECT_EQ(0x55, t.in.read_u8());
    }
    {
        // has-scale, nbits 18: 0x10000 and 0x8000.
        tag_stream t(bytes({0xC9, 0x00, 0x00, 0x20, 0x00, 0x00}));
        // 0xC9 is 1 10010 01: the scale flag, a width of 18, and the first two bits of the x
        // scale. With sixteen zero bits after them they make 0x10000, which is 1.0 in 16.16 fixed
        // point; the next 18 bits make 0x8000, or 0.5.
        matrix m;
        m.read(&t.in);
        EXPECT_EQ(1.0f, m.m[0][0]);
        EXPECT_EQ(0.5f, m.m[1][1]);
    }
    {
        // The same first value in 17 bits reads as negative.
        tag_stream t(bytes({0xC6, 0x00, 0x00, 0x80, 0x00, 0x00}));
        // 0xC6 is 1 10001 10, a width of 17, so the 1 that leads the x scale is now the sign bit
        // and 0x10000 becomes -65536, or -1.0. The y scale has a leading zero and stays 0.5.
        matrix m;
        m.read(&t.in);
        EXPECT_EQ(-1.0f, m.m[0][0]);
        EXPECT_EQ(0.5f, m.m[1][1]);
    }
    {
        // Four 32-bit values, low byte first, in the order x_min, x_max, y_min, y_max. 00 40 01 00
        // is 0x14000, or 81920, and 00 F0 00 00 is 61440; neither fits a signed 16-bit field, so a
        // narrower read would show here.
        tag_stream t(bytes({0, 0, 0, 0, 0, 0x40, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0, 0}));
        rect r;
        r.read2(&t.in);
        EXPECT_EQ(81920.0f, r.x_max);
        EXPECT_EQ(61440.0f, r.y_max);
    }
    {
        // CXFORM: has-mult, nbits 10, red multiplier 256 -> 1.0, the others 0.
        tag_stream t(bytes({0x69, 0x00, 0x00, 0x00, 0x00}));
        // 0x69 is 0 1 1010 01: no add terms, multipliers present, a width of 10, then the first
        // two bits of red. Red is 0100000000, or 256, and 256 / 256 gives 1.0.
        cxform c;
        c.read_rgb(&t.in);
        EXPECT_EQ(1.0f, c.m[0][0]);
        EXPECT_EQ(0.0f, c.m[1][0]);
        EXPECT_EQ(1.0f, c.m[3][0]);  // no alpha in the RGB form
    }
}

TEST(ReaderRecords, ArithmeticEdges) {
    cxform c;
    c.m[0][0] = 2;
    c.m[0][1] = -10;
    // 200 * 2 - 10 is 390 and is held at 255; 3 * 2 - 10 is -4 and is held at 0. Without the clamp
    // both would wrap when stored in a byte.
    EXPECT_EQ(255, c.transform(rgba(200, 0, 0, 255)).r);
    EXPECT_EQ(0, c.transform(rgba(3, 0, 0, 255)).r);
    // 16711935 is 0xFF00FF, so a colour given as a number is split into red, green and blue from
    // the high byte down.
    const rgba magenta(16711935.0);
    EXPECT_EQ(255, magenta.r);
    EXPECT_EQ(0, magenta.g);
    EXPECT_EQ(255, magenta.b);
    rgba mid;
    mid.set_lerp(rgba(0, 0, 0, 0), rgba(255, 255, 255, 255), 0.5f);
    // Halfway is 127.5, and the expected 128 shows that the blend rounds instead of cutting off
    // the fraction.
    EXPECT_EQ(128, mid.r);
    // Infinity and NaN both become 0 on assignment, which keeps them from spreading through later
    // arithmetic.
    tu_float f = std::numeric_limits<float>::infinity();
    EXPECT_EQ(0.0f, float(f));
    f = std::nanf("");
    EXPECT_EQ(0.0f, float(f));
    matrix singular;
    // A zero x scale makes the determinant 0, so there is no true inverse. set_inverse then gives
    // unit scale with the translation negated, (30, -40) becoming (-30, 40), rather than dividing
    // by zero.
    singular.m[0][0] = 0;
    singular.m[0][2] = 30;
    singular.m[1][2] = -40;
    matrix inv;
    inv.set_inverse(singular);
    EXPECT_EQ(1.0f, inv.m[0][0]);
    EXPECT_EQ(-30.0f, inv.m[0][2]);
    EXPECT_EQ(40.0f, inv.m[1][2]);
    // A mirrored matrix reports the flip through its x scale. A matrix flipped in y alone still
    // has a y scale of 1, so code that needs that flip can't learn it from get_y_scale().
    matrix mirror;
    mirror.m[0][0] = -1;
    EXPECT_EQ(-1.0f, mirror.get_x_scale());
    matrix flipped;
    flipped.m[1][1] = -1;
    EXPECT_EQ(1.0f, flipped.get_y_scale());
}

// Filters in a list follow one another with no length field of their own, so one byte too many or
// too few would misplace whatever comes next. Every row therefore checks the position reached as
// well as the result.
TEST(ReaderFilters, EachFilterConsumesItsLength) {
    struct row {
        std::string list;
        int consumed;
        bool ok;
    };
    const std::string blur = bytes({1}) + std::string(9, '\0');
    const std::string matrix20 = bytes({6}) + std::string(80, '\0');
    // These thirty zeros are one more than a two-colour gradient filter needs. With its count byte
    // the list is 33 bytes long and 32 are expected to be read, so the reader has to stop by the
    // filter's layout and not at the end of the tag.
    const std::string glow2 = bytes({4, 2}) + std::string(10 + 2 + 18, '\0');
    const std::string bevel2 = bytes({7, 2}) + std::string(10 + 2 + 18, '\0');
    // A 3 x 3 convolution: id and two sizes, 8 bytes, nine 4-byte matrix cells, then 5 bytes. That
    // is 52, and the list's count byte makes 53.
    const std::string conv33 = bytes({5, 3, 3}) + std::string(8 + 36 + 5, '\0');
    const std::vector<row> rows = {
        {bytes({0}), 1, true},
        {bytes({1}) + blur, 11, true},
        {bytes({1}) + matrix20, 82, true},
        {bytes({1}) + glow2, 32, true},
        {bytes({1}) + bevel2, 32, true},
        {bytes({1}) + conv33, 53, true},
        {bytes({2}) + blur + matrix20, 92, true},
        {bytes({1, 9}) + std::string(20, '\0'), 2, false},   // unknown id: no length known
        {bytes({1, 6}) + std::string(10, '\0'), 2, false},   // runs past the tag
    };
    for (const row& r : rows) {
        tag_stream t(r.list + std::string(r.ok ? 0 : 0, '\0'));
        EXPECT_EQ(r.ok, read_filter_list(&t.in)) << swftest::hex(r.list.substr(0, 3));
        EXPECT_EQ(r.consumed, t.consumed()) << swftest::hex(r.list.substr(0, 3));
    }
}

TEST(ReaderRender, WithoutHandlerBitmapsArePlaceholders) {
    // The handler is global, so this test relies on the tests that install one having set it back
    // to null.
    ASSERT_EQ(nullptr, get_render_handler());
    swftest::log_capture log;
    image::rgb* im = image::create_rgb(4, 4);
    gc_ptr<bitmap_info> bi = render::create_bitmap_info_rgb(im);
    delete im;
    EXPECT_EQ(0, bi->get_width());
    EXPECT_EQ(0, bi->get_height());
    EXPECT_EQ(nullptr, bi->get_data());
    EXPECT_EQ(0, bi->get_bpp());
    EXPECT_EQ(-1, bi->get_file_pos());
    EXPECT_EQ(-1, bi->get_tag_type());
    EXPECT_FALSE(bi->need_reload());
    EXPECT_TRUE(render::is_visible(rect()));
    EXPECT_FALSE(render::test_stencil_buffer(rect(), 1));
    // Clears what the earlier calls may have logged, so that the single line expected below can be
    // put down to begin_display; end_display must add nothing.
    log.clear();
    render::begin_display(nullptr, rgba(), 0, 0, 1, 1, 0, 1, 0, 1);
    render::end_display();
    ASSERT_EQ(1u, log.lines().size());
    EXPECT_TRUE(log.lines()[0].error);
    EXPECT_EQ("begin_display called, but no render_handler was registered by the app!\n", log.lines()[0].text);

    rect bound;
    bound.x_min = 1;
    bound.x_max = 2;
    bound.y_min = 3;
    bound.y_max = 4;
    // The mask bound is kept by the facade itself, so it can be set and read back with no handler
    // installed.
    render::set_mask_bound(bound);
    EXPECT_EQ(2.0f, render::get_mask_bound()->x_max);
    EXPECT_EQ(3.0f, render::get_mask_bound()->y_min);
}

TEST(ReaderRender, FacadeForwardsToTheInstalledHandler) {
    recording_render_handler handler;
    // The handler lives on this test's stack and is installed by address, so it must be taken out
    // before the test returns.
    set_render_handler(&handler);
    matrix m;
    m.m[0][2] = 20;
    render::set_matrix(m);
    render::fill_style_color(0, rgba(1, 2, 3, 4));
    const short coords[6] = {0, 0, 20, 0, 0, 20};
    render::draw_triangle_list(coords, 3);
    gc_ptr<bitmap_info> bi = render::create_bitmap_info_empty();
    render::draw_bitmap(m, bi.get(), rect(), rect(), rgba());
    set_render_handler(nullptr);
    render::draw_line_strip(coords, 3);  // no handler: nothing recorded
    // The 20 in the first entry is the translation set above. A default rect prints as four zeros,
    // a default colour as opaque white, and the empty bitmap as 0x0.
    const std::vector<std::string> expected = {
        "set_matrix 1 0 20 0 1 0", "fill_style_color 0 1,2,3,4", "draw_triangle_list 3", "create_bitmap_info_empty",
        "draw_bitmap 0x0 coords=0,0,0,0 uv=0,0,0,0 color=255,255,255,255"};
    EXPECT_EQ(expected, handler.m_calls);
}

TEST(ReaderAbc, BlockLookupsFollowTheirRules) {
    readertest::reader_env env;
    gc_ptr<movie_definition> movie = create_movie(env.get(), "abc.swf");
    movie_def_impl* def = cast_to<movie_def_impl>(movie.get());
    ASSERT_NE(nullptr, def);
    abc_def* abc = def->get_abc();
    ASSERT_NE(nullptr, abc);
    EXPECT_EQ(-5, abc->get_integer(1));  // written in five bytes
    EXPECT_NE(nullptr, abc->get_instance_info("Main"));
    // The bare and the qualified class name must reach the same record, not two equal ones, and
    // the lookup is case-sensitive, as the next line shows.
    EXPECT_EQ(abc->get_instance_info("Main"), abc->get_instance_info("demo.Main"));
    EXPECT_EQ(nullptr, abc->get_instance_info("main"));
    tu_string main_name("Main");
    EXPECT_STREQ("Object", abc->get_super_class(main_name));
    // Goes from class name to constructor and back: the method index found here is what
    // get_class_from_constructor() turns into the name again.
    as_3_function* ctor = abc->get_class_constructor("demo.Main");
    ASSERT_NE(nullptr, ctor);
    EXPECT_STREQ("Main", abc->get_class_from_constructor(ctor->m_method));
    EXPECT_EQ(2, abc->get_script_function("")->m_method);
    EXPECT_EQ(2, abc->get_script_function("Main")->m_method);
    EXPECT_EQ(nullptr, abc->get_script_function("Other"));
    // Bodies come out of method order in the block and still attach right.
    EXPECT_EQ(7, abc->get_method(3)->m_code.size());
    EXPECT_EQ(3, abc->get_method(0)->m_code.size());
    // Out-of-range indices give empty answers, never a read outside.
    EXPECT_STREQ("", abc->get_string(1000));
    EXPECT_STREQ("", abc->get_multiname(-1));
    EXPECT_EQ(nullptr, abc->get_method(99));
}

// A block written by hand: a negative integer constant, a Multiname after
// a QName (it keeps the QName's namespace), a MultinameL (name -1), one
// method and one script.
TEST(ReaderAbc, MultinamesShareTheScratchRecord) {
    // The constant pool counts are one more than the entries written, because entry 0 is implied:
    // 2 integers means one value at index 1, and 4 multinames means indices 1 to 3. A pool with no
    // entries is written as 0. FF FF FF FF 0F carries seven bits a byte and gives 32 set bits, or
    // -1.
    const std::string block = bytes({16, 0, 46, 0,
                                     2, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F,  // integers: -1
                                     0, 0,                              // no uintegers, no doubles
                                     3, 1, 'a', 1, 'b',                 // strings
                                     2, 0x16, 1,                        // namespaces
                                     0,                                 // no namespace sets
                                     4, 0x07, 1, 1, 0x09, 2, 0, 0x1B, 0,  // multinames
                                     1, 0, 0, 0, 0,                     // one method
                                     0, 0,                              // no metadata, no classes
                                     1, 0, 0,                           // one script
                                     0});                               // no bodies
    readertest::reader_env env;
    // This movie is never loaded; it is here to supply the player that read() is given.
    gc_ptr<movie_def_impl> m = TU_GC_NEW(movie_def_impl, (env.get()));
    tag_stream t(block);
    gc_ptr<abc_def> abc = TU_GC_NEW(abc_def, (env.get()));
    ASSERT_TRUE(abc->read(&t.in, m->get_player()));
    EXPECT_EQ(-1, abc->get_integer(1));
    EXPECT_EQ(1, abc->m_multiname[2].m_ns);
    EXPECT_EQ(2, abc->m_multiname[2].m_name);
    EXPECT_EQ(-1, abc->m_multiname[3].m_name);
    EXPECT_EQ(0, abc->m_class.size());
    EXPECT_EQ(0, abc->get_script_function("")->m_method);
}

TEST(ReaderCacheFile, HeaderVersionEndAndSync) {
    readertest::reader_env env;
    gc_ptr<movie_definition> movie = create_movie(env.get(), "video.swf");
    movie_def_impl* def = cast_to<movie_def_impl>(movie.get());
    ASSERT_NE(nullptr, def);
    struct row {
        std::string file;
        std::string message;
    };
    // After the three letters and the version byte comes a list of characters, which FF FF closes.
    // The first row is thus a complete empty cache and logs nothing, while the fourth has no end
    // mark and runs into the end of the file.
    const std::vector<row> rows = {
        {bytes({'g', 's', 'c', 6, 0xFF, 0xFF}), ""},
        {bytes({'g', 's', 'c', 5, 0xFF, 0xFF}), "cached data is version 5, but we require version 6; skipping\n"},
        {bytes({'x', 's', 'c', 6}), "cache file does not have the correct format; skipping\n"},
        {bytes({'g', 's', 'c', 6}), "unexpected eof reading cache file (characters); skipping\n"},
        {bytes({'g', 's', 'c', 6, 1, 0, 77, 0}),
         "sync error in cache file (reading characters)!  Skipping rest of cache data.\n"},
    };
    for (const row& r : rows) {
        // A new capture for every row keeps one row's message from satisfying the next.
        swftest::log_capture log;
        tu_file f(tu_file::memory_buffer, static_cast<int>(r.file.size()), r.file.data());
        def->input_cached_data(&f);
        if (r.message.empty()) {
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_TRUE(log.contains(r.message)) << r.message;
        }
    }
    // What the writer writes, the reader takes back.
    tu_file out(tu_file::memory_buffer);
    def->output_cached_data(&out, cache_options());
    // Writing leaves the position at the end, so without this rewind the reader would find no
    // header.
    out.set_position(0);
    swftest::log_capture log;
    def->input_cached_data(&out);
    EXPECT_TRUE(log.lines().empty());
}

// The log names the label GO while the lookup asks for go, so labels match whatever their case.
// The second use wins: the label was on frame 0 and now answers 1.
TEST(ReaderSprite, ARepeatedLabelMovesToItsLastFrame) {
    readertest::reader_env env;
    swftest::log_capture log;
    gc_ptr<movie_definition> movie = create_movie(env.get(), "sprite-labels.swf");
    movie_def_impl* def = cast_to<movie_def_impl>(movie.get());
    ASSERT_NE(nullptr, def);
    sprite_definition* s = cast_to<sprite_definition>(def->get_character_def(1));
    ASSERT_NE(nullptr, s);
    int frame = -1;
    EXPECT_TRUE(s->get_labeled_frame("go", &frame));
    EXPECT_EQ(1, frame);
    EXPECT_TRUE(log.contains("add_frame_name(1, 'GO') -- frame name already assigned to frame 0; overriding\n"));
    // An empty clip: one frame with one tag, nothing in its dictionary.
    gc_ptr<sprite_definition> empty = TU_GC_NEW(sprite_definition, (env.get(), nullptr));
    EXPECT_EQ(1, empty->get_frame_count());
    EXPECT_EQ(1, empty->get_playlist(0)->size());
    EXPECT_EQ(nullptr, empty->get_character_def(1));
}

TEST(ReaderBitmaps, ReloadReadsTheSamePixelsAgain) {
    readertest::reader_env env;
    recording_render_handler handler;
    // Must be installed before the movie is created, since the casts to recording_bitmap_info
    // below hold only for bitmaps made by this handler.
    set_render_handler(&handler);
    gc_ptr<movie_definition> movie = create_movie(env.get(), "bitmaps.swf");
    movie_def_impl* def = cast_to<movie_def_impl>(movie.get());
    ASSERT_NE(nullptr, def);
    ASSERT_EQ(12, def->get_bitmap_info_count());
    // The pixels are copied, because reload() updates the same bitmap objects in place and a
    // pointer would compare the new pixels with themselves.
    std::vector<std::vector<unsigned char> > before;
    for (int i = 0; i < def->get_bitmap_info_count(); i++)
        before.push_back(static_cast<recording_bitmap_info*>(def->get_bitmap_info(i))->m_pixels);
    def->reload("bitmaps.swf");
    set_render_handler(nullptr);
    for (int i = 0; i < def->get_bitmap_info_count(); i++) {
        recording_bitmap_info* bi = static_cast<recording_bitmap_info*>(def->get_bitmap_info(i));
        // Exactly one update means that no bitmap was skipped and none was loaded twice.
        EXPECT_EQ(1, bi->m_updates) << "bitmap " << i << " tag " << bi->get_tag_type();
        if (bi->get_tag_type() != 99) { EXPECT_EQ(before[i], bi->m_pixels) << "bitmap " << i; }
    }
}

TEST(ReaderSettings, ScrambledMoviesNeedTheKey) {
    readertest::reader_env env;
    // Taken after reader_env has applied the settings file, so it holds the real key. The limits
    // are global and the environment's destructor leaves them alone, which is why the test puts
    // this copy back itself.
    reader_limits limits = get_reader_limits();
    ASSERT_EQ(20u, limits.scramble_key.size());
    set_reader_limits(default_reader_limits());
    swftest::log_capture log;
    EXPECT_EQ(nullptr, create_movie(env.get(), "scrambled.swf").get());
    EXPECT_TRUE(log.contains("swfplayer: the movie is damaged: its tag codes are scrambled and no scrambling key is set; "
                             "it is refused\n"));
    set_reader_limits(limits);
    EXPECT_NE(nullptr, create_movie(env.get(), "scrambled.swf").get());

    // A key that is not 20 capitals is refused and its value not logged.
    log.clear();
    apply_reader_settings([](const char* key) {
        // This value is also 20 characters long, so it passes on length and has to be refused for
        // its characters. Every other setting is answered with an empty string.
        return std::string(key) == k_scramble_key_key ? "lowercase-secret-key" : "";
    });
    EXPECT_TRUE(get_reader_limits().scramble_key.empty());
    EXPECT_FALSE(log.contains("lowercase-secret-key"));
    set_reader_limits(limits);
}

}  // namespace

namespace {

TEST(ReaderDisasm, ListingsFollowTheRecords) {
    swftest::log_capture log;
    // push "a", (int) 5
    const std::string push = bytes({0x96, 0x08, 0x00, 0x00, 'a', 0x00, 0x07, 0x05, 0x00, 0x00, 0x00});
    log_disasm(reinterpret_cast<const unsigned char*>(push.data()), static_cast<int>(push.size()));
    std::string text;
    for (const auto& l : log.lines()) text += l.text;
    EXPECT_EQ(std::string("push_data      ") + "\n\t\t\"a\"\n\t\t(int) 5\n", text);

    // A record that claims more data than there is prints what is there.
    log.clear();
    // The length bytes 40 00 promise 64 bytes and two follow, so the listing must be bounded by
    // the buffer and not by the record.
    const std::string unknown = bytes({0xF0, 0x40, 0x00, 0x01, 0x02});
    log_disasm(reinterpret_cast<const unsigned char*>(unknown.data()), static_cast<int>(unknown.size()));
    text.clear();
    for (const auto& l : log.lines()) text += l.text;
    EXPECT_EQ("<unknown>[0xF0] 0x01 0x02\n", text);

    readertest::reader_env env;
    gc_ptr<movie_definition> movie = create_movie(env.get(), "abc.swf");
    abc_def* abc = cast_to<movie_def_impl>(movie.get())->get_abc();
    // pushbyte 5; jump -10; lookupswitch with two cases; getproperty of a runtime name; a cut operand.
    const std::string code = bytes({0x24, 0x05, 0x10, 0xF6, 0xFF, 0xFF, 0x1B, 0x01, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00,
                                    0x03, 0x00, 0x00, 0x04, 0x00, 0x00, 0x66, 0x7F, 0x10, 0x01});
    membuf buf(code.data(), static_cast<int>(code.size()));
    log.clear();
    log_disasm_avm2(buf, abc);
    text.clear();
    for (const auto& l : log.lines()) text += l.text;
    EXPECT_EQ("\t\tvalue: 5\n\t\toffset: -10\n\t\tdefault offset: 1\n\t\toffset 0: 2\n\t\toffset 1: 3\n"
              "\t\toffset 2: 4\n\t\tmultiname: runtime 127\n",
              text);
    clear_disasm();
}

}  // namespace

namespace {

TEST(ReaderTagLoop, VerboseParsingListsTheBytesOfTagsWithoutLoader) {
    readertest::reader_env env;
    swftest::log_capture log;
    set_verbose_parse(true);
    gc_ptr<movie_definition> movie = create_movie(env.get(), "unknown-tags.swf");
    // The flag is global and a failed ASSERT leaves the test at once, so it is switched off before
    // the first check; otherwise later tests would run verbose.
    set_verbose_parse(false);
    ASSERT_NE(nullptr, movie.get());
    std::string text;
    for (const auto& l : log.lines()) text += l.text;
    // Tag 200 holds 01 02 03; tag 72 eight zero bytes, one short row each.
    EXPECT_NE(std::string::npos, text.find("*** no tag loader for type 200\n01 02 03 \n")) << text;
    EXPECT_NE(std::string::npos, text.find("*** no tag loader for type 72\n00 00 00 00 00 00 00 00 \n")) << text;
}

}  // namespace
