/*
 * Gives the reader tests their player, their movies and hand-made streams. A reader_env applies
 * the settings, installs open_fixture as the file opener and creates the player; a name the reader
 * asks for is looked up first in a shared in-memory map and then on disk. Bytes made by a test
 * travel through that map, so load them while the environment is alive: its destructor empties the
 * map and removes the opener.
 */
#include "reader_test_support.h"
#include <cstdio>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "Foundation/SDKSettings.h"
#include "base/tu_file.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_reader_limits.h"

namespace readertest {

namespace {

std::map<std::string, std::string>& memory_files() {
    static std::map<std::string, std::string> files;
    return files;
}

tu_file* open_fixture(const char* name) {
    auto it = memory_files().find(name);
    if (it != memory_files().end()) {
        return new tu_file(tu_file::memory_buffer, static_cast<int>(it->second.size()), it->second.data());
    }
    std::string path = name;
    // A relative name such as abc.swf is taken from the fixture folder, while a name that starts
    // with a slash is used as it stands.
    if (!path.empty() && path[0] != '/') path = fixture_dir() + "/" + path;
    return new tu_file(std::fopen(path.c_str(), "rb"), true);
}

}  // namespace

std::string fixture_dir() { return std::string(TALVO_TEST_DIR) + "/reader/fixtures"; }

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void set_memory_file(const std::string& name, const std::string& bytes) { memory_files()[name] = bytes; }

std::vector<std::string> fixture_names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        const std::string n = e->d_name;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".swf") == 0) names.push_back(n.substr(0, n.size() - 4));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The members are built in the order the struct declares them: bytes, then file over its data,
// then in over file. Declaring them in another order would give file a buffer that does not exist
// yet.
tag_stream::tag_stream(const std::string& body)
    : bytes(header(body)), file(tu_file::memory_buffer, static_cast<int>(bytes.size()), bytes.data()), in(&file) {
    in.open_tag();
}

std::string tag_stream::header(const std::string& body) {
    std::string h;
    // 9 << 6 | 0x3F is 0x27F, stored low byte first. Four length bytes follow, which makes the six
    // bytes that consumed() subtracts.
    h += static_cast<char>(0x7F);  // code 9, long form
    h += static_cast<char>(0x02);
    const unsigned int n = static_cast<unsigned int>(body.size());
    h += std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                     static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
    return h + body;
}

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

reader_env::reader_env() {
    sdk::Settings settings;
    settings.loadFile(std::string(TALVO_SOURCE_DIR) + "/hosts/springboard/TalvoSettings.conf");
    swfplayer::apply_reader_settings([&](const char* key) { return settings.stringForKey(key); });
    swfplayer::register_file_opener_callback(open_fixture);
    m_player = TU_GC_NEW(swfplayer::player, ());
}

reader_env::~reader_env() {
    m_player = nullptr;
    memory_files().clear();
    swfplayer::register_file_opener_callback(nullptr);
}

swfplayer::gc_ptr<swfplayer::movie_definition> reader_env::load_bytes(const std::string& bytes,
                                                                     const std::string& name) {
    set_memory_file(name, bytes);
    return swfplayer::create_movie(m_player.get(), name.c_str());
}

}  // namespace readertest
