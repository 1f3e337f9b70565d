#include "support/PackageMemory.h"

#include "platform/PlatformServices.h"
#include "cocoa/CCObject.h"

#include <sys/mman.h>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace talvo2d {

namespace {

struct Account {
    size_t limit = 0;
    size_t peak = 0;       // kept as it closes
    size_t outside = 0;    // charged outside the heap
    bool open = true;
    bool reported = false;
    std::function<void()> overBudget;
    std::function<void()> passedInCall;
    PackageMemory::Listed* objects = nullptr;  // the newest of its objects
    size_t objectCount = 0;
};

struct OutsideCharge {
    int account;
    size_t bytes;
};

// A lock held for a few instructions (an object's listing): a spin, not a
// system lock, so that making an object stays cheap.
class SpinLock {
public:
    void lock() {
        while (m_flag.test_and_set(std::memory_order_acquire)) {
        }
    }
    void unlock() { m_flag.clear(std::memory_order_release); }

private:
    std::atomic_flag m_flag = ATOMIC_FLAG_INIT;
};

struct Books {
    SpinLock lock;
    // By id (ids are never reused; an account's few bytes stay).
    std::vector<std::unique_ptr<Account>> accounts{1};
    std::unordered_map<const void*, OutsideCharge> outside;
    int watched = 0;  // the newest open account: the heap's watch is its
};

Books& books()
{
    // Never destroyed: objects may be freed during the process's exit.
    static Books* b = new Books();
    return *b;
}

thread_local int t_active = 0;
// The thread does the engine's work for the package that plays outside
// its calls (PackageWork).
thread_local bool t_packageWork = false;
std::atomic<bool> s_driverCopiesInHeap{false};
// The newest open account, for the allocator's notice (no lock there).
std::atomic<int> s_watchedId{0};
std::atomic<Account*> s_watchedAccount{nullptr};

void watchPassed() {
    const int id = t_active;
    if (id == 0 || id != s_watchedId.load(std::memory_order_relaxed)) return;
    Account* a = s_watchedAccount.load(std::memory_order_relaxed);
    if (a && a->passedInCall) a->passedInCall();
}

// Whether the thread's heap is counted: for the account active on it
// while that is the playing package's, else while it does the playing
// package's work.
void countThisThread() {
    const int id = t_active;
    platform::countHeapOnThisThread(id != 0 ? id == s_watchedId.load(std::memory_order_relaxed) : t_packageWork);
}

Account* find(Books& b, int id) {
    return id > 0 && size_t(id) < b.accounts.size() ? b.accounts[size_t(id)].get() : nullptr;
}

// The heap's count is the watched account's alone (it started afresh as
// the account opened); a few threads' steps may take it below 0.
size_t heapGrowth() { return size_t(std::max<int64_t>(0, platform::heapCountedBytes())); }
size_t heapPeak() { return size_t(std::max<int64_t>(0, platform::heapPeakBytes())); }

size_t usedBy(const Books& b, int id, const Account& a) {
    return (a.open && b.watched == id ? heapGrowth() : 0) + a.outside;
}

// The heap may grow to what is left of the limit beside the outside charges.
void watch(const Account& a) {
    const int64_t room = int64_t(a.limit) - int64_t(std::min(a.outside, a.limit));
    platform::watchHeap(room);
}

}  // namespace

int PackageMemory::openAccount(size_t limit, std::function<void()> overBudget, std::function<void()> passedInCall) {
    Books& b = books();
    auto account = std::make_unique<Account>();
    account->limit = std::min(limit, size_t(INT64_MAX));
    account->overBudget = std::move(overBudget);
    account->passedInCall = std::move(passedInCall);
    static const bool handled = (platform::setHeapWatchHandler(watchPassed), true);
    (void)handled;
    std::lock_guard<SpinLock> lock(b.lock);
    b.accounts.reserve(b.accounts.size() + 1);
    // The heap's count starts afresh for it: what the packages before it
    // left is not its, whenever it goes.
    platform::startHeapCount();
    Account* opened = account.get();
    b.accounts.push_back(std::move(account));
    const int id = int(b.accounts.size() - 1);
    b.watched = id;
    s_watchedAccount.store(opened);
    s_watchedId.store(id);
    watch(*opened);
    // The GL driver's threads draw what the package queues from now on.
    platform::countHeapOnWorkerThreads(true);
    countThisThread();
    return id;
}

