#ifndef TESTS_LUA_LUATESTLOG_H
#define TESTS_LUA_LUATESTLOG_H

#include <string>
#include <vector>

#include "Foundation/NSLog.h"

// Collects engine log lines for the lifetime of the object.
class LuaTestLog {
public:
    LuaTestLog()
    {
        m_previous = sdk::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LuaTestLog() { sdk::setLogSink(m_previous); }
    bool contains(const std::string& text) const
    {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::string text() const
    {
        std::string all;
        for (const auto& l : lines) all += l + "\n";
        return all;
    }
    std::vector<std::string> lines;

private:
    sdk::LogSink m_previous;
};

#endif
