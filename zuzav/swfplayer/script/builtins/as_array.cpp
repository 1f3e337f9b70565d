/*
 * Lets scripts build and change arrays whose elements are hash members under decimal names. Each
 * script-facing method casts the call's this to an array and, when that fails, returns without
 * touching the result; the work is then done by as_array's own methods or directly on the member
 * table. No length is stored: size() counts enumerable members whenever it is asked, so push() and
 * insert() clear the flags of what they store. Both also ask the player's array and heap limits
 * first, and a refused element is simply not added.
 */
#include "script/builtins/as_array.h"

#include <cstdlib>

#include "base/swfplayer_log.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

tu_string index_name(int i) { return as_value(i).to_tu_string(); }

as_array* this_array(const fn_call& fn) { return cast_to<as_array>(fn.this_ptr); }

// Converts every element to text and puts the separator between neighbours. The result is written
// only at the end, so a missing separator or a refused length leaves it untouched.
void as_array_join(const fn_call& fn) {
    as_array* a = this_array(fn);
    if (a == nullptr || fn.nargs < 1) return;
    tu_string separator(fn.arg(0).to_tu_string());
    tu_string result;
    const int n = a->size();
    for (int i = 0; i < n; i++) {
        as_value val;
        a->get_member(index_name(i), &val);
        const tu_string& part = val.to_tu_string();
        // The length is summed as long long and checked before anything is appended, so the
        // addition cannot overflow an int and the refused text is never built.
        const long long grown = static_cast<long long>(result.size()) + (i > 0 ? separator.size() : 0) + part.size();
        if (!script_string_fits(fn.get_player(), grown, "Array.join")) return;
        if (i > 0) result += separator;
        result += part;
    }
    if (fn.result) fn.result->set_tu_string(result);
}

// Only the first argument is appended; the answer is the length afterwards, which is unchanged if
// the array refused to grow.
void as_array_push(const fn_call& fn) {
    as_array* a = this_array(fn);
    if (a == nullptr) return;
    if (fn.nargs > 0) a->push(fn.arg(0));
    if (fn.result) fn.result->set_int(a->size());
}

void as_array_pop(const fn_call& fn) {
    as_array* a = this_array(fn);
    if (a == nullptr) return;
    // Stays undefined when the array is empty, because pop() then leaves it alone.
    as_value val;
    a->pop(&val);
    if (fn.result) *fn.result = val;
}

void as_array_shift(const fn_call& fn) {
    as_array* a = this_array(fn);
    if (a == nullptr) return;
    as_value val;
    a->remove(0, &val);
    if (fn.result) *fn.result = val;
}

// An array value is spread into its elements; anything else, including the target array itself,
// goes in as one value. The target is excluded because inserting into the array being read would
// shift the elements still to come.
void insert_value_or_elements(as_array* a, int at, const as_value& val) {
    as_array* source = cast_to<as_array>(val.to_object());
    if (source && source != a) {
        gc_ptr<as_object> hold(source);
        // Walking backwards while inserting at a fixed position keeps the order: for [7, 8] at 1,
        // the 8 goes in at 1, then the 7 at 1 pushes it to 2.
        for (int i = source->size() - 1; i >= 0; i--) {
            as_value element;
            source->get_member(index_name(i), &element);
            a->insert(at, element);
        }
    } else {
        a->insert(at, val);
    }
}

void as_array_unshift(const fn_call& fn) {
    as_array* a = this_array(fn);
    if (a == nullptr) return;
    // Both loops run from last to first because each insert lands at the front. On [9], unshift(1,
    // [2, 3]) inserts 3, 2 and then 1, giving [1, 2, 3, 9].
    for (int i = fn.nargs - 1; i >= 0; i--) {
        as_value arg(fn.arg(i));
        as_array* source = cast_to<as_array>(arg.to_object());
        if (source && source != a) {
            for (int k = source->size() - 1; k >= 0; k--) {
                as_value element;
                if (source->get_member(index_name(k), &element)) a->insert(0, element);
            }
        } else {
            a->insert(0, arg);
        }
    }
    if (fn.result) fn.result->set_int(a->size());
}

