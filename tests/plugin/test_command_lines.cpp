/*
 * Runs the project's programs and the checkout's tool scripts through the shell and checks how
 * they answer: the exit code, a piece of the output and, for the scripts, which files moved. Most
 * cases are rows of tables read by two parameterised tests; each row gets a fresh folder whose
 * path replaces {dir}, its command runs with the output in a log, and the log is searched.
 * Separate tests cover what a row cannot express, such as the last line of a refusal, the bytes of
 * an archive or locks a tool holds itself. Cases whose program was not built are skipped.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The project's programs answer their command lines alike: --help prints
// the usage with what each option does and exits 0; a bad argument is
// named, with the usage, and exits 2; a run that fails exits non-zero.
namespace {

// One row of a command-line table. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores, and it also names the case's folder, so it has to differ from
// the names in the other tables too.
struct CommandCase {
    const char* name;
    const char* program;  // empty when the program is not built here
    // Only a pointer is kept, so a text put together at run time needs an owner that outlives the
    // tests, as kLongRootArgs does for its 300-character folder name.
    const char* args;     // {dir} stands for a fresh folder of the case's own
    // In the tables 0 is an answer or a finished run, 1 a run that failed, 2 something refused
    // beforehand, 3 a window without a display and 5 a device root that cannot be made.
    int exitCode;
    const char* shown;    // text the output holds
    // The text is handed to env ahead of the program, so besides NAME=value it can carry an option
    // of env's own: "-C {dir}" runs the program inside the case's folder.
    const char* env = ""; // variables set for the run ({dir} as above)
};

// GoogleTest finds this overload by the argument's type and uses it when it prints a parameter;
// without it a failing case would be shown as the raw bytes of a struct full of pointers.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

#ifndef TALVO_SPRINGBOARD
// The build passes the path of each program it makes. The empty string set here for the others
// keeps the tables compiling, and the test skips a row whose program is empty.
#define TALVO_SPRINGBOARD ""
#endif
#ifndef TALVO_PICKER
#define TALVO_PICKER ""
#endif
#ifndef TALVO_RUN
#define TALVO_RUN ""
#endif
#ifndef TALVO_MSG
#define TALVO_MSG ""
#endif
#ifndef TALVO_SWF_DUMP
#define TALVO_SWF_DUMP ""
#endif
#ifndef TALVO_CATALOGUE_SERVER
#define TALVO_CATALOGUE_SERVER ""
#endif
#ifndef TALVO_APP
#define TALVO_APP ""
#endif
#ifndef TALVO_SOUND_WRITER
#define TALVO_SOUND_WRITER ""
#endif

// Carries no state of its own: everything a case needs is in its row or in the folder the test
// makes for it.
class CommandLine : public ::testing::TestWithParam<CommandCase> {};

// What the shell ended with, for a failure's message.
int exitStatus(const talvotest::Run& r) { return WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1; }

// Puts one text for each occurrence of another. The text looked for must not be empty, as an empty
// one is found at every position and the loop would not end.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
    // The search goes on behind the text just put in, so a replacement that itself holds the
    // search text is not replaced again. With "{dir}/a {dir}/b" and "/t", the first hit is at 0
    // and the search resumes at 2.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

TEST_P(CommandLine, AnswersAsDocumented) {
    const CommandCase& c = GetParam();
    // The path is empty, so its first character is the terminating zero. The skip comes before any
    // file is written.
    if (!*c.program) GTEST_SKIP() << "not built here";
    // Every case writes the full set of files below, even those it does not use, so a row can name
    // any of them and no case depends on what another one left behind.
    const std::string dir = talvotest::freshFolder(std::string("command-line-") + c.name);
    // A script the interpreter cannot load.
    ASSERT_TRUE(talvotest::writeAll(dir + "/broken.lua", "local x = = 1\n"));
    // A settings file with a misspelt key and values their readers refuse.
    ASSERT_TRUE(talvotest::writeAll(dir + "/settings.conf",
                                    "swfplayer.import_depth_limit = deep\n"
                                    "catalogue.request_timout = 5\n"
                                    "catalogue.unzip_max_bytes = lots\n"));
    // A scenario, and a packages folder that holds no package.
    ASSERT_TRUE(talvotest::writeAll(dir + "/steps.scenario", "1 lock\n"));
    // Scenarios with a message for no package id and a misspelt command,
    // and a settings file with a budget above the largest it holds.
    ASSERT_TRUE(talvotest::writeAll(dir + "/message.scenario", "1 lock\n2 message abc\n"));
    ASSERT_TRUE(talvotest::writeAll(dir + "/typo.scenario", "1 lock\n2 jump 3\n"));
    // 23 digits are more than 64 bits hold (about 1.8e19), so the reader has to refuse the value
    // for its size instead of wrapping it to one that looks acceptable.
    ASSERT_TRUE(talvotest::writeAll(dir + "/big.conf", "lua.memory_limit = 99999999999999999999999\n"));
    // The hidden file is there only to bring the folder into being; the folder serves both as one
    // without packages and as a path that is a folder where a file is wanted.
    ASSERT_TRUE(talvotest::writeAll(dir + "/empty/.keep", ""));
    // A step where the run has ended whatever it drew, a touch off the
    // screen, and a frames folder an earlier run wrote into.
    ASSERT_TRUE(talvotest::writeAll(dir + "/past.scenario", "1 lock\n400 unlock\n"));
    // The screen is 320 points wide, so x = 400 lies outside it while y = 10 would be fine.
    ASSERT_TRUE(talvotest::writeAll(dir + "/offscreen.scenario", "1 touch-began 400 10\n"));
    // The unlock at refresh 60 comes long after a single frame, which lets a real-time run with
    // --frames 1 show that it waits for its last step.
    ASSERT_TRUE(talvotest::writeAll(dir + "/late.scenario", "1 lock\n60 unlock\n"));
    // Exactly one old frame, because the matching row expects the program to report one frame
    // removed.
    ASSERT_TRUE(talvotest::writeAll(dir + "/reused/frame-0007.png", "an earlier run's\n"));
    // The application's scenarios: a word that is no number, a misspelt step.
    ASSERT_TRUE(talvotest::writeAll(dir + "/tap.scenario", "# taps\nwait-idle\ntap abc 3\n"));
    ASSERT_TRUE(talvotest::writeAll(dir + "/step.scenario", "wait-idle\nshot a.png\njump 3\n"));
    // A tap takes two words; this one has a single word, on the first line.
    ASSERT_TRUE(talvotest::writeAll(dir + "/short.scenario", "tap 3\n"));
    // A file on a disk that refuses every block.
    ASSERT_EQ(symlink("/dev/full", (dir + "/full.wav").c_str()), 0);
    // The cases do not depend on the desktop the tests run on: no display
    // unless a case names one.
    // The folder is quoted where it stands in a word: '…/dir'/device.
    const std::string quoted = talvotest::shellQuoted(dir);
    // The display variables are removed first and the row's own settings follow, so a row such as
    // DISPLAY=:65000 still takes effect. The program's path is quoted, but the arguments are not:
    // the shell has to split them into words, and a row can write '' for an empty one.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                replaced(c.env, "{dir}", quoted) + " " + talvotest::shellQuoted(c.program) + " " +
                                replaced(c.args, "{dir}", quoted);
    const talvotest::Run r = talvotest::runProgram(command, dir + "/log.txt");
    // The command and its whole log go into the message, since the folder's content alone would
    // not tell which step went wrong.
    EXPECT_TRUE(r.exitedWith(c.exitCode)) << command << "\n" << r.log << "exit status " << exitStatus(r);
    // The expected text gets the folder without quotes: the shell has removed them before the
    // program sees the path and prints it back.
    EXPECT_NE(r.log.find(replaced(c.shown, "{dir}", dir)), std::string::npos) << command << "\n" << r.log;
}

// The expected text may stand anywhere in the output, so a help row needs only one option's line
// and a refusal may be followed by the usage. The rows with a settings file show that a bad value
// is reported and skipped, not fatal: the dump still goes on to fail on its missing movie with 1,
// and the catalogue server still serves and ends with 0.
INSTANTIATE_TEST_SUITE_P(
    Programs, CommandLine,
    ::testing::Values(
        CommandCase{"SpringboardHelp", TALVO_SPRINGBOARD, "--help", 0, "--every K          with --out, write every"},
        CommandCase{"SpringboardFramesNotANumber", TALVO_SPRINGBOARD, "--frames abc", 2,
                    "springboard: --frames wants a whole number from 1 to 1000000, not 'abc'"},
        CommandCase{"SpringboardUnknown", TALVO_SPRINGBOARD, "--fast", 2, "springboard: unknown argument '--fast'"},
        CommandCase{"SpringboardNoValue", TALVO_SPRINGBOARD, "--out", 2, "springboard: --out needs a value"},
        CommandCase{"SpringboardWindowWithScenario", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --window --frames 2 --scenario {dir}/steps.scenario", 2,
                    "springboard: --scenario is not played in a --window"},
        CommandCase{"SpringboardWindowWithoutDisplay", TALVO_SPRINGBOARD, "--device-root {dir}/device --window --frames 2",
                    3, "springboard: --window needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        CommandCase{"PickerNoButtons", TALVO_PICKER, "", 2, "picker: no button index given\nusage: picker"},
        CommandCase{"PickerHelp", TALVO_PICKER, "--help", 0, "--hooks DIR  load the hook libraries"},
        CommandCase{"PickerNotAnIndex", TALVO_PICKER, "two", 2, "picker: 'two' is not a button index"},
        CommandCase{"TalvoRunHelp", TALVO_RUN, "--help", 0, "--frames N        frames to run"},
        CommandCase{"TalvoRunFramesNotANumber", TALVO_RUN, "--frames abc {dir}/broken.lua", 2,
                    "talvo-run: --frames wants a whole number from 0 to 10000000, not 'abc'"},
        CommandCase{"TalvoRunUnknown", TALVO_RUN, "--fast {dir}/broken.lua", 2, "talvo-run: unknown option --fast"},
        CommandCase{"TalvoRunNoScript", TALVO_RUN, "--no-gl {dir}/missing.lua", 1,
                    "talvo-run: no script at {dir}/missing.lua"},
        CommandCase{"TalvoRunSyntaxError", TALVO_RUN, "--no-gl {dir}/broken.lua", 1,
                    "talvo-run: {dir}/broken.lua did not run"},
        CommandCase{"TalvoMsgHelp", TALVO_MSG, "--help", 0, "--timeout SECONDS  how long to wait"},
        CommandCase{"TalvoMsgTimeoutNotANumber", TALVO_MSG, "--timeout soon 4525", 2,
                    "talvo-msg: --timeout wants seconds above 0 and at most 3600, not 'soon'"},
        CommandCase{"TalvoMsgUnknown", TALVO_MSG, "--fast 4525", 2, "talvo-msg: unknown option '--fast'"},
        CommandCase{"TalvoMsgNothingRanThere", TALVO_MSG, "--device-root {dir}/device 4525", 1, "talvo-msg: no server"},
        CommandCase{"TalvoMsgNotAnId", TALVO_MSG, "--device-root {dir}/device abc", 2,
                    "talvo-msg: 'abc' is not a wallpaper id (digits only)"},
        CommandCase{"TalvoMsgChooseWithAnId", TALVO_MSG, "--device-root {dir}/device --choose 4525", 2,
                    "talvo-msg: --choose takes no wallpaper id ('4525')"},
        CommandCase{"TalvoMsgChooseNothingRanThere", TALVO_MSG, "--device-root {dir}/device --choose", 1,
                    "talvo-msg: no server (--choose is answered by a home screen started with --hooks)"},
        CommandCase{"SwfDumpHelp", TALVO_SWF_DUMP, "--help", 0, "--verbose        also the reader's log"},
        CommandCase{"SwfDumpUnknown", TALVO_SWF_DUMP, "--fast movie.swf", 2, "swf-dump: unknown option '--fast'"},
        CommandCase{"SwfDumpNoMovie", TALVO_SWF_DUMP, "--verbose", 2, "swf-dump: no movie given"},
        CommandCase{"SwfDumpBadPlayerSetting", TALVO_SWF_DUMP, "{dir}/missing.swf", 1,
                    "{dir}/settings.conf:1: swfplayer.import_depth_limit wants a whole number from 1 to 1000; skipped",
                    "TALVO_SETTINGS={dir}/settings.conf"},
        CommandCase{"SwfDumpBadPlayerSettingGiven", TALVO_SWF_DUMP, "--settings {dir}/settings.conf {dir}/missing.swf", 1,
                    "{dir}/settings.conf:1: swfplayer.import_depth_limit wants a whole number from 1 to 1000; skipped"},
        CommandCase{"SettingsMisspeltKey", TALVO_SWF_DUMP, "{dir}/missing.swf", 1,
                    "{dir}/settings.conf:2: unknown key \"catalogue.request_timout\"; nothing reads it",
                    "TALVO_SETTINGS={dir}/settings.conf"},
        CommandCase{"SettingsBadCatalogueValue", TALVO_CATALOGUE_SERVER, "--packages {dir}/empty --serve-seconds 0.01", 0,
                    "{dir}/settings.conf:3: catalogue.unzip_max_bytes wants a whole number from 1 to 1099511627776; "
                    "skipped",
                    "TALVO_SETTINGS={dir}/settings.conf"},
        CommandCase{"CatalogueServerHelp", TALVO_CATALOGUE_SERVER, "--help", 0,
                    "--serve-seconds N    serve for N seconds"},
        CommandCase{"CatalogueServerSecondsNotANumber", TALVO_CATALOGUE_SERVER, "--packages . --serve-seconds long", 2,
                    "catalogue-server: --serve-seconds wants seconds above 0 and at most 86400, not 'long'"},
        CommandCase{"CatalogueServerNoPackages", TALVO_CATALOGUE_SERVER, "", 2, "catalogue-server: --packages is needed"},
        CommandCase{"CatalogueServerArchiveNotAnId", TALVO_CATALOGUE_SERVER, "--write-archive abc {dir} {dir}/out.zip", 2,
                    "catalogue-server: --write-archive wants local or a wallpaper id (digits only), not 'abc'"},
        CommandCase{"CatalogueServerArchiveNoPackage", TALVO_CATALOGUE_SERVER,
                    "--write-archive 99999 {dir}/empty {dir}/out.zip", 1,
                    "catalogue-server: no package 99999 in {dir}/empty ({dir}/empty/software/wallpaper/"
                    "wallpaper_item_99999_zh_CN.xml is missing)"},
        CommandCase{"AppHelp", TALVO_APP, "--help", 0, "--device-root DIR  the folder that stands for"},
        CommandCase{"AppUnknown", TALVO_APP, "--fast", 2, "TalvoPapers-iPhone: unknown argument '--fast'"},
        CommandCase{"AppNoValue", TALVO_APP, "--scenario", 2, "TalvoPapers-iPhone: --scenario needs a value"},
        CommandCase{"SoundWriterHelp", TALVO_SOUND_WRITER, "--help", 0, "FORMAT is wav16"},
        CommandCase{"SoundWriterTooFew", TALVO_SOUND_WRITER, "out.wav wav16", 2, "sound-writer: 6 or 7 arguments, not 2"},
        CommandCase{"SoundWriterRateNotANumber", TALVO_SOUND_WRITER, "{dir}/out.wav wav16 fast 1 440 1", 2,
                    "sound-writer: RATE wants a whole number from 1 to 768000, not 'fast'\nusage: sound-writer"},
        CommandCase{"SoundWriterUnknownFormat", TALVO_SOUND_WRITER, "{dir}/out.wav wav99 44100 1 440 1", 2,
                    "sound-writer: unknown FORMAT 'wav99'\nusage: sound-writer"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// What a person trips on: a display that cannot be opened, files named
// that are not there, and checks that agree with one another.
INSTANTIATE_TEST_SUITE_P(
    Named, CommandLine,
    ::testing::Values(
        CommandCase{"SpringboardWindowDisplayNamesNoDisplay", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --window --frames 2", 3,
                    "springboard: no window: no display could be opened (DISPLAY=:65000)", "DISPLAY=:65000"},
        CommandCase{"SpringboardSettingsVariableMissing", TALVO_SPRINGBOARD, "--device-root {dir}/device --frames 1", 2,
                    "springboard: TALVO_SETTINGS names {dir}/nothing.conf, which does not exist (springboard --help lists the options)",
                    "TALVO_SETTINGS={dir}/nothing.conf"},
        CommandCase{"SwfDumpSettingsVariableMissing", TALVO_SWF_DUMP, "{dir}/missing.swf", 2,
                    "swf-dump: TALVO_SETTINGS names {dir}/nothing.conf, which does not exist",
                    "TALVO_SETTINGS={dir}/nothing.conf"},
        CommandCase{"SwfDumpSettingsMissing", TALVO_SWF_DUMP, "--settings {dir}/nothing.conf {dir}/missing.swf", 2,
                    "swf-dump: --settings: no settings file {dir}/nothing.conf\nusage: swf-dump"},
        CommandCase{"AppSettingsMissing", TALVO_APP, "--device-root {dir}/device --settings {dir}/nothing.conf", 2,
                    "TalvoPapers-iPhone: --settings: no settings file {dir}/nothing.conf\nusage: TalvoPapers-iPhone"},
        CommandCase{"PickerHooksMissing", TALVO_PICKER, "--hooks {dir}/nothing 0", 2,
                    "picker: --hooks: no folder {dir}/nothing\nusage: picker"},
        CommandCase{"SpringboardHooksMissing", TALVO_SPRINGBOARD, "--device-root {dir}/device --hooks {dir}/nothing", 2,
                    "springboard: --hooks: no folder {dir}/nothing (springboard --help lists the options)"},
        CommandCase{"SpringboardPluginMissing", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --plugin {dir}/nothing.so", 2,
                    "springboard: --plugin: no file {dir}/nothing.so (springboard --help lists the options)"},
        CommandCase{"SpringboardCameraMissing", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --class CameraWallpaper --camera {dir}/nothing.png --frames 1", 2,
                    "springboard: --camera: no file, folder or device {dir}/nothing.png (springboard --help lists the options)"},
        CommandCase{"CatalogueServerPackagesMissing", TALVO_CATALOGUE_SERVER,
                    "--packages {dir}/nothing --serve-seconds 0.01", 2,
                    "catalogue-server: --packages: no folder {dir}/nothing\nusage: catalogue-server"},
        CommandCase{"SpringboardScenarioMessageNotAnId", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --frames 3 --scenario {dir}/message.scenario", 2,
                    "springboard: scenario {dir}/message.scenario line 2: 'abc' is not a wallpaper id (digits only)"},
        CommandCase{"SpringboardScenarioUnknownCommand", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --frames 3 --scenario {dir}/typo.scenario", 2,
                    "springboard: scenario {dir}/typo.scenario line 2: unknown command 'jump'"},
        CommandCase{"TalvoMsgIdTooLong", TALVO_MSG, "--device-root {dir}/device 12345678901234567890123456", 2,
                    "talvo-msg: '12345678901234567890123456' is not a wallpaper id (at most 18 digits, not 26)"},
        CommandCase{"CatalogueServerArchiveIdTooLong", TALVO_CATALOGUE_SERVER,
                    "--write-archive 12345678901234567890123456 {dir} {dir}/out.zip", 2,
                    "catalogue-server: --write-archive wants local or a wallpaper id (at most 18 digits, not 26), "
                    "not '12345678901234567890123456'"},
        CommandCase{"PickerUnknownOption", TALVO_PICKER, "--bogus 0", 2, "picker: unknown option '--bogus'\nusage: picker"},
        CommandCase{"PickerButtonOutOfRange", TALVO_PICKER, "0 99", 2,
                    "picker: the sheet has no button 99 (its buttons are 0 to 3, and -1 is none)\nusage: picker"},
        CommandCase{"SoundWriterFrequencyAboveHalfTheRate", TALVO_SOUND_WRITER, "{dir}/out.wav wav16 8000 1 5000 1", 2,
                    "sound-writer: FREQUENCY wants hertz from 0 to below 4000 (half of RATE), not '5000'"},
        CommandCase{"SettingsValueTooLarge", TALVO_SWF_DUMP, "{dir}/missing.swf", 1,
                    "{dir}/big.conf:1: lua.memory_limit wants a whole number from 1 to 1099511627776; skipped",
                    "TALVO_SETTINGS={dir}/big.conf"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

namespace {

// Returns the last line that holds any text, without its newline; a log that is empty or holds
// nothing but newlines gives an empty string.
std::string lastLineOf(const std::string& log) {
    // Trailing newlines are passed over first. For "a", newline, "b", newline, newline the last
    // other character is at 2, the newline before it at 1, and the result is the one character
    // "b".
    const size_t end = log.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t begin = log.rfind('\n', end);
    // Without an earlier newline the text is a single line that starts at 0, which the arithmetic
    // for the general case would not cover.
    return begin == std::string::npos ? log.substr(0, end + 1) : log.substr(begin + 1, end - begin);
}

}  // namespace

// The home-screen host's refusal of its command line is the last line a
// person sees (the usage is --help's, on standard output).
TEST(SpringboardCommandLine, TheRefusalIsTheLastLine) {
    if (!*TALVO_SPRINGBOARD) GTEST_SKIP() << "not built here";
    const std::string dir = talvotest::freshFolder("command-line-last-line");
    // The first entry is a real option with its last letter missing, so it also shows that a
    // shortened option is refused as unknown instead of being completed.
    struct Refusal {
        const char* args;
        const char* line;
    } const refusals[] = {
        {"--frame 3", "springboard: unknown argument '--frame' (springboard --help lists the options)"},
        {"--frames abc", "springboard: --frames wants a whole number from 1 to 1000000, not 'abc' (springboard --help "
                         "lists the options)"},
        {"--out", "springboard: --out needs a value (springboard --help lists the options)"},
    };
    for (const Refusal& r : refusals) {
        const talvotest::Run run =
            talvotest::runProgram(talvotest::shellQuoted(TALVO_SPRINGBOARD) + " " + r.args, dir + "/log.txt");
        EXPECT_TRUE(run.exitedWith(2)) << r.args << "\n" << run.log;
        // The whole line is compared here, where the tables look for a fragment, so anything
        // printed after the refusal or added to it fails the test.
        EXPECT_EQ(lastLineOf(run.log), r.line) << run.log;
    }
    // Standard error goes to a file of its own, so the checks can tell a usage printed on standard
    // output from one printed as an error.
    const talvotest::Run help = talvotest::runProgram(
        talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --help 2> " + talvotest::shellQuoted(dir + "/err.txt"),
        dir + "/help.txt");
    EXPECT_TRUE(help.exitedWith(0)) << help.log;
    // A backward search that may start no later than 0 can only match at the very beginning, so
    // this tests that the output starts with the usage.
    EXPECT_EQ(help.log.rfind("usage: springboard", 0), 0u) << help.log;
    EXPECT_EQ(talvotest::readAll(dir + "/err.txt"), "");
}

// The bundle's archives carry a real date in every entry (the first day
// the format holds), not day 0, which unpackers show as "1980 Jan 0".
TEST(CatalogueServerArchive, EntriesCarryARealDate) {
    if (!*TALVO_CATALOGUE_SERVER) GTEST_SKIP() << "not built here";
    const std::string dir = talvotest::freshFolder("command-line-archive-date");
    // The package is read from the source tree, while the archive is written into the test's
    // folder.
    const std::string command = talvotest::shellQuoted(TALVO_CATALOGUE_SERVER) + " --write-archive 4524 " +
                                talvotest::shellQuoted(std::string(TALVO_SOURCE_DIR) + "/packages") + " " +
                                talvotest::shellQuoted(dir + "/4524.zip");
    const talvotest::Run r = talvotest::runProgram(command, dir + "/log.txt");
    ASSERT_TRUE(r.exitedWith(0)) << command << "\n" << r.log;
    const std::string zip = talvotest::readAll(dir + "/4524.zip");
    // Reads two bytes, low byte first. Each goes through uint8_t because char may be signed, and a
    // byte of 0x80 or more would otherwise spread ones over the upper bits. The bytes 0x21 0x00
    // give 33.
    auto word = [&](size_t at) { return unsigned(uint8_t(zip[at])) | unsigned(uint8_t(zip[at + 1])) << 8; };
    // Two such words, the low one first; they are unsigned, so the shift by 16 cannot overflow
    // into a sign bit.
    auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
    // The end record (no comment) names the central directory; each of
    // its headers holds the entry's date: day in bits 0-4, month in 5-8.
    ASSERT_GE(zip.size(), 22u);
    // The end record is 22 bytes long when no comment follows it, so it starts that far from the
    // end. An archive with a comment would fail the signature check below instead of being
    // misread.
    const size_t end = zip.size() - 22;
    ASSERT_EQ(zip.compare(end, 4, "PK\x05\x06"), 0);
    // The total number of entries, which bounds the walk through the directory.
    const unsigned count = word(end + 10);
    // Guards against an empty pass: with no entries the loop below would check nothing and still
    // succeed.
    EXPECT_GT(count, 1u);
    // The offset of the first directory header, counted from the start of the file.
    size_t at = dword(end + 16);
    for (unsigned i = 0; i < count; ++i) {
        // 46 bytes are the fixed part of a header. Checking that they lie inside the file comes
        // first, as the reads below take their positions on trust.
        ASSERT_LE(at + 46, zip.size());
        ASSERT_EQ(zip.compare(at, 4, "PK\x01\x02"), 0) << "entry " << i;
        // The date of the entry's last change, packed into 16 bits. The value 33 unpacks to day 33
        // & 31 = 1 and month 33 >> 5 = 1, with the year bits zero for 1980; a date left at 0 would
        // give day 0 and month 0 and fail both lower bounds.
        const unsigned date = word(at + 14);
        EXPECT_GE(date & 31, 1u) << "entry " << i;
        EXPECT_GE((date >> 5) & 15, 1u) << "entry " << i;
        EXPECT_LE((date >> 5) & 15, 12u) << "entry " << i;
        // Name, extra field and comment follow the fixed part and vary in length, so their sizes
        // are added to reach the next header. An entry named with 5 characters and nothing else
        // takes 46 + 5 = 51 bytes.
        at += 46 + word(at + 28) + word(at + 30) + word(at + 32);
    }
}

// What a person names is checked before anything starts, and a refusal
// says what is wrong with it.
INSTANTIATE_TEST_SUITE_P(
    NamedThings, CommandLine,
    ::testing::Values(
        CommandCase{"AppScenarioMissing", TALVO_APP, "--device-root {dir}/device --scenario {dir}/missing.txt", 2,
                    "TalvoPapers-iPhone: cannot read the scenario {dir}/missing.txt; nothing was launched"},
        CommandCase{"SpringboardDeviceRootIsAFile", TALVO_SPRINGBOARD, "--device-root {dir}/steps.scenario --frames 1", 2,
                    "springboard: the device root {dir}/steps.scenario is not a folder"},
        CommandCase{"TalvoMsgDeviceRootIsAFile", TALVO_MSG, "--device-root {dir}/steps.scenario 4525", 1,
                    "talvo-msg: no owner-only messaging folder: {dir}/steps.scenario is not a folder"},
        CommandCase{"CatalogueServerHelpNamesEveryOperand", TALVO_CATALOGUE_SERVER, "--help", 0,
                    "package ID, read from the packages folder PACKAGES, to OUT.zip"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// A device root longer than a file name may be.
const std::string kLongRootArgs = "--device-root {dir}/" + std::string(300, 'r') + " --frames 1";

// What cannot work is refused before the run with what is wrong: names
// that say nothing, a device root that cannot be made, a scenario line
// that is no step; the host's --check answers as its run would.
INSTANTIATE_TEST_SUITE_P(
    Refused, CommandLine,
    ::testing::Values(
        CommandCase{"SpringboardCheckGood", TALVO_SPRINGBOARD, "--device-root {dir}/device --check --frames 2", 0,
                    "springboard: the options are good (frames: none; clock: stepped)"},
        CommandCase{"SpringboardCheckScenario", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --check --scenario {dir}/typo.scenario", 2,
                    "springboard: scenario {dir}/typo.scenario line 2: unknown command 'jump'"},
        CommandCase{"SpringboardDeviceRootBelowAFile", TALVO_SPRINGBOARD,
                    "--device-root {dir}/steps.scenario/device --frames 1", 5,
                    "springboard: the device root {dir}/steps.scenario/device cannot be used: Not a directory "
                    "(exit code 5)"},
        CommandCase{"SpringboardDeviceRootNameTooLong", TALVO_SPRINGBOARD, kLongRootArgs.c_str(), 5,
                    "cannot be used: File name too long (exit code 5)"},
        CommandCase{"SpringboardWindowShotWithoutFrames", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --window --window-shot {dir}/shot.png", 2,
                    "springboard: --window-shot needs --frames N (the shot is the window after its last frame) "
                    "(springboard --help lists the options)"},
        CommandCase{"SpringboardCheckWindowShotWithoutFrames", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --check --window --window-shot {dir}/shot.png", 2,
                    "springboard: --window-shot needs --frames N"},
        CommandCase{"SpringboardOutEmpty", TALVO_SPRINGBOARD, "--device-root {dir}/device --out ''", 2,
                    "springboard: --out wants a folder, not an empty name (springboard --help lists the options)"},
        CommandCase{"SpringboardScenarioIsAFolder", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --frames 1 --scenario {dir}/empty", 2,
                    "springboard: the scenario {dir}/empty is a folder, not a file"},
        CommandCase{"SpringboardUnlockedWithoutHooks", TALVO_SPRINGBOARD, "--device-root {dir}/device --frames 1 --unlocked",
                    2, "springboard: --unlocked needs --hooks"},
        CommandCase{"SpringboardWindowOrDarkWithScenario", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --window-or-dark --scenario {dir}/steps.scenario", 2,
                    "springboard: --scenario is not played in a --window-or-dark run"},
        // No display, and frames that a count ends: drawn as without it.
        CommandCase{"SpringboardWindowOrDarkCountsItsFrames", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --window-or-dark --frames 2", 0, "springboard: 2 frame(s) presented"},
        CommandCase{"SpringboardWindowShotWithoutWindow", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --frames 1 --window-shot {dir}/shot.png", 2,
                    "springboard: --window-shot needs --window"},
        CommandCase{"SpringboardSettingsIsAFolder", TALVO_SPRINGBOARD, "--device-root {dir}/device --frames 1", 2,
                    "springboard: TALVO_SETTINGS names {dir}/empty, which is not a file", "TALVO_SETTINGS={dir}/empty"},
        // A bundle named without a folder is the file in the current one.
        CommandCase{"SpringboardPluginNotABundle", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --frames 1 --plugin steps.scenario", 1,
                    "springboard: cannot load the wallpaper bundle steps.scenario: ./steps.scenario:", "-C {dir}"},
        // A disk that refuses every block: the summary claims no file.
        CommandCase{"SpringboardAudioDiskFull", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --frames 2 --audio-out {dir}/full.wav", 1,
                    "springboard: audio: {dir}/full.wav is not complete (0.03 s were mixed), level plot {dir}/full.png"},
        // The sound's folder is made as the frames' folder is; one that
        // cannot be made is named with the reason.
        CommandCase{"SpringboardAudioOutMakesItsFolder", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --frames 2 --audio-out {dir}/new/sound/a.wav", 0,
                    "springboard: audio: 0.03 s written to {dir}/new/sound/a.wav"},
        CommandCase{"SpringboardAudioOutFolderBelowAFile", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --frames 2 --audio-out {dir}/steps.scenario/a.wav", 1,
                    "springboard: cannot create {dir}/steps.scenario for --audio-out: Not a directory"},
        CommandCase{"AppDeviceRootIsAFile", TALVO_APP, "--device-root {dir}/steps.scenario", 2,
                    "TalvoPapers-iPhone: the device root {dir}/steps.scenario is not a folder"},
        CommandCase{"AppScenarioNotANumber", TALVO_APP, "--device-root {dir}/device --scenario {dir}/tap.scenario", 2,
                    "TalvoPapers-iPhone: scenario {dir}/tap.scenario line 3: 'abc' is not a number (tap word 1); "
                    "nothing was launched"},
        CommandCase{"AppScenarioUnknownStep", TALVO_APP, "--device-root {dir}/device --scenario {dir}/step.scenario", 2,
                    "TalvoPapers-iPhone: scenario {dir}/step.scenario line 3: unknown step 'jump'"},
        CommandCase{"AppScenarioTooFewWords", TALVO_APP, "--device-root {dir}/device --scenario {dir}/short.scenario", 2,
                    "TalvoPapers-iPhone: scenario {dir}/short.scenario line 1: tap takes 2 words, not 1"},
        CommandCase{"AppScenarioIsAFolder", TALVO_APP, "--device-root {dir}/device --scenario {dir}/empty", 2,
                    "TalvoPapers-iPhone: the scenario {dir}/empty is a folder, not a file"},
        CommandCase{"AppLanguageWithoutStrings", TALVO_APP, "--device-root {dir}/device --language fr", 2,
                    "TalvoPapers-iPhone: --language: the application has no strings for fr (it has en, zh-Hans)"},
        CommandCase{"AppWindowWithoutDisplay", TALVO_APP, "--device-root {dir}/device --window --quit", 3,
                    "TalvoPapers-iPhone: --window needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        CommandCase{"AppOutEmpty", TALVO_APP, "--device-root {dir}/device --out ''", 2,
                    "TalvoPapers-iPhone: --out wants a folder, not an empty name"},
        CommandCase{"AppWindowShotWithoutWindow", TALVO_APP, "--device-root {dir}/device --window-shot {dir}/s.png", 2,
                    "TalvoPapers-iPhone: --window-shot needs --window"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// What the host, the application and talvo-msg refuse before a run: an
// empty device root, a root that cannot be made, a class the bundle does
// not have, a run that would write no frame, a scenario step past the
// run's end or a touch off the screen; and what a run keeps apart.
INSTANTIATE_TEST_SUITE_P(
    Checked, CommandLine,
    ::testing::Values(
        CommandCase{"SpringboardDeviceRootEmpty", TALVO_SPRINGBOARD, "--device-root '' --frames 1", 2,
                    "springboard: --device-root wants a folder, not an empty name (springboard --help lists the options)"},
        CommandCase{"AppDeviceRootEmpty", TALVO_APP, "--device-root ''", 2,
                    "TalvoPapers-iPhone: --device-root wants a folder, not an empty name\nusage: TalvoPapers-iPhone"},
        CommandCase{"TalvoMsgDeviceRootEmpty", TALVO_MSG, "--device-root '' 4525", 2,
                    "talvo-msg: --device-root wants a folder, not an empty name\nusage: talvo-msg"},
        CommandCase{"AppDeviceRootBelowAFile", TALVO_APP, "--device-root {dir}/steps.scenario/device", 5,
                    "TalvoPapers-iPhone: the device root {dir}/steps.scenario/device cannot be used: Not a directory "
                    "(exit code 5)"},
        CommandCase{"SpringboardCheckMisspeltClass", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --check --class TalvoWallpaperVeiw", 2,
                    "springboard: --class: the bundle"},
        CommandCase{"SpringboardMisspeltClass", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --frames 1 --class TalvoWallpaperVeiw", 2,
                    "has no wallpaper class TalvoWallpaperVeiw (it has TalvoWallpaperView"},
        CommandCase{"SpringboardFromPastTheFrames", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --out {dir}/frames --from 10 --frames 5", 2,
                    "springboard: --from 10 writes no frame: the first it would write is frame 10, and --frames 5 "
                    "ends the run after frame 4 (springboard --help lists the options)"},
        CommandCase{"SpringboardEveryPastTheFrames", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --out {dir}/frames --from 1 --every 10 --frames 5", 2,
                    "springboard: --from 1 with --every 10 writes no frame: the first it would write is frame 10"},
        CommandCase{"SpringboardScenarioStepPastTheEnd", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --check --frames 5 --scenario {dir}/past.scenario", 2,
                    "springboard: scenario {dir}/past.scenario line 2: refresh 400 lies past the run's end: --frames 5 "
                    "ends it by refresh 80 whatever it drew; give --frames 86 or more"},
        CommandCase{"SpringboardTouchOffTheScreen", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --check --frames 5 --scenario {dir}/offscreen.scenario", 2,
                    "springboard: scenario {dir}/offscreen.scenario line 1: the point 400 10 lies off the 320 x 568 "
                    "screen (points from its top left)"},
        CommandCase{"SpringboardCheckAnswersForPrograms", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --check --real-time", 0,
                    "(frames: none; clock: real)\nwrites-frames=no\nclock=real\n"},
        CommandCase{"SpringboardRealTimeWaitsForItsLastStep", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --real-time --frames 1 --scenario {dir}/late.scenario", 0,
                    "springboard: scenario unlock"},
        CommandCase{"SpringboardOutHoldsOneRunsFrames", TALVO_SPRINGBOARD,
                    "--device-root {dir}/device --frames 1 --out {dir}/reused", 0,
                    "springboard: 1 frame(s) of an earlier run removed from {dir}/reused"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// The checkout's wrappers (tools/run-wallpaper, tools/run-tests,
// tools/build, ...) in a copy of their own, where installing, building and
// the host's run are stand-ins that only say they ran and with what (the
// host's --check is the real one): a wrapper answers --help, a bad option
// or TALVO_JOBS before it installs, builds or moves the frames of the run
// before, and a window or the real clock gets --out only when asked.
namespace {

// One row of a table for the tool scripts. Every text has to be given, as an omitted one would be
// a null pointer and the test reads each of them; only the last field could be left out, and would
// then be false.
struct WrapperCase {
    const char* name;
    const char* script;  // under {dir}/tools
    const char* args;    // {dir} stands for the copy's folder
    // Placed between env and the script, so it can name a command as well as variables. With
    // "flock FILE" in front, flock takes the lock, starts the script and holds the lock until the
    // script ends, which is how a row acts as the other run that got there first.
    const char* env;
    // Besides the codes of the programs, the rows use 4 for a folder or device root that another
    // run is holding.
    int exitCode;
    const char* shown;   // text the output holds
    // Usually the line of the first step that must not have happened. It is searched for as
    // written: {dir} is not replaced here as it is in the other texts.
    const char* absent;  // text it does not hold; "" for none
    bool framesMoved;    // out/frames went to out/frames.previous
};

void PrintTo(const WrapperCase& c, std::ostream* os) { *os << c.name; }

// A copy of the wrappers whose install-deps, build and host's run only
// say they ran, with the frames of two earlier runs in out/. The host's
// --check and --help are the built host's, on the copy's device root.
std::string wrapperCopy(const std::string& name) {
    // The name has to differ between the rows and the single tests that call this, since each copy
    // is changed by the run made in it.
    const std::string dir = talvotest::freshFolder("command-line-wrapper-" + name);
    const std::string tools = std::string(TALVO_SOURCE_DIR) + "/tools/";
    // The contents are copied, not linked, so a script that finds its checkout from its own
    // location works on the copy and leaves the real one alone. ASSERT macros cannot be used in a
    // function that returns a value, so the results of these writes are not checked here; an
    // incomplete copy shows in the run.
    for (const char* script : {"run-wallpaper", "run-tests", "run-catalogue-demo", "common.sh", "module-graph",
                               "make-app-doc-images", "test-parts"})
        talvotest::writeAll(dir + "/tools/" + script, talvotest::readAll(tools + script));
    // The exit codes the tools end with.
    talvotest::writeAll(dir + "/sdk/ExitCodes/ExitCodes.h",
                        talvotest::readAll(std::string(TALVO_SOURCE_DIR) + "/sdk/ExitCodes/ExitCodes.h"));
    // The real ones, under names of their own beside the stand-ins.
    talvotest::writeAll(dir + "/tools/build-real", talvotest::readAll(tools + "build"));
    // Under this name the row for its help can reach the real installer, while a wrapper that
    // calls tools/install-deps gets the script below, which only prints a line.
    talvotest::writeAll(dir + "/tools/install-deps-real", talvotest::readAll(tools + "install-deps"));
    talvotest::writeAll(dir + "/tools/install-deps", "#!/bin/sh\necho 'install-deps ran'\n");
    // The arguments are printed too, so a row can single out one call: "build ran: test" with its
    // newline matches a build of test with nothing more asked.
    talvotest::writeAll(dir + "/tools/build", "#!/bin/sh\necho \"build ran: $*\"\n");
    // Only the first argument decides. With --check or --help the shell is replaced by the built
    // host, whose output and exit code therefore reach the wrapper unchanged; the device root is
    // set to the copy's, so a check looks at no other home screen. With anything else the script
    // prints its arguments and ends with 0, which is how a row sees what the wrapper would have
    // started.
    talvotest::writeAll(dir + "/build/release/hosts/springboard/springboard",
                        "#!/bin/sh\nif [ \"$1\" = --check ] || [ \"$1\" = --help ]; then TALVO_DEVICE_ROOT=" +
                            talvotest::shellQuoted(dir + "/device") + " exec " +
                            talvotest::shellQuoted(TALVO_SPRINGBOARD) + " \"$@\"; fi\necho \"host ran: $*\"\n");
    // The build's test list is empty: it selects no test.
    talvotest::writeAll(dir + "/build/test/.keep", "");
    // Both folders hold a file of the same name, so its text tells the runs apart: after a move
    // the previous folder reads "the last run's", and otherwise it still reads "the run before's".
    talvotest::writeAll(dir + "/out/frames/frame-0000.png", "the last run's\n");
    talvotest::writeAll(dir + "/out/frames.previous/frame-0000.png", "the run before's\n");
    // A file that must survive every row, including the one where a second demo is pointed at this
    // folder.
    talvotest::writeAll(dir + "/out/catalogue-demo/summary.txt", "the demo's\n");
    // The folder has to exist before a row can have flock create home-screen.lock in it.
    talvotest::writeAll(dir + "/device/Library/Talvo/messaging/.keep", "");
    // The files were written as plain text, so the execute permission is added here. The star
    // stands outside the quotes for the shell to expand it. The messaging folder is closed to
    // everyone but its owner, as the programs ask for an owner-only one.
    std::system(("chmod +x " + talvotest::shellQuoted(dir) + "/tools/* " +
                 talvotest::shellQuoted(dir + "/build/release/hosts/springboard/springboard") + " && chmod 700 " +
                 talvotest::shellQuoted(dir + "/device/Library/Talvo/messaging"))
                    .c_str());
    // The path is returned unquoted: callers quote it for a command, and use it as it is to read
    // files and to compare output.
    return dir;
}

// Fixture for the tables only. The tests written as TEST(Wrapper, ...) do not use it; table cases
// are listed with the table's name in front, as in Checkout/Wrapper, so the two kinds stay
// separate suites.
class Wrapper : public ::testing::TestWithParam<WrapperCase> {};

}  // namespace

TEST_P(Wrapper, AnswersBeforeItBuilds) {
    const WrapperCase& c = GetParam();
    // Skipped as a whole without the host, even for rows about other tools, since the copy's host
    // script hands --check and --help to the built one.
    if (!*TALVO_SPRINGBOARD) GTEST_SKIP() << "not built here";
    const std::string dir = wrapperCopy(c.name);
    // Used wherever the path enters the command. TALVO_JOBS is removed there before the row's own
    // settings are applied, so a value set in the tester's shell cannot change or fail a case.
    const std::string quoted = talvotest::shellQuoted(dir);
    // Run from the copy's folder, as the docs run the tools.
    const std::string command = "cd " + quoted + " && env -u TALVO_JOBS " + replaced(c.env, "{dir}", quoted) + " " +
                                talvotest::shellQuoted(dir + "/tools/" + c.script) + " " +
                                replaced(c.args, "{dir}", quoted);
    const talvotest::Run r = talvotest::runProgram(command, dir + "/log.txt");
    EXPECT_TRUE(r.exitedWith(c.exitCode)) << command << "\n" << r.log << "exit status " << exitStatus(r);
    EXPECT_NE(r.log.find(replaced(c.shown, "{dir}", dir)), std::string::npos) << command << "\n" << r.log;
    // An empty text is found at position 0 of any log, so without this condition a row with
    // nothing to rule out would always fail.
    if (*c.absent) {
        EXPECT_EQ(r.log.find(c.absent), std::string::npos) << command << "\n" << r.log;
    }
    // Read after every run, refused or not, so each row also states what happened to the frames: a
    // refusal that had already moved them would show here even with the right message and exit
    // code.
    EXPECT_EQ(talvotest::readAll(dir + "/out/frames.previous/frame-0000.png"),
              c.framesMoved ? "the last run's\n" : "the run before's\n")
        << command << "\n" << r.log;
    EXPECT_EQ(talvotest::readAll(dir + "/out/catalogue-demo/summary.txt"), "the demo's\n") << command << "\n" << r.log;
    // The locks of what a run writes into are the folders themselves: no
    // file stays behind them.
    for (const char* lock : {"/out/frames.lock", "/out/catalogue-demo.lock"})
        EXPECT_NE(access((dir + lock).c_str(), F_OK), 0) << lock << " stayed\n" << r.log;
}

// In a refusal row the absent text is mostly "install-deps ran", which proves that the answer came
// before the first step. HeadlessWritesFrames is the one row that moves frames; it also shows
// --out being put in front of the given options. The rows for a window and the real clock end
// their expected text with a newline, so an option added behind the given ones would be noticed.
// The lock rows cover a lock taken by the wrapper and one found by the host's own check, whose
// exit code 4 is passed on.
INSTANTIATE_TEST_SUITE_P(
    Checkout, Wrapper,
    ::testing::Values(
        WrapperCase{"UnknownOption", "run-wallpaper", "--fast", "", 2, "springboard: unknown argument '--fast'",
                    "install-deps ran", false},
        WrapperCase{"FramesNotANumber", "run-wallpaper", "--frames abc", "", 2,
                    "springboard: --frames wants a whole number from 1 to 1000000, not 'abc'", "install-deps ran",
                    false},
        WrapperCase{"NoValue", "run-wallpaper", "--window --out", "", 2, "springboard: --out needs a value",
                    "install-deps ran", false},
        WrapperCase{"WindowWithScenario", "run-wallpaper", "--window --scenario {dir}/steps", "", 2,
                    "springboard: --scenario is not played in a --window", "install-deps ran", false},
        WrapperCase{"JobsNotANumber", "run-wallpaper", "", "TALVO_JOBS=abc", 2,
                    "run-wallpaper: TALVO_JOBS wants a whole number from 1 up", "install-deps ran", false},
        WrapperCase{"TestsJobsNotANumber", "run-tests", "-L lua", "TALVO_JOBS=0", 2,
                    "run-tests: TALVO_JOBS wants a whole number from 1 up", "install-deps ran", false},
        WrapperCase{"BuildJobsNotANumber", "build-real", "release", "TALVO_JOBS=abc", 2,
                    "build: TALVO_JOBS wants a whole number from 1 up", "", false},
        // Headless on the stepped clock the frames go to out/frames, the
        // last run's kept in out/frames.previous.
        WrapperCase{"HeadlessWritesFrames", "run-wallpaper", "--frames 2", "TALVO_JOBS=3", 0,
                    "host ran: --out {dir}/out/frames --frames 2", "", true},
        // A window and the real clock write frames only when asked.
        WrapperCase{"WindowWritesNoFrames", "run-wallpaper", "--window --frames 2", "", 0,
                    "host ran: --window --frames 2\n", "host ran: --out", false},
        WrapperCase{"RealTimeWritesNoFrames", "run-wallpaper", "--real-time --frames 2", "", 0,
                    "host ran: --real-time --frames 2\n", "host ran: --out", false},
        WrapperCase{"WindowWritesFramesAsked", "run-wallpaper", "--window --out {dir}/shots", "", 0,
                    "host ran: --window --out {dir}/shots\n", "", false},
        // A refusal by the host, and a second run, cost the last run's
        // frames nothing.
        WrapperCase{"HostRefusalKeepsFrames", "run-wallpaper", "--scenario {dir}/missing.scenario", "", 2,
                    "springboard: cannot read the scenario {dir}/missing.scenario", "host ran", false},
        WrapperCase{"SecondRunKeepsFrames", "run-wallpaper", "--frames 2", "flock {dir}/out/frames", 4,
                    "run-wallpaper: another run in this checkout is using out/frames (it holds {dir}/out/frames)",
                    "host ran", false},
        WrapperCase{"SecondHomeScreenKeepsFrames", "run-wallpaper", "--frames 2",
                    "flock {dir}/device/Library/Talvo/messaging/home-screen.lock", 4,
                    "springboard: another home screen runs on the device root {dir}/device", "host ran", false},
        WrapperCase{"SecondDemoKeepsItsOutput", "run-catalogue-demo", "--build {dir}/build/release {dir}/out/catalogue-demo",
                    "flock {dir}/out/catalogue-demo", 4,
                    "run-catalogue-demo: another run in this checkout is using {dir}/out/catalogue-demo", "moved", false},
        WrapperCase{"TestsSelectingNothing", "run-tests", "-L no-such-label", "TALVO_JOBS=1", 2,
                    "run-tests: ctest -L no-such-label selects no test in build/test; nothing was run", "", false},
        // --help answers at once, and nothing else runs.
        WrapperCase{"WallpaperHelp", "run-wallpaper", "--help", "", 0,
                    "tools/run-wallpaper [options] : installs what is missing", "install-deps ran", false},
        WrapperCase{"TestsHelp", "run-tests", "--help", "", 0, "tools/run-tests [CTEST ARGUMENTS] :", "build ran",
                    false},
        WrapperCase{"BuildHelp", "build-real", "--help", "", 0, "tools/build release|test|bench [TARGET...] :", "", false},
        WrapperCase{"InstallHelp", "install-deps-real", "--help", "", 0, "tools/install-deps : installs", "", false},
        WrapperCase{"ModuleGraphHelp", "module-graph", "--help", "", 0, "tools/module-graph --check  says whether",
                    "wrote", false},
        WrapperCase{"DocImagesHelp", "make-app-doc-images", "--help", "", 0,
                    "tools/make-app-doc-images [--build DIR] : draws", "build ran", false},
        WrapperCase{"TestPartsHelp", "test-parts", "--help", "", 0, "tools/test-parts costs [-j N] [BUILD ...]",
                    "wrote", false}),
    [](const ::testing::TestParamInfo<WrapperCase>& info) { return std::string(info.param.name); });

// A tool that would build in a folder another one builds in is refused
// before it touches anything; a check changes nothing; every option the
// host refuses is refused before anything moves; a run that writes no
// frame says so; a label no test has is refused before anything builds.
INSTANTIATE_TEST_SUITE_P(
    CheckoutRuns, Wrapper,
    ::testing::Values(
        WrapperCase{"WallpaperWhileReleaseBuilds", "run-wallpaper", "--frames 2", "flock {dir}/build/release.lock", 4,
                    "run-wallpaper: another run in this checkout is using build/release", "install-deps ran", false},
        WrapperCase{"TestsWhileTestBuilds", "run-tests", "-L lua", "flock {dir}/build/test.lock", 4,
                    "run-tests: another run in this checkout is using build/test", "install-deps ran", false},
        WrapperCase{"TestsWhileReleaseBuilds", "run-tests", "-L lua", "flock {dir}/build/release.lock", 4,
                    "run-tests: another run in this checkout is using build/release", "install-deps ran", false},
        WrapperCase{"BuildWhileReleaseBuilds", "build-real", "release", "flock {dir}/build/release.lock", 4,
                    "build: another run in this checkout is using build/release", "", false},
        WrapperCase{"DemoWhileReleaseBuilds", "run-catalogue-demo", "{dir}/out/demo", "flock {dir}/build/release.lock",
                    4, "run-catalogue-demo: another run in this checkout is using build/release", "install-deps ran",
                    false},
        WrapperCase{"CheckMovesNothing", "run-wallpaper", "--check --frames 2", "", 0,
                    "(frames: {dir}/out/frames; clock: stepped)\nwrites-frames=yes\nclock=stepped\n"
                    "run-wallpaper: the last run's frames would move to out/frames.previous",
                    "install-deps ran", false},
        WrapperCase{"MisspeltClassRefusedByTheCheck", "run-wallpaper", "--class TalvoWallpaperVeiw", "", 2,
                    "springboard: --class: the bundle", "install-deps ran", false},
        WrapperCase{"FromPastTheFramesRefusedByTheCheck", "run-wallpaper", "--from 10 --frames 5", "", 2,
                    "springboard: --from 10 writes no frame", "install-deps ran", false},
        WrapperCase{"RealTimeSaysItWritesNoFrames", "run-wallpaper", "--real-time --frames 2", "", 0,
                    "run-wallpaper: this run writes no frames", "", false},
        WrapperCase{"TestsSelectingNothingBuildNothing", "run-tests", "-L no-such-label", "TALVO_JOBS=1", 2,
                    "run-tests: ctest -L no-such-label selects no test in build/test; nothing was run",
                    "build ran: test\n", false}),
    [](const ::testing::TestParamInfo<WrapperCase>& info) { return std::string(info.param.name); });

// Run from another folder, tools/run-wallpaper takes out/frames from
// there, as it takes every path it is given: the checkout's frames stay.
TEST(Wrapper, WritesFramesBelowTheFolderItRunsIn) {
    if (!*TALVO_SPRINGBOARD) GTEST_SKIP() << "not built here";
    // The copy is the checkout here, with two earlier runs in its own out folder, and the folder
    // the command runs in is a separate one below it.
    const std::string dir = wrapperCopy("elsewhere");
    const std::string elsewhere = dir + "/elsewhere";
    // Its text differs from both of the copy's frames, so the comparisons at the end can tell
    // which folder a frame came from.
    talvotest::writeAll(elsewhere + "/out/frames/frame-0000.png", "this folder's last run\n");
    // The check goes first and moves nothing, so the real run still finds this folder's last
    // frames to set aside.
    for (const char* check : {"--check ", ""}) {
        // Adds the current pass to any failure inside the loop, since both passes share the same
        // checks.
        SCOPED_TRACE(check);
        const std::string command = "cd " + talvotest::shellQuoted(elsewhere) + " && env -u TALVO_JOBS " +
                                    talvotest::shellQuoted(dir + "/tools/run-wallpaper") + " " + check + "--frames 2";
        const talvotest::Run r = talvotest::runProgram(command, dir + "/log.txt");
        EXPECT_TRUE(r.exitedWith(0)) << command << "\n" << r.log;
        // The text depends on the pass: the host's own summary of the frames folder for the check,
        // and the printed arguments for the run. Both have to name the full path below the current
        // folder.
        EXPECT_NE(r.log.find(*check ? "(frames: " + elsewhere + "/out/frames; clock: stepped)"
                                    : "host ran: --out " + elsewhere + "/out/frames --frames 2"),
                  std::string::npos)
            << r.log;
    }
    // The run has put this folder's frames aside, and the two comparisons after it show that
    // neither of the checkout's folders took part.
    EXPECT_EQ(talvotest::readAll(elsewhere + "/out/frames.previous/frame-0000.png"), "this folder's last run\n");
    EXPECT_EQ(talvotest::readAll(dir + "/out/frames/frame-0000.png"), "the last run's\n");
    EXPECT_EQ(talvotest::readAll(dir + "/out/frames.previous/frame-0000.png"), "the run before's\n");
}

// tools/run-tests starts tools/build under the locks it holds: the real
// pair, with cmake and ctest as stand-ins that say what they were asked,
// builds and tests both folders rather than wait for itself.
TEST(Wrapper, TestsBuildUnderTheirOwnLocks) {
    if (!*TALVO_SPRINGBOARD) GTEST_SKIP() << "not built here";
    const std::string dir = wrapperCopy("own-locks");
    // The real script takes the place of the one that only prints its arguments, because the
    // handing over of locks between the two scripts is what is tested.
    talvotest::writeAll(dir + "/tools/build", talvotest::readAll(dir + "/tools/build-real"));
    // Prints the request and succeeds without building, so the order to cmake can be read from the
    // log.
    talvotest::writeAll(dir + "/bin/cmake", "#!/bin/sh\necho \"cmake ran: $*\"\n");
    // With -N ctest lists tests without running them; the answer of one test keeps run-tests from
    // refusing the label as one that selects nothing. The blanks put around the arguments let -N
    // match as a whole word wherever it stands, even first or last. Any other call prints the
    // folder it was started in.
    talvotest::writeAll(dir + "/bin/ctest",
                        "#!/bin/sh\ncase \" $* \" in *\" -N \"*) echo 'Total Tests: 1' ;; *) echo \"ctest ran in $PWD\" ;; "
                        "esac\n");
    // Needed again after wrapperCopy, which set the permissions before the programs in bin
    // existed.
    std::system(("chmod +x " + talvotest::shellQuoted(dir) + "/tools/build " + talvotest::shellQuoted(dir) + "/bin/*")
                    .c_str());
    const std::string quoted = talvotest::shellQuoted(dir);
    // The copy's bin comes first in PATH, so the scripts find its cmake and ctest before the
    // installed ones. One job is asked for, which fixes the "-j 1" looked for below.
    const std::string command = "env -u TALVO_JOBS TALVO_JOBS=1 PATH=" + quoted + "/bin:\"$PATH\" " +
                                talvotest::shellQuoted(dir + "/tools/run-tests") + " -L lua";
    const talvotest::Run r = talvotest::runProgram(command, dir + "/log.txt");
    // If tools/build tried to take the lock its caller already holds, it would be refused with 4,
    // as in the BuildWhileReleaseBuilds row, and the run could not end with 0.
    EXPECT_TRUE(r.exitedWith(0)) << command << "\n" << r.log;
    // A request for the build files alone, apart from the full build looked for next.
    EXPECT_NE(r.log.find("cmake ran: --build " + dir + "/build/test --target build.ninja"), std::string::npos) << r.log;
    // The newline closes the text, so this is the build of everything in the folder and not one
    // limited to a target.
    EXPECT_NE(r.log.find("cmake ran: --build " + dir + "/build/test -j 1\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("ctest ran in " + dir + "/build/test"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("cmake ran: --build " + dir + "/build/release -j 1\n"), std::string::npos) << r.log;
    // The same pair of build and test is expected for the second folder. Each text is looked for
    // anywhere in the log, so these checks do not fix the order of the two folders.
    EXPECT_NE(r.log.find("ctest ran in " + dir + "/build/release"), std::string::npos) << r.log;
}

// The wrapper lets the host check its options: every option the host
// lists gets the wrapper's answer that the host's --check gives.
TEST(Wrapper, TakesEveryOptionTheHostLists) {
    if (!*TALVO_SPRINGBOARD) GTEST_SKIP() << "not built here";
    const std::string dir = wrapperCopy("every-option");
    const std::string quoted = talvotest::shellQuoted(dir);
    // The options are taken from the host's own help, so one added there is covered here without a
    // change to this test.
    const talvotest::Run help = talvotest::runProgram(talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --help",
                                                      dir + "/help.txt");
    ASSERT_TRUE(help.exitedWith(0)) << help.log;
    // Counts the options tried, for the lower bound after the loop.
    int options = 0;
    // An option's line starts with exactly two blanks and two dashes. Descriptions carried over to
    // a deeper indent do not match, and neither does an option named in the middle of a line.
    // Going on from at + 1 leaves the newline just found behind.
    for (size_t at = help.log.find("\n  --"); at != std::string::npos; at = help.log.find("\n  --", at + 1)) {
        const size_t end = help.log.find('\n', at + 1);
        // Skips the newline and the two blanks, three characters, and leaves out the newline at
        // the end: the result begins with the dashes, as in "--every K" and its description.
        const std::string line = help.log.substr(at + 3, end - at - 3);
        // Ends at the first blank. For "--every K" the option has 7 characters and the one at
        // index 8 is the capital K, so a value follows; after an option without a value, more
        // blanks stand there. The cast to uint8_t below is needed because isupper is not defined
        // for negative values.
        const std::string option = line.substr(0, line.find(' '));
        // "--out DIR": a name in capitals after the option is its value.
        const bool valued = line.size() > option.size() + 1 && std::isupper(uint8_t(line[option.size() + 1]));
        // A value of 1: a number, or a name in the copy's folder.
        const std::string args = option + (valued ? " 1" : "");
        // The host is asked directly, in the same folder and on the same device root as the
        // wrapper's host will be, so a difference in the answer can only come from the wrapper.
        const talvotest::Run checked = talvotest::runProgram(
            "cd " + quoted + " && env TALVO_DEVICE_ROOT=" + quoted + "/device " +
                talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --check " + args, dir + "/check.txt");
        // No device root is set in this command, since the copy's host script sets it for its
        // check.
        const std::string command = "cd " + quoted + " && " + talvotest::shellQuoted(dir + "/tools/run-wallpaper") +
                                    " " + args;
        const talvotest::Run r = talvotest::runProgram(command, dir + "/log.txt");
        // The raw statuses are compared, not a fixed code: a value of 1 does not suit every
        // option, and where the host refuses it the wrapper has to end the same way. An option the
        // host accepts leads to the printed run, which ends with 0 as the check did.
        EXPECT_EQ(r.status, checked.status) << command << "\n" << r.log << "\nthe host's check:\n" << checked.log;
        ++options;
    }
    // If the help's layout changed, the search could find few options or none and the loop would
    // pass without comparing anything; this lower bound makes that a failure.
    EXPECT_GE(options, 15) << help.log;
}
