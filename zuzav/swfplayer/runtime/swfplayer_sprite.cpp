/*
 * Runs a movie clip: its timeline, the children on its display list, its script members and
 * events, hit testing and drawing. Executing a frame's tags changes the display list and queues
 * action buffers in m_action_list; do_actions runs the queue afterwards, followed by the frame's
 * script. A goto instead parks its buffers in m_goto_frame_action_list for the next advance.
 * Because script can remove the clip that is running it, methods that call into script hold a
 * counted pointer to this. Requests about the pointer, frame rate, background and streams are
 * passed to the movie_root, with a fallback where there is none.
 */
#include "runtime/swfplayer_sprite.h"

#include <cfloat>
#include <cstdio>

#include "base/swfplayer_log.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_render.h"
#include "reader/swfplayer_sprite_def.h"
#include "runtime/swfplayer_generic_character.h"
#include "runtime/swfplayer_movie_root.h"
#include "runtime/swfplayer_runtime_limits.h"
#include "runtime/swfplayer_video_instance.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

// Counts a nesting level for the scope of one call; refuses when the
// level would pass the limit.
class nesting_guard {
public:
    // With a limit of 16, the sixteenth nested call finds the level at 15 and enters; the
    // seventeenth finds 16 and is refused. Callers must test ok() and return themselves.
    nesting_guard(int* level, int limit) : m_level(level), m_ok(*level < limit) {
        if (m_ok) (*m_level)++;
    }
    // A refused guard never raised the level, so lowering it here would let later calls pass the
    // limit.
    ~nesting_guard() {
        if (m_ok) (*m_level)--;
    }
    bool ok() const { return m_ok; }

private:
    int* m_level;
    bool m_ok;
};

// Engine thread only (the engine mutex serialises every player).
int s_frame_tag_nesting = 0;
// Shared by all clips, so clips that call each other's frames in turn are counted together.
int s_call_frame_nesting = 0;

// Counts the character itself as well as its ancestors: a top movie gives 1, a clip placed in it
// 2, and null gives 0.
int clip_nesting_of(const character* ch) {
    int n = 0;
    for (const character* c = ch; c; c = c->get_parent()) n++;
    return n;
}

}  // namespace

// Picks the instance class for a definition. Sprites and videos are built here, other definitions
// may supply their own instance, and those that supply none get a generic_character. The result is
// a raw pointer, so callers put it into a counted one at once; null means nothing can be placed.
display_character* create_instance_of(character_def* def, character* parent, int id) {
    if (def == nullptr) return nullptr;
    player* p = def->get_player();
    if (def->is(AS_SPRITE_DEF)) {
        sprite_definition* sdef = static_cast<sprite_definition*>(def);
        display_character* dparent = cast_to<display_character>(parent);
        sprite_instance* sparent = cast_to<sprite_instance>(parent);
        // A sprite placed in another takes over its parent's root; without a sprite parent the
        // player's root is used.
        movie_root* r = sparent ? sparent->get_movie_root() : movie_root_of(p);
        (void)dparent;
        return TU_GC_NEW(sprite_instance, (p, sdef, r, parent, id));
    }
    if (def->is(AS_VIDEO_DEF)) {
        return TU_GC_NEW(video_stream_instance, (p, static_cast<video_stream_definition*>(def), parent, id));
    }
    character* own = def->create_character_instance(parent, id);
    if (own) {
        display_character* dc = cast_to<display_character>(own);
        if (dc) return dc;
        // Not something a display list can hold: dropped through a
        // counted pointer so that it is freed.
        gc_ptr<character> drop(own);
        log_error("character %d: its instance cannot stand on a display list\n", id);
        return nullptr;
    }
    return TU_GC_NEW(generic_character, (p, def, parent, id));
}

sprite_instance::sprite_instance(player* p, movie_definition_sub* def, movie_root* r, character* parent, int id)
    : display_character(p, parent, id),
      m_def(def),
      m_root(r),
      m_play_state(PLAY),
      m_current_frame(0),
      m_as_environment(p),
      m_enabled(true),
      m_on_event_load_called(false),
      m_has_looped(false),
      m_frame_scripts(nullptr),
      m_sound_stream_id(-1) {
    // Later methods use m_def without testing it, so a clip cannot exist without a definition.
    TU_ASSERT(m_def.get() != nullptr);
    m_as_environment.set_target(this);
    const int frames = m_def->get_frame_count();
    if (frames > 0) {
        // One flag per frame and per instance: two clips made from the same definition each run
        // their init actions.
        m_init_actions_executed.resize(frames);
        for (int i = 0; i < frames; i++) m_init_actions_executed[i] = false;
    }
    if (p) p->set_alive(this);
    sprite_builtins_init();
    set_ctor(as_value(as_global_movieclip_ctor));
}

