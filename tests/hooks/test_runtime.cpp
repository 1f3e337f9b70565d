/*
 * Exercises the Objective-C style runtime with small C++ classes whose behaviour lives in free
 * functions registered under selector names. An object's className() string ties it to a
 * registered class, and messages sent by name are looked up from there, up through the
 * superclasses. The registered classes are shared by the whole process, so the fixture builds them
 * once and each test makes and releases its own objects. The tests cover look-up and class
 * methods, adding and replacing entries along with the generation counter, refused messages with
 * their log lines, and instance variables read by name.
 */
#include "LogCapture.h"
#include "ObjCRuntime/ObjCRuntime.h"
#include "Substrate/Substrate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Objects of the test's own classes: an animal, a dog (an animal), a
// stone (no registered class).
class Animal : public NSObject {
public:
    // Must match the name given to objc_allocateClassPair below, since this string is what leads
    // from a C++ object to its registered class.
    const char* className() const override { return "TestAnimal"; }
    int legs = 4;
    // A plain pointer that is not retained: whoever sets it keeps the friend alive.
    NSObject* friendObject = nullptr;
};
class Dog : public Animal {
public:
    const char* className() const override { return "TestDog"; }
};
class Stone : public NSObject {
public:
    const char* className() const override { return "TestStone"; }
};

// Implementations take the receiver and the selector before the message's own arguments. The cast
// is unchecked, so the entry may only be reached by objects derived from Animal.
int animalLegs(id self, SEL) { return static_cast<Animal*>(self)->legs; }
// Gives 5 for a four-legged animal where animalLegs gives 4, so the result of a legs message tells
// which of the two ran.
int dogLegsPlusOne(id self, SEL) { return static_cast<Animal*>(self)->legs + 1; }
std::string animalSound(id, SEL) { return "..."; }
std::string dogSound(id, SEL) { return "woof"; }
int animalAdd(id, SEL, int a, int b) { return a + b; }
// Moves x by one, so a structure is seen to travel both as argument and as result.
CGRect animalFrame(id, SEL, CGRect r) { return CGRectMake(r.origin.x + 1, r.origin.y, r.size.width, r.size.height); }
id animalFriend(id self, SEL) { return static_cast<Animal*>(self)->friendObject; }
// Ignores the receiving class and makes an Animal even when TestDog is asked. The result is
// autoreleased, so the caller must not release it.
id animalsCreate(Class, SEL, int legs) {
    Animal* a = new Animal();
    a->legs = legs;
    return a->autorelease();
}
id friendIvar(id self) { return static_cast<Animal*>(self)->friendObject; }
long long legsIvar(id self) { return static_cast<Animal*>(self)->legs; }

// The classes are made once per process: the runtime never forgets one.
void registerTestClasses() {
    // A second pass would get null from objc_allocateClassPair, because the names are already
    // taken.
    static bool done = false;
    if (done) return;
    done = true;
    Class animal = objc_allocateClassPair(objc_getClass("NSObject"), "TestAnimal", 0);
    objc::addMethod(animal, "legs", &animalLegs);
    objc::addMethod(animal, "sound", &animalSound);
    objc::addMethod(animal, "add:to:", &animalAdd);
    objc::addMethod(animal, "frameFor:", &animalFrame);
    objc::addMethod(animal, "friend", &animalFriend);
    class_addIvar(animal, "_friend", &friendIvar);
    class_addIntegerIvar(animal, "_legs", "i", &legsIvar);
    objc_registerClassPair(animal);
    // The metaclass is fetched by name, which works only after the class has been registered.
    objc::addMethod(objc_getMetaClass("TestAnimal"), "animalWithLegs:", &animalsCreate);
    Class dog = objc_allocateClassPair(animal, "TestDog", 0);
    // The only entry of its own; a dog's legs, add:to: and instance variables all come from
    // TestAnimal.
    objc::addMethod(dog, "sound", &dogSound);
    objc_registerClassPair(dog);
}

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { registerTestClasses(); }
};

}  // namespace

