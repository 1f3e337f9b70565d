/*
 * Keeps one process-wide table from class name to selector to callable and return type. Every
 * method reaches it through classes(), which builds the map on first use, so registration also
 * works from static initializers elsewhere. An Entry pointer from findClassMethod is good until
 * its class is unregistered.
 */
#include "LuaBridge/LuaBridgeClassRegistry.h"

std::map<std::string, std::map<std::string, LuaBridgeClassRegistry::Entry>>& LuaBridgeClassRegistry::classes()
{
    static std::map<std::string, std::map<std::string, Entry>> all;
    return all;
}

void LuaBridgeClassRegistry::registerClassMethod(const std::string& className, const std::string& selector,
                                                 const std::string& returnType, Method method)
{
    // Creates the class on its first method; registering the same pair again overwrites the entry
    // in place.
    classes()[className][selector] = Entry{returnType, std::move(method)};
}

void LuaBridgeClassRegistry::unregisterClass(const std::string& className)
{
    classes().erase(className);
}

bool LuaBridgeClassRegistry::hasClass(const std::string& className)
{
    return classes().count(className) != 0;
}

const LuaBridgeClassRegistry::Entry* LuaBridgeClassRegistry::findClassMethod(const std::string& className,
                                                                             const std::string& selector)
{
    auto c = classes().find(className);
    if (c == classes().end()) return nullptr;
    auto m = c->second.find(selector);
    return m == c->second.end() ? nullptr : &m->second;
}
