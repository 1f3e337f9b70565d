#ifndef TESTS_SUPPORT_PROGRAMRUN_H
#define TESTS_SUPPORT_PROGRAMRUN_H

// Running one of the project's programs (a host, a tool) from a test, in
// a folder of the test's own, and reading what it wrote.

#include <string>

namespace talvotest {

struct Run {
    int status = -1;  // the wait status of the shell
    std::string log;  // everything the program wrote to its output and error
    bool exitedWith(int code) const;
};

// Runs a shell command line with its output and error going to logPath.
Run runProgram(const std::string& command, const std::string& logPath);

// The test scratch folder ($TALVO_TEST_TMP, else /tmp) and a path in it.
std::string scratchDir();
std::string scratchPath(const std::string& name);

// A fresh, empty folder NAME in the scratch folder.
std::string freshFolder(const std::string& name);

// The whole file; empty when it cannot be read.
std::string readAll(const std::string& path);
// Writes the file, making its folder first.
bool writeAll(const std::string& path, const std::string& bytes);

// Quotes a path for a shell command line.
std::string shellQuoted(const std::string& path);

}  // namespace talvotest

#endif
