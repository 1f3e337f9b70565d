/*
 * Holds the process-wide allow-list of class methods, keyed by class name and then selector. The
 * map is created on the first call to classes(), whichever method makes it.
 */
#include "ObjCRuntime/ObjCClassRegistry.h"

std::map<std::string, std::map<std::string, ObjCClassRegistry::Entry>>& ObjCClassRegistry::classes()
{
    static std::map<std::string, std::map<std::string, Entry>> all;
    return all;
}

void ObjCClassRegistry::registerClassMethod(const std::string& className, const std::string& selector,
                                                 const std::string& returnType, Method method)
{
    classes()[className][selector] = Entry{returnType, std::move(method)};
}

void ObjCClassRegistry::unregisterClass(const std::string& className)
{
    // Drops the class with all its methods, which invalidates Entry pointers obtained earlier; an
    // unknown name changes nothing.
    classes().erase(className);
}

bool ObjCClassRegistry::hasClass(const std::string& className)
{
    return classes().count(className) != 0;
}

const ObjCClassRegistry::Entry* ObjCClassRegistry::findClassMethod(const std::string& className,
                                                                             const std::string& selector)
{
    // Uses find, not operator[], because operator[] would add an empty class that hasClass then
    // reports.
    auto c = classes().find(className);
    if (c == classes().end()) return nullptr;
    auto m = c->second.find(selector);
    return m == c->second.end() ? nullptr : &m->second;
}
