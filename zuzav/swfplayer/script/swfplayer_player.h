#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_PLAYER_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_PLAYER_H

// One SWF player: the global object, the heap of collected script
// objects, the bridge to the host's Lua side, and the process-wide
// tables every player shares (built-in methods, standard members,
// property names, type factories, shared libraries).

#include <functional>
#include <string>

#include "base/container.h"
#include "base/ref_counted.h"
#include "base/tu_loadlib.h"
#include "base/weak_ptr.h"
#include "script/swfplayer_value.h"

namespace swfplayer {

class as_object;
class root;
class character;
class as_environment;
class player;
class character_def;

// What one movie's scripts may cost. Scripts come from downloaded
// movies: a loop that never ends, a recursion without bottom or a graph
// a million objects deep must end with a log line, not hang or crash
// the host.
struct script_limits {
    int call_depth_limit;        // nested script function calls (and watches)
    long long action_budget;     // actions one player runs between two frames
    int walk_depth_limit;        // recursion of object-graph walks (marking, cutting cycles, dumps)
    int target_path_limit;       // characters in one target path
    long long string_limit;      // bytes of one string a script builds
    long long array_limit;       // elements of one array a script builds
    long long frame_time_ms;     // CPU time of one player's scripts in one frame
};

extern const char* const k_call_depth_limit_key;   // "swfplayer.call_depth_limit"
extern const char* const k_action_budget_key;      // "swfplayer.action_budget"
extern const char* const k_walk_depth_limit_key;   // "swfplayer.walk_depth_limit"
extern const char* const k_target_path_limit_key;  // "swfplayer.target_path_limit"
extern const char* const k_string_limit_key;       // "swfplayer.string_limit"
extern const char* const k_array_limit_key;        // "swfplayer.array_limit"
extern const char* const k_frame_time_key;         // "swfplayer.frame_time_limit_ms"

script_limits default_script_limits();
script_limits get_script_limits();
// The action budget alone, read once per action.
extern long long s_action_budget;
inline long long script_action_budget() { return s_action_budget; }
void set_script_limits(const script_limits& limits);
// Where the frame's time budget reads the seconds scripts have spent:
// the running thread's CPU time unless a source is set. Tests set one
// they move themselves (a step per look), so that whether a movie goes
// over its budget depends on the work its scripts did, never on the
// machine. Null returns to the thread's clock.
typedef double (*script_clock_source)();
void set_script_clock(script_clock_source source);
double script_clock_seconds();
// Reads the keys through lookup; an empty answer keeps the default, a
// value that is not a positive count keeps it and is logged.
void apply_script_settings(const std::function<std::string(const char* key)>& lookup);

// Built-in method tables.
enum builtin_object { BUILTIN_OBJECT_METHOD = 0, BUILTIN_SPRITE_METHOD, BUILTIN_NUMBER_METHOD,
                      BUILTIN_BOOLEAN_METHOD, BUILTIN_STRING_METHOD, BUILTIN_COUNT };
void standard_method_map_init();
stringi_hash<as_value>* new_standard_method_map(builtin_object type);
bool get_builtin(builtin_object type, const tu_stringi& name, as_value* val);
void clear_standard_method_map();

// Standard members: numbers for the display objects' built-in
// properties and the path words; -1 for any other name.
enum as_standard_member {
    M_INVALID_MEMBER = -1,
    M_X = 0, M_Y, M_XSCALE, M_YSCALE, M_CURRENTFRAME, M_TOTALFRAMES, M_ALPHA, M_VISIBLE, M_WIDTH, M_HEIGHT,
    M_ROTATION, M_TARGET, M_FRAMESLOADED, M_NAME, M_DROPTARGET, M_URL, M_HIGHQUALITY, M_FOCUSRECT,
    M_SOUNDBUFTIME, M_XMOUSE, M_YMOUSE, M_PARENT, M_TEXT, M_TEXTWIDTH, M_TEXTCOLOR, M_BORDER, M_MULTILINE,
    M_WORDWRAP, M_TYPE, M_BACKGROUNDCOLOR, M_THIS, MTHIS, M_ROOT, MDOT, MDOT2, M_LEVEL0, M_GLOBAL, M_ENABLED,
    M_PASSWORD, M_MOUSE_MOVE, AS_STANDARD_MEMBER_COUNT
};
as_standard_member get_standard_member(const tu_stringi& name);
void clear_standard_property_map();
extern const tu_string s_property_names[22];
as_value get_property(as_object* obj, int prop_number);
void set_property(as_object* obj, int prop_number, const as_value& val);

// Host callbacks.
typedef void (*fscommand_callback)(character* movie, const char* command, const char* arg);
void register_fscommand_callback(fscommand_callback handler);
fscommand_callback get_fscommand_callback();

typedef void (*update_fps_callback)(float fps);
void register_update_fps_callback(update_fps_callback handler);
update_fps_callback get_update_fps_callback();
typedef const char* (*getfullpath_callback_type)(const char* name);
void register_get_fullpath_callback(getfullpath_callback_type handler);
getfullpath_callback_type getfullpath_callback();

// The device-font glyph source; the movie reader defines it.
class glyph_provider;
void set_glyph_provider(glyph_provider* provider);
glyph_provider* get_glyph_provider();

// Told after a graphics reload (text definitions and fields register).
class reload_observer {
public:
    virtual ~reload_observer() {}
    virtual void reload() = 0;
};

typedef as_object* (*type_factory)(player* player, const array<as_value>& params);
void register_type_handler(const tu_string& type_name, type_factory factory);
type_factory find_type_handler(const tu_string& type_name);
void clear_registered_type_handlers();
string_hash<tu_loadlib*>* get_shared_libs();
void clear_shared_libs();
const char* get_swfplayer_version();

// The host function callLua reaches: (user data, key, value) -> result.
typedef as_value (*lua_callback)(void* user_data, const char* key, as_value value);

// A function registered by registerCallBackFunction. The object it is
// called on is held weakly: an entry whose object has died is cleared,
// never called.
struct funCallback {
    as_value m_function;
    tu_weak_ptr<as_object> m_this;
    bool m_had_this;
    funCallback() : m_had_this(false) {}
    funCallback(const as_value& function, as_object* this_ptr)
        : m_function(function), m_this(this_ptr), m_had_this(this_ptr != nullptr) {}
};

class player : public ref_counted {
public:
    player();
    ~player() override;

