#ifndef TESTS_LUA_LUATESTDIRS_H
#define TESTS_LUA_LUATESTDIRS_H

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

// A fresh folder below the test build's scratch folder.
inline std::string luaTestDir(const std::string& name)
{
    const char* base = std::getenv("TALVO_TEST_TMP");
    std::string dir = std::string(base ? base : "/tmp") + "/lua-" + name;
    std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) return dir;
    return dir;
}

inline void luaTestWrite(const std::string& path, const std::string& text)
{
    std::string dir = path.substr(0, path.rfind('/'));
    std::string cmd = "mkdir -p '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) return;
    std::ofstream(path, std::ios::binary) << text;
}

#endif
