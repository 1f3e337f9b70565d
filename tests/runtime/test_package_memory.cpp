// Whose an engine object is: the account that was active when it was
// made lists it, and answers for it until it goes. A package's stop asks
// each entry of a registry whose its object is, and collects the account's
// own list of objects; an answer that is wrong either way would leave the
// package's entries behind or take the host's or the next package's.
#include <gtest/gtest.h>

#include <string>

#include "cocoa/CCArray.h"
#include "cocoa/CCString.h"
#include "support/PackageMemory.h"

using namespace talvo2d;

namespace {

int openAccount() { return PackageMemory::openAccount(size_t(1) << 30, [] {}); }

// An object made while the account is active (0: none).
CCObject* makeUnder(int account) {
    const int before = PackageMemory::setActive(account);
    CCObject* object = new CCString("made");
    PackageMemory::setActive(before);
    return object;
}

}  // namespace

TEST(PackageMemoryAccounts, AnObjectIsTheAccountsThatMadeItUntilItGoes) {
    const int a = openAccount();
    const int b = openAccount();
    CCObject* ofA = makeUnder(a);
    CCObject* ofB = makeUnder(b);
    CCObject* ofNone = makeUnder(0);
    const struct {
        const char* what;
        const void* object;
        int account;
    } cases[] = {
        {"made under a", ofA, a},
        {"made under b", ofB, b},
        {"made with no account", ofNone, 0},
        {"no object at all", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PackageMemory::accountOf(c.object), c.account);
    }
    EXPECT_EQ(PackageMemory::objectCountOf(a), 1u);
    EXPECT_EQ(PackageMemory::objectCountOf(b), 1u);
    EXPECT_EQ(PackageMemory::objectCountOf(0), 0u);

    // A closed account still answers for what it holds.
    PackageMemory::closeAccount(a);
    EXPECT_EQ(PackageMemory::accountOf(ofA), a);
    ofA->release();
    EXPECT_EQ(PackageMemory::objectCountOf(a), 0u);

    ofB->release();
    ofNone->release();
    PackageMemory::closeAccount(b);
}

// The list of an account's objects holds every one made under it and
// alive, however many, and nothing else; its count is the list's length.
TEST(PackageMemoryAccounts, TheListOfAnAccountsObjectsIsWhatItMadeAndKeeps) {
    const int account = openAccount();
    const int other = openAccount();
    CCArray* kept = new CCArray();
    kept->init();
    for (int i = 0; i < 1000; ++i) {
        CCObject* object = makeUnder(i % 3 == 0 ? other : account);
        if (i % 2 == 0) kept->addObject(object);
        object->release();
    }
    size_t mine = 0;
    for (const void* each : PackageMemory::objectsOf(account)) {
        ++mine;
        EXPECT_EQ(PackageMemory::accountOf(each), account);
        EXPECT_TRUE(kept->containsObject(static_cast<CCObject*>(const_cast<void*>(each))));
    }
    // Kept: the even i; of those, the ones not divisible by 3 are the account's.
    size_t expected = 0;
    for (int i = 0; i < 1000; i += 2)
        if (i % 3 != 0) ++expected;
    EXPECT_EQ(mine, expected);
    EXPECT_EQ(PackageMemory::objectCountOf(account), expected);
    kept->release();
    EXPECT_EQ(PackageMemory::objectCountOf(account), 0u);
    EXPECT_EQ(PackageMemory::objectCountOf(other), 0u);
    PackageMemory::closeAccount(account);
    PackageMemory::closeAccount(other);
}
