#ifndef TESTS_LUA_LUATESTLOG_H
#define TESTS_LUA_LUATESTLOG_H

#include "LogCapture.h"

// Collects engine log lines for the lifetime of the object.
using LuaTestLog = talvotest::LogCapture;

#endif