sprite_instance::~sprite_instance() {
    stop_stream_sound();
    // The table belongs to this clip; add_script creates it on first use, so it may still be null
    // here.
    delete m_frame_scripts;
}

// The timeline.

int sprite_instance::get_frame_count() const { return m_def->get_frame_count(); }
int sprite_instance::get_loading_frame() const { return m_def->get_loading_frame(); }

// Performs one tick in a fixed order: LOAD on the first call, actions left by a goto, the step to
// the next frame with its tags, ENTER_FRAME, queued actions, then the children. The first call
// neither steps the frame nor sends ENTER_FRAME. A stopped clip skips the step, but its events,
// actions and children still run.
void sprite_instance::advance(float delta_time) {
    gc_ptr<sprite_instance> hold(this);
    const bool first = !m_on_event_load_called;
    if (first) {
        // Runs before LOAD because on_event looks the handler up among the clip's members at that
        // moment.
        instanciate_registered_class(m_def.get(), this);
        on_event(event_id(event_id::LOAD));
    }
    if (m_goto_frame_action_list.size() > 0) {
        // Copied and cleared before running, since one of these buffers may itself go to a frame
        // and fill the member again. Such new buffers wait for the next tick.
        array<action_buffer*> actions = m_goto_frame_action_list;
        m_goto_frame_action_list.clear();
        execute_actions(&m_as_environment, actions);
    }
    if (m_play_state == PLAY) {
        // Read after LOAD and the goto actions, as both can move the current frame.
        const int previous = m_current_frame;
        if (!first) {
            m_current_frame++;
            if (m_current_frame >= m_def->get_frame_count()) m_current_frame = 0;
        }
        // In a clip of one frame the step wraps from 0 back to 0, so the frame counts as unchanged
        // and its tags are not run again.
        if (m_current_frame != previous) {
            if (m_current_frame == 0 && m_def->get_frame_count() > 1) {
                m_has_looped = true;
                // The depths frame 0 places again survive the wrap.
                array<int> depths;
                const array<execute_tag*>* tags = m_def->get_playlist(0);
                for (int i = 0; tags && i < tags->size(); i++) {
                    // The key holds the depth in the upper 16 bits and the character id in the
                    // lower: depth 3 with id 7 is 0x00030007, and the shift gives back 3. A key of
                    // -1 marks a tag that places nothing.
                    const unsigned int key = (*tags)[i]->get_depth_id_of_replace_or_add_tag();
                    if (key != static_cast<unsigned int>(-1)) depths.push_back(static_cast<int>(key >> 16));
                }
                if (depths.size() > 0) {
                    // When frame 0 then places the same id and name at a kept depth,
                    // add_display_object moves the existing child instead of building a new one,
                    // so the child keeps its state across the loop.
                    m_display_list.clear_unaffected(depths);
                } else {
                    m_display_list.clear();
                }
            }
            execute_frame_tags(m_current_frame, false);
        }
    }
    if (!first) on_event(event_id(event_id::ENTER_FRAME));
    do_actions();
    m_display_list.advance(delta_time);
    // Set after the children have advanced, so that the whole first tick counts as the loading
    // one.
    m_on_event_load_called = true;
    this_alive();
}

// Runs what one frame contains. With state_only, used for frames a goto passes over, tags run
// execute_state in place of execute, but init actions still run in full. m_current_frame is left
// to the caller.
void sprite_instance::execute_frame_tags(int frame, bool state_only) {
    if (frame < 0 || frame >= m_def->get_frame_count()) {
        log_error("execute_frame_tags: frame %d outside 0..%d\n", frame, m_def->get_frame_count() - 1);
        return;
    }
    // A sprite that places itself, or a tree deeper than any movie needs,
    // stops here instead of exhausting the native stack.
    nesting_guard guard(&s_frame_tag_nesting, k_max_frame_tag_nesting);
    // Two separate limits: the guard counts frames running inside each other right now, the second
    // test measures how deep this clip sits in the tree.
    if (!guard.ok() || clip_nesting_of(this) > k_max_clip_nesting) {
        log_error("execute_frame_tags: clips nested too deeply (more than %d); frame %d of '%s' not run\n",
                  k_max_clip_nesting, frame, get_name().c_str());
        return;
    }
    gc_ptr<sprite_instance> hold(this);
    m_def->wait_frame(frame);
    // Init actions run once per clip instance, however often the timeline returns to the frame.
    // The size test covers a clip built with no frames, whose flag array is empty.
    if (frame < m_init_actions_executed.size() && !m_init_actions_executed[frame]) {
        const array<execute_tag*>* init = m_def->get_init_actions(frame);
        if (init && init->size() > 0) {
            for (int i = 0; i < init->size(); i++) (*init)[i]->execute(this);
            m_init_actions_executed[frame] = true;
        }
    }
    const array<execute_tag*>* tags = m_def->get_playlist(frame);
    for (int i = 0; tags && i < tags->size(); i++) {
        if (state_only) {
            (*tags)[i]->execute_state(this);
        } else {
            (*tags)[i]->execute(this);
        }
    }
    set_frame_script(frame);
}

