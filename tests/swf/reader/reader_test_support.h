#ifndef TESTS_SWF_READER_READER_TEST_SUPPORT_H
#define TESTS_SWF_READER_READER_TEST_SUPPORT_H

#include <initializer_list>
#include <string>
#include <vector>

#include "base/tu_file.h"

#include "base/ref_counted.h"
#include "reader/swfplayer_movie_def.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_stream.h"

namespace readertest {

// The reader's fixtures (tools/swf-writer/make_reader_fixtures.py).
std::string fixture_dir();
std::string read_file(const std::string& path);

// A player whose file opener reads relative names from the fixture folder
// (or from an in-memory file set with set_memory_file), with the reader
// settings of the shipped settings file applied.
class reader_env {
public:
    reader_env();
    ~reader_env();
    swfplayer::player* get() const { return m_player.get(); }
    // Loads bytes as a movie named `name`; null when refused.
    swfplayer::gc_ptr<swfplayer::movie_definition> load_bytes(const std::string& bytes,
                                                            const std::string& name = "memory.swf");

private:
    swfplayer::gc_ptr<swfplayer::player> m_player;
};

void set_memory_file(const std::string& name, const std::string& bytes);

// The names (without ".swf") of the movies in a folder, sorted.
std::vector<std::string> fixture_names(const std::string& folder);

// A stream over bytes, the whole buffer one open tag (code 9).
struct tag_stream {
    std::string bytes;
    tu_file file;
    swfplayer::stream in;
    explicit tag_stream(const std::string& body);
    static std::string header(const std::string& body);
    int consumed() { return in.get_position() - 6; }
};

std::string bytes(std::initializer_list<int> b);

}  // namespace readertest

#endif
