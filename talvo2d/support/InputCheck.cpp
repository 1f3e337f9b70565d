#include "support/InputCheck.h"
#include "support/DyingWork.h"

#include "platform/CCCommon.h"
#include "platform/PlatformServices.h"
#include "script_support/CCScriptEngineProtocol.h"
#include "script_support/CCScriptSupport.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>

NS_CC_BEGIN

void refuseInput(const char* message) {
    if (!message) message = "";
    if (cc_assert_script_compatible(message)) return;
    CCLog("%s", message);
}

void refuseInputFormat(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    refuseInput(buf);
}

namespace {
thread_local bool t_plainWords = false;
thread_local int t_dyingWork = 0;
}  // namespace

bool dyingWorkRuns() { return t_dyingWork > 0; }

DyingWorkScope::DyingWorkScope() { ++t_dyingWork; }

DyingWorkScope::~DyingWorkScope() { --t_dyingWork; }

void refuseInPlainWords(const char* message) {
    // The script engine's refusal leaves by an exception (the interpreter
    // is built as C++), which ends the scope as a return does.
    struct Plain {
        bool outer = t_plainWords;
        Plain() { t_plainWords = true; }
        ~Plain() { t_plainWords = outer; }
    } plain;
    refuseInput(message);
}

bool refusingInPlainWords() { return t_plainWords; }

void refuseInputOnce(bool& said, const char* message) {
    if (said) return;
    said = true;
    refuseInput(message);
}

std::string authorScriptPosition() {
    // The engine being removed answers while its interpreter closes: a
    // warning its finalizers cause is the author's too, at their line.
    CCScriptEngineManager* manager = CCScriptEngineManager::sharedManager();
    CCScriptEngineProtocol* engine = manager->getScriptEngine();
    if (!engine) engine = manager->getLeavingScriptEngine();
    return engine ? engine->scriptPosition() : "";
}

std::string packageScriptPosition() {
    std::string where = authorScriptPosition();
    if (where.rfind("script/", 0) == 0) where.clear();
    return where;
}

namespace {

std::string placeOf(const std::string& where) {
    const std::string package = platform::playingPackage();
    if (!package.empty()) return "package " + package + (where.empty() ? ": " : ", " + where + ": ");
    if (!where.empty()) return where + ": ";
    return "";
}

}  // namespace

std::string authorPlace() { return placeOf(authorScriptPosition()); }

namespace {
// Main thread only, as every scene change.
std::string s_sceneChangeAskedAt;
}  // namespace

void noteSceneChangeAsked() {
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    s_sceneChangeAskedAt = engine ? engine->scriptPosition() : "";
}

std::string sceneChangeAskedAt() { return s_sceneChangeAskedAt; }

void warnAuthor(const char* message) { warnAuthorAt(authorScriptPosition(), message); }

void warnAuthorAt(const std::string& where, const char* message) {
    if (!message) message = "";
    const std::string line = placeOf(where) + message;
    // Main thread only, as every engine call a script makes. A package
    // that makes ever new mistakes (a text built each frame) grows the
    // set: past its bound it starts again, and an old line may come back.
    static std::set<std::string>* said = new std::set<std::string>();
    if (said->size() >= 1024) said->clear();
    if (!said->insert(line).second) return;
    CCLog("%s", line.c_str());
}

void warnAuthorFormat(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    warnAuthor(buf);
}

void noteAuthorMishap(const std::string& message, const std::string& subject) {
    const std::string where = authorScriptPosition();
    if (!where.empty()) platform::reportPlayingMishap(where + ": " + message, subject);
}

void reportAuthorProblem(const std::string& message) {
    const std::string where = authorScriptPosition();
    warnAuthorAt(where, message.c_str());
    platform::reportPlayingProblem((where.empty() ? "" : where + ": ") + message);
}

std::string textExcerpt(const char* text) {
    const std::string all = text ? text : "";
    const size_t kShown = 24;
    if (all.size() <= kShown) return all;
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(all[cut]) & 0xC0) == 0x80) --cut;
    return all.substr(0, cut) + "...";
}

bool hasProgramToDraw(const void* program) {
    if (program) return true;
    static bool said = false;
    refuseInputOnce(said, "No shader program set for this node; it is not drawn");
    return false;
}

NS_CC_END
