/*
 * Keeps a list of observer registrations and tells the matching ones when a key's value changes.
 * add appends with a fresh serial, remove searches from the newest end, and didChange walks a copy
 * of the list while checking it against the live one. The list has no lock of its own.
 */
#include "Foundation/NSKeyValueObserving.h"

#include "Foundation/NSLog.h"

#include <iterator>

const char* const NSKeyValueChangeKindKey = "kind";
const char* const NSKeyValueChangeNewKey = "new";
const char* const NSKeyValueChangeOldKey = "old";

namespace sdk {

void KeyValueObservers::add(NSKeyValueObserving* observer, const std::string& keyPath,
                            NSKeyValueObservingOptions options, void* context) {
    if (!observer) return;
    // Duplicates are kept: an observer added twice for one key path is told twice and needs two
    // removals.
    m_registrations.push_back({observer, keyPath, options, context, m_nNextSerial++});
}

bool KeyValueObservers::remove(NSKeyValueObserving* observer, const std::string& keyPath, const char* ownerName) {
    for (auto it = m_registrations.rbegin(); it != m_registrations.rend(); ++it) {
        if (it->observer == observer && it->keyPath == keyPath) {
            // base() of a reverse iterator points one element past the one it refers to, so the
            // iterator is advanced first to erase the match itself.
            m_registrations.erase(std::next(it).base());
            return true;
        }
    }
    NSLog("%s: cannot remove an observer for the key path \"%s\": it is not registered", ownerName ? ownerName : "",
          keyPath.c_str());
    return false;
}

void KeyValueObservers::didChange(NSObject* object, const std::string& keyPath, const NSValue& oldValue,
                                  const NSValue& newValue) {
    // An observer may remove itself or others while it is told: work from
    // a copy and skip registrations that are gone by their turn.
    const std::vector<Registration> snapshot = m_registrations;
    for (const Registration& r : snapshot) {
        if (r.keyPath != keyPath) continue;
        bool live = false;
        // The serial tells registrations apart: one removed and added again during this round has
        // a new serial, so its old copy is skipped and it is first told at the next change.
        for (const Registration& now : m_registrations) live = live || now.serial == r.serial;
        if (!live) continue;
        NSDictionary change;
        change[NSKeyValueChangeKindKey] = NSValue::numberWithInteger(NSKeyValueChangeSetting);
        if (r.options & NSKeyValueObservingOptionNew) change[NSKeyValueChangeNewKey] = newValue;
        if (r.options & NSKeyValueObservingOptionOld) change[NSKeyValueChangeOldKey] = oldValue;
        r.observer->observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, r.context);
    }
}

size_t KeyValueObservers::count(const std::string& keyPath) const {
    size_t n = 0;
    for (const Registration& r : m_registrations) n += r.keyPath == keyPath;
    return n;
}

}  // namespace sdk
