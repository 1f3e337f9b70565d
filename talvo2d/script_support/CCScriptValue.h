#ifndef TALVO2D_SCRIPT_SUPPORT_CCSCRIPTVALUE_H
#define TALVO2D_SCRIPT_SUPPORT_CCSCRIPTVALUE_H

#include "cocoa/CCObject.h"

#include <string>
#include <vector>

NS_CC_BEGIN

class CCArray;
class CCDictionary;
class CCString;

enum {
    SCRIPT_UNDEFINED = 0,
    SCRIPT_BOOLEAN = 1,
    SCRIPT_NUMBER = 2,
    SCRIPT_STRING = 3,
    SCRIPT_ARRAY = 4,
    SCRIPT_OBJECT = 5,
};

// A value exchanged with scripts: undefined, boolean, number, string,
// array of values or object of named values. Arrays and objects retain
// their members; a value carries its own array cursor and key snapshot.
class CC_DLL CCScriptValue : public CCObject {
public:
    void heldObjects(CCHeldObjects& held) override;
    ~CCScriptValue() override;

    static CCScriptValue* createUndefined();
    static CCScriptValue* createBoolean(bool b);
    static CCScriptValue* createNumber(double d);
    static CCScriptValue* createString(const char* text);
    static CCScriptValue* createArray();
    static CCScriptValue* createObject();

    bool initAsUndefined();
    bool initWithBoolean(bool b);
    bool initWithNumber(double d);
    bool initWithString(const char* text);
    bool initAsArray();
    bool initAsObject();

    bool addArrayValue(CCScriptValue* value);
    bool addObjectValue(const char* key, CCScriptValue* value);
    void removeObjectForKey(const std::string& key);
    void removeObjectAtIndex(unsigned int index);

    int getType() const { return m_nType; }
    bool toBoolean() const { return m_bBoolean; }
    double toNumber() const { return m_dNumber; }
    // The text of a string value; empty text for the other types.
    const char* toString() const;
    // The file a string value's text was read from ("7301/star.qjm"), empty
    // when none. It is no member of any table: the script host names the
    // chunk of that text after it when a script loads it.
    void setSourceFile(const std::string& file) { m_sourceFile = file; }
    const std::string& sourceFile() const { return m_sourceFile; }
    unsigned int count() const;

    CCScriptValue* getValueByIndex(int index);
    CCScriptValue* getValueOfKey(const char* key);
    CCScriptValue* getNextValueInArray();
    // Keys come out from the last in the object's key order to the first;
    // the text stays valid until the next call on this value.
    const char* getNextKeyInObject();
    void reset();

    // Writes the tree to the log. The script host dumps every argument it
    // passes, so this writes only in the plug-in's flavour and only while
    // the dump switch is on (off by default): values may carry package
    // configuration that does not belong in a log.
    void dump();
    static void setDumpEnabled(bool enabled);
    static bool isDumpEnabled();

    // Appends the members of an object value (internal).
    void collectMembers(std::vector<CCScriptValue*>& out);

protected:
    CCScriptValue();

private:
    void dumpTree();

    double m_dNumber;
    bool m_bBoolean;
    int m_nArrayCursor;
    CCString* m_pString;
    int m_nType;
    CCArray* m_pArray;
    CCArray* m_pKeySnapshot;
    CCDictionary* m_pObject;
    // The key last handed out by getNextKeyInObject, kept alive until
    // the next call.
    CCString* m_pLastKey;
    std::string m_sourceFile;
};

NS_CC_END

#endif