// Undoes one frame for a backward goto. Init actions and frame scripts take no part in it.
void sprite_instance::execute_frame_tags_reverse(int frame) {
    if (frame < 0 || frame >= m_def->get_frame_count()) return;
    gc_ptr<sprite_instance> hold(this);
    const array<execute_tag*>* tags = m_def->get_playlist(frame);
    for (int i = 0; tags && i < tags->size(); i++) (*tags)[i]->execute_state_reverse(this, frame);
}

// Searches backward from the frame before the given one, last tag first, so the nearest earlier
// placement of that id at that depth wins. The id is cut to 16 bits to match the key's layout;
// otherwise a negative id would overwrite the depth half. Returns null when no earlier frame has a
// match, which includes a search from frame 0.
execute_tag* sprite_instance::find_previous_replace_or_add_tag(int frame, int depth, int id) {
    const unsigned int key = (static_cast<unsigned int>(depth) << 16) | (static_cast<unsigned int>(id) & 0xFFFF);
    for (int f = frame - 1; f >= 0; f--) {
        const array<execute_tag*>* tags = m_def->get_playlist(f);
        for (int i = tags ? tags->size() - 1 : -1; i >= 0; i--) {
            if ((*tags)[i]->get_depth_id_of_replace_or_add_tag() == key) return (*tags)[i];
        }
    }
    return nullptr;
}

// Leaves the clip stopped even when the target is out of range or already current, so a caller
// that wants it to play must set that afterwards. Going from 5 to 2 reverses 5, 4 and 3 and then
// runs 2; going from 2 to 5 runs 3 and 4 for their state and then 5 in full.
void sprite_instance::goto_frame(int target) {
    m_play_state = STOP;
    if (target < 0 || target >= m_def->get_frame_count() || target == m_current_frame) return;
    gc_ptr<sprite_instance> hold(this);
    // Frames passed on the way run their init actions (their own actions
    // do not): those buffers go ahead of the target frame's actions, while
    // whatever was queued before the goto is dropped.
    const int queued_before = m_action_list.size();
    if (target < m_current_frame) {
        for (int i = m_current_frame; i > target; i--) execute_frame_tags_reverse(i);
    } else {
        for (int i = m_current_frame + 1; i < target; i++) execute_frame_tags(i, true);
    }
    array<action_buffer*> passed_init;
    for (int i = queued_before; i < m_action_list.size(); i++) passed_init.push_back(m_action_list[i]);
    m_action_list = passed_init;
    execute_frame_tags(target, false);
    m_current_frame = target;
    // The target's buffers are parked for the next advance instead of running inside the script
    // that asked for the goto. Another goto that moves the clip before then replaces them.
    m_goto_frame_action_list = m_action_list;
    m_action_list.clear();
}

void sprite_instance::goto_frame(const tu_string& frame_spec) {
    double n = 0;
    // Text that reads as a number is taken as a frame number, so "3" goes to index 2; other text
    // is looked up as a label.
    if (string_to_number(&n, frame_spec.c_str())) {
        // Frame numbers count from 1; the step down is taken wide so that
        // the lowest int stays the lowest index instead of wrapping.
        goto_frame(double_to_int(static_cast<double>(double_to_int(n)) - 1));
    } else {
        goto_labeled_frame(frame_spec);
    }
}

// An unknown label changes neither the frame nor the play state, and is logged in verbose mode
// alone.
bool sprite_instance::goto_labeled_frame(const tu_string& label) {
    int frame = -1;
    if (m_def->get_labeled_frame(label.c_str(), &frame)) {
        goto_frame(frame);
        return true;
    }
    if (get_verbose_action()) log_error("error: movie_impl::goto_labeled_frame('%s') unknown label\n", label.c_str());
    return false;
}

