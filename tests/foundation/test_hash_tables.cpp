// A hash table of the engine's (a dictionary, the scheduler, the action
// manager, a program's uniforms) whose buckets the allocator refuses to
// grow cannot refuse the add that needed them: the process ends at its
// memory bound, as a failed operator new does, with the bound's last line
// and exit code, never with the table library's own exit(-1) (status 255,
// exit handlers run while other threads are in the engine). The allocator
// is made to refuse every request above 1000 bytes: a table's first
// buckets (512 bytes) are granted, their first doubling (1024) is not.
#include "test_support.h"

#include "CCScheduler.h"
#include "ExitCodes/ExitCodes.h"
#include "Foundation/MemoryBound.h"
#include "Foundation/NSLog.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCDictionary.h"
#include "shaders/CCGLProgram.h"
#include "support/CheckedAllocation.h"

#include <cstdlib>
#include <string>

USING_NS_CC;

namespace {

// Far more entries than a table of 32 buckets holds before it doubles.
const int kEntries = 20000;

void fillDictionaryByText() {
    CCDictionary* dictionary = new CCDictionary();
    for (int i = 0; i < kEntries; ++i) dictionary->setObject(new CCObject(), "key" + std::to_string(i));
}

void fillDictionaryByNumber() {
    CCDictionary* dictionary = new CCDictionary();
    for (int i = 0; i < kEntries; ++i) dictionary->setObject(new CCObject(), intptr_t(i));
}

void fillScheduler() {
    CCScheduler* scheduler = new CCScheduler();
    for (int i = 0; i < kEntries; ++i) scheduler->scheduleUpdateForTarget(new CCObject(), 0, false);
}

void fillActionManager() {
    CCActionManager* manager = new CCActionManager();
    for (int i = 0; i < kEntries; ++i) {
        CCDelayTime* action = new CCDelayTime();
        action->initWithDuration(10);
        manager->addAction(action, new CCNode(), true);
    }
}

void fillUniforms() {
    CCGLProgram* program = new CCGLProgram();
    // No GL context is current: the GL calls do nothing; the program keeps
    // each value it sent in its table.
    for (int i = 0; i < kEntries; ++i) program->setUniformLocationWith1f(i, 1);
}

class HashTableGrowthTest : public FoundationTest {};

}  // namespace

TEST_F(HashTableGrowthTest, ATableThatCannotGrowEndsTheProcessAtItsMemoryBound) {
    const struct {
        const char* table;
        void (*fill)();
    } rows[] = {
        {"a dictionary by text", fillDictionaryByText},
        {"a dictionary by number", fillDictionaryByNumber},
        {"the scheduler's targets", fillScheduler},
        {"the action manager's targets", fillActionManager},
        {"a program's uniforms", fillUniforms},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.table);
        EXPECT_EXIT(
            {
                sdk::setLogSink(nullptr);
                sdk::boundHomeScreenMemory();
                failAllocationsAbove(1000);
                row.fill();
                // The table took every entry: nothing refused its growth.
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(exitcode::kMemoryBound),
            "a hash table's growth: out of memory[^\n]*\n[^\n]*\\[MEMORY BOUND\\]");
    }
}