// Moves up to count elements from start into a new array, which is the answer. A start outside the
// array ends the call before a result is set. Without a second argument everything from start on
// is removed; a negative one removes nothing, since the loop never runs.
void as_array_splice(const fn_call& fn) {
    as_array* a = this_array(fn);
    if (a == nullptr || fn.nargs < 1) return;
    const int length = a->size();
    const int start = fn.arg(0).to_int();
    if (start < 0 || start >= length) return;
    gc_ptr<as_array> removed = TU_GC_NEW(as_array, (fn.get_player()));
    if (fn.result) fn.result->set_as_object(removed.get());
    int count = length - start;
    if (fn.nargs > 1) {
        const int asked = fn.arg(1).to_int();
        if (asked < count) count = asked;
    }
    for (int i = 0; i < count; i++) {
        as_value val;
        // The position stays at start because the later values move down after each removal:
        // splice(1, 2) on [1, 2, 3, 4] takes 2, then 3, and leaves [1, 4].
        a->remove(start, &val);
        removed->push(val);
    }
    if (fn.nargs > 2) insert_value_or_elements(a, start, as_value(fn.arg(2)));
}

void as_array_slice(const fn_call& fn) {
    as_array* a = this_array(fn);
    if (a == nullptr) return;
    gc_ptr<as_array> result = TU_GC_NEW(as_array, (fn.get_player()));
    if (fn.result) fn.result->set_as_object(result.get());
    // Without arguments this is a copy of all enumerable members, including those whose names are
    // not indices; the ranged form below looks up index names only.
    if (fn.nargs == 0) {
        a->copy_to(result.get());
        return;
    }
    const int length = a->size();
    int start = fn.arg(0).to_int();
    // Negative positions count from the end: with length 5, slice(-3, -1) becomes start 2 and end
    // 4 and copies elements 2 and 3. A start still negative after this is raised to 0, while an
    // end still negative makes the range empty.
    if (start < 0) start += length;
    int end = length;
    if (fn.nargs > 1) {
        end = fn.arg(1).to_int();
        if (end < 0) end += length;
    }
    if (start < 0) start = 0;
    for (int i = start; i < end && i < length; i++) {
        as_value val;
        // Reads the member table directly, so an index with no member is skipped and the result
        // closes up over the gap.
        if (a->members().get(index_name(i), &val)) result->push(val);
    }
}

// Starts from a copy of this array and adds the arguments, spreading each array argument by one
// level. An array nested inside an argument stays a single element.
void as_array_concat(const fn_call& fn) {
    as_array* a = this_array(fn);
    if (a == nullptr || fn.nargs < 1) return;
    gc_ptr<as_array> result = TU_GC_NEW(as_array, (fn.get_player()));
    a->copy_to(result.get());
    // Appends at a running end: push() counts the elements on every call,
    // which made joining two large arrays quadratic.
    int end = result->size();
    // Answers false when a limit refuses the element. The end moves on only after both checks
    // pass, so a refusal leaves no hole in the numbering.
    auto append = [&](const as_value& value) {
        player* p = fn.get_player();
        if (!script_array_fits(p, end + 1LL, "adding to an array")) return false;
        if (p && !p->heap_changed(k_heap_member_bytes + value_heap_bytes(value), "adding to an array")) return false;
        as_value v(value);
        // Flags copied from the source value could hide the element from size(), so they are
        // cleared.
        v.set_flags(0);
        result->members().set(index_name(end++), v);
        return true;
    };
    for (int i = 0; i < fn.nargs; i++) {
        as_value arg(fn.arg(i));
        as_array* source = cast_to<as_array>(arg.to_object());
        if (source) {
            const int n = source->size();
            for (int k = 0; k < n; k++) {
                as_value element;
                source->get_member(index_name(k), &element);
                if (!append(element)) break;
            }
        } else if (!append(arg)) {
            break;
        }
    }
    if (fn.result) fn.result->set_as_object(result.get());
}

// Accepts the flags and the compare function in either order, telling them apart by whether the
// argument is a number. Further arguments are ignored.
void as_array_sort(const fn_call& fn) {
    as_array* a = this_array(fn);
    if (a == nullptr) return;
    int flags = 0;
    as_function* compare = nullptr;
    for (int i = 0; i < fn.nargs && i < 2; i++) {
        const as_value& arg = fn.arg(i);
        if (arg.is_number()) {
            flags = arg.to_int();
            if (i == 0) compare = nullptr;
        } else {
            compare = arg.to_function();
            if (i == 0) flags = 0;
        }
    }
    // Keeps the compare function alive while it runs, since the script it executes may drop the
    // other references to it.
    gc_ptr<as_object> hold(compare);
    a->sort(flags, compare);
}