    static int s_player_count;

    as_object* get_global() const { return m_global.get(); }
    void register_builtin_member(const tu_stringi& name, const as_value& val);

    void set_root(root* r);
    root* get_root() const { return m_root.get_ptr(); }
    character* get_root_movie() const;

    void set_workdir(const char* dir) { m_workdir = dir; }
    const tu_string& get_workdir() const { return m_workdir; }
    void set_flash_vars(const tu_string& vars) { m_flash_vars = vars; }
    const tu_string& get_flash_vars() const { return m_flash_vars; }
    // Read by bitmap definitions for their verbose lines; nothing sets it.
    bool get_log_bitmap_info() const { return m_log_bitmap_info; }
    void set_force_realtime_framerate(bool on) { m_force_realtime_framerate = on; }
    bool get_force_realtime_framerate() const { return m_force_realtime_framerate; }
    void verbose_action(bool on);
    void verbose_parse(bool on);
    // Movies are read on the engine thread in this system; the switch is
    // kept for the reader.
    void set_separate_thread(bool on);
    bool use_separate_thread() const;

    // The library of loaded movies by file name (case-sensitive). The
    // movie reader's create_movie fills it; it holds no references, and a
    // definition leaves it when it is destroyed.
    character_def* get_chardef(const char* path) const {
        character_def* def = nullptr;
        m_chardef_library.get(tu_string(path), &def);
        return def;
    }
    // Bytes are what the definition holds beyond its objects (an image a
    // script loaded): they stay on the movie's heap while it lives.
    void add_chardef(const char* path, character_def* def, long long bytes = 0) {
        m_chardef_library.set(tu_string(path), def);
        if (bytes > 0) m_loaded_bytes.set(def, bytes);
    }
    void remove_chardef(const character_def* def) {
        m_loaded_bytes.erase(def);
        for (auto it = m_chardef_library.begin(); it != m_chardef_library.end(); ++it) {
            if (it->second == def) {
                const tu_string key = it->first;
                m_chardef_library.erase(key);
                return;
            }
        }
    }

