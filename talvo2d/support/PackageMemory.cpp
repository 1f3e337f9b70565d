#include "support/PackageMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace talvo2d {

namespace {

struct Account;
struct Charge;
using Charges = std::unordered_map<const void*, Charge>;
using Entry = std::pair<const void* const, Charge>;

struct Charge {
    int account;
    // The account itself (the map never moves it, and keeps it while any
    // charge names it): a release needs no second lookup under the lock.
    Account* owner;
    size_t bytes;
    bool object = false;  // the holder is an engine object the package made
    // The account's objects are linked through their entries (which the
    // map never moves), so that its stop lists them without a walk of
    // every charge.
    Entry* previous = nullptr;
    Entry* next = nullptr;
};

struct Account {
    int id = 0;
    size_t limit = 0;
    size_t used = 0;
    size_t peak = 0;
    size_t entries = 0;  // charges that name this account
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
void unlistObject(Entry& entry)
{
    Charge& c = entry.second;
    if (!c.object) return;
    Account& a = *c.owner;
    if (c.previous) c.previous->second.next = c.next;
    else a.objects = c.next;
    if (c.next) c.next->second.previous = c.previous;
    --a.objectCount;
    c.object = false;
    c.previous = c.next = nullptr;
}

Entry& addCharge(Books& b, Account& a, const void* holder, size_t bytes)
{
    Entry& entry = *b.charges.emplace(holder, Charge{a.id, &a, bytes}).first;
    ++a.entries;
    s_charges.fetch_add(1, std::memory_order_relaxed);
    return entry;
}

// An account goes once it is closed and nothing names it any more.
void dropIfDone(Books& b, Account& a)
{
    if (!a.open && a.used == 0 && a.entries == 0) b.accounts.erase(a.id);
}

// Erases the entry with its charge, and the account if that was its last.
void dropCharge(Books& b, Charges::iterator found)
{
    unlistObject(*found);
    Account& a = *found->second.owner;
    a.used -= std::min(a.used, found->second.bytes);
    --a.entries;
    b.charges.erase(found);
    s_charges.fetch_sub(1, std::memory_order_relaxed);
    dropIfDone(b, a);
}

}  // namespace

int PackageMemory::openAccount(size_t limit, std::function<void()> overBudget)
{
    Books& b = books();
    std::lock_guard<std::mutex> lock(b.mutex);
    const int id = b.nextAccount++;
    Account& a = b.accounts[id];
    a.id = id;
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
    dropIfDone(b, it->second);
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
    if (found != b.charges.end() && bytes == 0) {
        dropCharge(b, found);
        return true;
    }
    a.used = a.used - before + bytes;
    a.peak = std::max(a.peak, a.used);
    if (found != b.charges.end()) found->second.bytes = bytes;
    else if (bytes > 0) addCharge(b, a, holder, bytes);
    dropIfDone(b, a);
    return true;
}

void PackageMemory::charge(const void* holder, size_t bytes)
{
    chargeAs(holder, bytes, false);
}

void PackageMemory::chargeObject(const void* object, size_t bytes)
{
    chargeAs(object, bytes, true);
}

void* PackageMemory::callocBlock(size_t count, size_t size)
{
    void* block = std::calloc(count, size);
    // calloc refused an overflowing product, so it fits a size_t here.
    if (block) chargeBlock(block, count * size);
    return block;
}

void* PackageMemory::reallocBlock(void* block, size_t bytes)
{
    void* moved = std::realloc(block, bytes);
    if (!moved) return nullptr;
    // The old address is only a key by now, never read.
    releaseBlock(block);
    chargeBlock(moved, bytes);
    return moved;
}

void PackageMemory::freeBlock(void* block)
{
    releaseBlock(block);
    std::free(block);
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

size_t PackageMemory::objectCountOf(int account)
{
    if (account == 0) return 0;
    Books& b = books();
    std::lock_guard<std::mutex> lock(b.mutex);
    auto it = b.accounts.find(account);
    return it == b.accounts.end() ? 0 : it->second.objectCount;
}

int PackageMemory::accountOf(const void* object)
{
    if (!object || s_charges.load(std::memory_order_relaxed) == 0) return 0;
    Books& b = books();
    std::lock_guard<std::mutex> lock(b.mutex);
    auto found = b.charges.find(object);
    return found != b.charges.end() && found->second.object ? found->second.account : 0;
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
            Entry& entry = addCharge(b, a, holder, bytes);
            if (object) listObject(a, entry);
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
    if (found != b.charges.end()) dropCharge(b, found);
}

std::vector<PackageMemory::Held> PackageMemory::heldBy(int account)
{
    std::vector<Held> out;
    if (account == 0) return out;
    Books& b = books();
    std::lock_guard<std::mutex> lock(b.mutex);
    auto it = b.accounts.find(account);
    if (it == b.accounts.end()) return out;
    out.reserve(it->second.objectCount);
    for (const Entry* e = it->second.objects; e; e = e->second.next) out.push_back(Held{e->first, e->second.bytes});
    return out;
}

}  // namespace talvo2d
