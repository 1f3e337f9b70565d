// The dictionary.
#include "test_support.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"

// Pins down how CCDictionary treats key kinds, order, references and copies. The first key stored
// makes a dictionary string-keyed or integer-keyed, and from then on keys of the other kind are
// refused. Elements keep the order in which they were stored, which the tests read back through
// keysOf(). Most values are autoreleased; objects made with new appear where a test counts
// references or deaths.
USING_NS_CC;

using DictionaryTest = FoundationTest;

// Lists the keys in the dictionary's own walking order, so comparing with a literal vector checks
// order too. It suits string-keyed dictionaries only, since an integer-keyed element gives "" as
// its string key.
static std::vector<std::string> keysOf(CCDictionary* d) {
    std::vector<std::string> out;
    CCDictElement* el = nullptr;
    CCDICT_FOREACH(d, el) out.push_back(el->getStrKey());
    return out;
}

TEST_F(DictionaryTest, NewDictionaryIsEmptyForBothKinds) {
    CCDictionary* d = CCDictionary::create();
    // A string literal selects the string overload and 5 the integer one. No kind is fixed yet, so
    // both lookups simply find nothing.
    EXPECT_EQ(nullptr, d->objectForKey("x"));
    EXPECT_EQ(nullptr, d->objectForKey(5));
    EXPECT_EQ(0u, d->count());
    // An empty dictionary answers null here, not an empty array, so callers must check before
    // using the result.
    EXPECT_EQ(nullptr, d->allKeys());
    EXPECT_EQ(nullptr, d->randomObject());
    d->removeObjectForKey("x");
    d->removeObjectForKey(3);
}

TEST_F(DictionaryTest, ReplacingMovesTheKeyToTheEnd) {
    int deaths = 0;
    CCDictionary* d = CCDictionary::create();
    Tracked* a = new Tracked(&deaths);
    d->setObject(a, "x");
    // Leaves the dictionary as the only owner, so replacing "x" below destroys the object and
    // deaths becomes 1.
    a->release();
    d->setObject(CCInteger::create(2), "y");
    d->setObject(CCInteger::create(3), "x");
    EXPECT_EQ(1, deaths);
    // Replacing removes the old element and appends a new one: x, y becomes y, x.
    EXPECT_EQ((std::vector<std::string>{"y", "x"}), keysOf(d));
}

TEST_F(DictionaryTest, StoringTheSameObjectTwiceRetainsOnce) {
    CCObject* a = new CCObject();
    CCDictionary* d = CCDictionary::create();
    d->setObject(a, "x");
    d->setObject(a, "x");
    // One reference from new and one from the dictionary. A second store that retained again
    // without releasing would make it 3.
    EXPECT_EQ(2u, a->retainCount());
    d->removeObjectForKey("x");
    EXPECT_EQ(1u, a->retainCount());
    a->release();
}

TEST_F(DictionaryTest, KeyOfTheWrongKindIsRefusedInBothFlavours) {
    for (bool plugin : {true, false}) {
        setPluginFlavour(plugin);
        CCDictionary* d = CCDictionary::create();
        d->setObject(CCInteger::create(1), "a");
        d->setObject(CCInteger::create(2), 5);
        EXPECT_EQ(1u, d->count());
        EXPECT_EQ(nullptr, d->objectForKey(5));
        d->removeObjectForKey(5);
        EXPECT_EQ(1u, d->count());
        // Emptying does not make the dictionary undecided again: the integer key on the next line
        // is still refused and the count stays 0.
        d->removeAllObjects();  // the kind stays
        d->setObject(CCInteger::create(2), 5);
        EXPECT_EQ(0u, d->count());

        // The same in the other direction: 7 makes this one integer-keyed, so "a" is neither
        // stored nor found.
        CCDictionary* n = CCDictionary::create();
        n->setObject(CCInteger::create(1), 7);
        n->setObject(CCInteger::create(2), "a");
        EXPECT_EQ(nullptr, n->objectForKey("a"));
        EXPECT_EQ(1u, n->count());
    }
    // The loop's last pass leaves the flavour at false, so it is set back to true here.
    setPluginFlavour(true);
}

