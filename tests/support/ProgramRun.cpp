#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace talvotest {

bool Run::exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string scratchDir() {
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    return tmp && *tmp ? tmp : "/tmp";
}

std::string scratchPath(const std::string& name) { return scratchDir() + "/" + name; }

std::string shellQuoted(const std::string& path) {
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Run runProgram(const std::string& command, const std::string& logPath) {
    Run r;
    r.status = std::system((command + " > " + shellQuoted(logPath) + " 2>&1").c_str());
    r.log = readAll(logPath);
    return r;
}

std::string freshFolder(const std::string& name) {
    const std::string root = scratchPath(name);
    EXPECT_EQ(std::system(("rm -rf " + shellQuoted(root) + " && mkdir -p " + shellQuoted(root)).c_str()), 0);
    return root;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeAll(const std::string& path, const std::string& bytes) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 &&
        std::system(("mkdir -p " + shellQuoted(path.substr(0, slash))).c_str()) != 0)
        return false;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

}  // namespace talvotest
