/*
 * Stands in for a script engine in input tests: the layer touch, gesture, keypad and accelerometer
 * calls each turn their arguments into one line of text, push it onto a log the test owns, and
 * return a result the test sets. A line starts with the layer's name, so a test can compare whole
 * strings. Node events go to an optional callback instead of the log, and the remaining script
 * calls return fixed values and record nothing.
 */
#ifndef TESTS_INPUT_RECORDINGSCRIPTENGINE_H
#define TESTS_INPUT_RECORDINGSCRIPTENGINE_H

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cocoa/CCSet.h"
#include "platform/CCAccelerometerDelegate.h"
#include "script_support/CCScriptEngineProtocol.h"
#include "script_support/CCScriptValue.h"
#include "touch_dispatcher/CCTouch.h"

namespace inputtest {

// A script engine that writes down every layer event it is handed, with
// its arguments, and answers with a chosen result.
class RecordingScriptEngine : public talvo2d::CCScriptEngineProtocol {
public:
    // The engine keeps the bare pointer and pushes to it unchecked, so the log must be non-null
    // and must outlive the engine.
    explicit RecordingScriptEngine(std::vector<std::string>* log) : m_log(log) {}

    int result = 0;  // what every execute call answers
    // A layer with no entry in names is written as its address, which can differ from run to run,
    // so name a layer before comparing whole lines. The lookup uses at() because operator[] may
    // insert and cannot be called in a const method.
    std::string layerName(talvo2d::CCLayer* l) const
    {
        char buf[32];
        snprintf(buf, sizeof buf, "%p", static_cast<void*>(l));
        return names.count(l) ? names.at(l) : std::string(buf);
    }
    std::map<talvo2d::CCLayer*, std::string> names;
    // Runs for every node event (enter, exit, …), as a script's handler would.
    std::function<void(talvo2d::CCNode*, int)> nodeEvent;

    int getScriptType() override { return talvo2d::kScriptTypeLua; }
    void removeScriptObjectByCCObject(talvo2d::CCObject*) override {}
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    // Returns 0 whatever result holds. The callback may stay unset, and calling an empty
    // std::function would throw, hence the test.
    int executeNodeEvent(talvo2d::CCNode* node, int event) override
    {
        if (nodeEvent) nodeEvent(node, event);
        return 0;
    }
    int executeMenuItemEvent(talvo2d::CCMenuItem*) override { return 0; }
    int executeNotificationEvent(talvo2d::CCNotificationCenter*, const char*) override { return 0; }
    int executeCallFuncActionEvent(talvo2d::CCCallFunc*, talvo2d::CCObject*) override { return 0; }
    int executeSchedule(int, float, talvo2d::CCNode*) override { return 0; }
    int executeEvent(int, const char*, talvo2d::CCObject*, const char*) override { return 0; }
    bool handleAssert(const char*) override { return false; }
    int executeScriptFunctionByHandler(int, talvo2d::CCScriptValue**, int) override { return 0; }

    int executeLayerTouchesEvent(talvo2d::CCLayer* l, int code, talvo2d::CCSet* s) override
    {
        std::vector<int> ids;
        for (auto it = s->begin(); it != s->end(); ++it) {
            ids.push_back(static_cast<talvo2d::CCTouch*>(*it)->getID());
        }
        // Sorting makes the line independent of the set's iteration order: touches 3 and 1 with
        // code 0 give "touches 0 {1,3}", and an empty set gives "{}".
        std::sort(ids.begin(), ids.end());
        std::string t;
        for (size_t i = 0; i < ids.size(); ++i) t += (i ? "," : "") + std::to_string(ids[i]);
        m_log->push_back(layerName(l) + " touches " + std::to_string(code) + " {" + t + "}" + slideOf(s));
        return result;
    }
    int executeLayerTouchEvent(talvo2d::CCLayer* l, int code, talvo2d::CCTouch* t) override
    {
        std::string slide;
        // The slide data is added for code 4 alone; with other codes the line ends after the touch
        // id.
        if (code == 4) slide = slideText(t);
        m_log->push_back(layerName(l) + " touch " + std::to_string(code) + " " + std::to_string(t->getID()) + slide);
        return result;
    }
    int executeLayerGestureEvent(talvo2d::CCLayer* l, int code, talvo2d::CCScriptValue* v) override
    {
        std::string s = layerName(l) + " gesture " + std::to_string(code);
        // Keys come out last first; print them in insertion order.
        std::vector<std::string> keys;
        while (const char* k = v->getNextKeyInObject()) keys.insert(keys.begin(), k);
        for (const auto& k : keys) {
            char buf[64];
            // %g drops trailing zeros, so 1.0 under the key x prints as " x=1". A pair longer than
            // 63 characters is cut short by snprintf.
            snprintf(buf, sizeof buf, " %s=%g", k.c_str(), v->getValueOfKey(k.c_str())->toNumber());
            s += buf;
        }
        m_log->push_back(s);
        return result;
    }
    int executeLayerKeypadEvent(talvo2d::CCLayer* l, int code) override
    {
        m_log->push_back(layerName(l) + " key " + std::to_string(code));
        return result;
    }
    int executeAccelerometerEvent(talvo2d::CCLayer* l, talvo2d::CCAcceleration* a) override
    {
        char buf[96];
        // The cast makes the timestamp match %lld whatever integer type the field has.
        snprintf(buf, sizeof buf, " accel %g %g %g %lld", a->x, a->y, a->z, static_cast<long long>(a->timestamp));
        m_log->push_back(layerName(l) + buf);
        return result;
    }

private:
    static std::string slideText(talvo2d::CCTouch* t)
    {
        talvo2d::SlideScreen s = t->getSlideScreenInfo();
        char buf[96];
        snprintf(buf, sizeof buf, " slide(%g,%g,%g,%g,%g,%g)", s.m_offsetX, s.m_offsetY, s.m_stepX, s.m_stepY,
                 s.m_pixelX, s.m_pixelY);
        return buf;
    }
    static std::string slideOf(talvo2d::CCSet*) { return ""; }

    std::vector<std::string>* m_log;
};

}  // namespace inputtest

#endif
