#include "HostRun.h"

#include "EAGL/EAGLContext.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/stat.h>

// A good run of the home-screen host, without --verbose, says only what a
// person needs: the host's own lines (where the frames went, a summary)
// on standard error, the package's own prints on standard output. No
// engine line, no trace of the movie player or of a stop's drawing wait,
// no step of the shared scene controller or type scripts, and no
// "[LUA ERROR]", which labels script errors only; the traces are in the
// verbose log.

namespace {

struct QuietRun {
    const char* name;
    const char* scenario;  // the scenario file's lines
    const char* traced;    // a trace line of the run, in its verbose log
    const char* started;   // the scene controller's step at the start, in the verbose log too
    const char* prints;    // how the package's own print lines start ("" when it prints none)
};

// The lines of text that are not the host's own.
std::string notTheHosts(const std::string& text) {
    std::istringstream in(text);
    std::string line, found;
    while (std::getline(in, line))
        if (line.find(" springboard: ") == std::string::npos) found += line + "\n";
    return found;
}

// The lines of standard output that are not the package's own prints,
// which start with "[LUA-print] " and then own (none when own is empty).
std::string notOwnPrints(const std::string& text, const std::string& own) {
    const std::string start = "[LUA-print] " + own;
    std::istringstream in(text);
    std::string line, found;
    while (std::getline(in, line))
        if (own.empty() || line.compare(0, start.size(), start) != 0) found += line + "\n";
    return found;
}

}  // namespace

TEST(QuietRuns, AGoodRunSaysOnlyWhatAPersonNeeds) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const QuietRun runs[] = {
        // The default package, and its stop when the message switches to
        // another; neither package prints.
        {"4524", "20 message 4525\n", "PackageSession: package 4524 stopped in ",
         "Talvo2d: scenecontroller: package 4525, mode ", ""},
        // The README's movie demo: the movie plays, a tap on its button asks
        // the Lua side for a colour.
        {"swf-demo",
         "1 message 4527\n"
         "30 touch-began 243 438\n"
         "31 touch-ended 243 438\n",
         "[Flash] [trace] tap 1 answered green", "Talvo2d: scenecontroller: package 4527, mode ", "swf: "},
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
                EXPECT_NE(errors.find(r.started), std::string::npos) << errors;
                EXPECT_EQ(notOwnPrints(printed, r.prints), "") << printed;
                continue;
            }
            EXPECT_EQ(notTheHosts(errors), "") << errors;
            EXPECT_EQ(notOwnPrints(printed, r.prints), "") << printed;
            // A package's own print is what a person asked for: it stays.
            if (*r.prints) {
                EXPECT_NE(printed.find(std::string("[LUA-print] ") + r.prints), std::string::npos) << printed;
            }
            EXPECT_NE(errors.find("springboard: 40 frame(s) written to "), std::string::npos) << errors;
        }
    }
}
