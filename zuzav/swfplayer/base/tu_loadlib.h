#ifndef ZUZAV_BASE_TU_LOADLIB_H
#define ZUZAV_BASE_TU_LOADLIB_H

// A handle on one extension library, opened by a short name and asked
// for functions by symbol name.
//
// The names come from movies, so they never reach the dynamic loader by
// themselves: a name is looked up in a registry of built-in extension
// classes that the host fills at start. An entry either lists functions
// linked into the program, or names a library file the host chose, which
// is opened with dlopen only when a movie asks for that entry. A name
// with no entry loads nothing.

#include <map>
#include <string>

class tu_loadlib {
public:
    typedef std::map<std::string, void*> function_table;

    explicit tu_loadlib(const char* name);
    ~tu_loadlib();
    tu_loadlib(const tu_loadlib&) = delete;
    tu_loadlib& operator=(const tu_loadlib&) = delete;

    // The symbol's address, or null when nothing is loaded or the
    // library has no such symbol.
    void* get_function(const char* name);
    bool is_loaded() const { return m_hlib != nullptr || m_builtin != nullptr; }

    // The registry, filled by the host before any movie plays.
    static void register_builtin(const char* name, const function_table& functions);
    static void register_library_file(const char* name, const char* path);
    static void clear_registry();

private:
    void* m_hlib;
    const function_table* m_builtin;
};

#endif
