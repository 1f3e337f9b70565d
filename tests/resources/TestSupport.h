/*
 * Finds test data under TALVO_TEST_DIR and reads it whole as raw bytes. A file that cannot be
 * opened gives an empty vector, so callers must check for that.
 */
#ifndef TESTS_RESOURCES_TESTSUPPORT_H
#define TESTS_RESOURCES_TESTSUPPORT_H

#include "LogCapture.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

using talvotest::LogCapture;

inline std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string dataPath(const std::string& name) { return std::string(TALVO_TEST_DIR) + "/data/" + name; }

}  // namespace testsupport

#endif