TEST_F(DictionaryTest, WrongKindIsOfferedToTheScriptEngine) {
    RecordingEngine* e = new RecordingEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(e);
    CCDictionary* d = CCDictionary::create();
    d->setObject(CCInteger::create(1), "a");
    d->setObject(CCInteger::create(2), 5);
    // The first store fixes the kind without complaint and only the second is reported. ASSERT
    // stops the test before asserts[0] could be read from an empty vector.
    ASSERT_EQ(1u, e->asserts.size());
    EXPECT_EQ("this dictionary doesn't use integer as key.", e->asserts[0]);
}

TEST_F(DictionaryTest, ValueForKeyIsNeverNull) {
    CCDictionary* d = CCDictionary::create();
    d->setObject(CCInteger::create(4), "n");
    d->setObject(CCString::create("t"), "s");
    // A value that is not a CCString gives an empty string, not its number as text, and an absent
    // key gives the same. The result can therefore be used without a null check, but the two cases
    // look alike.
    EXPECT_STREQ("", d->valueForKey("n")->getCString());
    EXPECT_STREQ("", d->valueForKey("absent")->getCString());
    EXPECT_STREQ("t", d->valueForKey("s")->getCString());
}

TEST_F(DictionaryTest, LongKeysAreStoredWhole) {
    CCDictionary* d = CCDictionary::create();
    std::string k255(255, 'k');
    // The first pair differs only in character 300 and the second pair only in character 1.
    // Cutting keys to 255 characters at either end would merge one of the pairs, and the count
    // would fall below 5.
    std::string k300a = std::string(299, 'z') + "a";
    std::string k300b = std::string(299, 'z') + "b";
    std::string k300c = "c" + std::string(299, 'z');
    std::string k300d = "d" + std::string(299, 'z');
    d->setObject(CCInteger::create(1), k255);
    d->setObject(CCInteger::create(2), k300a);
    d->setObject(CCInteger::create(3), k300b);
    d->setObject(CCInteger::create(4), k300c);
    d->setObject(CCInteger::create(5), k300d);  // same last 255 characters as k300c
    EXPECT_EQ(5u, d->count());
    EXPECT_EQ(1, static_cast<CCInteger*>(d->objectForKey(k255))->getValue());
    EXPECT_EQ(4, static_cast<CCInteger*>(d->objectForKey(k300c))->getValue());
    EXPECT_EQ(5, static_cast<CCInteger*>(d->objectForKey(k300d))->getValue());
    d->setObject(CCInteger::create(6), k300a);  // replaces, no second element
    EXPECT_EQ(5u, d->count());
    // The replaced key has moved to the end, as with short keys.
    EXPECT_EQ(k300a, keysOf(d).back());
    d->removeObjectForKey(k300b);
    EXPECT_EQ(nullptr, d->objectForKey(k300b));
    EXPECT_EQ(4u, d->count());
}

TEST_F(DictionaryTest, KeysWithZeroBytes) {
    CCDictionary* d = CCDictionary::create();
    // The explicit length 2 keeps the leading zero byte. Built from a plain C string, both keys
    // would be empty and therefore equal.
    d->setObject(CCInteger::create(1), std::string("\0a", 2));
    d->setObject(CCInteger::create(2), std::string("\0b", 2));
    EXPECT_EQ(2u, d->count());
    EXPECT_EQ(2, static_cast<CCInteger*>(d->objectForKey(std::string("\0b", 2)))->getValue());
}

TEST_F(DictionaryTest, AllKeys) {
    CCDictionary* d = CCDictionary::create();
    CCObject* shared = CCInteger::create(1);
    d->setObject(shared, "a");
    d->setObject(CCInteger::create(2), "b");
    d->setObject(shared, "c");
    CCArray* keys = d->allKeys();
    ASSERT_EQ(3u, keys->count());
    // The key array is sized to fit, with no spare room.
    EXPECT_EQ(3u, keys->capacity());
    EXPECT_STREQ("b", static_cast<CCString*>(keys->objectAtIndex(1))->getCString());
    // The object sits under "a" and "c", so two keys come back, in dictionary order. An object
    // that was never stored gives an empty array, unlike allKeys() on an empty dictionary, which
    // gives null.
    CCArray* forShared = d->allKeysForObject(shared);
    ASSERT_EQ(2u, forShared->count());
    EXPECT_STREQ("c", static_cast<CCString*>(forShared->objectAtIndex(1))->getCString());
    EXPECT_EQ(0u, d->allKeysForObject(CCInteger::create(9))->count());

    CCDictionary* n = CCDictionary::create();
    // The key is 4294967303, whose low 32 bits are 7. The element keeps the full value, so a
    // lookup by plain 7 finds nothing, although the key object in allKeys() reads 7. A key taken
    // from there cannot be used to look up such an element.
    n->setObject(shared, (intptr_t(1) << 32) + 7);  // the key object cuts it to 32 bits
    EXPECT_EQ(7, static_cast<CCInteger*>(n->allKeys()->objectAtIndex(0))->getValue());
    EXPECT_EQ(shared, n->objectForKey((intptr_t(1) << 32) + 7));
    EXPECT_EQ(nullptr, n->objectForKey(7));
}

