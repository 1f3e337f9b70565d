/*
 * Exposes a calendar time to scripts through get and set functions that differ only in the part
 * they name. Each one finds its date through the call's this and goes through a shared helper, so
 * the check for a foreign object and the form of the answer are decided in one place. Every setter
 * that acts answers the resulting time, and the constructor writes its arguments through the same
 * part interface.
 */
#include "script/builtins/as_date.h"

#include "script/swfplayer_environment.h"

namespace swfplayer {

namespace {

// A method called on something that is no Date (copied to another
// object) does nothing and answers undefined.
as_date* this_date(const fn_call& fn) { return cast_to<as_date>(fn.this_ptr); }

// Answers as a double, because a time can be larger than an int holds.
void answer_time(const fn_call& fn, as_date* d) {
    if (fn.result) fn.result->set_double(d->m_time.get_time());
}

// For an object that is not a date the result is left untouched, which the script sees as
// undefined.
void get_part(const fn_call& fn, tu_datetime::part p) {
    as_date* d = this_date(fn);
    if (d && fn.result) fn.result->set_int(d->m_time.get(p));
}

// Without an argument nothing changes and the answer is undefined;
// otherwise the first argument is written and the new time answered.
void set_part(const fn_call& fn, tu_datetime::part p) {
    as_date* d = this_date(fn);
    if (d == nullptr || fn.nargs < 1) return;
    d->m_time.set(p, fn.arg(0).to_int());
    answer_time(fn, d);
}

void date_gettime(const fn_call& fn) {
    as_date* d = this_date(fn);
    if (d) answer_time(fn, d);
}

// Without an argument the time stays and is answered.
void date_settime(const fn_call& fn) {
    as_date* d = this_date(fn);
    if (d == nullptr) return;
    // Read as a number, not through to_int() like the parts, so that a time beyond the int range
    // is not cut.
    if (fn.nargs > 0) d->m_time.set_time(fn.arg(0).to_number());
    answer_time(fn, d);
}

// One thin wrapper per part is needed because the method table holds plain function pointers,
// which cannot carry the part along. A new part needs its pair here and an entry for each in the
// constructor's table.
void date_getyear(const fn_call& fn) { get_part(fn, tu_datetime::PART_YEAR); }
void date_setyear(const fn_call& fn) { set_part(fn, tu_datetime::PART_YEAR); }
void date_getmonth(const fn_call& fn) { get_part(fn, tu_datetime::PART_MONTH); }
void date_setmonth(const fn_call& fn) { set_part(fn, tu_datetime::PART_MONTH); }
void date_getdate(const fn_call& fn) { get_part(fn, tu_datetime::PART_DAY); }
void date_setdate(const fn_call& fn) { set_part(fn, tu_datetime::PART_DAY); }
void date_getday(const fn_call& fn) { get_part(fn, tu_datetime::PART_WEEKDAY); }
void date_setday(const fn_call& fn) { set_part(fn, tu_datetime::PART_WEEKDAY); }
void date_getfullyear(const fn_call& fn) { get_part(fn, tu_datetime::PART_FULL_YEAR); }
void date_setfullyear(const fn_call& fn) { set_part(fn, tu_datetime::PART_FULL_YEAR); }
void date_gethours(const fn_call& fn) { get_part(fn, tu_datetime::PART_HOURS); }
void date_sethours(const fn_call& fn) { set_part(fn, tu_datetime::PART_HOURS); }
void date_getminutes(const fn_call& fn) { get_part(fn, tu_datetime::PART_MINUTES); }
void date_setminutes(const fn_call& fn) { set_part(fn, tu_datetime::PART_MINUTES); }
void date_getseconds(const fn_call& fn) { get_part(fn, tu_datetime::PART_SECONDS); }
void date_setseconds(const fn_call& fn) { set_part(fn, tu_datetime::PART_SECONDS); }

// Times are whole seconds.
void date_getmilliseconds(const fn_call& fn) {
    // The date check stays although its value is not used, so that a foreign object still answers
    // undefined instead of 0.
    if (this_date(fn) && fn.result) fn.result->set_int(0);
}

// Changes nothing, since there is no fraction to store, but answers the current time when given an
// argument, as the other setters do.
void date_setmilliseconds(const fn_call& fn) {
    as_date* d = this_date(fn);
    if (d && fn.nargs > 0) answer_time(fn, d);
}

}  // namespace

as_date::as_date(player* p) : as_object(p) {
    // Static, so the table is set up once, while the loop below registers its entries on each new
    // date. The functions keep no date of their own, so all dates can share them.
    static const struct {
        const char* name;
        as_c_function_ptr func;
    } methods[] = {{"getTime", date_gettime},
                   {"setTime", date_settime},
                   {"getYear", date_getyear},
                   {"setYear", date_setyear},
                   {"getMonth", date_getmonth},
                   {"setMonth", date_setmonth},
                   {"getDate", date_getdate},
                   {"setDate", date_setdate},
                   {"getDay", date_getday},
                   {"setDay", date_setday},
                   {"getFullYear", date_getfullyear},
                   {"setFullYear", date_setfullyear},
                   {"getHours", date_gethours},
                   {"setHours", date_sethours},
                   {"getMilliseconds", date_getmilliseconds},
                   {"setMilliseconds", date_setmilliseconds},
                   {"getMinutes", date_getminutes},
                   {"setMinutes", date_setminutes},
                   {"getSeconds", date_getseconds},
                   {"setSeconds", date_setseconds}};
    for (const auto& m : methods) builtin_member(m.name, as_value(m.func));
}

void as_global_date_ctor(const fn_call& fn) {
    gc_ptr<as_date> d = TU_GC_NEW(as_date, (fn.get_player()));
    // Each given part is its own write, so each normalises before the
    // next: on the 31st, year 2014 then month 1 gives 3 March.
    static const tu_datetime::part parts[] = {tu_datetime::PART_FULL_YEAR, tu_datetime::PART_MONTH,
                                              tu_datetime::PART_DAY,       tu_datetime::PART_HOURS,
                                              tu_datetime::PART_MINUTES,   tu_datetime::PART_SECONDS};
    // Arguments are matched to parts by position, from full year down to seconds, and anything
    // after the sixth is ignored. Parts not given keep the value the new date started with.
    for (int i = 0; i < fn.nargs && i < 6; i++) d->m_time.set(parts[i], fn.arg(i).to_int());
    if (fn.result) fn.result->set_as_object(d.get());
}

}  // namespace swfplayer