    void add_reload_observer(reload_observer* observer) { m_reload_observers.push_back(observer); }
    void remove_reload_observer(reload_observer* observer);
    void notify_reload_observers();

    // Key events: to the root (when it has a key handler) and to the
    // global Key object.
    void notify_key_object(int code, bool down);

    // The collector's heap.
    void set_alive(as_object* obj);
    bool is_garbage(as_object* obj) const;
    void set_as_garbage();
    void clear_garbage();
    void clear_heap();
    int heap_size() const { return m_heap.size(); }

    // Marking deeper than the walk limit continues from here rather
    // than deeper on the native stack.
    bool enter_walk();
    void leave_walk() { m_walk_depth--; }
    void defer_mark(as_object* obj);

    // Script budget: actions and script time counted since the last
    // begin_frame_budget.
    void begin_frame_budget();
    // Counts one action; false (logged once per frame) when the frame's
    // budget is spent and every running script must stop. The clock is
    // looked at every few thousand actions, and after any action that
    // worked on a long string (look_soon); at each look the host's budgets
    // are asked too (base/work_deadline.h: the package's memory limit, its
    // frame's time, the deadline of the call that runs the movie), charged
    // by the actions and the string bytes since the last look, and a movie
    // past one of them has its scripts stopped.
    bool count_action() {
        if (!m_budget_exhausted && ++m_actions_this_frame <= script_action_budget() && --m_until_look > 0) return true;
        return budget_spent();
    }
    // Counts n actions at once when each of them would pass count_action
    // without the budget running out or the clock being due; otherwise
    // counts nothing and returns false. A straight run of actions that
    // cannot run script pays at its start instead of at every action.
    bool prepay_actions(int n) {
        if (m_budget_exhausted || m_actions_this_frame + n > script_action_budget() || m_until_look <= n) {
            return false;
        }
        m_actions_this_frame += n;
        m_until_look -= n;
        return true;
    }
    // Gives back n prepaid actions that did not run, before anything
    // that may run script or count: the counts are then what counting
    // one by one gives.
    void refund_actions(int n) {
        m_actions_this_frame -= n;
        m_until_look += n;
    }
    bool budget_exhausted() const { return m_budget_exhausted; }
    // A movie over its frame time or its string or array caps is a
    // runaway: its scripts are stopped for good (logged once) while it
    // goes on being drawn.
    bool scripts_stopped() const { return m_scripts_stopped; }
    void stop_scripts(const char* why);
    // True when a script may build a string of that many bytes (an array
    // of that many elements); otherwise the movie's scripts are stopped,
    // naming what was being built.
    bool string_fits(long long bytes, const char* what);
    bool array_fits(long long elements, const char* what);

    // The host's memory account for what the movie keeps on its heap:
    // called with the bytes the heap should cost in all (0 gives all
    // back, when the player goes or the account is replaced); false when
    // the account has no room for a rise. Without one (the default)
    // nothing is counted. The heap is charged in steps: kept objects,
    // members, array elements and their strings as they are stored, and
    // what the frame's collection leaves measured at the frame's end.
    typedef std::function<bool(long long bytes)> heap_account;
    void set_heap_account(const heap_account& account);
    // A store that keeps bytes more (or fewer) on the heap. False when the
    // account refused the growth: the movie's scripts are stopped, naming
    // what was being stored, and the store is not to be made.
    bool heap_changed(long long bytes, const char* what) {
        if (!m_heap_metered) return true;
        m_heap_grown += bytes;
        if (m_heap_measured + m_heap_grown <= m_heap_charged) return true;
        return heap_charge_more(what);
    }
    // After the frame's collection: the charge follows what the heap
    // still holds, up or down.
    void settle_heap();
    // What the account holds for this movie now (0 without an account).
    long long heap_charged() const { return m_heap_charged; }

