// Timer and date, random numbers, extension loading and the player log.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/time.h>

#include "base/swfplayer_log.h"
#include "base/tu_loadlib.h"
#include "base/tu_random.h"
#include "base/tu_timer.h"
#include "swf_test_support.h"

namespace {

class Dates : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        m_saved_tz = tz ? tz : "";
        m_had_tz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (m_had_tz) {
            setenv("TZ", m_saved_tz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::string m_saved_tz;
    bool m_had_tz = false;
};

TEST_F(Dates, TimeInSecondsAndParts) {
    tu_datetime d;
    d.set_time(1500.7);
    EXPECT_EQ(1000.0, d.get_time());
    d.set_time(-1500);
    EXPECT_EQ(-1000.0, d.get_time());

    d.set_time(1402000000000.0);  // 2014-06-05 20:26:40 UTC
    EXPECT_EQ(2014, d.get(tu_datetime::PART_FULL_YEAR));
    EXPECT_EQ(114, d.get(tu_datetime::PART_YEAR));
    EXPECT_EQ(5, d.get(tu_datetime::PART_MONTH));
    EXPECT_EQ(5, d.get(tu_datetime::PART_DAY));
    EXPECT_EQ(4, d.get(tu_datetime::PART_WEEKDAY));
    EXPECT_EQ(20, d.get(tu_datetime::PART_HOURS));
    EXPECT_EQ(26, d.get(tu_datetime::PART_MINUTES));
    EXPECT_EQ(40, d.get(tu_datetime::PART_SECONDS));

    tu_datetime a, b;
    a.set_time(1402000000000.0);
    b.set_time(1402000000000.0);
    a.set(tu_datetime::PART_FULL_YEAR, 2010);
    b.set(tu_datetime::PART_YEAR, 110);
    EXPECT_EQ(a.get_time(), b.get_time());

    a.set(tu_datetime::PART_MONTH, 12);  // January of the next year
    EXPECT_EQ(2011, a.get(tu_datetime::PART_FULL_YEAR));
    EXPECT_EQ(0, a.get(tu_datetime::PART_MONTH));

    const double before = b.get_time();
    b.set(tu_datetime::PART_WEEKDAY, 6);
    EXPECT_EQ(before, b.get_time());

    swftest::log_capture log;
    b.set_time(NAN);  // a script's NaN date keeps the time
    EXPECT_EQ(before, b.get_time());
}

// Milliseconds of the time of day, the clock the timer reads.
long long dayMilliseconds() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<long long>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

time_t fixedSystime() { return 1402000000; }

// Each reading is compared with readings of the same clock taken just
// before and after it, so the verdict holds however long the machine
// takes between them: the ticks count from init_timer (not from the
// epoch), the profile ticks are the time of day in microseconds, and the
// calendar time is the system's unless a test gave a source of its own.
TEST(Timer, TicksAndProfileUnits) {
    const long long before = dayMilliseconds();
    tu_timer::init_timer();
    const unsigned int ticks = tu_timer::get_ticks();
    const long long after = dayMilliseconds();
    EXPECT_LE(static_cast<long long>(ticks), after - before);
    EXPECT_LE(ticks, tu_timer::get_ticks());

    EXPECT_EQ(2.5, tu_timer::profile_ticks_to_seconds(2500000));
    EXPECT_EQ(2500.0, tu_timer::profile_ticks_to_milliseconds(2500000));
    const unsigned long long profileBefore = static_cast<unsigned long long>(dayMilliseconds()) * 1000;
    const unsigned long long profile = tu_timer::get_profile_ticks();
    const unsigned long long profileAfter = static_cast<unsigned long long>(dayMilliseconds() + 1) * 1000;
    EXPECT_LE(profileBefore, profile);
    EXPECT_LE(profile, profileAfter);

    const time_t systimeBefore = time(nullptr);
    const time_t systime = tu_timer::get_systime();
    EXPECT_LE(systimeBefore, systime);
    EXPECT_LE(systime, time(nullptr));
    tu_timer::set_systime_source(fixedSystime);
    EXPECT_EQ(1402000000, tu_timer::get_systime());
    tu_timer::set_systime_source(nullptr);
    EXPECT_LE(systimeBefore, tu_timer::get_systime());
}

TEST(Random, SeededSequences) {
    tu_random::generator zero, twelve;
    zero.seed_random(0);
    twelve.seed_random(12345);
    tu_random::generator fresh, reseeded;
    reseeded.seed_random(987654321);
    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(zero.next_random(), twelve.next_random());
        EXPECT_EQ(fresh.next_random(), reseeded.next_random());
    }
    // Fixed values for a seed: the sequence is part of what a movie sees.
    tu_random::generator g;
    g.seed_random(1);
    unsigned int s = 1;
    unsigned int q0 = 0;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    q0 = s;
    const unsigned long long t = 716514398ULL * q0 + 362436;
    unsigned int c = static_cast<unsigned int>(t >> 32);
    unsigned int x = static_cast<unsigned int>(t) + c;
    if (x < c) x++;
    EXPECT_EQ(0xFFFFFFFEu - x, g.next_random());

    tu_random::generator u;
    for (int i = 0; i < 10000; i++) {
        const float f = u.get_unit_float();
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
    tu_random::seed_random(42);
    const unsigned int first = tu_random::next_random();
    tu_random::seed_random(42);
    EXPECT_EQ(first, tu_random::next_random());
}

int builtin_answer() { return 42; }

TEST(LoadLib, OnlyRegisteredNamesLoad) {
    tu_loadlib::register_builtin("answers", {{"answer", reinterpret_cast<void*>(&builtin_answer)}});
    tu_loadlib lib("answers");
    EXPECT_TRUE(lib.is_loaded());
    auto fn = reinterpret_cast<int (*)()>(lib.get_function("answer"));
    ASSERT_NE(nullptr, fn);
    EXPECT_EQ(42, fn());
    EXPECT_EQ(nullptr, lib.get_function("missing"));

    // A name from a movie never reaches the loader: not even a real
    // library's name or a path.
    testing::internal::CaptureStdout();
    tu_loadlib libc("c.so.6");
    tu_loadlib path("/usr/lib/x86_64-linux-gnu/libz.so.1");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(libc.is_loaded());
    EXPECT_FALSE(path.is_loaded());
    EXPECT_EQ(nullptr, libc.get_function("printf"));
    EXPECT_NE(std::string::npos, printed.find("can't load shared library 'c.so.6'"));

    // A file the host named is opened when a movie asks for its entry.
    tu_loadlib::register_library_file("zlib", "libz.so.1");
    tu_loadlib z("zlib");
    EXPECT_TRUE(z.is_loaded());
    EXPECT_NE(nullptr, z.get_function("inflate"));
    tu_loadlib::clear_registry();
}

TEST(PlayerLog, CallbackFlagsAndCut) {
    swfplayer::register_log_callback(nullptr);
    swfplayer::log_msg("%s", "nothing happens");  // no callback: nothing to do

    swftest::log_capture log;
    swfplayer::log_msg("info %d", 1);
    swfplayer::log_error("error %s\n", "two");
    ASSERT_EQ(2u, log.lines().size());
    EXPECT_FALSE(log.lines()[0].error);
    EXPECT_EQ("info 1", log.lines()[0].text);
    EXPECT_TRUE(log.lines()[1].error);
    EXPECT_EQ("error two\n", log.lines()[1].text);

    log.clear();
    const std::string long_text(5000, 'm');
    swfplayer::log_msg("%s", long_text.c_str());
    ASSERT_EQ(1u, log.lines().size());
    EXPECT_EQ(4095u, log.lines()[0].text.size());

    EXPECT_FALSE(swfplayer::get_verbose_parse());
    EXPECT_FALSE(swfplayer::get_verbose_action());
    EXPECT_TRUE(swfplayer::get_verbose_debug());
    swfplayer::set_verbose_parse(true);
    EXPECT_TRUE(swfplayer::get_verbose_parse());
    swfplayer::set_verbose_parse(false);
}

}  // namespace