void PackageMemory::closeAccount(int account)
{
    Books& b = books();
    std::function<void()> handler;
    {
        std::lock_guard<SpinLock> lock(b.lock);
        Account* a = find(b, account);
        if (!a || !a->open) return;
        if (b.watched == account) {
            a->peak = heapPeak() + a->outside;
            b.watched = 0;
            s_watchedId.store(0);
            s_watchedAccount.store(nullptr);
            platform::endHeapCount();
            platform::countHeapOnWorkerThreads(false);
        }
        a->open = false;
        handler.swap(a->overBudget);
    }
    // The handler goes outside the lock: what it captured may free objects.
    countThisThread();
}

size_t PackageMemory::used(int account)
{
    Books& b = books();
    std::lock_guard<SpinLock> lock(b.lock);
    const Account* a = find(b, account);
    return a ? usedBy(b, account, *a) : 0;
}

size_t PackageMemory::peak(int account)
{
    Books& b = books();
    std::lock_guard<SpinLock> lock(b.lock);
    const Account* a = find(b, account);
    if (!a) return 0;
    if (a->open && b.watched == account)
        return heapPeak() + a->outside;
    return a->peak;
}

size_t PackageMemory::usedByAll()
{
    Books& b = books();
    std::lock_guard<SpinLock> lock(b.lock);
    size_t total = 0;
    for (size_t id = 1; id < b.accounts.size(); ++id) total += usedBy(b, int(id), *b.accounts[id]);
    return total;
}

int PackageMemory::setActive(int account)
{
    const int before = t_active;
    t_active = account;
    countThisThread();
    return before;
}

int PackageMemory::active()
{
    return t_active;
}

int PackageMemory::playing() { return s_watchedId.load(std::memory_order_relaxed); }

bool PackageMemory::workingForPlaying() { return t_packageWork && playing() != 0; }

PackageMemory::PackageWork::PackageWork() : m_before(t_packageWork) {
    t_packageWork = playing() != 0;
    countThisThread();
}

PackageMemory::PackageWork::~PackageWork() {
    t_packageWork = m_before;
    countThisThread();
}

PackageMemory::HostWork::HostWork() : m_before(t_active), m_beforeWork(t_packageWork) {
    t_active = 0;
    t_packageWork = false;
    countThisThread();
}

PackageMemory::HostWork::~HostWork() {
    t_active = m_before;
    t_packageWork = m_beforeWork;
    countThisThread();
}

void PackageMemory::lookAtLimit() {
    // A watch that passed stays passed: the engine's loops that asked it
    // gave up their work for it (a movie's reading, a walk), and what that
    // work held is freed by now, but the package went past its limit all
    // the same.
    if (!platform::heapWatchPassed()) return;
    Books& b = books();
    std::function<void()> overBudget;
    {
        std::lock_guard<SpinLock> lock(b.lock);
        Account* a = find(b, b.watched);
        if (!a) return;
        if (!a->open || a->reported) return;
        a->reported = true;
        overBudget = a->overBudget;
    }
    if (overBudget) overBudget();
}

void PackageMemory::setDriverCopiesInHeap(bool inHeap) { s_driverCopiesInHeap.store(inHeap); }

void PackageMemory::chargeOutsideHeap(const void* holder, size_t bytes) {
    if (!holder || (bytes > 0 && s_driverCopiesInHeap.load(std::memory_order_relaxed))) return;
    Books& b = books();
    std::lock_guard<SpinLock> lock(b.lock);
    auto found = b.outside.find(holder);
    Account* a = nullptr;
    int id = 0;
    if (found != b.outside.end()) {
        id = found->second.account;
        a = find(b, id);
        if (a) a->outside -= std::min(a->outside, found->second.bytes);
        if (bytes == 0 || !a)
            b.outside.erase(found);
        else
            found->second.bytes = bytes;
    } else if (bytes > 0) {
        id = t_active;
        a = find(b, id);
        if (a) b.outside.emplace(holder, OutsideCharge{id, bytes});
    }
    if (!a) return;
    a->outside += bytes;
    if (a->open && b.watched == id) watch(*a);
}

void PackageMemory::releaseOutsideHeap(const void* holder) { chargeOutsideHeap(holder, 0); }

bool PackageMemory::hasRoomFor(int account, size_t bytes) {
    if (account == 0) return true;
    Books& b = books();
    std::lock_guard<SpinLock> lock(b.lock);
    const Account* a = find(b, account);
    if (!a) return true;
    if (!a->open) return bytes == 0;
    const size_t used = usedBy(b, account, *a);
    return used <= a->limit && bytes <= a->limit - used;
}

