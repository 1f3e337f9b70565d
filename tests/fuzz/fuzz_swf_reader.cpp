// The SWF movie reader and the ActionScript 3 block reader, from bytes:
// every input is read as a whole movie (headers, tag loop, loaders,
// bitmaps, sprites, DoABC) and, wrapped in a DoABC tag, as a byte-code
// block on its own.
#include <cstdint>
#include <string>

#include "base/base_limits.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_reader_limits.h"
#include "script/swfplayer_abc.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_stream.h"

namespace {

std::string s_input;

tu_file* open_input(const char*) {
    return new tu_file(tu_file::memory_buffer, static_cast<int>(s_input.size()), s_input.data());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    swfplayer::register_log_callback(nullptr);
    // Small limits: a mutated header that asks for the most allowed costs
    // milliseconds, not seconds.
    swfplayer::base_limits limits = swfplayer::get_base_limits();
    limits.image_byte_limit = 1 << 20;
    limits.inflate_size_limit = 4 << 20;
    swfplayer::set_base_limits(limits);
    swfplayer::reader_limits reader = swfplayer::default_reader_limits();
    reader.scramble_key = "QZMRTKPLVNXHGDSYBCAW";
    swfplayer::set_reader_limits(reader);
    swfplayer::register_file_opener_callback(open_input);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    s_input.assign(reinterpret_cast<const char*>(data), size);
    swfplayer::gc_ptr<swfplayer::player> p = TU_GC_NEW(swfplayer::player, ());
    {
        swfplayer::gc_ptr<swfplayer::movie_definition> movie = swfplayer::create_movie(p.get(), "input.swf");
        if (swfplayer::movie_def_impl* def = swfplayer::cast_to<swfplayer::movie_def_impl>(movie.get())) {
            // Everything a loaded movie answers must be within its lists.
            for (int f = 0; f < def->get_frame_count(); f++) {
                if (def->get_playlist(f) == nullptr) __builtin_trap();
            }
            // Shapes and morphs tesselate and draw (into no renderer).
            def->for_each_character([](int, swfplayer::character_def* ch) {
                if (ch) ch->display(nullptr);
            });
        }
    }
    // The same bytes as a byte-code block in a DoABC tag of its own.
    std::string tag;
    tag += static_cast<char>(0xBF);
    tag += static_cast<char>(0x14);  // code 82, long form
    const unsigned int n = static_cast<unsigned int>(size);
    for (int i = 0; i < 4; i++) tag += static_cast<char>((n >> (8 * i)) & 0xFF);
    tag += s_input;
    tu_file file(tu_file::memory_buffer, static_cast<int>(tag.size()), tag.data());
    swfplayer::stream in(&file);
    in.open_tag();
    swfplayer::gc_ptr<swfplayer::movie_def_impl> m = TU_GC_NEW(swfplayer::movie_def_impl, (p.get()));
    swfplayer::gc_ptr<swfplayer::abc_def> abc = TU_GC_NEW(swfplayer::abc_def, (p.get()));
    if (abc->read(&in, m->get_player())) {
        abc->get_script_function("");
        abc->get_instance_info("a.b");
    }
    in.close_tag();
    return 0;
}
