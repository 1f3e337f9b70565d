// Every quoted #include of the tree stays on an edge that the module table
// (cmake/modules.txt) allows. The build only exposes a module's include
// root to the modules that link it, but a dependency linked for one file
// would let any file of the module include anything below it; this test
// reads the includes themselves.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kTop = TALVO_SOURCE_DIR;

struct Row {
    std::string folder;  // "tests/*" rows stand for each sub-folder
    std::string target;
    std::string root;
    std::vector<std::string> allows;
};

std::vector<Row> readTable() {
    std::vector<Row> rows;
    std::ifstream in(kTop / "cmake" / "modules.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Row row;
        if (!(fields >> row.folder) || row.folder[0] == '#') continue;
        fields >> row.target >> row.root;
        for (std::string allowed; fields >> allowed;) {
            if (allowed != "-") row.allows.push_back(allowed);
        }
        rows.push_back(row);
    }
    return rows;
}

// Whether path lies below folder; a module is a folder, never a file.
bool isPathPrefix(const std::string& folder, const std::string& path) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

class ModuleTable {
public:
    explicit ModuleTable(std::vector<Row> rows) : rows_(std::move(rows)) {
        for (const Row& r : rows_) {
            if (r.target != "-") libraries_.insert(r.folder);
            if (r.root != "-") roots_.insert(r.root);
            folders_.insert(r.folder);
        }
    }

    const std::vector<Row>& rows() const { return rows_; }
    const std::set<std::string>& roots() const { return roots_; }

    // The module a file of the tree belongs to: the row with the longest
    // folder that holds it; a "dir/*" row makes "dir/sub" the module.
    // Empty when no row holds it.
    std::string moduleOf(const std::string& path, const Row** rowOut = nullptr) const {
        const Row* best = nullptr;
        std::string bestModule;
        for (const Row& r : rows_) {
            std::string module;
            if (r.folder.size() > 2 && r.folder.compare(r.folder.size() - 2, 2, "/*") == 0) {
                const std::string parent = r.folder.substr(0, r.folder.size() - 2);
                if (!isPathPrefix(parent, path)) continue;
                const size_t end = path.find('/', parent.size() + 1);
                if (end == std::string::npos) continue;  // a file directly in the parent
                module = path.substr(0, end);
            } else if (isPathPrefix(r.folder, path)) {
                module = r.folder;
            } else {
                continue;
            }
            // A named row beats a wildcard row of the same length.
            if (!best || module.size() > bestModule.size() ||
                (module.size() == bestModule.size() && r.folder == module)) {
                best = &r;
                bestModule = module;
            }
        }
        if (rowOut) *rowOut = best;
        return bestModule;
    }

    bool mayInclude(const Row& from, const std::string& fromModule, const std::string& toModule) const {
        if (toModule == fromModule) return true;
        for (const std::string& allowed : from.allows) {
            if (allowed == toModule) return true;
            if (allowed == "@libraries" && libraries_.count(toModule)) return true;
            if (isGroup(allowed) && isPathPrefix(allowed, toModule)) return true;
        }
        return false;
    }

    // A folder without a row of its own that holds rows ("sdk"): it
    // stands for every module below it.
    bool isGroup(const std::string& name) const {
        if (folders_.count(name)) return false;
        for (const std::string& folder : folders_) {
            if (folder.size() > name.size() && isPathPrefix(name, folder)) return true;
        }
        return false;
    }

    // The library modules a row may include, its groups and "@libraries"
    // spelled out.
    std::set<std::string> libraryEdges(const Row& from) const {
        std::set<std::string> out;
        for (const std::string& to : libraries_) {
            if (to != from.folder && mayInclude(from, from.folder, to)) out.insert(to);
        }
        return out;
    }

    bool isModuleName(const std::string& name) const {
        if (name == "@libraries" || isGroup(name)) return true;
        for (const Row& r : rows_) {
            if (r.folder == name) return true;
        }
        // A sub-folder that a "dir/*" row makes a module.
        return moduleOf(name + "/file") == name;
    }

private:
    std::vector<Row> rows_;
    std::set<std::string> libraries_;
    std::set<std::string> roots_;
    std::set<std::string> folders_;
};

bool isSourceFile(const fs::path& p) {
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cpp", ".cc", ".inl", ".pkg", ".in"};
    return kExtensions.count(p.extension().string()) > 0;
}

// The quoted includes of a file; binding packages write them "$#include".
std::vector<std::string> quotedIncludes(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        size_t i = line.find_first_not_of(" \t$");
        if (i == std::string::npos || line[i] != '#') continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line.compare(i, 7, "include") != 0) continue;
        const size_t open = line.find('"', i + 7);
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos) out.push_back(line.substr(open + 1, close - open - 1));
    }
    return out;
}

std::string treePath(const fs::path& p) { return fs::relative(p, kTop).generic_string(); }

