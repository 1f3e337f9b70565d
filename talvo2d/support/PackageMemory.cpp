#include "support/PackageMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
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

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define TALVO_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVO_BLOCKS_FROM_HEAP 1
#endif
#endif

// A package's blocks are large and made once (a particle system's arrays
// when it is made), and they go all together at its stop. Taken from the
// heap they would leave its high-water mark there for the next package
// (the allocator keeps blocks under its mapping threshold, raised for the
// frames' sake, in its heap, and a heap's freed middle stays part of the
// process's data size); those from this size on are mapped for themselves
// and go back to the system as they are freed. Under the address
// sanitizer they stay in its heap, where it checks them and the memory
// bound counts them.
constexpr size_t kMappedBlockBytes = 128 * 1024;

// Before every block: its size and how it was taken.
struct alignas(16) BlockHead {
    size_t bytes;
    bool mapped;
};

void* takeBlock(size_t bytes)
{
    if (bytes > SIZE_MAX - sizeof(BlockHead)) return nullptr;
    const size_t total = bytes + sizeof(BlockHead);
    BlockHead* head = nullptr;
    bool mapped = false;
#ifndef TALVO_BLOCKS_FROM_HEAP
    if (bytes >= kMappedBlockBytes) {
        void* pages = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages != MAP_FAILED) {
            head = static_cast<BlockHead*>(pages);
            mapped = true;
        }
    }
#endif
    if (!head) head = static_cast<BlockHead*>(std::calloc(1, total));
    if (!head) return nullptr;
    head->bytes = bytes;
    head->mapped = mapped;
    return head + 1;
}

void giveBlock(void* block)
{
    if (!block) return;
    BlockHead* head = static_cast<BlockHead*>(block) - 1;
    if (head->mapped) munmap(head, head->bytes + sizeof(BlockHead));
    else std::free(head);
}

}  // namespace

void* PackageMemory::callocBlock(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    void* block = takeBlock(count * size);
    if (block) chargeBlock(block, count * size);
    return block;
}

void* PackageMemory::reallocBlock(void* block, size_t bytes)
{
    void* moved = takeBlock(bytes);
    if (!moved) return nullptr;
    if (block) {
        const size_t before = (static_cast<BlockHead*>(block) - 1)->bytes;
        std::memcpy(moved, block, std::min(before, bytes));
        freeBlock(block);
    }
    chargeBlock(moved, bytes);
    return moved;
}

void PackageMemory::freeBlock(void* block)
{
    releaseBlock(block);
    giveBlock(block);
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
