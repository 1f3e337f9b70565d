#include "HostRun.h"

#include "EAGL/EAGLContext.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/stat.h>

// A good run of the home-screen host, without --verbose, says only what a
// person needs: the host's own lines (where the frames went, a summary)
// on standard error, the scripts' prints on standard output. No engine
// line, no trace of the movie player or of a stop's drawing wait, and no
// "[LUA ERROR]", which labels script errors only; the traces are in the
// verbose log.

namespace {

struct QuietRun {
    const char* name;
    const char* scenario;  // the scenario file's lines
    const char* traced;    // a trace line of the run, in its verbose log
};

// The lines of text that are not the host's own.
std::string notTheHosts(const std::string& text) {
    std::istringstream in(text);
    std::string line, found;
    while (std::getline(in, line))
        if (line.find(" springboard: ") == std::string::npos) found += line + "\n";
    return found;
}

// The lines of standard output that are no script's print.
std::string notPrints(const std::string& text) {
    std::istringstream in(text);
    std::string line, found;
    while (std::getline(in, line))
        if (line.compare(0, 12, "[LUA-print] ") != 0) found += line + "\n";
    return found;
}

}  // namespace

TEST(QuietRuns, AGoodRunSaysOnlyWhatAPersonNeeds) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const QuietRun runs[] = {
        // The default package, and its stop when the message switches to
        // another.
        {"4524", "20 message 4525\n", "PackageSession: package 4524 stopped in "},
        // The README's movie demo: the movie plays, a tap on its button asks
        // the Lua side for a colour.
        {"swf-demo",
         "1 message 4527\n"
         "30 touch-began 243 438\n"
         "31 touch-ended 243 438\n",
         "[Flash] [trace] tap 1 answered green"},
    };
    for (const QuietRun& r : runs) {
        SCOPED_TRACE(r.name);
        const std::string root = talvotest::freshFolder(std::string("plugin-quiet-") + r.name);
        ASSERT_TRUE(talvotest::writeAll(root + "/budgets.conf", hostrun::budgetSettings()));
        chmod((root + "/budgets.conf").c_str(), 0600);
        ASSERT_TRUE(talvotest::writeAll(root + "/run.scenario", r.scenario));
        for (const bool verbose : {false, true}) {
            const std::string err = root + (verbose ? "/verbose-err.txt" : "/plain-err.txt");
            const std::string out = root + (verbose ? "/verbose-out.txt" : "/plain-out.txt");
            const talvotest::Run run = talvotest::runProgram(
                "{ env TALVO_SETTINGS=" + talvotest::shellQuoted(root + "/budgets.conf") + " " +
                    talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                    talvotest::shellQuoted(root + "/device") + " --frames 40 --out " +
                    talvotest::shellQuoted(root + (verbose ? "/verbose-frames" : "/frames")) + " --scenario " +
                    talvotest::shellQuoted(root + "/run.scenario") + (verbose ? " --verbose" : "") + " 2> " +
                    talvotest::shellQuoted(err) + " > " + talvotest::shellQuoted(out) + "; }",
                root + (verbose ? "/verbose-run.txt" : "/plain-run.txt"));
            const std::string errors = talvotest::readAll(err), printed = talvotest::readAll(out);
            ASSERT_TRUE(run.exitedWith(0)) << run.log << errors << printed;
            if (verbose) {
                // What the plain run leaves out is in the verbose log.
                EXPECT_NE(errors.find(r.traced), std::string::npos) << errors;
                continue;
            }
            EXPECT_EQ(notTheHosts(errors), "") << errors;
            EXPECT_EQ(notPrints(printed), "") << printed;
            EXPECT_NE(errors.find("springboard: 40 frame(s) written to "), std::string::npos) << errors;
        }
    }
}
