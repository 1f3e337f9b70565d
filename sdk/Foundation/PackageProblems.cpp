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

}  // namespace

void reportProblem(const std::string& id, const std::string& text) {
    std::lock_guard<std::mutex> hold(g_lock);
    // A package started again and again (each message switch) says the
    // same thing each time: the summary says it once. A hostile package
    // could otherwise grow the list with every start; a few lines are
    // all a person reads.
    const size_t kMostKept = 32;
    for (const Problem& p : all())
        if (p.id == id && p.text == text) return;
    if (all().size() < kMostKept) all().push_back(Problem{id, text});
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

}  // namespace package
}  // namespace sdk