// Look-ups walk the superclass chain; a subclass's entry wins over its
// superclass's; the call's types must match the entry's.
TEST_F(RuntimeTest, MessagesFindTheirEntryUpTheChain) {
    Animal* a = new Animal();
    Dog* d = new Dog();
    d->legs = 3;
    EXPECT_EQ(object_getClass(a), objc_getClass("TestAnimal"));
    EXPECT_EQ(class_getSuperclass(object_getClass(d)), objc_getClass("TestAnimal"));
    EXPECT_EQ(objc_msgSend<int>(a, "legs"), 4);
    EXPECT_EQ(objc_msgSend<int>(d, "legs"), 3);
    EXPECT_EQ(objc_msgSend<std::string>(a, "sound"), "...");
    EXPECT_EQ(objc_msgSend<std::string>(d, "sound"), "woof");
    EXPECT_EQ(objc_msgSend<int>(d, "add:to:", 2, 40), 42);
    const CGRect r = objc_msgSend<CGRect>(a, "frameFor:", CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(r.origin.x, 2);
    EXPECT_EQ(r.size.height, 4);
    // Kind and member tests.
    EXPECT_TRUE(object_isMemberOfClass(d, objc_getClass("TestDog")));
    EXPECT_FALSE(object_isMemberOfClass(d, objc_getClass("TestAnimal")));
    EXPECT_TRUE(object_isKindOfClass(d, objc_getClass("TestAnimal")));
    EXPECT_TRUE(object_isKindOfClass(d, objc_getClass("NSObject")));
    EXPECT_FALSE(object_isKindOfClass(a, objc_getClass("TestDog")));
    // Class methods live on the metaclass; subclasses inherit them.
    id made = objc_msgSendClass<id>(objc_getClass("TestDog"), "animalWithLegs:", 6);
    ASSERT_NE(made, nullptr);
    // The message went to TestDog, but the inherited creator made an Animal, hence this cast.
    EXPECT_EQ(static_cast<Animal*>(made)->legs, 6);
    EXPECT_TRUE(class_isMetaClass(objc_getMetaClass("TestDog")));
    EXPECT_EQ(class_getSuperclass(objc_getMetaClass("TestDog")), objc_getMetaClass("TestAnimal"));
    // Releases the autoreleased object, so made must not be used after this.
    NSAutoreleasePool::drain();
    a->release();
    d->release();
}

// Adding keeps an entry the class itself has, overrides an inherited one;
// classes are known by name only once registered, and names are unique.
TEST_F(RuntimeTest, AddingMethodsAndClasses) {
    Class animal = objc_getClass("TestAnimal");
    // The generation moves on with every change and only then.
    unsigned long generation = objc::generation();
    // Compares with the last reading and stores the new one, so each call reports only what
    // changed since the call before it. A second call with nothing in between gives false.
    auto moved = [&generation] {
        const unsigned long now = objc::generation();
        const bool changed = now != generation;
        generation = now;
        return changed;
    };
    // The untyped form takes its encoding by hand: i for the int result, @ for the receiver, : for
    // the selector.
    EXPECT_FALSE(class_addMethod(animal, "legs", reinterpret_cast<IMP>(&dogLegsPlusOne), "i@:"));
    EXPECT_FALSE(moved());
    Animal* a = new Animal();
    EXPECT_EQ(objc_msgSend<int>(a, "legs"), 4);

    EXPECT_EQ(objc_allocateClassPair(animal, "TestAnimal", 0), nullptr);
    Class cat = objc_allocateClassPair(animal, "TestCatNotYetRegistered", 0);
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(objc_getClass("TestCatNotYetRegistered"), nullptr);
    // Methods can be added before registration. This one succeeds because legs is only inherited
    // so far; the next attempt fails because the class now has its own.
    EXPECT_TRUE(objc::addMethod(cat, "legs", &dogLegsPlusOne));
    EXPECT_TRUE(moved());
    EXPECT_FALSE(objc::addMethod(cat, "legs", &animalLegs));
    EXPECT_FALSE(moved());
    objc_registerClassPair(cat);
    EXPECT_TRUE(moved());
    EXPECT_EQ(objc_getClass("TestCatNotYetRegistered"), cat);
    Method legs = class_getInstanceMethod(cat, "legs");
    // The previous implementation is returned. Putting the same function back still counts as a
    // change, as the generation check that follows shows.
    EXPECT_EQ(method_setImplementation(legs, reinterpret_cast<IMP>(&dogLegsPlusOne)),
              reinterpret_cast<IMP>(&dogLegsPlusOne));
    EXPECT_TRUE(moved());
    EXPECT_FALSE(moved());
    EXPECT_EQ(method_getImplementation(class_getInstanceMethod(cat, "legs")), reinterpret_cast<IMP>(&dogLegsPlusOne));
    EXPECT_EQ(method_getImplementation(class_getInstanceMethod(animal, "legs")), reinterpret_cast<IMP>(&animalLegs));
    // The entry is inherited from TestAnimal, and its std::string result is encoded as an NSString
    // object.
    EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(cat, "sound")), "@\"NSString\"@:");
    EXPECT_TRUE(class_respondsToSelector(cat, "add:to:"));
    EXPECT_FALSE(class_respondsToSelector(cat, "fly"));
    a->release();
}

