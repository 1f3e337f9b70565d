#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The button index the picker took for each one pressed, from its log.
std::vector<int> taken(const std::string& log) {
    std::vector<int> out;
    const std::string mark = "picker: the picker takes button ";
    for (size_t p = log.find(mark); p != std::string::npos; p = log.find(mark, p + 1))
        out.push_back(std::atoi(log.c_str() + p + mark.size()));
    return out;
}

}  // namespace

// With the picker's hook library, buttons 0 and 1 act as button 2 and
// every other index passes unchanged; without it, all pass unchanged.
TEST(PickerHook, ButtonIndexesWithAndWithoutTheLibrary) {
    const std::string dir = talvotest::freshFolder("hooks-picker");
    struct Case {
        bool hooked;
        std::vector<int> expected;
    };
    const Case cases[] = {{true, {2, 2, 2, 3, -1}}, {false, {0, 1, 2, 3, -1}}};
    for (const Case& c : cases) {
        const std::string command = talvotest::shellQuoted(TALVO_PICKER) +
                                    (c.hooked ? " --hooks " + talvotest::shellQuoted(TALVO_HOOKS_DIR) : "") +
                                    " 0 1 2 3 -1";
        const talvotest::Run r = talvotest::runProgram(command, dir + "/log.txt");
        ASSERT_TRUE(r.exitedWith(0)) << r.log;
        EXPECT_EQ(taken(r.log), c.expected) << r.log;
        EXPECT_EQ(r.log.find("Substrate: loaded TalvoPrefTweak") != std::string::npos, c.hooked) << r.log;
        EXPECT_EQ(r.log.find("TalvoSBTweak"), std::string::npos) << "the home screen's library stays out";
    }
}
