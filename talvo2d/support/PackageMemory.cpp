#include "support/PackageMemory.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace talvo2d {

namespace {

struct Charge;
using Charges = std::unordered_map<const void*, Charge>;
using Entry = std::pair<const void* const, Charge>;

struct Charge {
    int account;
    size_t bytes;
    bool object;  // the holder is an engine object the package made
    // The account's objects are linked through their entries (which the
    // map never moves), so that its stop lists them without a walk of
    // every charge.
    Entry* previous = nullptr;
    Entry* next = nullptr;
};

struct Account {
    size_t limit = 0;
    size_t used = 0;
    size_t peak = 0;
    bool open = true;
    bool reported = false;
    std::function<void()> overBudget;
    Entry* objects = nullptr;  // the first of the account's objects
    size_t objectCount = 0;
};

struct Books {
    std::mutex mutex;
    std::unordered_map<int, Account> accounts;
    Charges charges;
    int nextAccount = 1;
};

Books& books()
{
    // Never destroyed: objects may be freed during the process's exit.
    static Books* b = new Books();
    return *b;
}

// Lets every object's destructor skip the lock while nothing is charged.
std::atomic<size_t> s_charges{0};
thread_local int t_active = 0;

void listObject(Account& a, Entry& entry)
{
    entry.second.object = true;
    entry.second.previous = nullptr;
    entry.second.next = a.objects;
    if (a.objects) a.objects->second.previous = &entry;
    a.objects = &entry;
    ++a.objectCount;
}

// Takes the entry off its account's list of objects (before it is erased).
void unlistObject(Books& b, Entry& entry)
{
    Charge& c = entry.second;
    if (!c.object) return;
    auto account = b.accounts.find(c.account);
    if (c.previous) c.previous->second.next = c.next;
    else if (account != b.accounts.end()) account->second.objects = c.next;
    if (c.next) c.next->second.previous = c.previous;
    if (account != b.accounts.end()) --account->second.objectCount;
    c.object = false;
    c.previous = c.next = nullptr;
}

void dropIfDone(Books& b, int id)
{
    auto it = b.accounts.find(id);
    if (it != b.accounts.end() && !it->second.open && it->second.used == 0) b.accounts.erase(it);
}

}  // namespace

int PackageMemory::openAccount(size_t limit, std::function<void()> overBudget)
{
    Books& b = books();
    std::lock_guard<std::mutex> lock(b.mutex);
    const int id = b.nextAccount++;
    Account& a = b.accounts[id];
    a.limit = limit;
    a.overBudget = std::move(overBudget);
    return id;
}

void PackageMemory::closeAccount(int account)
{
    Books& b = books();
    std::function<void()> handler;
    std::lock_guard<std::mutex> lock(b.mutex);
    auto it = b.accounts.find(account);
    if (it == b.accounts.end()) return;
    it->second.open = false;
    // The handler is destroyed after the lock is let go: what it captured
    // may free objects, which give back their charges.
    handler.swap(it->second.overBudget);
    dropIfDone(b, account);
}

size_t PackageMemory::used(int account)
{
    Books& b = books();
    std::lock_guard<std::mutex> lock(b.mutex);
    auto it = b.accounts.find(account);
    return it == b.accounts.end() ? 0 : it->second.used;
}

size_t PackageMemory::peak(int account)
{
    Books& b = books();
    std::lock_guard<std::mutex> lock(b.mutex);
    auto it = b.accounts.find(account);
    return it == b.accounts.end() ? 0 : it->second.peak;
}

size_t PackageMemory::usedByAll()
{
    Books& b = books();
    std::lock_guard<std::mutex> lock(b.mutex);
    size_t total = 0;
    for (const auto& entry : b.accounts) total += entry.second.used;
    return total;
}

int PackageMemory::setActive(int account)
{
    const int before = t_active;
    t_active = account;
    return before;
}

int PackageMemory::active()
{
    return t_active;
}

bool PackageMemory::setCharge(int account, const void* holder, size_t bytes)
{
    if (account == 0 || !holder) return bytes == 0;
    Books& b = books();
    std::lock_guard<std::mutex> lock(b.mutex);
    auto found = b.charges.find(holder);
    size_t before = 0;
    if (found != b.charges.end()) {
        if (found->second.account != account) return false;  // another package's
        before = found->second.bytes;
    }
    auto it = b.accounts.find(account);
    if (it == b.accounts.end()) return bytes == 0;  // gone, and nothing held
    Account& a = it->second;
    if (bytes > before && (!a.open || a.used - before + bytes > a.limit)) return false;
    a.used = a.used - before + bytes;
    a.peak = std::max(a.peak, a.used);
    if (found != b.charges.end()) {
        if (bytes > 0) {
            found->second.bytes = bytes;
        } else {
            unlistObject(b, *found);
            b.charges.erase(found);
            s_charges.fetch_sub(1, std::memory_order_relaxed);
        }
    } else if (bytes > 0) {
        b.charges.emplace(holder, Charge{account, bytes, false});
        s_charges.fetch_add(1, std::memory_order_relaxed);
    }
    dropIfDone(b, account);
    return true;
}

void PackageMemory::charge(const void* holder, size_t bytes)
{
    chargeAs(holder, bytes, false);
}

void PackageMemory::chargeObject(const void* object)
{
    chargeAs(object, kObjectBytes, true);
}

std::vector<const void*> PackageMemory::objectsOf(int account)
{
    std::vector<const void*> out;
    if (account == 0) return out;
    Books& b = books();
    std::lock_guard<std::mutex> lock(b.mutex);
    auto it = b.accounts.find(account);
    if (it == b.accounts.end()) return out;
    out.reserve(it->second.objectCount);
    for (const Entry* e = it->second.objects; e; e = e->second.next) out.push_back(e->first);
    return out;
}

void PackageMemory::chargeAs(const void* holder, size_t bytes, bool object)
{
    const int id = t_active;
    if (id == 0 || !holder) return;
    std::function<void()> overBudget;
    {
        Books& b = books();
        std::lock_guard<std::mutex> lock(b.mutex);
        auto account = b.accounts.find(id);
        if (account == b.accounts.end()) return;
        Account& a = account->second;
        auto found = b.charges.find(holder);
        if (found == b.charges.end()) {
            Entry& entry = *b.charges.emplace(holder, Charge{id, bytes, false}).first;
            if (object) listObject(a, entry);
            s_charges.fetch_add(1, std::memory_order_relaxed);
        } else if (found->second.account == id) {
            found->second.bytes += bytes;
            if (object && !found->second.object) listObject(a, *found);
        } else {
            return;  // the holder is another package's
        }
        a.used += bytes;
        a.peak = std::max(a.peak, a.used);
        if (a.used > a.limit && a.open && !a.reported) {
            a.reported = true;
            overBudget = a.overBudget;
        }
    }
    if (overBudget) overBudget();
}

void PackageMemory::release(const void* holder)
{
    if (s_charges.load(std::memory_order_relaxed) == 0) return;
    Books& b = books();
    std::lock_guard<std::mutex> lock(b.mutex);
    auto found = b.charges.find(holder);
    if (found == b.charges.end()) return;
    unlistObject(b, *found);
    const Charge c = found->second;
    b.charges.erase(found);
    s_charges.fetch_sub(1, std::memory_order_relaxed);
    auto account = b.accounts.find(c.account);
    if (account == b.accounts.end()) return;
    account->second.used -= std::min(account->second.used, c.bytes);
    dropIfDone(b, c.account);
}

}  // namespace talvo2d
