#ifndef SDK_OBJCRUNTIME_OBJCVALUE_H
#define SDK_OBJCRUNTIME_OBJCVALUE_H

// The values that cross the script bridge to native class methods: what a
// number, string or dictionary object is on the platform side. A method
// receives its named arguments as a dictionary of these and answers one.

#include <string>
#include <utility>
#include <vector>

struct ObjCValue {
    enum Kind {
        Nil,      // no object
        Bool,     // a number object holding a BOOL ("B")
        Int,      // a number object holding an int ("i")
        Float,    // a number object holding a float ("f")
        String,   // a string object
        Dict,     // a dictionary object, entries in enumeration order
        Other,    // any other object: scripts see its description
    };

    Kind kind = Nil;
    bool b = false;
    int i = 0;
    float f = 0.0f;
    std::string text;  // String: the characters; Other: the description
    std::vector<std::pair<std::string, ObjCValue>> entries;

    static ObjCValue nil() { return ObjCValue(); }
    static ObjCValue boolean(bool v) { ObjCValue r; r.kind = Bool; r.b = v; return r; }
    static ObjCValue integer(int v) { ObjCValue r; r.kind = Int; r.i = v; return r; }
    static ObjCValue number(float v) { ObjCValue r; r.kind = Float; r.f = v; return r; }
    static ObjCValue string(const std::string& v) { ObjCValue r; r.kind = String; r.text = v; return r; }
    static ObjCValue other(const std::string& description) { ObjCValue r; r.kind = Other; r.text = description; return r; }
    static ObjCValue dict() { ObjCValue r; r.kind = Dict; return r; }

    ObjCValue& set(const std::string& key, const ObjCValue& v)
    {
        for (auto& e : entries)
            if (e.first == key) { e.second = v; return *this; }
        entries.emplace_back(key, v);
        return *this;
    }
    const ObjCValue* find(const std::string& key) const
    {
        for (const auto& e : entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
};

#endif
