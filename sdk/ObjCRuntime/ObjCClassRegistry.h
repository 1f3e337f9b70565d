#ifndef SDK_OBJCRUNTIME_OBJCCLASSREGISTRY_H
#define SDK_OBJCRUNTIME_OBJCCLASSREGISTRY_H

// Stand-in for looking up a class and a class method by name: scripts may
// call only class methods that native code put on this allow-list. A
// method is registered under its selector text ("name" without an
// argument, "name:" with the argument dictionary) with the type code of
// its result ("v" none, "@" object, "c" signed char, "i" int, "f" float,
// anything else is passed through for the caller to refuse). A method
// signals a raised exception by throwing.

#include <functional>
#include <map>
#include <string>

#include "ObjCRuntime/ObjCValue.h"

class ObjCClassRegistry {
public:
    using Method = std::function<ObjCValue(const ObjCValue* args)>;
    struct Entry {
        std::string returnType;
        Method call;
    };

    static void registerClassMethod(const std::string& className, const std::string& selector,
                                    const std::string& returnType, Method method);
    static void unregisterClass(const std::string& className);

    static bool hasClass(const std::string& className);
    // Null when the class does not answer the selector.
    static const Entry* findClassMethod(const std::string& className, const std::string& selector);

private:
    static std::map<std::string, std::map<std::string, Entry>>& classes();
};

#endif