void as_array_tostring(const fn_call& fn) {
    as_array* a = this_array(fn);
    if (a == nullptr) return;
    if (fn.result) fn.result->set_string(a->to_string());
}

void as_array_length(const fn_call& fn) {
    as_array* a = this_array(fn);
    if (a == nullptr) return;
    if (fn.result) fn.result->set_int(a->size());
}

// The methods every array carries. The function objects are shared by
// all arrays of the process: an array's members only refer to them.
const array<tu_string>& method_names() {
    static array<tu_string> names;
    if (names.size() == 0) {
        const char* list[] = {"join", "concat", "slice", "unshift", "sort", "shift", "toString", "push", "pop", "splice"};
        for (const char* name : list) names.push_back(name);
    }
    return names;
}

// Parallel to method_names(): entry i here belongs to name i there, so both lists must change
// together. One extra entry at the end holds the getter for "length", paired with an empty setter.
const array<as_value>& method_values() {
    static array<as_value> values;
    if (values.size() == 0) {
        as_c_function_ptr list[] = {as_array_join, as_array_concat, as_array_slice, as_array_unshift,
                                    as_array_sort, as_array_shift,  as_array_tostring, as_array_push,
                                    as_array_pop,  as_array_splice};
        for (as_c_function_ptr f : list) values.push_back(as_value(f));
        values.push_back(as_value(as_value(as_array_length), as_value()));
    }
    return values;
}

bool parse_index(const char* name, int* index) { return string_to_number(index, name, 10); }

}  // namespace

as_array::as_array(player* p) : as_object(p) {
    const array<tu_string>& names = method_names();
    const array<as_value>& values = method_values();
    // size() relies on these members not being enumerable; otherwise a new array would not have
    // length 0.
    for (int i = 0; i < names.size(); i++) builtin_member(names[i], values[i]);
    // names.size() is the index just past the named methods, where method_values() puts the length
    // property.
    builtin_member("length", values[names.size()]);
    static const as_value s_ctor(as_global_array_ctor);
    set_ctor(s_ctor);
}

// Walks the whole member table, so the cost grows with the array and callers in loops should keep
// the answer. An enumerable member under any name counts, not just index names.
int as_array::size() const {
    int n = 0;
    for (stringi_hash<as_value>::const_iterator it = m_members.begin(); it != m_members.end(); ++it) {
        if (it->second.is_enum()) n++;
    }
    return n;
}

// Names the new element after the current count, which is the next free index while the elements
// run from 0 to n-1 without gaps.
void as_array::push(const as_value& val) {
    const int n = size();
    player* p = get_player();
    if (!script_array_fits(p, n + 1LL, "adding to an array")) return;
    if (p && !p->heap_changed(k_heap_member_bytes + value_heap_bytes(val), "adding to an array")) return;
    as_value v(val);
    v.set_flags(0);
    m_members.set(index_name(n), v);
}

// Takes the member named count-1. An empty array, or one with no member of that name, is left
// unchanged along with val.
void as_array::pop(as_value* val) {
    const int n = size();
    if (n == 0) return;
    const tu_string name = index_name(n - 1);
    if (m_members.get(name, val)) m_members.erase(name);
}

// The hash yields names in no useful order, so the parsed numbers are sorted here. The sort is
// quadratic, which makes each remove() and insert() costly on large arrays.
array<int> as_array::element_indices() const {
    array<int> indices;
    for (stringi_hash<as_value>::const_iterator it = m_members.begin(); it != m_members.end(); ++it) {
        int index = 0;
        if (it->second.is_enum() && parse_index(it->first.c_str(), &index)) indices.push_back(index);
    }
    for (int i = 0; i < indices.size(); i++) {
        for (int j = i + 1; j < indices.size(); j++) {
            if (indices[j] < indices[i]) tu_swap(&indices[i], &indices[j]);
        }
    }
    return indices;
}

