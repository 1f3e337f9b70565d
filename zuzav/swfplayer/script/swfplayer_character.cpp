/*
 * Fallback behaviour for characters that do not override an operation. Operations that would act
 * on a character pass their own name to log_unsupported and then return nothing, null or false.
 * Three plain queries, get_play_state, get_current_frame and find_previous_replace_or_add_tag,
 * answer with a fixed value and log nothing. None of these bodies reads its arguments or changes
 * the object.
 */
#include "script/swfplayer_character.h"

#include "base/swfplayer_log.h"

namespace swfplayer {

// The parent is kept through a weak pointer, so a child does not keep its parent alive.
character::character(player* p, character* parent) : as_object(p), m_parent(parent) {}

// The message identifies the character by m_name alone; one that was never named shows up as ''.
void character::log_unsupported(const char* operation) const {
    log_error("character '%s': %s is not supported by this character\n", m_name.c_str(), operation);
}

void character::set_play_state(play_state) { log_unsupported("set_play_state"); }
// A character without a timeline reports itself as stopped, and a query is not worth a log line.
character::play_state character::get_play_state() const { return STOP; }
void character::goto_frame(int) { log_unsupported("goto_frame"); }
// False tells the caller that no jump took place.
bool character::goto_labeled_frame(const tu_string&) {
    log_unsupported("goto_labeled_frame");
    return false;
}
int character::get_current_frame() const { return 0; }
void character::call_frame_actions(const as_value&) { log_unsupported("call_frame_actions"); }
// Null means that no copy was made, so callers must test the result before using it.
character* character::clone_display_object(const tu_string&, int) {
    log_unsupported("clone_display_object");
    return nullptr;
}
void character::remove_display_object(const tu_string&) { log_unsupported("remove_display_object"); }
void character::stop_drag() { log_unsupported("stop_drag"); }
character* character::replace_me(movie_definition*) {
    log_unsupported("replace_me");
    return nullptr;
}
character* character::load_file(const char*, int) {
    log_unsupported("load_file");
    return nullptr;
}
void character::start_drag(bool, bool, float, float, float, float) { log_unsupported("start_drag"); }
void character::add_action_buffer(action_buffer*) { log_unsupported("add_action_buffer"); }
character* character::add_display_object(unsigned short, const tu_string&, const array<swf_event*>&, int, bool,
                                         const cxform&, const matrix&, float, unsigned short, unsigned char) {
    log_unsupported("add_display_object");
    return nullptr;
}
void character::move_display_object(int, bool, const cxform&, bool, const matrix&, float, unsigned short,
                                    unsigned char) {
    log_unsupported("move_display_object");
}
void character::replace_display_object(unsigned short, const char*, int, bool, const cxform&, bool, const matrix&,
                                       float, unsigned short, unsigned char) {
    log_unsupported("replace_display_object");
}
void character::remove_display_object(int, int) { log_unsupported("remove_display_object"); }
// Null is the ordinary answer for finding no such tag, so nothing is logged.
execute_tag* character::find_previous_replace_or_add_tag(int, int, int) { return nullptr; }
void character::set_background_color(const rgba&) { log_unsupported("set_background_color"); }

}  // namespace swfplayer