void sprite_instance::set_play_state(play_state s) {
    // The stream stops on the change to STOP, not on repeated calls in that state.
    if (m_play_state != s && s == STOP) stop_stream_sound();
    m_play_state = s;
}

void sprite_instance::add_action_buffer(action_buffer* ab) { m_action_list.push_back(ab); }

void sprite_instance::do_actions() {
    gc_ptr<sprite_instance> hold(this);
    // The size is read again before each buffer: a buffer may empty the list.
    for (int i = 0; i < m_action_list.size(); i++) {
        action_buffer* ab = m_action_list[i];
        ab->execute(&m_as_environment);
    }
    m_action_list.clear();
    if (m_frame_script.get()) {
        // Taken out of the member before the call, so it runs once per visit to the frame, and a
        // script that moves the clip can leave a new one there without it being wiped afterwards.
        gc_ptr<as_function> script = m_frame_script;
        m_frame_script = nullptr;
        swfplayer::call_method(script.get(), &m_as_environment, as_value(this), 0, m_as_environment.get_top_index());
    }
}

// Runs the given list at once and leaves the clip's own queue alone.
void sprite_instance::do_actions(const array<action_buffer*>& actions) {
    gc_ptr<sprite_instance> hold(this);
    for (int i = 0; i < actions.size(); i++) actions[i]->execute(&m_as_environment);
}

// Gives a zero-based index, or -1 for text that is neither a label nor a number. Labels are tried
// before text is read as a number. A numeric value counts from 1, so 3 gives 2. The range is left
// to the caller.
int sprite_instance::frame_of(const as_value& frame_spec) const {
    if (frame_spec.is_string()) {
        int frame = -1;
        if (m_def->get_labeled_frame(frame_spec.to_string(), &frame)) return frame;
        double n = 0;
        if (!string_to_number(&n, frame_spec.to_string())) return -1;
        return double_to_int(n);
    }
    return frame_spec.to_int() - 1;
}

// Runs another frame's actions without moving the playhead: just the action tags are executed, so
// the frame's placements do not touch the display list.
void sprite_instance::call_frame_actions(const as_value& frame_spec) {
    const int frame = frame_of(frame_spec);
    if (frame < 0 || frame >= m_def->get_frame_count()) {
        log_error("error: call_frame('%s') -- unknown frame\n", as_value(frame_spec).to_string());
        return;
    }
    // A frame whose actions call frames again (itself included) ends at
    // the limit instead of recursing without bottom.
    nesting_guard guard(&s_call_frame_nesting, k_max_call_frame_nesting);
    if (!guard.ok()) {
        log_error("call_frame: frames called from frames more than %d deep; frame %d not run\n",
                  k_max_call_frame_nesting, frame);
        return;
    }
    gc_ptr<sprite_instance> hold(this);
    // Marks where the caller's own queue ends. With 2 buffers waiting and 3 added by the called
    // frame, indices 2 to 4 run now and the first 2 stay for do_actions.
    const int top = m_action_list.size();
    const array<execute_tag*>* tags = m_def->get_playlist(frame);
    for (int i = 0; tags && i < tags->size(); i++) {
        if ((*tags)[i]->is_action_tag()) (*tags)[i]->execute(this);
    }
    // A called frame that goes to another frame empties the queue under
    // us: run what is still above the mark, one buffer at a time.
    while (m_action_list.size() > top) {
        action_buffer* ab = m_action_list[top];
        m_action_list.remove(top);
        ab->execute(&m_as_environment);
    }
}

void sprite_instance::add_script(int frame, as_function* func) {
    if (frame < 0 || frame >= m_def->get_frame_count()) return;
    if (m_frame_scripts == nullptr) m_frame_scripts = new tu_hash<int, gc_ptr<as_function> >;
    m_frame_scripts->set(frame, func);
    // A script added to the frame the clip already stands on is armed now, as its tags will not
    // run again until the clip comes back.
    if (frame == m_current_frame) set_frame_script(frame);
}

void sprite_instance::set_frame_script(int frame) {
    // Cleared first, so a frame without a script does not run the previous frame's one.
    m_frame_script = nullptr;
    if (m_frame_scripts == nullptr) return;
    gc_ptr<as_function> func;
    if (m_frame_scripts->get(frame, &func)) m_frame_script = func;
}

// The children.