// The tree's source files, outside build folders and version control.
std::vector<fs::path> treeSources() {
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(kTop); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == "build" || name == "out" || name[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && isSourceFile(it->path())) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(IncludeEdges, TableNamesOnlyModulesItHas) {
    ModuleTable table(readTable());
    ASSERT_FALSE(table.rows().empty());
    for (const Row& r : table.rows()) {
        EXPECT_TRUE(fs::is_directory(kTop / r.folder) || r.folder.back() == '*') << r.folder << " is not a folder";
        if (r.root != "-") { EXPECT_TRUE(fs::is_directory(kTop / r.root)) << r.root << " is not a folder"; }
        for (const std::string& allowed : r.allows) {
            EXPECT_TRUE(table.isModuleName(allowed)) << r.folder << " may include " << allowed << ", which has no row";
        }
    }
}

TEST(IncludeEdges, EveryIncludeFollowsTheTable) {
    ModuleTable table(readTable());
    std::vector<std::string> faults;
    size_t checked = 0;
    for (const fs::path& file : treeSources()) {
        const std::string path = treePath(file);
        const Row* row = nullptr;
        const std::string module = table.moduleOf(path, &row);
        const std::vector<std::string> includes = quotedIncludes(file);
        if (includes.empty()) continue;
        if (!row) {
            faults.push_back(path + ": belongs to no module; give its folder a row in cmake/modules.txt");
            continue;
        }
        for (const std::string& inc : includes) {
            // As the compiler looks: beside the file, then the include roots.
            std::vector<std::string> found;
            if (fs::is_regular_file(file.parent_path() / inc)) found.push_back(treePath(file.parent_path() / inc));
            for (const std::string& root : table.roots()) {
                if (fs::is_regular_file(kTop / root / inc)) found.push_back(treePath(kTop / root / inc));
            }
            if (found.empty()) continue;  // a system or generated header
            ++checked;
            bool allowed = false;
            std::string target;
            for (const std::string& f : found) {
                target = table.moduleOf(f);
                if (table.mayInclude(*row, module, target)) {
                    allowed = true;
                    break;
                }
            }
            if (!allowed) faults.push_back(path + ": #include \"" + inc + "\" reaches " + target + ", which " + module +
                                           " may not include");
        }
    }
    EXPECT_GT(checked, 1000u) << "the tree's includes were not found";
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

// The table's own reading of a few files, so that a wrong match does not
// pass every edge silently.
TEST(IncludeEdges, FilesBelongToTheirModules) {
    ModuleTable table(readTable());
    const struct {
        const char* path;
        const char* module;
    } cases[] = {
        {"talvo2d/platform/CCCommon.h", "talvo2d/platform"},
        {"talvo2d/cocoa/CCObject.h", "talvo2d"},
        {"sdk/Foundation/NSLog.h", "sdk/Foundation"},
        {"sdk/QuartzCore/CAEAGLLayer.h", "sdk/QuartzCore"},
        {"tests/plugin/test_scenario.cpp", "tests/plugin"},
        {"tests/wrappers/test_render.cpp", "tests/wrappers"},
        {"scripting/lua/talvo2d_support/objc/CCLuaObjcBridge.cpp", "scripting/lua/talvo2d_support/objc"},
        {"scripting/lua/talvo2d_support/CCLuaEngine.cpp", "scripting/lua"},
        {"zuzav/swfplayer/reader/shapes/swfplayer_shape.h", "zuzav/swfplayer/reader"},
        {"zuzav/swfplayer/runtime/builtins/as_color.h", "zuzav/swfplayer/runtime"},
    };
    for (const auto& c : cases) EXPECT_EQ(table.moduleOf(c.path), c.module) << c.path;
    const Row* engine = nullptr;
    table.moduleOf("talvo2d/cocoa/CCObject.cpp", &engine);
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(table.mayInclude(*engine, "talvo2d", "sdk/Foundation"));
    EXPECT_TRUE(table.mayInclude(*engine, "talvo2d", "talvo2d/platform"));
    // "sdk" in a row stands for each of the sdk's folders.
    const Row* platform = nullptr;
    table.moduleOf("talvo2d/platform/CCCommon.h", &platform);
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(table.mayInclude(*platform, "talvo2d/platform", "sdk/Foundation"));
    EXPECT_TRUE(table.mayInclude(*platform, "talvo2d/platform", "sdk/EAGL"));
    // The sdk's folders are layered: lower ones do not include upper ones.
    const Row* fileIO = nullptr;
    table.moduleOf("sdk/FileIO/AtomicWrite.h", &fileIO);
    ASSERT_NE(fileIO, nullptr);
    EXPECT_FALSE(table.mayInclude(*fileIO, "sdk/FileIO", "sdk/Foundation"));
}

// Modules include each other in one direction. Rows of one target that
// include each other both ways build together and are let be; the sdk's
// folders, one library too, are layered all the same.
TEST(IncludeEdges, ModulesFormNoCycle) {
    ModuleTable table(readTable());
    std::map<std::string, const Row*> library;
    for (const Row& r : table.rows()) {
        if (r.target != "-") library[r.folder] = &r;
    }
    // What each library module reaches, following the table's edges.
    std::map<std::string, std::set<std::string>> reach;
    for (const auto& start : library) {
        std::set<std::string>& seen = reach[start.first];
        std::vector<std::string> pending = {start.first};
        while (!pending.empty()) {
            const std::string at = pending.back();
            pending.pop_back();
            for (const std::string& to : table.libraryEdges(*library[at])) {
                if (seen.insert(to).second) pending.push_back(to);
            }
        }
    }
    std::vector<std::string> faults;
    for (const auto& a : library) {
        for (const auto& b : library) {
            if (a.first >= b.first || !reach[a.first].count(b.first) || !reach[b.first].count(a.first)) continue;
            const bool layered = isPathPrefix("sdk", a.first) || isPathPrefix("sdk", b.first);
            if (a.second->target != b.second->target || layered) faults.push_back(a.first + " <-> " + b.first);
        }
    }
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << "modules that reach each other:\n" << all;
}

}  // namespace
