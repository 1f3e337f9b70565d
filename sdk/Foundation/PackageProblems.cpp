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

std::vector<ProblemWatch*>& watches() {
    static std::vector<ProblemWatch*>* list = new std::vector<ProblemWatch*>();
    return *list;
}

}  // namespace

ProblemWatch::ProblemWatch(const std::string& id) : m_id(id) {
    std::lock_guard<std::mutex> hold(g_lock);
    watches().push_back(this);
}

ProblemWatch::~ProblemWatch() {
    std::lock_guard<std::mutex> hold(g_lock);
    std::vector<ProblemWatch*>& list = watches();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == this) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

std::vector<std::string> ProblemWatch::texts() const {
    std::lock_guard<std::mutex> hold(g_lock);
    return m_texts;
}

void reportProblem(const std::string& id, const std::string& text) {
    std::lock_guard<std::mutex> hold(g_lock);
    for (ProblemWatch* w : watches())
        if (w->m_id == id && w->m_texts.size() < ProblemWatch::kMostHeard) w->m_texts.push_back(text);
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
