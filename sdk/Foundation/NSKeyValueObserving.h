#ifndef SDK_FOUNDATION_NSKEYVALUEOBSERVING_H
#define SDK_FOUNDATION_NSKEYVALUEOBSERVING_H

#include "Foundation/NSObject.h"
#include "Foundation/NSValue.h"

#include <string>
#include <vector>

typedef unsigned NSKeyValueObservingOptions;
enum : NSKeyValueObservingOptions {
    NSKeyValueObservingOptionNew = 0x01,
    NSKeyValueObservingOptionOld = 0x02,
};
typedef unsigned NSKeyValueChange;
enum : NSKeyValueChange { NSKeyValueChangeSetting = 1 };

// Keys of the change dictionary.
extern const char* const NSKeyValueChangeKindKey;
extern const char* const NSKeyValueChangeNewKey;
extern const char* const NSKeyValueChangeOldKey;

// The observer's side of key-value observation: told on the thread that
// made the change, after it was made.
class NSKeyValueObserving {
public:
    virtual ~NSKeyValueObserving() = default;
    virtual void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, NSObject* object,
                                                             const NSDictionary& change, void* context) {}
};

namespace sdk {

// The observed side: an object that offers observable keys keeps one of
// these and calls didChange after each change of a key's value.
// Observers are not retained; each must remove itself before it goes.
class KeyValueObservers {
public:
    void add(NSKeyValueObserving* observer, const std::string& keyPath, NSKeyValueObservingOptions options,
             void* context);
    // Removes the newest matching registration; false (and a log line,
    // where the platform would raise) when there is none.
    bool remove(NSKeyValueObserving* observer, const std::string& keyPath, const char* ownerName);
    // Tells every observer of keyPath: the change holds the kind and, as
    // each registration asked, the new and old values.
    void didChange(NSObject* object, const std::string& keyPath, const NSValue& oldValue, const NSValue& newValue);
    size_t count(const std::string& keyPath) const;

private:
    struct Registration {
        NSKeyValueObserving* observer;
        std::string keyPath;
        NSKeyValueObservingOptions options;
        void* context;
        unsigned serial;
    };
    std::vector<Registration> m_registrations;
    unsigned m_nNextSerial = 1;
};

}  // namespace sdk

#endif
