#include "PackageProblems.h"

#include <mutex>

namespace sdk {
namespace package {

namespace {

std::mutex g_lock;

// A problem, or a mishap (said only beside a problem of its package).
struct Entry {
    Problem problem;
    bool mishap;
    std::string subject;  // a mishap's
};

std::vector<Entry>& all() {
    static std::vector<Entry>* list = new std::vector<Entry>();
    return *list;
}

// The problems, or the mishaps, kept; g_lock held.
size_t countOf(bool mishaps) {
    size_t n = 0;
    for (const Entry& e : all())
        if (e.mishap == mishaps) ++n;
    return n;
}

// Whether a problem of the mishap's package names what the mishap is
// about; g_lock held.
bool saidByAProblem(const Entry& mishap) {
    if (mishap.subject.empty()) return false;
    for (const Entry& e : all())
        if (!e.mishap && e.problem.id == mishap.problem.id && e.problem.text.find(mishap.subject) != std::string::npos)
            return true;
    return false;
}

// Whether the package has a problem (mishaps aside); g_lock held.
bool hasProblemLocked(const std::string& id) {
    for (const Entry& e : all())
        if (!e.mishap && e.problem.id == id) return true;
    return false;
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
    for (Entry& e : all()) {
        if (e.problem.id != id || e.mishap) continue;
        if (e.problem.text == text) return;
        ++ofPackage;
    }
    // Said as a mishap before: it is a problem now, in its place.
    for (Entry& e : all())
        if (e.mishap && e.problem.id == id && e.problem.text == text) {
            e.mishap = false;
            return;
        }
    if (countOf(false) < kMostKept && ofPackage < kMostPerPackage) all().push_back(Entry{Problem{id, text}, false, ""});
}

std::string inAuthorWords(const std::string& text) {
    static const char kCheckFailed[] = "ASSERT FAILED ON LUA EXECUTE: ";
    std::string said = text;
    for (size_t at = said.find(kCheckFailed); at != std::string::npos; at = said.find(kCheckFailed, at))
        said.erase(at, sizeof kCheckFailed - 1);
    return said;
}

void reportMishap(const std::string& id, const std::string& text, const std::string& subject) {
    std::lock_guard<std::mutex> hold(g_lock);
    // Kept apart from the problems' count, so that mishaps a package does
    // without (files it looks for under several names) never take the
    // room of the problem they may explain; the first few are the ones
    // that may.
    const size_t kMostKept = 32;
    const size_t kMostPerPackage = 4;
    size_t ofPackage = 0;
    for (const Entry& e : all()) {
        if (e.problem.id != id) continue;
        if (e.problem.text == text) return;
        if (e.mishap) ++ofPackage;
    }
    if (countOf(true) < kMostKept && ofPackage < kMostPerPackage)
        all().push_back(Entry{Problem{id, text}, true, subject});
}

std::vector<Problem> problems() {
    std::lock_guard<std::mutex> hold(g_lock);
    std::vector<Problem> list;
    for (const Entry& e : all())
        if (!e.mishap || (hasProblemLocked(e.problem.id) && !saidByAProblem(e))) list.push_back(e.problem);
    return list;
}

bool hasProblem(const std::string& id) {
    std::lock_guard<std::mutex> hold(g_lock);
    return hasProblemLocked(id);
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

void reportPlayingMishap(const std::string& text, const std::string& subject) {
    const std::string id = playingPackage();
    if (!id.empty()) reportMishap(id, text, subject);
}

}  // namespace package
}  // namespace sdk