character* sprite_instance::add_display_object(unsigned short character_id, const tu_string& name,
                                               const array<swf_event*>& event_handlers, int depth,
                                               bool replace_if_depth_is_occupied, const cxform& color_transform,
                                               const matrix& mat, float ratio, unsigned short clip_depth,
                                               unsigned char blend_mode) {
    character_def* def = m_def->get_character_def(character_id);
    if (def == nullptr) {
        log_error("sprite::add_display_object(): unknown cid = %d\n", character_id);
        return nullptr;
    }
    display_character* existing = m_display_list.get_character_at_depth(depth);
    // The same id and name at the same depth means the child is already there: it is updated in
    // place and null is returned, since no new character was made.
    if (existing && existing->get_id() == character_id && existing->get_name() == name) {
        move_display_object(depth, true, color_transform, true, mat, ratio, clip_depth, blend_mode);
        return nullptr;
    }
    // A child would sit one level below this clip, so a clip at level 64 may exist but may not
    // place another.
    if (clip_nesting_of(this) >= k_max_clip_nesting) {
        log_error("sprite::add_display_object(): clips nested more than %d deep; cid = %d not placed\n",
                  k_max_clip_nesting, character_id);
        return nullptr;
    }
    gc_ptr<display_character> ch = create_instance_of(def, this, character_id);
    if (ch.get() == nullptr) return nullptr;
    // Name and handlers are set before the display list receives the child, so they are in place
    // for whatever runs once it is added.
    ch->set_name(name);
    for (int i = 0; i < event_handlers.size(); i++) {
        const swf_event* ev = event_handlers[i];
        if (ev == nullptr) continue;
        const tu_string& handler = ev->m_event.get_function_name();
        if (handler.length() > 0) ch->set_member(handler, ev->m_method);
    }
    m_display_list.add_display_object(ch.get(), depth, replace_if_depth_is_occupied, color_transform, mat, ratio,
                                      clip_depth, blend_mode);
    return ch.get();
}

void sprite_instance::move_display_object(int depth, bool use_cxform, const cxform& color_transform,
                                          bool use_matrix, const matrix& mat, float ratio,
                                          unsigned short clip_depth, unsigned char blend_mode) {
    m_display_list.move_display_object(depth, use_cxform, color_transform, use_matrix, mat, ratio, clip_depth,
                                       blend_mode);
}

void sprite_instance::replace_display_object(unsigned short character_id, const char* name, int depth,
                                             bool use_cxform, const cxform& color_transform, bool use_matrix,
                                             const matrix& mat, float ratio, unsigned short clip_depth,
                                             unsigned char blend_mode) {
    character_def* def = m_def->get_character_def(character_id);
    if (def == nullptr) {
        log_error("sprite::replace_display_object(): unknown cid = %d\n", character_id);
        return;
    }
    if (clip_nesting_of(this) >= k_max_clip_nesting) {
        log_error("sprite::replace_display_object(): clips nested more than %d deep; cid = %d not placed\n",
                  k_max_clip_nesting, character_id);
        return;
    }
    // Held here until the overload below has handed it to the display list.
    gc_ptr<display_character> ch = create_instance_of(def, this, character_id);
    if (ch.get() == nullptr) return;
    replace_display_object(ch.get(), name, depth, use_cxform, color_transform, use_matrix, mat, ratio, clip_depth,
                           blend_mode);
}

void sprite_instance::replace_display_object(display_character* ch, const char* name, int depth, bool use_cxform,
                                             const cxform& color_transform, bool use_matrix, const matrix& mat,
                                             float ratio, unsigned short clip_depth, unsigned char blend_mode) {
    if (ch == nullptr) return;
    gc_ptr<display_character> hold(ch);
    // A null or empty name leaves the character with the name it already has.
    if (name && name[0]) ch->set_name(name);
    m_display_list.replace_display_object(ch, depth, use_cxform, color_transform, use_matrix, mat, ratio,
                                          clip_depth, blend_mode);
}

void sprite_instance::remove_display_object(int depth, int id) { m_display_list.remove_display_object(depth, id); }

void sprite_instance::remove_display_object(character* ch) { m_display_list.remove_display_object(ch); }

void sprite_instance::remove_display_object(const tu_string& name) {
    display_character* ch = m_display_list.get_character_by_name(name);
    if (ch) remove_display_object(ch->get_depth(), ch->get_id());
}

