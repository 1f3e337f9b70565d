#include "PackageProblems.h"

#include <mutex>

namespace sdk {
namespace package {

namespace {

std::mutex g_lock;

std::vector<Problem>& all() {
    static std::vector<Problem>* list = new std::vector<Problem>();
    return *list;
}

std::string& playing() {
    static std::string* id = new std::string();
    return *id;
}

}  // namespace

void reportProblem(const std::string& id, const std::string& text) {
    std::lock_guard<std::mutex> hold(g_lock);
    // A package started again and again (each message switch) says the
    // same thing each time: the summary says it once. A hostile package
    // could otherwise grow the list with every start or frame (an error
    // whose text changes each time); a few lines are all a person reads,
    // and the first say what went wrong. One package fills at most a
    // quarter of the list.
    const size_t kMostKept = 32;
    const size_t kMostPerPackage = 8;
    size_t ofPackage = 0;
    for (const Problem& p : all()) {
        if (p.id != id) continue;
        if (p.text == text) return;
        ++ofPackage;
    }
    if (all().size() < kMostKept && ofPackage < kMostPerPackage) all().push_back(Problem{id, text});
}

std::vector<Problem> problems() {
    std::lock_guard<std::mutex> hold(g_lock);
    return all();
}

bool hasProblem(const std::string& id) {
    std::lock_guard<std::mutex> hold(g_lock);
    for (const Problem& p : all())
        if (p.id == id) return true;
    return false;
}

void setPlayingPackage(const std::string& id) {
    std::lock_guard<std::mutex> hold(g_lock);
    playing() = id;
}

std::string playingPackage() {
    std::lock_guard<std::mutex> hold(g_lock);
    return playing();
}

void reportPlayingProblem(const std::string& text) {
    const std::string id = playingPackage();
    if (!id.empty()) reportProblem(id, text);
}

}  // namespace package
}  // namespace sdk
