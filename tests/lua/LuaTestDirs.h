#ifndef TESTS_LUA_LUATESTDIRS_H
#define TESTS_LUA_LUATESTDIRS_H

#include "ProgramRun.h"

#include <string>

// A fresh folder below the test build's scratch folder.
inline std::string luaTestDir(const std::string& name) { return talvotest::freshFolder("lua-" + name); }

inline void luaTestWrite(const std::string& path, const std::string& text) { talvotest::writeAll(path, text); }

#endif