// Looks in the clip's own definition if that is a whole movie, then asks each display parent in
// turn, so the nearest movie that exports the name wins. Sprite definitions go straight to the
// parent.
character_def* sprite_instance::find_exported_resource(const tu_string& name) {
    if (m_def->is(AS_MOVIE_DEF)) {
        character_def* res = static_cast<movie_def_impl*>(m_def.get())->get_exported_resource(name);
        if (res) return res;
    }
    display_character* parent = get_display_parent();
    if (parent) return parent->find_exported_resource(name);
    if (get_verbose_action()) log_msg("can't find exported resource '%s'\n", name.c_str());
    return nullptr;
}

// Members and events.

bool sprite_instance::get_member(const tu_stringi& name, as_value* val) {
    // Lookup order is built-in methods, the standard properties handled here, children by name,
    // then the base class. A child therefore hides an ordinary member of the same name, but not a
    // built-in method.
    if (get_builtin(BUILTIN_SPRITE_METHOD, name, val)) return true;
    switch (get_standard_member(name)) {
        case M_CURRENTFRAME: {
            const int f = get_current_frame();
            // Script counts frames from 1, so index 0 reads as 1.
            if (f >= 0) val->set_int(f + 1); else val->set_undefined();
            return true;
        }
        case M_TOTALFRAMES: {
            const int n = get_frame_count();
            if (n >= 0) val->set_int(n); else val->set_undefined();
            return true;
        }
        case M_FRAMESLOADED: {
            const int n = get_loading_frame();
            if (n >= 0) val->set_int(n); else val->set_undefined();
            return true;
        }
        case M_ENABLED:
            val->set_bool(m_enabled);
            return true;
        default:
            break;
    }
    display_character* child = m_display_list.get_character_by_name_i(name);
    if (child) {
        val->set_as_object(child);
        return true;
    }
    return display_character::get_member(name, val);
}

bool sprite_instance::set_member(const tu_stringi& name, const as_value& val) {
    switch (get_standard_member(name)) {
        case M_ENABLED: {
            as_value old_value(m_enabled);
            as_value new_value(val);
            // The watcher gets the new value by pointer and may change it, so m_enabled is taken
            // from new_value and not from val.
            call_watcher(name, old_value, &new_value);
            m_enabled = new_value.to_bool();
            return true;
        }
        case M_MOUSE_MOVE: {
            movie_root* r = get_movie_root();
            if (r) {
                // Assigning a function subscribes the clip to pointer moves; assigning anything
                // else, such as null, unsubscribes it. Both then fall through to the base class,
                // which stores the member.
                if (val.is_function()) {
                    r->add_mouse_listener(this);
                } else {
                    r->remove_mouse_listener(this);
                }
            }
            break;
        }
        default:
            break;
    }
    return display_character::set_member(name, val);
}

void sprite_instance::enumerate(as_environment* env) {
    if (env == nullptr) return;
    display_character::enumerate(env);
    // Children follow the clip's own members; unnamed ones are left out because script could not
    // reach them by name.
    for (int i = 0; i < m_display_list.size(); i++) {
        display_character* ch = m_display_list.get_character(i);
        if (ch && ch->get_name().length() > 0) env->push(as_value(ch->get_name().c_str()));
    }
}

// Calls the member that carries the event's name. True means that such a member was found and
// called, whatever it returned; the button pass relies on this to decide whether a character takes
// the focus.
bool sprite_instance::on_event(const event_id& id) {
    gc_ptr<sprite_instance> hold(this);
    const tu_string& name = id.get_function_name();
    if (name.length() == 0) return false;
    as_value method;
    if (!get_member(name, &method)) return false;
    const int stack_size = m_as_environment.get_stack_size();
    int nargs = 0;
    if (id.m_event_args) {
        nargs = id.m_event_args->size();
        // Pushed from last to first so that the first argument ends on top: for a and b, b goes in
        // before a.
        for (int i = nargs - 1; i >= 0; i--) m_as_environment.push((*id.m_event_args)[i]);
    }
    swfplayer::call_method(method, &m_as_environment, as_value(this), nargs, m_as_environment.get_top_index());
    // Restores the stack to its size before the call, dropping the arguments and anything the
    // handler left behind.
    m_as_environment.set_stack_size(stack_size);
    return true;
}

void sprite_instance::clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) {
    // When this refuses, the clip is not walked. The visited table travels with the walk through
    // members, children and environment.
    if (!begin_clear_refs(visited)) return;
    clear_member_refs(visited, target);
    m_display_list.clear_refs(visited, target);
    m_as_environment.clear_refs(visited, target);
    end_clear_refs();
}

