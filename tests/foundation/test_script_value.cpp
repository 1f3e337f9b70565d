// The script value tree.
#include "test_support.h"

#include "script_support/CCScriptValue.h"

#include <cstdio>
#include <unistd.h>

// Checks CCScriptValue as a tree of reference-counted values: scalars, arrays and objects, the
// cursors that walk them, the refusal of cycles and the log dump. The tests build on
// FoundationTest, whose pool takes care of what the create functions return, so only values made
// with new or explicitly retained are released by hand. Arrays and objects carry a cursor inside
// the value itself, so the order of the getNext calls is part of what is checked. The dump test
// redirects the process's output to a temporary file to read the log back.
USING_NS_CC;

using ScriptValueTest = FoundationTest;

TEST_F(ScriptValueTest, Scalars) {
    CCScriptValue* n = CCScriptValue::createNumber(2.5);
    EXPECT_EQ(SCRIPT_NUMBER, n->getType());
    EXPECT_DOUBLE_EQ(2.5, n->toNumber());
    // A getter for another kind does not convert: the number 2.5 reads as false, has a count of 0
    // and gives an empty string rather than null.
    EXPECT_FALSE(n->toBoolean());
    EXPECT_EQ(0u, n->count());
    EXPECT_EQ(SCRIPT_UNDEFINED, CCScriptValue::createUndefined()->getType());
    EXPECT_TRUE(CCScriptValue::createBoolean(true)->toBoolean());
    EXPECT_STREQ("txt", CCScriptValue::createString("txt")->toString());
    EXPECT_STREQ("", n->toString());
}

TEST_F(ScriptValueTest, WrongTypeCallsRefuse) {
    CCScriptValue* arr = CCScriptValue::createArray();
    CCScriptValue* obj = CCScriptValue::createObject();
    EXPECT_FALSE(arr->addObjectValue("k", CCScriptValue::createUndefined()));
    EXPECT_EQ(0u, arr->count());
    EXPECT_FALSE(obj->addArrayValue(CCScriptValue::createUndefined()));
    EXPECT_EQ(nullptr, obj->getNextValueInArray());
    EXPECT_EQ(nullptr, arr->getNextKeyInObject());
    EXPECT_EQ(nullptr, arr->getValueOfKey("k"));
    EXPECT_EQ(nullptr, obj->getValueByIndex(0));
    EXPECT_EQ(nullptr, obj->getValueOfKey(nullptr));
}

TEST_F(ScriptValueTest, KeysComeOutLastFirstAndRestart) {
    CCScriptValue* obj = CCScriptValue::createObject();
    EXPECT_EQ(nullptr, obj->getNextKeyInObject());
    for (const char* k : {"a", "b", "c"}) obj->addObjectValue(k, CCScriptValue::createNumber(1));
    std::vector<std::string> got;
    // Four calls for three keys: the fourth gives null to mark the end, and the call after the
    // loop starts over at "c".
    for (int i = 0; i < 4; ++i) {
        const char* k = obj->getNextKeyInObject();
        got.push_back(k ? k : "<null>");
    }
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a", "<null>"}), got);
    EXPECT_STREQ("c", obj->getNextKeyInObject());
}

TEST_F(ScriptValueTest, AddingRestartsTheKeyIteration) {
    CCScriptValue* obj = CCScriptValue::createObject();
    obj->addObjectValue("a", CCScriptValue::createNumber(1));
    obj->addObjectValue("b", CCScriptValue::createNumber(2));
    EXPECT_STREQ("b", obj->getNextKeyInObject());
    // After "b" the next key would have been "a"; the insertion drops that position, so the walk
    // begins again with the newest key.
    obj->addObjectValue("z", CCScriptValue::createNumber(3));
    EXPECT_STREQ("z", obj->getNextKeyInObject());
    // A key removed during an iteration may still come out; its member is gone.
    obj->removeObjectForKey("b");
    const char* k = obj->getNextKeyInObject();
    ASSERT_STREQ("b", k);
    EXPECT_EQ(nullptr, obj->getValueOfKey(k));
}

TEST_F(ScriptValueTest, KeyIterationSpansFrames) {
    CCScriptValue* obj = CCScriptValue::createObject();
    // drain() pops the pool that would otherwise hold the only reference, so the object needs its
    // own retain to outlive it; the release at the end balances this one.
    obj->retain();
    obj->addObjectValue("a", CCScriptValue::createNumber(1));
    obj->addObjectValue("b", CCScriptValue::createNumber(2));
    EXPECT_STREQ("b", obj->getNextKeyInObject());
    drain();
    const char* k = obj->getNextKeyInObject();
    // Popping between the call and the comparison shows that the returned key does not depend on
    // the pool that was current when it was fetched.
    drain();
    EXPECT_STREQ("a", k);  // still valid until the next call
    EXPECT_EQ(nullptr, obj->getNextKeyInObject());
    obj->release();
}

TEST_F(ScriptValueTest, ArrayCursorWrapsAround) {
    CCScriptValue* arr = CCScriptValue::createArray();
    CCScriptValue* first = CCScriptValue::createNumber(1);
    arr->addArrayValue(first);
    arr->addArrayValue(CCScriptValue::createNumber(2));
    // Comparing addresses shows that the array hands back the very object that was added. After
    // two elements comes one null, then the cursor is at the first again.
    EXPECT_EQ(first, arr->getNextValueInArray());
    EXPECT_NE(nullptr, arr->getNextValueInArray());
    EXPECT_EQ(nullptr, arr->getNextValueInArray());
    EXPECT_EQ(first, arr->getNextValueInArray());
    // With two elements the valid indexes are 0 and 1, so -1 and 2 are the nearest ones outside on
    // either side.
    EXPECT_EQ(nullptr, arr->getValueByIndex(-1));
    EXPECT_EQ(nullptr, arr->getValueByIndex(2));
    arr->removeObjectAtIndex(0);
    EXPECT_EQ(1u, arr->count());
    arr->removeObjectAtIndex(7);  // refused
    EXPECT_EQ(1u, arr->count());
}

