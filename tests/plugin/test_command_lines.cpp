#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// The project's programs answer their command lines alike: --help prints
// the usage with what each option does and exits 0; a bad argument is
// named, with the usage, and exits 2; a run that fails exits non-zero.
namespace {

struct CommandCase {
    const char* name;
    const char* program;  // empty when the program is not built here
    const char* args;     // {dir} stands for a fresh folder of the case's own
    int exitCode;
    const char* shown;    // text the output holds
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

#ifndef TALVO_SPRINGBOARD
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

class CommandLine : public ::testing::TestWithParam<CommandCase> {};

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

TEST_P(CommandLine, AnswersAsDocumented) {
    const CommandCase& c = GetParam();
    if (!*c.program) GTEST_SKIP() << "not built here";
    const std::string dir = talvotest::freshFolder(std::string("command-line-") + c.name);
    // A script the interpreter cannot load.
    ASSERT_TRUE(talvotest::writeAll(dir + "/broken.lua", "local x = = 1\n"));
    const std::string command = talvotest::shellQuoted(c.program) + " " + replaced(c.args, "{dir}", dir);
    const talvotest::Run r = talvotest::runProgram(command, dir + "/log.txt");
    EXPECT_TRUE(r.exitedWith(c.exitCode)) << command << "\n" << r.log;
    EXPECT_NE(r.log.find(replaced(c.shown, "{dir}", dir)), std::string::npos) << command << "\n" << r.log;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CommandLine,
    ::testing::Values(
        CommandCase{"SpringboardHelp", TALVO_SPRINGBOARD, "--help", 0, "--every K          with --out, write every"},
        CommandCase{"SpringboardFramesNotANumber", TALVO_SPRINGBOARD, "--frames abc", 2,
                    "springboard: --frames wants a whole number from 1 to 1000000, not 'abc'"},
        CommandCase{"SpringboardUnknown", TALVO_SPRINGBOARD, "--fast", 2, "springboard: unknown argument '--fast'"},
        CommandCase{"SpringboardNoValue", TALVO_SPRINGBOARD, "--out", 2, "springboard: --out needs a value"},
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
        CommandCase{"SwfDumpHelp", TALVO_SWF_DUMP, "--help", 0, "--verbose        also the reader's log"},
        CommandCase{"SwfDumpUnknown", TALVO_SWF_DUMP, "--fast movie.swf", 2, "swf-dump: unknown option '--fast'"},
        CommandCase{"SwfDumpNoMovie", TALVO_SWF_DUMP, "--verbose", 2, "swf-dump: no movie given"},
        CommandCase{"CatalogueServerHelp", TALVO_CATALOGUE_SERVER, "--help", 0,
                    "--serve-seconds N    serve for N seconds"},
        CommandCase{"CatalogueServerSecondsNotANumber", TALVO_CATALOGUE_SERVER, "--packages . --serve-seconds long", 2,
                    "catalogue-server: --serve-seconds wants seconds above 0 and at most 86400, not 'long'"},
        CommandCase{"CatalogueServerNoPackages", TALVO_CATALOGUE_SERVER, "", 2, "catalogue-server: --packages is needed"},
        CommandCase{"AppHelp", TALVO_APP, "--help", 0, "--device-root DIR  the folder that stands for"},
        CommandCase{"AppUnknown", TALVO_APP, "--fast", 2, "TalvoPapers-iPhone: unknown argument '--fast'"},
        CommandCase{"AppNoValue", TALVO_APP, "--scenario", 2, "TalvoPapers-iPhone: --scenario needs a value"},
        CommandCase{"SoundWriterHelp", TALVO_SOUND_WRITER, "--help", 0, "FORMAT is wav16"},
        CommandCase{"SoundWriterTooFew", TALVO_SOUND_WRITER, "out.wav wav16", 2, "sound-writer: 6 or 7 arguments, not 2"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });
