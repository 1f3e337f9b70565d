#include "EAGL/EAGLContext.h"
#include "Foundation/PackageProblems.h"
#include "HostRun.h"
#include "ScriptPackage.h"
#include "WalkRows.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

// A package whose script, called from one of the engine's walks, lets go
// of what the walk holds or asks for another pass of the list that calls
// it (the rows of WalkRows.h). The walk freed what it went on using: the
// host fell with a signal, or its heap was corrupted and it played on.
// What goes is freed when the walk ends instead, a second pass is refused
// with a script error naming the call, the package plays on (its last
// line names its file and line when its script failed), and the home
// screen answers the next package's message and plays it. Played by the
// home-screen host, as the catalogue's message asks it to.

namespace {

using walkrows::kWalkRows;
using walkrows::WalkRow;

class HostileWalks : public ::testing::TestWithParam<WalkRow> {};

}  // namespace

#ifdef TALVO_SPRINGBOARD

TEST_P(HostileWalks, WhatAWalkHoldsOutlivesItAndTheNextPackagePlays) {
    const WalkRow& row = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot(std::string("plugin-hostile-walks-") + row.id);
    const std::string packages = root + "/device/Documents/Talvo/";
    ASSERT_EQ(
        std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
        0);
    ASSERT_TRUE(scriptpackage::write(packages, row.id, walkrows::setupOf(row)));
    ASSERT_TRUE(
        talvotest::writeAll(root + "/walks.scenario", std::string("1 message ") + row.id + "\n30 message 4524\n"));
    const std::string command = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                talvotest::shellQuoted(root + "/device") + " --frames 40 --scenario " +
                                talvotest::shellQuoted(root + "/walks.scenario");
    const hostrun::Run r = hostrun::run(command, root + "/log.txt");
    const std::string tail = r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    ASSERT_FALSE(WIFSIGNALED(r.status)) << "signal " << WTERMSIG(r.status) << "\n" << tail;
    EXPECT_EQ(r.log.find("AddressSanitizer"), std::string::npos) << tail;
    EXPECT_EQ(r.log.find("runtime error:"), std::string::npos) << tail;
    const size_t played = r.log.find(std::string("message for ") + row.id + " answered, Status 1");
    EXPECT_NE(played, std::string::npos) << tail;
    const size_t next = r.log.find("message for 4524 answered, Status 1", played == std::string::npos ? 0 : played);
    EXPECT_NE(next, std::string::npos) << "the default package's message is answered after the row's\n" << tail;
    if (row.error) {
        // The run ends naming the package, its file and its line, in the
        // words a person reads.
        EXPECT_TRUE(r.exitedWith(1)) << tail;
        const std::string last = std::string("package ") + row.id + " does not play as meant: " +
                                 sdk::package::inAuthorWords(walkrows::errorLineOf(row));
        EXPECT_NE(r.log.find(last), std::string::npos) << last << "\n" << tail;
    } else {
        EXPECT_TRUE(r.exitedWith(0)) << tail;
        EXPECT_EQ(r.log.find("[LUA ERROR]"), std::string::npos) << tail;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileWalks, ::testing::ValuesIn(kWalkRows),
                         [](const ::testing::TestParamInfo<WalkRow>& info) { return std::string(info.param.id); });

#endif