TEST_F(ScriptValueTest, ReplacingAMemberReleasesTheOld) {
    int deaths = 0;
    // The destructor raises a counter owned by the test, which makes the moment of the last
    // release visible.
    struct Dying : CCScriptValue {
        int* d;
        explicit Dying(int* dd) : d(dd) { initWithNumber(1); }
        ~Dying() override { ++*d; }
    };
    CCScriptValue* obj = CCScriptValue::createObject();
    Dying* old = new Dying(&deaths);
    obj->addObjectValue("k", old);
    // new gives one reference and adding takes a second; this release leaves the object as sole
    // owner. Replacing "k" then drops the last reference, so deaths goes from 0 to 1.
    old->release();
    obj->addObjectValue("k", CCScriptValue::createNumber(2));
    EXPECT_EQ(1, deaths);
    EXPECT_DOUBLE_EQ(2, obj->getValueOfKey("k")->toNumber());
}

TEST_F(ScriptValueTest, AValueIsNeverItsOwnMember) {
    CCScriptValue* outer = CCScriptValue::createObject();
    CCScriptValue* inner = CCScriptValue::createArray();
    EXPECT_TRUE(outer->addObjectValue("in", inner));
    // outer already holds inner, so this would close a loop in which each keeps the other alive.
    // The refusal covers this indirect case as well as a value added directly to itself.
    EXPECT_FALSE(inner->addArrayValue(outer));
    EXPECT_FALSE(inner->addArrayValue(inner));
    EXPECT_FALSE(outer->addObjectValue("self", outer));
    EXPECT_EQ(0u, inner->count());
}

// Captures what the log writes to standard output or error while f runs.
static std::string captureLog(const std::function<void()>& f) {
    // Text still buffered from before would otherwise be written into the temporary file and show
    // up as captured output.
    fflush(stdout);
    fflush(stderr);
    // mkstemp replaces the X characters in place, so the path has to be a writable array, not a
    // pointer to a literal.
    char path[] = "/tmp/svlogXXXXXX";
    int fd = mkstemp(path);
    int savedOut = dup(1), savedErr = dup(2);
    dup2(fd, 1);
    dup2(fd, 2);
    f();
    // Flush while descriptors 1 and 2 still lead to the file; once they are restored, buffered
    // text would go to the real output and be missing from the result.
    fflush(stdout);
    fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    std::string out;
    // Descriptors made by dup2 share one file offset, so after the writes it stands at the end and
    // reading needs a rewind.
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fd);
    unlink(path);
    return out;
}

TEST_F(ScriptValueTest, DumpIsGatedByTheSwitch) {
    CCScriptValue* obj = CCScriptValue::createObject();
    CCScriptValue* arr = CCScriptValue::createArray();
    arr->addArrayValue(CCScriptValue::createBoolean(true));
    arr->addArrayValue(CCScriptValue::createString("s"));
    obj->addObjectValue("list", arr);
    obj->addObjectValue("n", CCScriptValue::createNumber(1.5));
    obj->addObjectValue("u", CCScriptValue::createUndefined());
    EXPECT_FALSE(CCScriptValue::isDumpEnabled());
    EXPECT_EQ("", captureLog([&] { obj->dump(); }));
    CCScriptValue::setDumpEnabled(true);
    std::string out = captureLog([&] { obj->dump(); });
    // The dump needs both the switch and the plugin flavour: with the switch still on, turning the
    // flavour off must silence it.
    setPluginFlavour(false);
    std::string appOut = captureLog([&] { obj->dump(); });
    // Both settings are process-wide and are put back before the checks, because a failing
    // ASSERT_NE below leaves the test early.
    setPluginFlavour(true);
    CCScriptValue::setDumpEnabled(false);
    EXPECT_EQ("", appOut);
    const char* lines[] = {
        "[SCRIPT VALUE] ---- Dumping Object Start ----", "[SCRIPT VALUE] key: list",
        "[SCRIPT VALUE] ---- Dumping Array Start ----",  "[SCRIPT VALUE] index: 0",
        "[SCRIPT VALUE] boolean: true",                  "[SCRIPT VALUE] index: 1",
        "[SCRIPT VALUE] string s",                       "[SCRIPT VALUE] ---- Dumping Array End ----",
        "[SCRIPT VALUE] key: n",                         "[SCRIPT VALUE] number: 1.500000",
        "[SCRIPT VALUE] key: u",                         "[SCRIPT VALUE] undefined",
        "[SCRIPT VALUE] ---- Dumping Object End ----",
    };
    // Each search starts just past the previous match, so the lines must appear in this order,
    // while other text may stand between them. The members are expected as list, n, u, the reverse
    // of what getNextKeyInObject would give.
    size_t pos = 0;
    for (const char* l : lines) {
        size_t at = out.find(l, pos);
        ASSERT_NE(std::string::npos, at) << l << "\n" << out;
        pos = at + 1;
    }
}