void PackageMemory::listObject(Listed* object) {
    const int id = t_active;
    if (id == 0) return;
    Books& b = books();
    std::lock_guard<SpinLock> lock(b.lock);
    Account* a = find(b, id);
    if (!a) return;
    object->m_listAccount = id;
    object->m_listPrevious = nullptr;
    object->m_listNext = a->objects;
    if (a->objects) a->objects->m_listPrevious = object;
    a->objects = object;
    ++a->objectCount;
}

void PackageMemory::unlist(Listed* object) {
    Books& b = books();
    std::lock_guard<SpinLock> lock(b.lock);
    Account* a = find(b, object->m_listAccount);
    object->m_listAccount = 0;
    if (!a) return;
    if (object->m_listPrevious)
        object->m_listPrevious->m_listNext = object->m_listNext;
    else
        a->objects = object->m_listNext;
    if (object->m_listNext) object->m_listNext->m_listPrevious = object->m_listPrevious;
    object->m_listPrevious = object->m_listNext = nullptr;
    --a->objectCount;
}

namespace {

const void* objectOf(const PackageMemory::Listed* listed) { return static_cast<const CCObject*>(listed); }

}  // namespace

std::vector<const void*> PackageMemory::objectsOf(int account)
{
    std::vector<const void*> out;
    Books& b = books();
    std::lock_guard<SpinLock> lock(b.lock);
    const Account* a = find(b, account);
    if (!a) return out;
    out.reserve(a->objectCount);
    for (const Listed* each = a->objects; each; each = each->m_listNext) out.push_back(objectOf(each));
    return out;
}

size_t PackageMemory::objectCountOf(int account) {
    Books& b = books();
    std::lock_guard<SpinLock> lock(b.lock);
    const Account* a = find(b, account);
    return a ? a->objectCount : 0;
}

int PackageMemory::accountOf(const void* object)
{
    if (!object) return 0;
    const Listed* listed = static_cast<const CCObject*>(object);
    return listed->m_listAccount;
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define TALVO_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVO_BLOCKS_FROM_HEAP 1
#endif
#endif

// Under the address sanitizer the blocks stay in its heap, where it checks
// them and its hooks count them.
constexpr size_t kMappedBlockBytes = 128 * 1024;

// Before every block: its size, how it was taken and, for a mapped one,
// the round of the heap's count it was counted in (0: not made for the
// package; the allocator keeps that for the others).
struct alignas(16) BlockHead {
    size_t bytes;
    bool mapped;
    uint32_t counted;
};

void* takeBlock(size_t bytes) {
    if (bytes > SIZE_MAX - sizeof(BlockHead)) return nullptr;
    const size_t total = bytes + sizeof(BlockHead);
    BlockHead* head = nullptr;
    bool mapped = false;
    uint32_t counted = 0;
#ifndef TALVO_BLOCKS_FROM_HEAP
    if (bytes >= kMappedBlockBytes) {
        void* pages = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages != MAP_FAILED) {
            head = static_cast<BlockHead*>(pages);
            mapped = true;
            counted = platform::countMappedBlock(int64_t(total));
        }
    }
#endif
    if (!head) head = static_cast<BlockHead*>(std::calloc(1, total));
    if (!head) return nullptr;
    head->bytes = bytes;
    head->mapped = mapped;
    head->counted = counted;
    return head + 1;
}

}  // namespace

void* PackageMemory::callocBlock(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return takeBlock(count * size);
}

void* PackageMemory::reallocBlock(void* block, size_t bytes) {
    void* moved = takeBlock(bytes);
    if (!moved) return nullptr;
    if (block) {
        const size_t before = (static_cast<BlockHead*>(block) - 1)->bytes;
        std::memcpy(moved, block, std::min(before, bytes));
        freeBlock(block);
    }
    return moved;
}

void PackageMemory::freeBlock(void* block) {
    if (!block) return;
    BlockHead* head = static_cast<BlockHead*>(block) - 1;
    if (head->mapped) {
        const size_t total = head->bytes + sizeof(BlockHead);
        const uint32_t counted = head->counted;
        munmap(head, total);
        platform::uncountMappedBlock(int64_t(total), counted);
    } else {
        std::free(head);
    }
}

}  // namespace talvo2d
