/*
 * Runs the script side of a movie player: it fills the global object with built-ins, keeps the
 * object heap and its collector, and stops scripts that use too much. Limits, built-in tables,
 * host callbacks and type handlers are shared by the whole process, and the player count decides
 * when the shared tables are built and released. Collection marks the heap as garbage, lets
 * objects reachable from the global object clear their marks, then cuts and drops the rest. Action
 * counts, script time, string and array sizes and heap bytes are checked separately, and overruns
 * other than the action count stop the movie's scripts beyond the current frame.
 */
#include "script/swfplayer_player.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

#include "base/swfplayer_log.h"
#include "base/tu_random.h"
#include "base/tu_timer.h"
#include "base/work_deadline.h"
#include "script/builtins/as_array.h"
#include "script/builtins/as_boolean.h"
#include "script/builtins/as_date.h"
#include "script/builtins/as_global.h"
#include "script/builtins/as_key.h"
#include "script/builtins/as_library.h"
#include "script/builtins/as_math.h"
#include "script/builtins/as_number.h"
#include "script/builtins/as_string.h"
#include "script/builtins/as_talvo.h"
#include "script/builtins/as_textformat.h"
#include "script/builtins/as_timer.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_function.h"
#include "script/swfplayer_mutex.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_root.h"

namespace swfplayer {

// Script limits.

const char* const k_call_depth_limit_key = "swfplayer.call_depth_limit";
const char* const k_action_budget_key = "swfplayer.action_budget";
const char* const k_walk_depth_limit_key = "swfplayer.walk_depth_limit";
const char* const k_target_path_limit_key = "swfplayer.target_path_limit";
const char* const k_string_limit_key = "swfplayer.string_limit";
const char* const k_array_limit_key = "swfplayer.array_limit";
const char* const k_frame_time_key = "swfplayer.frame_time_limit_ms";

namespace {
script_limits s_limits = default_script_limits();
// Null means script_clock_seconds reads the thread's CPU clock itself.
script_clock_source s_clock_source = nullptr;

// Actions between two looks at the clock: a look (a system call for the
// thread's CPU time) costs about as much as a few hundred actions, and
// decoded actions take a few nanoseconds each.
const int k_actions_per_look = 16384;
// Actions charged as one piece of work to the host's budgets (an ask of
// its walks, a node visited): a look's thousands of actions are as many
// pieces as make the host look at its clocks and its memory each time.
const int k_actions_per_piece = 128;
// The heap is charged to the account in steps of this many bytes, so that
// the account's lock is taken once a step, not once a store.
const long long k_heap_step = 256 * 1024;
// Frames between two measures of the heap while nothing asks for more:
// what a movie lets go is given back this late.
const int k_frames_per_measure = 32;

// Accepts a whole decimal number above zero and leaves *out untouched on failure. Trailing text is
// refused because the end pointer must reach the terminator: "200" passes, while "200ms", "0" and
// "-5" do not.
bool parse_positive(const std::string& text, long long* out) {
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not reset it on success, so an old error would
    // otherwise make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v <= 0) return false;
    *out = v;
    return true;
}
}  // namespace

script_limits default_script_limits() {
    script_limits limits;
    // Deep enough for any movie written by hand or tool, shallow enough
    // that the nested interpreter frames fit the native stack with room.
    limits.call_depth_limit = 200;
    // A few hundred milliseconds of actions: a frame that needs more is
    // a script that does not end.
    limits.action_budget = 5000000;
    limits.walk_depth_limit = 200;
    limits.target_path_limit = 1024;
    // Far above any text a movie shows or any list it keeps; far below
    // what would exhaust the host when a script doubles one in a loop.
    limits.string_limit = 16LL << 20;
    // This is 1048576 elements, and array_fits lets a list reach exactly that count.
    limits.array_limit = 1 << 20;
    // Of the host's CPU, per frame: a movie that needs more is stuck.
    limits.frame_time_ms = 1000;
    return limits;
}

script_limits get_script_limits() { return s_limits; }
// A separate copy of s_limits.action_budget, readable without copying the whole struct that
// get_script_limits returns. The two must stay equal, so changes to the limits belong in
// set_script_limits.
long long s_action_budget = default_script_limits().action_budget;

void set_script_limits(const script_limits& limits) {
    s_limits = limits;
    s_action_budget = limits.action_budget;
}

// Starts from the defaults and not from the limits now in force, so a key whose lookup comes back
// empty returns to its default even if an earlier call had changed it. One bad value costs just
// its own row; the others still apply.
void apply_script_settings(const std::function<std::string(const char* key)>& lookup) {
    script_limits limits = default_script_limits();
    // The order of the rows matters, because the values are read back by index below. The maximum
    // of each row that ends up in an int is at most 1 << 20, which is what keeps those casts from
    // losing bits.
    struct {
        const char* key;
        long long max;
        long long value;
    } rows[] = {{k_call_depth_limit_key, 10000, limits.call_depth_limit},
                {k_action_budget_key, 1LL << 40, limits.action_budget},
                {k_walk_depth_limit_key, 10000, limits.walk_depth_limit},
                {k_target_path_limit_key, 1 << 20, limits.target_path_limit},
                {k_string_limit_key, 1LL << 30, limits.string_limit},
                {k_array_limit_key, 1LL << 30, limits.array_limit},
                {k_frame_time_key, 3600 * 1000, limits.frame_time_ms}};
    for (auto& row : rows) {
        const std::string text = lookup(row.key);
        if (text.empty()) continue;
        long long v = 0;
        if (!parse_positive(text, &v) || v > row.max) {
            log_error("settings: %s = '%s' is not a count from 1 to %lld; default %lld kept\n", row.key,
                      text.c_str(), row.max, row.value);
            continue;
        }
        row.value = v;
    }
    limits.call_depth_limit = static_cast<int>(rows[0].value);
    limits.action_budget = rows[1].value;
    limits.walk_depth_limit = static_cast<int>(rows[2].value);
    limits.target_path_limit = static_cast<int>(rows[3].value);
    limits.string_limit = rows[4].value;
    limits.array_limit = rows[5].value;
    limits.frame_time_ms = rows[6].value;
    set_script_limits(limits);
}

void set_script_clock(script_clock_source source) { s_clock_source = source; }

// Without a host source this is CPU time of the calling thread, so time spent blocked or in other
// threads does not count. Only the difference between two readings on the same thread has a
// meaning.
double script_clock_seconds() {
    if (s_clock_source) return s_clock_source();
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Built-in method tables.

namespace {
// An entry is null until new_standard_method_map is first asked for it, and null again after
// clear_standard_method_map.
stringi_hash<as_value>* s_standard_method_map[BUILTIN_COUNT] = {nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

// Makes the table on first request and hands back the same one afterwards, so callers add to what
// is already there. The type is used as an index unchecked and must lie from 0 to BUILTIN_COUNT -
// 1; get_builtin does its own range check.
stringi_hash<as_value>* new_standard_method_map(builtin_object type) {
    if (s_standard_method_map[type] == nullptr) s_standard_method_map[type] = new stringi_hash<as_value>;
    return s_standard_method_map[type];
}

void standard_method_map_init() {
    stringi_hash<as_value>* map = new_standard_method_map(BUILTIN_OBJECT_METHOD);
    map->set("addProperty", as_value(as_object_addproperty));
    map->set("registerClass", as_value(as_object_registerclass));
    map->set("hasOwnProperty", as_value(as_object_hasownproperty));
    map->set("watch", as_value(as_object_watch));
    map->set("unwatch", as_value(as_object_unwatch));
    map->set("addEventListener", as_value(as_object_add_event_listener));

    // Movie-clip methods arrive with the runtime's sprite instances.
    new_standard_method_map(BUILTIN_SPRITE_METHOD);

    map = new_standard_method_map(BUILTIN_NUMBER_METHOD);
    map->set("toString", as_value(as_number_to_string));
    map->set("valueOf", as_value(as_number_valueof));

    map = new_standard_method_map(BUILTIN_BOOLEAN_METHOD);
    map->set("toString", as_value(as_boolean_to_string));
    map->set("valueOf", as_value(as_boolean_valueof));

    map = new_standard_method_map(BUILTIN_STRING_METHOD);
    map->set("toString", as_value(string_to_string));
    map->set("fromCharCode", as_value(string_from_char_code));
    map->set("charCodeAt", as_value(string_char_code_at));
    map->set("concat", as_value(string_concat));
    map->set("indexOf", as_value(string_index_of));
    map->set("lastIndexOf", as_value(string_last_index_of));
    map->set("slice", as_value(string_slice));
    map->set("split", as_value(string_split));
    map->set("substring", as_value(string_substring));
    map->set("substr", as_value(string_substr));
    map->set("toLowerCase", as_value(string_to_lowercase));
    map->set("toUpperCase", as_value(string_to_uppercase));
    map->set("charAt", as_value(string_char_at));
    map->set("length", as_value(as_value(string_length), as_value()));
}

// Answers false both for a name the table lacks and for a table not made yet, so a lookup before
// the first player exists fails quietly.
bool get_builtin(builtin_object type, const tu_stringi& name, as_value* val) {
    if (type < 0 || type >= BUILTIN_COUNT || s_standard_method_map[type] == nullptr) return false;
    return s_standard_method_map[type]->get(name, val);
}

void clear_standard_method_map() {
    for (int i = 0; i < BUILTIN_COUNT; i++) {
        delete s_standard_method_map[i];
        // Resetting the pointer makes get_builtin fail cleanly and lets the next first player
        // build fresh tables.
        s_standard_method_map[i] = nullptr;
    }
}

// Standard members and property numbers.

namespace {
stringi_hash<as_standard_member>& standard_property_map() {
    // A local static is constructed on first use, so the map is ready even for a caller that runs
    // during static initialisation.
    static stringi_hash<as_standard_member> s_standard_property_map;
    return s_standard_property_map;
}
}  // namespace

// Fills the map when it finds it empty, which covers both the first call and a call after
// clear_standard_property_map. Unknown names give M_INVALID_MEMBER.
as_standard_member get_standard_member(const tu_stringi& name) {
    stringi_hash<as_standard_member>& map = standard_property_map();
    if (map.size() == 0) {
        // The position in this list is cast to as_standard_member, so the names must stand in the
        // order of that enum. A new member needs its name at the matching position.
        static const char* const names[AS_STANDARD_MEMBER_COUNT] = {
            "_x",         "_y",          "_xscale",    "_yscale",        "_currentframe", "_totalframes",
            "_alpha",     "_visible",    "_width",     "_height",        "_rotation",     "_target",
            "_framesloaded", "_name",    "_droptarget", "_url",          "_highquality",  "_focusrect",
            "_soundbuftime", "_xmouse",  "_ymouse",    "_parent",        "text",          "textWidth",
            "textColor",  "border",      "multiline",  "wordWrap",       "type",          "backgroundColor",
            "_this",      "this",        "_root",      ".",              "..",            "_level0",
            "_global",    "enabled",     "password",   "onMouseMove"};
        map.set_capacity(AS_STANDARD_MEMBER_COUNT);
        for (int i = 0; i < AS_STANDARD_MEMBER_COUNT; i++) map.set(names[i], static_cast<as_standard_member>(i));
    }
    as_standard_member result = M_INVALID_MEMBER;
    map.get(name, &result);
    return result;
}

void clear_standard_property_map() { standard_property_map().clear(); }

// Indexed by property number, which is not the same numbering as the standard members above. The
// two lists part at 19: here 19 is "mysteryquality" and "_xmouse" is 20, while in the member list
// "_xmouse" is 19.
const tu_string s_property_names[22] = {
    "_x",        "_y",          "_xscale",      "_yscale",    "_currentframe", "_totalframes",
    "_alpha",    "_visible",    "_width",       "_height",    "_rotation",     "_target",
    "_framesloaded", "_name",   "_droptarget",  "_url",       "_highquality",  "_focusrect",
    "_soundbuftime", "mysteryquality", "_xmouse", "_ymouse"};

// A number outside 0 to 21 is logged and gives a default value. A null object gives the same
// default value without a log line.
as_value get_property(as_object* obj, int prop_number) {
    as_value val;
    if (prop_number < 0 || prop_number > 21) {
        log_error("error: invalid property query, property number %d\n", prop_number);
        return val;
    }
    if (obj) obj->get_member(s_property_names[prop_number], &val);
    return val;
}

void set_property(as_object* obj, int prop_number, const as_value& val) {
    if (prop_number < 0 || prop_number > 21) {
        log_error("error: invalid set_property, property number %d\n", prop_number);
        return;
    }
    if (obj) obj->set_member(s_property_names[prop_number], val);
}

// Host callbacks and registries.

namespace {
fscommand_callback s_fscommand_handler = nullptr;
update_fps_callback update_fps_function = nullptr;
getfullpath_callback_type s_getfullpath_handler = nullptr;
glyph_provider* s_glyph_provider = nullptr;
bool s_use_separate_loader = false;

struct registered_type_node {
    tu_string m_type_name;
    type_factory m_factory;
    registered_type_node* m_next;
};
registered_type_node* s_registered_types = nullptr;

// The map owns the libraries put in it: clear_shared_libs deletes them.
string_hash<tu_loadlib*>& shared_libs() {
    static string_hash<tu_loadlib*> s_shared_libs;
    return s_shared_libs;
}
}  // namespace

void register_fscommand_callback(fscommand_callback handler) { s_fscommand_handler = handler; }
void register_update_fps_callback(update_fps_callback handler) { update_fps_function = handler; }
update_fps_callback get_update_fps_callback() { return update_fps_function; }
void register_get_fullpath_callback(getfullpath_callback_type handler) { s_getfullpath_handler = handler; }
getfullpath_callback_type getfullpath_callback() { return s_getfullpath_handler; }
void set_glyph_provider(glyph_provider* provider) { s_glyph_provider = provider; }
glyph_provider* get_glyph_provider() { return s_glyph_provider; }
fscommand_callback get_fscommand_callback() { return s_fscommand_handler; }

// Appends at the tail while find_type_handler searches from the head, so when a name is registered
// twice the earlier factory keeps winning.
void register_type_handler(const tu_string& type_name, type_factory factory) {
    registered_type_node* node = new registered_type_node;
    node->m_type_name = type_name;
    node->m_factory = factory;
    node->m_next = nullptr;
    registered_type_node** tail = &s_registered_types;
    while (*tail) tail = &(*tail)->m_next;
    *tail = node;
}

type_factory find_type_handler(const tu_string& type_name) {
    for (registered_type_node* node = s_registered_types; node; node = node->m_next) {
        if (node->m_type_name == type_name) return node->m_factory;
    }
    return nullptr;
}

void clear_registered_type_handlers() {
    registered_type_node* node = s_registered_types;
    // The list is detached before its nodes are deleted, so the global head does not point at
    // freed memory during the loop.
    s_registered_types = nullptr;
    while (node) {
        registered_type_node* next = node->m_next;
        delete node;
        node = next;
    }
}

string_hash<tu_loadlib*>* get_shared_libs() { return &shared_libs(); }

void clear_shared_libs() {
    string_hash<tu_loadlib*>& libs = shared_libs();
    for (string_hash<tu_loadlib*>::iterator it = libs.begin(); it != libs.end(); ++it) delete it->second;
    libs.clear();
}

const char* get_swfplayer_version() {
    static tu_string s_swfplayer_version;
    if (s_swfplayer_version.length() == 0) s_swfplayer_version = "LINUX Oct 13 2014 10:59:55";
    return s_swfplayer_version.c_str();
}

// The player.

int player::s_player_count = 0;

// Order matters here: the global object must exist before action_init adds to it, and the count is
// tested before it is raised, so that the first player sees 0 and builds the shared method tables.
player::player()
    : m_content_width(0),
      m_content_height(0),
      m_lua_callback(nullptr),
      m_lua_callback_data(nullptr),
      m_force_realtime_framerate(false),
      m_log_bitmap_info(false),
      m_walk_depth(0),
      m_call_depth(0),
      m_actions_this_frame(0),
      m_budget_exhausted(false),
      m_scripts_stopped(false),
      m_until_look(k_actions_per_look),
      m_actions_at_look(0),
      m_large_bytes(0),
      m_run_depth(0),
      m_run_started(0),
      m_time_this_frame(0),
      m_heap_metered(false),
      m_heap_measured(0),
      m_heap_grown(0),
      m_heap_charged(0),
      m_frames_unmeasured(0) {
    m_global = TU_GC_NEW(as_object, (this));
    if (s_player_count == 0) {
        tu_timer::init_timer();
        standard_method_map_init();
    }
    action_init();
    // Strings know nothing of players, so the hook is one static function for the process.
    // look_soon finds the player concerned through the thread's s_running.
    tu_string::s_large_work.store(look_soon, std::memory_order_relaxed);
    s_player_count++;
    // Throws away 0 to 255 numbers, taken from the low eight bits of the time, so that runs
    // started at different moments begin at different places in the random sequence.
    const int n = static_cast<int>(std::time(nullptr) & 0xFF);
    for (int i = 0; i < n; i++) tu_random::next_random();
}

// Gives back the memory charge first, then drops the root, the global object and the heap, and
// releases the shared tables last. The tables must outlast the objects because those may still be
// using them while they are torn down.
player::~player() {
    if (s_running == this) s_running = nullptr;
    // Installing an empty account reports 0 bytes to the old one and turns metering off, so the
    // teardown below is not charged.
    set_heap_account(heap_account());
    m_root = nullptr;
    // m_global is emptied before the object itself is let go, so code that runs while it dies
    // finds null there, a case register_builtin_member and clear_garbage test for.
    gc_ptr<as_object> global = m_global;
    m_global = nullptr;
    s_player_count--;
    global = nullptr;
    clear_heap();
    {
        // Teardown reached from a script inside an advance already holds
        // the engine mutex on this thread; engine_lock does not take it twice.
        engine_lock lock;
        if (s_player_count == 0) {
            clear_shared_libs();
            clear_registered_type_handlers();
            clear_standard_method_map();
        }
    }
    action_clear();
}

void player::action_init() {
    // Enters the global object in the heap with its garbage mark off. It is also the root from
    // which clear_garbage marks.
    set_alive(m_global.get());
    as_object* g = m_global.get();
    g->builtin_member("trace", as_value(as_global_trace));
    g->builtin_member("Object", as_value(as_global_object_ctor));
    {
        // The local counted pointer keeps the new object alive until the global table holds its
        // own reference.
        gc_ptr<as_object> array_ctor = TU_GC_NEW(as_global_array, (this));
        g->builtin_member("Array", as_value(array_ctor.get()));
    }
    g->builtin_member("String", as_value(get_global_string_ctor(this).get()));
    g->builtin_member("Number", as_value(as_global_number_ctor));
    g->builtin_member("Boolean", as_value(as_global_boolean_ctor));
    g->builtin_member("Date", as_value(as_global_date_ctor));
    g->builtin_member("TextFormat", as_value(as_global_textformat_ctor));
    {
        gc_ptr<as_object> capabilities = TU_GC_NEW(as_object, (this));
        capabilities->set_member("version", as_value("WIN 9,0,45,0"));
        g->builtin_member("Capabilities", as_value(capabilities.get()));
    }
    g->builtin_member("ASSetPropFlags", as_value(as_global_assetpropflags));
    // Member names are compared without regard to case, so a script that writes Math finds this
    // entry too.
    g->builtin_member("math", as_value(math_init(this).get()));
    g->builtin_member("setInterval", as_value(as_global_setinterval));
    {
        // clearTimeout is the very same function object as clearInterval.
        const as_value clear_interval(as_global_clearinterval);
        g->builtin_member("clearInterval", clear_interval);
        g->builtin_member("setTimeout", as_value(as_global_settimeout));
        g->builtin_member("clearTimeout", clear_interval);
    }
    g->builtin_member("getVersion", as_value(as_global_get_version));
    g->builtin_member("parseFloat", as_value(as_global_parse_float));
    g->builtin_member("parseInt", as_value(as_global_parse_int));
    g->builtin_member("isNaN", as_value(as_global_isnan));
    g->builtin_member("$version", as_value(as_value(as_global_get_version), as_value()));
    g->builtin_member("updateAfterEvent", as_value(as_global_update_after_event));
    g->builtin_member("getParam", as_value(as_global_get_param));
    g->builtin_member("registerCallBackFunction", as_value(as_global_register_as_func));
    g->builtin_member("callLua", as_value(as_global_talvo_callLua));
    g->builtin_member("setParam", as_value(as_global_set_param));
    library_globals_init(this);
}

// Relies on the destructor having lowered the count already: it is 0 here just for the last
// player, and the names are rebuilt on demand if another player comes later.
void player::action_clear() {
    if (s_player_count == 0) clear_standard_property_map();
}

void player::register_builtin_member(const tu_stringi& name, const as_value& val) {
    if (m_global.get() != nullptr) m_global->builtin_member(name, val);
}

void player::set_root(root* r) {
    TU_ASSERT(r != nullptr);
    m_root = r;
}

// Returns null when no root was set or the root has gone, so callers must test the result.
character* player::get_root_movie() const {
    root* r = m_root.get_ptr();
    return r ? r->get_root_movie() : nullptr;
}

void player::verbose_action(bool on) { set_verbose_action(on); }
// Writes a variable of the process, not of this player, so the choice applies to other players as
// well.
void player::set_separate_thread(bool on) { s_use_separate_loader = on; }
bool player::use_separate_thread() const { return s_use_separate_loader; }

// Takes out the first match and returns at once, since the removal shifts the indices the loop
// runs on. An observer entered twice needs two calls.
void player::remove_reload_observer(reload_observer* observer) {
    for (int i = 0; i < m_reload_observers.size(); i++) {
        if (m_reload_observers[i] == observer) {
            m_reload_observers.remove(i);
            return;
        }
    }
}

void player::notify_reload_observers() {
    for (int i = 0; i < m_reload_observers.size(); i++) m_reload_observers[i]->reload();
}

// Looks Key up by name for each event and keeps no pointer to it, so the event goes to whatever
// the global table holds at that moment. If that is not an as_key, the event is logged and
// dropped.
void player::notify_key_object(int code, bool down) {
    as_value key;
    m_global->get_member("Key", &key);
    as_object* obj = key.to_object();
    // The Key built-in arrives with the built-in classes; until then
    // there is nothing to tell.
    as_key* k = cast_to<as_key>(obj);
    if (k == nullptr) {
        log_error("swfplayer::notify_key_event(): no Key built-in\n");
        return;
    }
    if (down) {
        k->set_key_down(code);
    } else {
        k->set_key_up(code);
    }
}
void player::verbose_parse(bool on) { set_verbose_parse(on); }

// The heap.

void player::set_alive(as_object* obj) { m_heap.set(obj, false); }

// An object the heap does not hold counts as not garbage, because the lookup then leaves the
// preset false in place.
bool player::is_garbage(as_object* obj) const {
    bool garbage = false;
    m_heap.get(obj, &garbage);
    return garbage;
}

// First half of a collection: everything is presumed dead until marking proves otherwise. It must
// run before the marking in clear_garbage, which removes the objects whose flag is still true.
void player::set_as_garbage() {
    for (tu_hash<gc_ptr<as_object>, bool>::iterator it = m_heap.begin(); it != m_heap.end(); ++it) {
        if (it->first.get() != nullptr) it->second = true;
    }
}

// Bounds recursion over the object graph. A false return leaves the depth as it was, so the caller
// has nothing to undo.
bool player::enter_walk() {
    if (m_walk_depth >= get_script_limits().walk_depth_limit) return false;
    m_walk_depth++;
    return true;
}

void player::defer_mark(as_object* obj) { m_deferred_marks.push_back(obj); }

// Second half of a collection. Marks from the global object, gathers what is still flagged, then
// cuts cycles that counting alone would not free. An object still held from elsewhere after the
// cut leaves the heap table but lives on through its count.
void player::clear_garbage() {
    // Cutting references can drop the last one to this player, which must survive until the
    // function returns.
    gc_ptr<player> hold(this);
    if (m_global.get() != nullptr) m_global->this_alive();
    // Objects too deep to mark on the native stack continue from here.
    while (m_deferred_marks.size() > 0) {
        // The object is held and taken off the list before it is marked, because marking it may
        // defer more objects onto the same list.
        gc_ptr<as_object> obj = m_deferred_marks.back();
        m_deferred_marks.pop_back();
        obj->this_alive();
    }
    // Collected into a list first, since cutting references and erasing entries would disturb an
    // iteration over m_heap. The list also keeps the objects alive until the loop is over.
    array<gc_ptr<as_object> > garbage;
    for (tu_hash<gc_ptr<as_object>, bool>::iterator it = m_heap.begin(); it != m_heap.end(); ++it) {
        if (it->first.get() != nullptr && it->second) garbage.push_back(it->first);
    }
    for (int i = 0; i < garbage.size(); i++) {
        as_object* obj = garbage[i].get();
        // Counted by the heap and by our list: more than 2 means something else holds it.
        if (obj->ref_count() > 2) {
            // Take two dead objects that refer to each other. The first has count 3: heap, list
            // and its partner. The walk starts at it, reaches the partner and drops the partner's
            // reference, leaving 2. Erasing it from the heap leaves 1, and the end of the list
            // frees it.
            tu_hash<as_object*, bool> visited;
            obj->clear_refs(&visited, obj);
        }
        m_heap.erase(garbage[i]);
    }
}

// Like the sweep in clear_garbage, but for the whole heap whatever the marks say. The table stays
// intact until the cuts are done, and the local list keeps objects from being destroyed while the
// table is being emptied.
void player::clear_heap() {
    array<gc_ptr<as_object> > objects;
    for (tu_hash<gc_ptr<as_object>, bool>::iterator it = m_heap.begin(); it != m_heap.end(); ++it) {
        if (it->first.get() != nullptr) objects.push_back(it->first);
    }
    for (int i = 0; i < objects.size(); i++) {
        as_object* obj = objects[i].get();
        if (obj->ref_count() > 2) {
            tu_hash<as_object*, bool> visited;
            obj->clear_refs(&visited, obj);
        }
    }
    m_heap.clear();
}

// Script budget and call depth.

void player::begin_frame_budget() {
    m_actions_this_frame = 0;
    // Too many actions silences scripts for one frame, so that state ends here. A movie stopped by
    // stop_scripts stays exhausted in the new frame too.
    m_budget_exhausted = m_scripts_stopped;
    m_until_look = k_actions_per_look;
    m_actions_at_look = 0;
    m_large_bytes = 0;
    m_time_this_frame = 0;
    // When a frame begins inside a running script, the clock starts again from now, so time spent
    // before is not charged to the new frame.
    if (m_run_depth > 0) m_run_started = script_clock_seconds();
}

// Returns true while scripts may go on and false once they must stop, which is the reverse of what
// the name suggests. Checks run from cheap to costly: the flag, the action count, the host's
// budgets, then the frame's clock.
bool player::budget_spent() {
    if (m_budget_exhausted) return false;
    if (m_actions_this_frame > script_action_budget()) {
        m_budget_exhausted = true;
        log_error("script stopped: more than %lld actions in one frame\n", get_script_limits().action_budget);
        return false;
    }
    // The host's budgets, asked where the frame's own clock is: a movie
    // that grows an array or a string without end within its own caps is
    // stopped by its package's memory limit as it passes it, long before
    // the process's bound.
    const long long actions = m_actions_this_frame - m_actions_at_look;
    // A full interval of 16384 actions makes 16384 / 128 + 1 = 129 pieces when no large strings
    // were handled. The added 1 means that a look brought forward by look_soon after a few actions
    // still charges something.
    const long long pieces = actions / k_actions_per_piece + m_large_bytes / k_work_bytes_per_piece + 1;
    m_until_look = k_actions_per_look;
    m_actions_at_look = m_actions_this_frame;
    m_large_bytes = 0;
    // The count is capped at 1 << 30 so that the cast to int cannot overflow.
    if (work_out_of_time(static_cast<int>(pieces > (1 << 30) ? (1 << 30) : pieces))) {
        stop_scripts(("the package " + work_cut_words()).c_str());
        return false;
    }
    // m_time_this_frame holds the time already booked in this frame; a run still in progress is
    // added from its start. Using exactly the limit is still allowed.
    double spent = m_time_this_frame;
    if (m_run_depth > 0) spent += script_clock_seconds() - m_run_started;
    const long long limit_ms = get_script_limits().frame_time_ms;
    if (spent * 1000.0 <= static_cast<double>(limit_ms)) return true;
    char why[128];
    snprintf(why, sizeof(why), "more than %lld ms of script time in one frame", limit_ms);
    stop_scripts(why);
    return false;
}

// Stops the scripts beyond this frame, since begin_frame_budget copies m_scripts_stopped into each
// new one. The first reason is the one logged; later calls return before the log.
void player::stop_scripts(const char* why) {
    m_budget_exhausted = true;
    if (m_scripts_stopped) return;
    m_scripts_stopped = true;
    log_error("movie stopped: %s; its scripts no longer run\n", why);
}

// One pointer per thread, so players running on different threads do not receive each other's
// string work.
thread_local player* player::s_running = nullptr;

// Cuts the countdown to the next look down to 1 and adds the bytes to what that look will charge.
// String work done while no player runs on this thread is not counted.
void player::look_soon(int bytes) {
    if (s_running == nullptr) return;
    s_running->m_until_look = 1;
    s_running->m_large_bytes += bytes;
}

// Must be asked before the string is built, with the size it would have. A refusal is not local to
// the one operation: it stops the movie's scripts.
bool player::string_fits(long long bytes, const char* what) {
    const long long limit = get_script_limits().string_limit;
    // Building a long string makes the clock be looked at soon through
    // the string's own hook (look_soon), as copying one does.
    if (bytes <= limit) return true;
    char why[160];
    snprintf(why, sizeof(why), "%s would make a string of %lld bytes, over the limit of %lld", what, bytes, limit);
    stop_scripts(why);
    return false;
}

bool player::array_fits(long long elements, const char* what) {
    const long long limit = get_script_limits().array_limit;
    if (elements <= limit) return true;
    char why[160];
    snprintf(why, sizeof(why), "%s would make an array of %lld elements, over the limit of %lld", what, elements,
             limit);
    stop_scripts(why);
    return false;
}

// The heap's memory account.

void player::set_heap_account(const heap_account& account) {
    // An account is told the total now held, not a difference, so 0 gives everything back.
    if (m_heap_account) m_heap_account(0);
    m_heap_account = account;
    m_heap_metered = static_cast<bool>(account);
    m_heap_charged = 0;
    m_heap_grown = 0;
    m_heap_measured = 0;
    m_frames_unmeasured = 0;
    if (!m_heap_metered) return;
    m_heap_measured = measure_heap();
    if (!charge_heap(m_heap_measured)) {
        char why[160];
        snprintf(why, sizeof(why), "its heap of %lld bytes is more than its package's engine memory allows",
                 m_heap_measured);
        stop_scripts(why);
    }
}

// Adds the objects' own estimates to the bytes noted for loaded definitions. It visits the whole
// heap, which is why settle_heap does not call it on every frame.
long long player::measure_heap() const {
    long long bytes = 0;
    for (tu_hash<gc_ptr<as_object>, bool>::const_iterator it = m_heap.begin(); it != m_heap.end(); ++it) {
        if (it->first.get() != nullptr) bytes += it->first->heap_bytes();
    }
    for (tu_hash<const character_def*, long long>::const_iterator it = m_loaded_bytes.begin();
         it != m_loaded_bytes.end(); ++it) {
        bytes += it->second;
    }
    return bytes;
}

// Calls the account without testing for one, so metering must be on. With steps of 262144 bytes, a
// heap of 300000 asks for 300000 / 262144 + 1 = 2 steps, 524288. If that is refused it asks for
// 300000 itself, and if that fails too, m_heap_charged keeps its old value.
bool player::charge_heap(long long bytes) {
    // A step of room above what is held, so that the next stores do not
    // go back to the account each; near the account's limit the bytes
    // alone, so that a movie is stopped only when it really is over.
    const long long stepped = (bytes / k_heap_step + 1) * k_heap_step;
    for (long long charge : {stepped, bytes}) {
        if (m_heap_account(charge)) {
            m_heap_charged = charge;
            return true;
        }
    }
    return false;
}

bool player::heap_charge_more(const char* what) {
    // Stores made while the scripts stand still come from the movie's own
    // timeline, which its file bounds: they are counted, not refused.
    if (m_scripts_stopped) return true;
    // The last measure plus what stores added since. Objects freed in between are not subtracted,
    // so this can be higher than what is really held.
    const long long bytes = m_heap_measured + m_heap_grown;
    if (charge_heap(bytes)) return true;
    char why[200];
    snprintf(why, sizeof(why), "%s would take its heap to %lld bytes, more than its package's engine memory allows",
             what, bytes);
    stop_scripts(why);
    return false;
}

// Belongs after a frame's collection, when the heap shows what really survived. It measures at
// once if the counted bytes have passed the charge, otherwise on every 32nd call.
void player::settle_heap() {
    if (!m_heap_metered) return;
    // Within a frame, stores count what they add; objects the frame let
    // go are known only once its collection has run, which is now.
    const bool over = m_heap_measured + m_heap_grown > m_heap_charged;
    // With 524288 charged, 300000 measured and 250000 grown, the sum of 550000 is over and a
    // measure follows now. The frame counter moves only when the sum is not over.
    if (!over && ++m_frames_unmeasured < k_frames_per_measure) return;
    m_frames_unmeasured = 0;
    m_heap_measured = measure_heap();
    m_heap_grown = 0;
    // The same rounding as in charge_heap, so an unchanged number of steps leaves the account
    // alone. If the heap shrank to 100000, wanted is 262144, below a charge of 524288, and the
    // difference is given back.
    const long long wanted = (m_heap_measured / k_heap_step + 1) * k_heap_step;
    if (wanted < m_heap_charged) {
        charge_heap(m_heap_measured);  // giving back always fits
    } else if (wanted > m_heap_charged && !charge_heap(m_heap_measured) && !m_scripts_stopped) {
        char why[160];
        snprintf(why, sizeof(why), "its heap of %lld bytes is more than its package's engine memory allows",
                 m_heap_measured);
        stop_scripts(why);
    }
}

// For callers that may have no player. Without one there is no movie to stop, so an oversize
// string is just logged and refused.
bool script_string_fits(player* p, long long bytes, const char* what) {
    if (p) return p->string_fits(bytes, what);
    if (bytes <= get_script_limits().string_limit) return true;
    log_error("%s would make a string of %lld bytes, over the limit of %lld; refused\n", what, bytes,
              get_script_limits().string_limit);
    return false;
}

bool script_array_fits(player* p, long long elements, const char* what) {
    if (p) return p->array_fits(elements, what);
    if (elements <= get_script_limits().array_limit) return true;
    log_error("%s would make an array of %lld elements, over the limit of %lld; refused\n", what, elements,
              get_script_limits().array_limit);
    return false;
}

// With the default limit of 200, the 201st nested call is refused. As with enter_walk, a refusal
// leaves the depth unchanged.
bool player::enter_call() {
    if (m_call_depth >= get_script_limits().call_depth_limit) return false;
    m_call_depth++;
    return true;
}

// The bridge.

void player::register_lua_callback(lua_callback callback, void* user_data) {
    m_lua_callback = callback;
    m_lua_callback_data = user_data;
}

// Without a registered callback the script gets a default value and no error.
as_value player::as_call_lua(const char* key, const as_value& val) {
    if (m_lua_callback == nullptr) return as_value();
    // The callback is host code and may drop the last reference to this player while it runs.
    gc_ptr<player> hold(this);
    return m_lua_callback(m_lua_callback_data, key, val);
}

void player::registerFunc(const tu_stringi& name, const as_value& function, as_object* this_ptr) {
    m_func_hash.set(name, funCallback(function, this_ptr));
}

// Returns false, with *result untouched, if the name is unknown, its object has died, the entry is
// not a function or there is no root movie to supply an environment. True means that the call was
// made, not that the function succeeded.
bool player::call_registered_function(const tu_stringi& name, const as_value& arg, as_value* result) {
    // Works on a copy of the entry, so a function that registers its own name again does not
    // change the call in progress.
    funCallback entry;
    if (!m_func_hash.get(name, &entry)) return false;
    as_object* this_ptr = entry.m_this.get_ptr();
    // m_had_this separates a function registered without an object, which may still be called with
    // a null this, from one whose object has since died. Only the second kind is erased.
    if (entry.m_had_this && this_ptr == nullptr) {
        log_error("registered function '%s' refers to a dead object; entry cleared\n", name.c_str());
        m_func_hash.erase(name);
        return false;
    }
    if (!entry.m_function.is_function()) return false;
    character* movie = get_root_movie();
    as_environment* env = movie ? movie->get_environment() : nullptr;
    if (env == nullptr) return false;
    // The script may remove the movie, its own object or the player. The movie must outlive the
    // call in particular, because its environment's stack is put back afterwards.
    gc_ptr<player> hold(this);
    gc_ptr<as_object> this_hold(this_ptr);
    gc_ptr<as_object> movie_hold(movie);
    // Saved before the argument is pushed, so restoring it removes the argument along with
    // anything the call left on the stack.
    const int stack_size = env->get_stack_size();
    env->push(arg);
    as_value r = call_method(entry.m_function, env, as_value(this_ptr), 1, env->get_top_index());
    env->set_stack_size(stack_size);
    if (result) *result = r;
    return true;
}

}  // namespace swfplayer
