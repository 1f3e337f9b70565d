/*
 * Finds test cases on disk for parameterised gtest suites and checks what a test produced against
 * text files kept with the inputs. The two listing functions turn the sorted entries of a folder
 * into Case values, each with a name gtest accepts and the paths of its input and expected text.
 * One check compares a whole output, or rewrites the expected file when goldens are being updated;
 * the other looks for listed lines in a log. On a mismatch both write the actual text to a scratch
 * file named in the failure.
 */
#include "Cases.h"

#include "Golden.h"
#include "ProgramRun.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace talvotest {

namespace {

bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Sorted because readdir promises no order, and the tests should run in the same one everywhere. A
// folder that cannot be opened gives an empty list.
std::vector<std::string> entries(const std::string& root) {
    std::vector<std::string> names;
    if (DIR* d = opendir(root.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// gtest allows only letters, digits and underscores in a test's name.
std::string testName(const std::string& name) {
    // Names that differ just in such characters, as a-b and a_b do, come out equal, so the names
    // in one folder have to differ in more than that.
    std::string out = name;
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return out;
}

}  // namespace

std::vector<Case> caseFolders(const std::string& root, const std::string& input) {
    std::vector<Case> cases;
    for (const std::string& n : entries(root)) {
        const std::string folder = root + "/" + n;
        if (!isFile(folder + "/" + input)) continue;
        cases.push_back(Case{testName(n), folder, folder + "/" + input, folder + "/expected.txt"});
    }
    return cases;
}

std::vector<Case> caseFiles(const std::string& root, const std::string& suffix) {
    std::vector<Case> cases;
    for (const std::string& n : entries(root)) {
        // A name no longer than the suffix is skipped first, since its stem would be empty and the
        // subtraction could wrap around.
        if (n.size() <= suffix.size() || n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        const std::string stem = n.substr(0, n.size() - suffix.size());
        cases.push_back(Case{testName(stem), root, root + "/" + n, root + "/" + stem + ".expected"});
    }
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

::testing::AssertionResult matchesExpectedText(const std::string& actual, const std::string& expectedPath,
                                               const std::string& label) {
    if (updatingGoldens()) {
        if (!writeAll(expectedPath, actual)) return ::testing::AssertionFailure() << "cannot write " << expectedPath;
        return ::testing::AssertionSuccess() << "expected written: " << expectedPath;
    }
    const std::string expected = readAll(expectedPath);
    if (actual == expected) return ::testing::AssertionSuccess();
    const std::string actualPath = scratchPath(label + ".actual");
    writeAll(actualPath, actual);
    return ::testing::AssertionFailure() << "output differs from " << expectedPath << "; actual in " << actualPath
                                         << "\n--- expected\n" << expected << "--- actual\n" << actual;
}

::testing::AssertionResult logHoldsLinesInOrder(const std::string& log, const std::string& expectedPath,
                                                const std::string& label) {
    const std::string expected = readAll(expectedPath);
    // With nothing to look for, the loop below would pass any log.
    if (expected.empty()) return ::testing::AssertionFailure() << "no expected lines in " << expectedPath;
    size_t from = 0, start = 0;
    while (start < expected.size()) {
        size_t end = expected.find('\n', start);
        if (end == std::string::npos) end = expected.size();
        const std::string line = expected.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const size_t at = log.find(line, from);
        if (at == std::string::npos) {
            const std::string logPath = scratchPath(label + ".log");
            writeAll(logPath, log);
            return ::testing::AssertionFailure() << "\"" << line << "\" (" << expectedPath
                                                 << ") is not in the log after the lines before it; the log is in "
                                                 << logPath;
        }
        // The next search starts behind this match, so a line listed twice has to occur twice.
        // Other text may stand in between.
        from = at + line.size();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace talvotest