void sprite_instance::this_alive() {
    player* p = get_player();
    // A clip already marked returns here, which ends the walk when children and scripts refer back
    // to it.
    if (p == nullptr || !p->is_garbage(this)) return;
    as_object::this_alive();
    // Deferred by the walk limit: the player marks the rest from the top.
    if (p->is_garbage(this)) return;
    // Objects referred to by the environment's local variables are reached here and not through
    // the clip's members.
    for (int i = 0; i < m_as_environment.m_local_frames.size(); i++) {
        as_object* obj = m_as_environment.m_local_frames[i].m_value.to_object();
        if (obj) obj->this_alive();
    }
    for (int i = 0; i < m_display_list.size(); i++) {
        display_character* ch = m_display_list.get_character(i);
        if (ch) ch->this_alive();
    }
    // A canvas that a script replaced off the list still belongs to the clip.
    if (m_canvas.get()) m_canvas->this_alive();
    // The pending script and those in the table are still to be called, by do_actions or on a
    // later visit to their frame, so both are marked.
    if (m_frame_script.get()) m_frame_script->this_alive();
    if (m_frame_scripts) {
        for (auto it = m_frame_scripts->begin(); it != m_frame_scripts->end(); ++it) {
            if (it->second.get()) it->second->this_alive();
        }
    }
}

void sprite_instance::alive() { this_alive(); }

// Mouse and bounds.

bool sprite_instance::has_keypress_event() {
    as_value unused;
    // Asks the base class directly, so a child clip that happens to be named onKeyPress does not
    // count as a handler.
    return display_character::get_member("onKeyPress", &unused);
}

// One usable handler is enough. Setting a handler to null or undefined counts as having none, and
// a clip with a disabled ancestor takes no mouse events.
bool sprite_instance::can_handle_mouse_event() {
    if (!is_enabled()) return false;
    static const char* const FN_NAMES[] = {"onKeyPress", "onRelease",        "onDragOver", "onDragOut",
                                           "onPress",    "onReleaseOutside", "onRollout",  "onRollover"};
    for (const char* fn : FN_NAMES) {
        as_value method;
        if (get_member(fn, &method) && !method.is_undefined() && !method.is_null()) return true;
    }
    return false;
}

// The point arrives in the parent's space. The return value says that something visible lies under
// it, while te names who takes the events; a hit with te null is possible. An invisible clip
// returns before writing te, so callers pass it in as null.
bool sprite_instance::get_topmost_mouse_entity(character*& te, float x, float y) {
    if (!get_visible()) return false;
    point local;
    m_matrix.transform_by_inverse(&local, point(x, y));
    te = nullptr;
    bool hit = false;
    character* found = nullptr;
    // Goes from the end of the list down and keeps looking past a hit child that takes no mouse
    // events, so a handler beneath it can still be found.
    for (int i = m_display_list.size() - 1; i >= 0; i--) {
        display_character* ch = m_display_list.get_character(i);
        if (ch == nullptr || !ch->get_visible()) continue;
        character* entity = nullptr;
        if (ch->get_topmost_mouse_entity(entity, local.m_x, local.m_y)) {
            hit = true;
            display_character* de = cast_to<display_character>(entity);
            if (de && de->can_handle_mouse_event()) {
                found = entity;
                break;
            }
        }
    }
    // The clip goes before its children: once it has a handler of its own, buttons inside it do
    // not receive the event.
    if (hit && can_handle_mouse_event()) {
        te = this;
    } else if (found) {
        te = found;
    }
    return hit;
}

// Disabling a clip disables the whole subtree, because each clip asks its parent.
bool sprite_instance::is_enabled() const {
    if (!m_enabled) return false;
    display_character* parent = get_display_parent();
    return parent ? parent->is_enabled() : true;
}

void sprite_instance::get_bound(rect* r) {
    // An empty clip leaves the rectangle as the caller passed it, so callers need a sensible value
    // in it beforehand.
    if (m_display_list.size() == 0) return;
    // Starts inside out, so the first child sets all four edges. The result is in the parent's
    // space, since each child's box goes through m_matrix.
    r->x_min = FLT_MAX;
    r->y_min = FLT_MAX;
    r->x_max = -FLT_MAX;
    r->y_max = -FLT_MAX;
    for (int i = 0; i < m_display_list.size(); i++) {
        display_character* ch = m_display_list.get_character(i);
        if (ch == nullptr) continue;
        rect child;
        ch->get_bound(&child);
        rect world;
        world.enclose_transformed_rect(m_matrix, child);
        r->expand_to_rect(world);
    }
}