// A message the receiver cannot take answers as a message to nil does,
// and says why; nothing is called with the wrong types.
TEST_F(RuntimeTest, RefusedMessagesAnswerNothingAndSayWhy) {
    Animal* a = new Animal();
    Stone* s = new Stone();
    struct Case {
        const char* what;
        std::function<int()> send;
        const char* logged;  // null: nothing
    };
    // Encodings list the result, receiver, selector and then the arguments: sending 1.0 and 2 to
    // add:to: reads i@:di, which differs from the entry's i@:ii at the first argument.
    const Case cases[] = {
        {"nil receiver", [] { return objc_msgSend<int>(nullptr, "legs"); }, nullptr},
        {"unknown selector", [&] { return objc_msgSend<int>(a, "wings"); }, "objc: TestAnimal does not respond to wings"},
        {"wrong result type", [&] { return static_cast<int>(objc_msgSend<double>(a, "legs")); },
         "objc: TestAnimal legs takes i@:, sent as d@:"},
        {"wrong argument types", [&] { return objc_msgSend<int>(a, "add:to:", 1.0, 2); },
         "objc: TestAnimal add:to: takes i@:ii, sent as i@:di"},
        {"too few arguments", [&] { return objc_msgSend<int>(a, "add:to:", 1); }, "takes i@:ii, sent as i@:i"},
        {"unregistered class", [&] { return objc_msgSend<int>(s, "legs"); },
         "objc: message legs to an object of no registered class"},
        {"instance method sent to the class", [] { return objc_msgSendClass<int>(objc_getClass("TestAnimal"), "legs"); },
         "objc: TestAnimal (class) does not respond to legs"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the check for an empty log sees only that case's lines.
        talvotest::LogCapture log;
        EXPECT_EQ(c.send(), 0) << c.what;
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.what << "\n" << log.all();
        } else {
            EXPECT_TRUE(log.lines.empty()) << c.what << "\n" << log.all();
        }
    }
    s->release();
    a->release();
}

// Instance variables are read by name through typed getters: a name the
// class does not declare, a variable of another type or a nil object give
// null (false) instead of a read at a raw offset.
TEST_F(RuntimeTest, TypedInstanceVariableGetters) {
    Animal* pal = new Animal();
    Animal* a = new Animal();
    a->friendObject = pal;
    Dog* d = new Dog();
    d->friendObject = a;
    d->legs = 3;
    Stone* s = new Stone();
    struct Case {
        id object;
        const char* name;
        id object_answer;
        bool integer_found;
        long long integer_answer;
    };
    const Case cases[] = {
        {a, "_friend", pal, false, 0},
        {d, "_friend", a, false, 0},  // declared on the superclass
        {a, "_legs", nullptr, true, 4},
        {d, "_legs", nullptr, true, 3},
        {a, "_tail", nullptr, false, 0},
        {s, "_friend", nullptr, false, 0},
        {nullptr, "_friend", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object ? c.object->className() : "nil") + " " + c.name);
        EXPECT_EQ(object_getIvarObject(c.object, c.name), c.object_answer);
        // The same through the handle of the object's class.
        EXPECT_EQ(object_getIvar(c.object, class_getInstanceVariable(object_getClass(c.object), c.name)),
                  c.object_answer);
        // Starts at a value no row expects, so a getter that reports success without writing is
        // caught.
        long long v = -1;
        EXPECT_EQ(object_getIvarInteger(c.object, c.name, &v), c.integer_found);
        if (c.integer_found) {
            EXPECT_EQ(v, c.integer_answer);
        }
    }
    // Asked of TestDog, though the variable is declared on TestAnimal.
    Ivar legs = class_getInstanceVariable(objc_getClass("TestDog"), "_legs");
    EXPECT_STREQ(ivar_getName(legs), "_legs");
    EXPECT_STREQ(ivar_getTypeEncoding(legs), "i");
    // An integer variable with an object encoding is refused.
    EXPECT_FALSE(class_addIntegerIvar(objc_getClass("TestDog"), "_weight", "@", &legsIvar));
    // Holders go before the friends they point to: d refers to a, and a to pal.
    s->release();
    d->release();
    a->release();
    pal->release();
}