TEST_F(DictionaryTest, RemoveWhileWalkingAndRemoveByKeys) {
    CCDictionary* d = CCDictionary::create();
    for (int i = 0; i < 10; ++i) d->setObject(CCInteger::create(i), "k" + std::to_string(i));
    CCDictElement* el = nullptr;
    // The walk must survive the removal of the element it stands on. Odd values go, which leaves
    // k0, k2, k4, k6 and k8.
    CCDICT_FOREACH(d, el) {
        if (static_cast<CCInteger*>(el->getObject())->getValue() % 2) d->removeObjectForElememt(el);
    }
    EXPECT_EQ(5u, d->count());
    // k9 is already gone and is passed over; k0 and k2 are removed. The nullptr ends the variable
    // argument list.
    d->removeObjectsForKeys(CCArray::create(CCString::create("k0"), CCString::create("k9"), CCString::create("k2"), nullptr));
    EXPECT_EQ((std::vector<std::string>{"k4", "k6", "k8"}), keysOf(d));
    d->removeObjectForElememt(nullptr);
}

TEST_F(DictionaryTest, DeepCopyKeepsOrder) {
    CCDictionary* d = CCDictionary::create();
    d->setObject(CCString::create("1"), "b");
    d->setObject(CCString::create("2"), "a");
    d->setObject(CCInteger::create(3), "c");  // not copyable: shared
    CCDictionary* c = CCDictionary::createWithDictionary(d);
    EXPECT_EQ(keysOf(d), keysOf(c));
    // Different pointers but equal contents: the string was copied, not shared.
    EXPECT_NE(d->objectForKey("b"), c->objectForKey("b"));
    EXPECT_TRUE(d->objectForKey("b")->isEqual(c->objectForKey("b")));
    EXPECT_EQ(d->objectForKey("c"), c->objectForKey("c"));
    CCDictionary* empty = static_cast<CCDictionary*>(CCDictionary::create()->copy());
    // Copying an empty dictionary leaves the copy's key kind undecided too. copy() hands its
    // reference to the caller, hence the release below.
    EXPECT_EQ(CCDictionary::kCCDictUnknown, empty->m_eDictType);
    empty->release();
}

TEST_F(DictionaryTest, RandomObjectPicksAMember) {
    CCDictionary* d = CCDictionary::create();
    std::vector<CCObject*> values;
    for (int i = 0; i < 5; ++i) {
        values.push_back(CCInteger::create(i));
        d->setObject(values.back(), i);
    }
    for (int i = 0; i < 100; ++i) {
        CCObject* r = d->randomObject();
        // Compares pointers, so the result has to be one of the stored objects themselves. The
        // hundred draws check membership, not how evenly the members are picked.
        EXPECT_NE(values.end(), std::find(values.begin(), values.end(), r));
    }
}

TEST_F(DictionaryTest, WrongKeyKindOfAnElementIsRefused) {
    CCDictionary* n = CCDictionary::create();
    n->setObject(CCInteger::create(1), 9);
    CCDictionary* t = CCDictionary::create();
    t->setObject(CCInteger::create(1), "k");
    // Each dictionary has one element, so the head of the list is that element. Asking for the
    // wrong kind of key gives "" or 0, and 0 could also be a real integer key, so the result alone
    // does not tell the kind.
    EXPECT_STREQ("", n->m_pElements->getStrKey());
    EXPECT_EQ(9, n->m_pElements->getIntKey());
    EXPECT_EQ(0, t->m_pElements->getIntKey());
    EXPECT_STREQ("k", t->m_pElements->getStrKey());
}