void sprite_instance::get_mouse_state(int* x, int* y, int* buttons) {
    movie_root* r = get_movie_root();
    if (r) {
        r->get_mouse_state(x, y, buttons);
    } else {
        *x = *y = *buttons = 0;
    }
}

float sprite_instance::get_pixel_scale() const {
    movie_root* r = get_movie_root();
    return r ? r->get_pixel_scale() : 1.0f;
}

void sprite_instance::set_fps(float fps) {
    movie_root* r = get_movie_root();
    if (r) r->set_frame_rate(fps);
}

movie_definition* sprite_instance::get_movie_definition() { return m_def.get(); }
character_def* sprite_instance::get_character_def() { return m_def.get(); }

int sprite_instance::get_file_bytes() const {
    // Byte counts exist for whole movies; a sprite nested in one reports 0. The cast is valid only
    // after the type test.
    return m_def->is(AS_MOVIE_DEF) ? static_cast<movie_def_impl*>(m_def.get())->get_file_bytes() : 0;
}

int sprite_instance::get_loaded_bytes() const {
    return m_def->is(AS_MOVIE_DEF) ? static_cast<movie_def_impl*>(m_def.get())->get_loaded_bytes() : 0;
}

character* sprite_instance::get_root_movie() {
    movie_root* r = get_movie_root();
    return r ? r->get_root_movie() : display_character::get_root_movie();
}

void sprite_instance::set_background_color(const rgba& color) {
    movie_root* r = get_movie_root();
    if (r) r->set_background_color(color);
}

float sprite_instance::get_background_alpha() const {
    movie_root* r = get_movie_root();
    return r ? r->get_background_alpha() : 1.0f;
}

void sprite_instance::stop_drag() {
    movie_root* r = get_movie_root();
    if (r) r->stop_drag();
}

void sprite_instance::display() {
    if (!get_visible()) return;
    gc_ptr<sprite_instance> hold(this);
    // A clip drawn before its first tick gets that tick now, so that LOAD and its queued actions
    // have run before anything is shown.
    if (!m_on_event_load_called) advance(1.0f);
    sprite_instance* mask = m_mask.get_ptr();
    // A clip that masks itself is drawn unmasked; otherwise display would call itself without end.
    if (mask && mask != this) {
        render::begin_submit_mask();
        // set_mask keeps the mask hidden and display returns at once for a hidden clip, so it is
        // shown just while its shape is submitted.
        mask->set_visible(true);
        mask->display();
        mask->set_visible(false);
        render::end_submit_mask();
        m_display_list.display();
        // Without this the mask would go on clipping whatever is drawn after this clip.
        render::disable_mask();
    } else {
        m_display_list.display();
    }
    do_display_callback();
}

void sprite_instance::set_mask(sprite_instance* mask) {
    sprite_instance* old = m_mask.get_ptr();
    // The old mask becomes an ordinary visible clip again before the new one is hidden. In this
    // order, setting the same mask twice leaves it hidden, and passing null simply removes the
    // mask.
    if (old) old->set_visible(true);
    m_mask = mask;
    if (mask) mask->set_visible(false);
}

void sprite_instance::stop_stream_sound() {
    // -1 means no stream. The id is reset at the end, which makes a second call, such as the one
    // from the destructor, do nothing.
    if (m_sound_stream_id == -1) return;
    if (sound_handler* handler = get_sound_handler()) {
        log_msg("stop_stream_sound(%d)", m_sound_stream_id);
        handler->stop_sound(m_sound_stream_id);
    }
    movie_root* r = get_movie_root();
    if (r) r->stop_stream(m_sound_stream_id);
    m_sound_stream_id = -1;
}

void sprite_instance::set_stream_sound_id(int id) {
    log_msg("set_stream_sound_id[%d][%d]", m_sound_stream_id, id);
    // Has to come before the assignment, because stop_stream_sound stops whichever id is stored.
    // Setting the id already held leaves the sound playing.
    if (m_sound_stream_id != -1 && m_sound_stream_id != id) stop_stream_sound();
    m_sound_stream_id = id;
}

// Sets the root's stream id and leaves this clip's m_sound_stream_id as it is.
void sprite_instance::root_set_stream_sound_id(int id) {
    movie_root* r = get_movie_root();
    if (r) r->set_stream_sound_id(id);
}

void sprite_instance::root_set_stream_block(int id, int start, int size) {
    movie_root* r = get_movie_root();
    if (r) r->set_stream_block(id, start, size);
}

}  // namespace swfplayer