    // One script run from the host (a frame's actions, a handler, a
    // callback); nested runs count once. Their time is what the frame's
    // time budget counts, not the host's own work between them.
    class run_scope {
    public:
        explicit run_scope(player* p) : m_player(p), m_outer(s_running) {
            if (p && p->m_run_depth++ == 0) p->m_run_started = script_clock_seconds();
            s_running = p;
        }
        ~run_scope() {
            s_running = m_outer;
            if (m_player && --m_player->m_run_depth == 0)
                m_player->m_time_this_frame += script_clock_seconds() - m_player->m_run_started;
        }
        run_scope(const run_scope&) = delete;
        run_scope& operator=(const run_scope&) = delete;

    private:
        player* m_player;
        player* m_outer;
    };
    // Call depth of script functions and watches.
    bool enter_call();
    void leave_call() { m_call_depth--; }
    int call_depth() const { return m_call_depth; }

    // The bridge to the host.
    void register_lua_callback(lua_callback callback, void* user_data);
    as_value as_call_lua(const char* key, const as_value& val);
    void registerFunc(const tu_stringi& name, const as_value& function, as_object* this_ptr);
    stringi_hash<funCallback>* getFuncHash() { return &m_func_hash; }
    // Calls the registered function of that name with one argument on
    // the root movie's environment; false when nothing was called (no
    // entry, not a function, no root movie, or its object has died, in
    // which case the entry is cleared).
    bool call_registered_function(const tu_stringi& name, const as_value& arg, as_value* result);
    void set_param(const as_value& val) { m_param = val; }
    const as_value& get_param() const { return m_param; }
    void set_content_size(float width, float height) {
        m_content_width = width;
        m_content_height = height;
    }
    float m_content_width;
    float m_content_height;

private:
    bool budget_spent();
    bool heap_charge_more(const char* what);
    long long measure_heap() const;
    bool charge_heap(long long bytes);
    void action_init();
    void action_clear();

    lua_callback m_lua_callback;
    void* m_lua_callback_data;
    tu_hash<gc_ptr<as_object>, bool> m_heap;
    gc_ptr<as_object> m_global;
    tu_weak_ptr<root> m_root;
    tu_string m_workdir;
    tu_string m_flash_vars;
    bool m_force_realtime_framerate;
    bool m_log_bitmap_info;
    as_value m_param;
    stringi_hash<funCallback> m_func_hash;
    array<reload_observer*> m_reload_observers;
    string_hash<character_def*> m_chardef_library;
    tu_hash<const character_def*, long long> m_loaded_bytes;

    array<gc_ptr<as_object> > m_deferred_marks;
    int m_walk_depth;
    int m_call_depth;
    long long m_actions_this_frame;
    bool m_budget_exhausted;
    bool m_scripts_stopped;
    int m_until_look;
    // The player whose scripts run on this thread (its innermost
    // run_scope), which a large string's work makes look at its clock at
    // the next action: one such action may take longer than thousands of
    // others.
    static thread_local player* s_running;
    static void look_soon(int bytes);
    // The frame's actions at the last look, and the bytes of long-string
    // work since.
    long long m_actions_at_look;
    long long m_large_bytes;
    int m_run_depth;
    double m_run_started;
    double m_time_this_frame;

    heap_account m_heap_account;
    bool m_heap_metered;
    long long m_heap_measured;  // at the last measure
    long long m_heap_grown;     // stored since, less what was overwritten
    long long m_heap_charged;
    int m_frames_unmeasured;
};

// The caps of player::string_fits and array_fits, for code that may run
// without a player: then the build is refused with a log line.
bool script_string_fits(player* p, long long bytes, const char* what);
bool script_array_fits(player* p, long long elements, const char* what);

// What the heap is charged for one object beyond its members, and for one
// member (the table entry, its name and its value) beyond a string's
// text: estimates of the allocations behind them.
const long long k_heap_object_bytes = 256;
const long long k_heap_member_bytes = 96;
// The bytes a stored value keeps beyond its member entry.
inline long long value_heap_bytes(const as_value& v) { return v.is_string() ? v.to_tu_string().length() : 0; }

}  // namespace swfplayer

#endif
