/*
 * Turns a short name into either a table of linked-in functions or a dlopen handle. The static
 * methods fill one map under a mutex; a constructor looks its name up there once, and get_function
 * then works from whichever of the two pointers was set, without taking the lock.
 */
#include "base/tu_loadlib.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

#include "base/utility.h"

namespace {

struct registry_entry {
    tu_loadlib::function_table functions;
    std::string path;  // empty for functions linked into the program
};

std::mutex s_registry_mutex;

// Callers hold s_registry_mutex. The map is built on the first call, so registering from another
// file's static initialiser works too.
std::map<std::string, registry_entry>& registry() {
    static std::map<std::string, registry_entry> entries;
    return entries;
}

}  // namespace

tu_loadlib::tu_loadlib(const char* name) : m_hlib(nullptr), m_builtin(nullptr) {
    TU_ASSERT(name);
    std::string path;
    {
        std::lock_guard<std::mutex> lock(s_registry_mutex);
        auto it = registry().find(name);
        if (it != registry().end()) {
            if (it->second.path.empty()) {
                // The table stays at this address while other names are added, because std::map
                // does not move its nodes.
                m_builtin = &it->second.functions;
            } else {
                path = it->second.path;
            }
        }
    }
    // Opened after the lock is released: dlopen runs the library's initialisers, and one that
    // registered functions would otherwise deadlock.
    if (!path.empty()) m_hlib = dlopen(path.c_str(), RTLD_LAZY);
    if (!is_loaded()) std::printf("can't load shared library '%s'\n", name);
}

tu_loadlib::~tu_loadlib() {
    if (m_hlib) dlclose(m_hlib);
}

void* tu_loadlib::get_function(const char* name) {
    if (m_builtin) {
        auto it = m_builtin->find(name);
        return it == m_builtin->end() ? nullptr : it->second;
    }
    if (m_hlib == nullptr) return nullptr;
    return dlsym(m_hlib, name);
}

// Entries live until clear_registry(); the host clears only after the
// players (and their handles) are gone.
void tu_loadlib::register_builtin(const char* name, const function_table& functions) {
    std::lock_guard<std::mutex> lock(s_registry_mutex);
    registry_entry& entry = registry()[name];
    entry.functions = functions;
    entry.path.clear();
}

void tu_loadlib::register_library_file(const char* name, const char* path) {
    std::lock_guard<std::mutex> lock(s_registry_mutex);
    registry_entry& entry = registry()[name];
    entry.functions.clear();
    entry.path = path;
}

void tu_loadlib::clear_registry() {
    std::lock_guard<std::mutex> lock(s_registry_mutex);
    registry().clear();
}