// index is a position among the sorted element indices, not a member name. Values move down to the
// previous existing index, so gaps survive: with members 0, 2 and 5, remove(1) answers the value
// of 2, moves that of 5 into 2 and erases 5. Out of range, val is left unchanged.
void as_array::remove(int index, as_value* val) {
    array<int> indices = element_indices();
    if (index < 0 || index >= indices.size()) return;
    m_members.get(index_name(indices[index]), val);
    for (int k = index + 1; k < indices.size(); k++) {
        as_value moved;
        m_members.get(index_name(indices[k]), &moved);
        m_members.set(index_name(indices[k - 1]), moved);
    }
    m_members.erase(index_name(indices.back()));
}

// index is a position, and one equal to the element count appends. A new name equal to the count
// is added first, then the values above the position move up by one name: with members 0, 1 and 2,
// insert(1) adds 3, moves 2 to 3 and 1 to 2, and writes 1.
void as_array::insert(int index, const as_value& val) {
    array<int> indices = element_indices();
    if (index < 0 || index > indices.size()) return;
    player* p = get_player();
    if (!script_array_fits(p, indices.size() + 1LL, "adding to an array")) return;
    if (p && !p->heap_changed(k_heap_member_bytes + value_heap_bytes(val), "adding to an array")) return;
    indices.push_back(indices.size());
    for (int i = 0; i < indices.size(); i++) {
        for (int j = i + 1; j < indices.size(); j++) {
            if (indices[j] < indices[i]) tu_swap(&indices[i], &indices[j]);
        }
    }
    // Goes from the top down so that each value is copied out of its slot before the slot is
    // overwritten.
    for (int k = indices.size() - 1; k > index; k--) {
        as_value moved;
        m_members.get(index_name(indices[k - 1]), &moved);
        m_members.set(index_name(indices[k]), moved);
    }
    as_value v(val);
    v.set_flags(0);
    m_members.set(index_name(indices[index]), v);
}

// Compares every pair of positions and swaps in place, about n*n/2 comparisons. The length is read
// once, so a compare function that changes the array does not change the loop bounds.
void as_array::sort(int flags, as_function* compare) {
    // The compare function runs script, which may release the last other reference to this array.
    object_hold hold(this);
    const int n = size();
    player* p = get_player();
    character* movie = p ? p->get_root_movie() : nullptr;
    as_environment* env = movie ? movie->get_environment() : nullptr;
    as_environment own_env(p);
    // Without a root movie the calls still need a stack, so a local environment serves.
    if (env == nullptr) env = &own_env;
    for (int i = 0; i < n - 1; i++) {
        for (int j = i + 1; j < n; j++) {
            as_value vi;
            as_value vj;
            get_member(index_name(i), &vi);
            get_member(index_name(j), &vj);
            bool swap;
            if (compare) {
                const int stack_size = env->get_stack_size();
                // Arguments are pushed last first, so the function gets the earlier element as its
                // first argument. A positive answer means it belongs after the other.
                env->push(vj);
                env->push(vi);
                as_value result = call_method(compare, env, as_value(this), 2, env->get_top_index());
                // Restores the depth from before the pushes, so that repeated comparisons do not
                // pile up values on a shared stack.
                env->set_stack_size(stack_size);
                swap = result.to_int() > 0;
            } else {
                // Default order is by text, so "10" sorts before "9".
                swap = vj.to_tu_string() < vi.to_tu_string();
            }
            // Reversing the decision rather than the operands means that equal elements are
            // swapped too.
            if (flags & DESCENDING) swap = !swap;
            if (swap) {
                set_member(index_name(i), vj);
                set_member(index_name(j), vi);
            }
        }
    }
}

