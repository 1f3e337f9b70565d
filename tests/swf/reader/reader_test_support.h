#ifndef TESTS_SWF_READER_READER_TEST_SUPPORT_H
#define TESTS_SWF_READER_READER_TEST_SUPPORT_H

#include <string>

#include "base/ref_counted.h"
#include "reader/swfplayer_movie_def.h"
#include "swfplayer/swfplayer_object.h"
#include "swfplayer/swfplayer_player.h"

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

}  // namespace readertest

#endif