const char* as_array::to_string() {
    // Arrays that hold each other would print each other forever.
    player* p = get_player();
    if (p && !p->enter_walk()) {
        log_error("Array.toString: arrays nested deeper than %d\n", get_script_limits().walk_depth_limit);
        return "";
    }
    array<tu_stringi> names;
    for (stringi_hash<as_value>::iterator it = m_members.begin(); it != m_members.end(); ++it) {
        if (it->second.is_enum()) names.push_back(it->first);
    }
    for (int i = 0; i < names.size(); i++) {
        for (int j = i + 1; j < names.size(); j++) {
            if (tu_string::stricmp(names[j].c_str(), names[i].c_str()) < 0) tu_swap(&names[i], &names[j]);
        }
    }
    // Built in a local because an element can lead back to this array and call to_string() again,
    // which overwrites m_string_value.
    tu_string text;
    for (int i = 0; i < names.size(); i++) {
        if (i > 0) text += ",";
        as_value val;
        m_members.get(names[i], &val);
        // An array that holds itself prints it once, not forever.
        if (val.to_object() == this) {
            text += "[array]";
        } else {
            const tu_string& part = val.to_tu_string();
            // Leaves by break, not return, so that leave_walk() below still matches enter_walk().
            if (!script_string_fits(p, static_cast<long long>(text.size()) + part.size(), "Array.toString")) break;
            text += part;
        }
    }
    // The member owns the text behind the returned pointer, which therefore holds only until the
    // next to_string() on this array.
    m_string_value = text;
    if (p) p->leave_walk();
    return m_string_value.c_str();
}

void as_array::copy_to(as_object* target) {
    if (target == nullptr) return;
    // Takes a snapshot first: set_member() on the target may change the very table being walked if
    // the target is this array.
    array<tu_stringi> names;
    array<as_value> values;
    for (stringi_hash<as_value>::iterator it = m_members.begin(); it != m_members.end(); ++it) {
        if (!it->second.is_enum()) continue;
        names.push_back(it->first);
        values.push_back(it->second);
    }
    for (int i = 0; i < names.size(); i++) target->set_member(names[i], values[i]);
}

void as_array::clear() {
    // Read once before the loop, because each erase lowers what size() would answer.
    const int n = size();
    for (int i = 0; i < n; i++) m_members.erase(index_name(i));
}

// Serves three forms: an array literal, marked by -1 in both call fields, with its count and
// values on the stack; a single argument giving the length; and otherwise a list of elements.
void as_global_array_ctor(const fn_call& fn) {
    gc_ptr<as_array> a = TU_GC_NEW(as_array, (fn.get_player()));
    if (fn.nargs == -1 && fn.first_arg_bottom_index == -1) {
        as_environment* env = fn.env;
        if (env) {
            int count = env->pop().to_int();
            // The count itself is already popped, so the stack size is the number of values that
            // can still be taken.
            if (count < 0 || count > env->get_stack_size()) {
                log_error("array literal of %d elements but %d values on the stack\n", count,
                          env->get_stack_size());
                count = count < 0 ? 0 : env->get_stack_size();
            }
            // The first value popped becomes element 0.
            for (int i = 0; i < count; i++) a->push(env->pop());
        }
    } else if (fn.nargs == 1) {
        const int n = fn.arg(0).to_int();
        // The size comes from the script: cap it like any allocation it asks for.
        const long long limit = get_script_limits().array_limit;
        if (n > limit) log_error("Array(%d): more than %lld elements refused\n", n, limit);
        const long long count = n < limit ? n : limit;
        player* p = fn.get_player();
        // The whole size is charged to the heap at once, and a refusal gives an empty array
        // instead of a partly filled one. A negative length also ends up empty.
        const bool fits = count <= 0 || p == nullptr || p->heap_changed(count * k_heap_member_bytes, "making an array");
        // Undefined values are stored as real members, so Array(3) has "0", "1" and "2" and its
        // size() is 3.
        for (int i = 0; fits && i < count; i++) a->members().set(index_name(i), as_value());
    } else {
        for (int i = 0; i < fn.nargs; i++) a->push(fn.arg(i));
    }
    if (fn.result) fn.result->set_as_object(a.get());
}

// The numbers must match as_array::sort_flags. Each is a single bit so that scripts can combine
// them: 1 | 2 is 3, and sort() still finds DESCENDING in it.
as_global_array::as_global_array(player* p) : as_c_function(p, as_global_array_ctor) {
    builtin_member("CASEINSENSITIVE", as_value(1));
    builtin_member("DESCENDING", as_value(2));
    builtin_member("UNIQUESORT", as_value(4));
    builtin_member("RETURNINDEXEDARRAY ", as_value(8));
    builtin_member("NUMERIC", as_value(16));
}

}  // namespace swfplayer
