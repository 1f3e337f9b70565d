#ifndef TALVO2D_PLATFORM_CCPLATFORMMACROS_H
#define TALVO2D_PLATFORM_CCPLATFORMMACROS_H

// Macros every engine file uses: namespace, safe release, the property
// helpers and the engine assertion.

#define NS_CC_BEGIN namespace talvo2d {
#define NS_CC_END }
#define USING_NS_CC using namespace talvo2d

#define CC_DLL

#define CC_SAFE_DELETE(p) do { delete (p); (p) = nullptr; } while (0)
#define CC_SAFE_DELETE_ARRAY(p) do { delete[] (p); (p) = nullptr; } while (0)
#define CC_SAFE_FREE(p) do { if (p) { free(p); (p) = nullptr; } } while (0)
#define CC_SAFE_RELEASE(p) do { if (p) { (p)->release(); } } while (0)
#define CC_SAFE_RELEASE_NULL(p) do { if (p) { (p)->release(); (p) = nullptr; } } while (0)
#define CC_SAFE_RETAIN(p) do { if (p) { (p)->retain(); } } while (0)
#define CC_BREAK_IF(cond) if (cond) break

// A property with a getter and setter by value.
#define CC_SYNTHESIZE(varType, varName, funName) \
protected: varType varName; \
public: virtual varType get##funName(void) const { return varName; } \
public: virtual void set##funName(varType var) { varName = var; }

#define CC_SYNTHESIZE_READONLY(varType, varName, funName) \
protected: varType varName; \
public: virtual varType get##funName(void) const { return varName; }

#define CC_PROPERTY(varType, varName, funName) \
protected: varType varName; \
public: virtual varType get##funName(void); \
public: virtual void set##funName(varType var);

#define CC_PROPERTY_READONLY(varType, varName, funName) \
protected: varType varName; \
public: virtual varType get##funName(void);

#define CC_SYNTHESIZE_RETAIN(varType, varName, funName) \
private: varType varName; \
public: virtual varType get##funName(void) const { return varName; } \
public: virtual void set##funName(varType var) { \
    if (varName != var) { CC_SAFE_RETAIN(var); CC_SAFE_RELEASE(varName); varName = var; } }

#define CC_CALLBACK_0(fn, obj, ...) std::bind(&fn, obj, ##__VA_ARGS__)

#define CC_UNUSED_PARAM(x) (void)(x)

#define CC_CONTENT_SCALE_FACTOR() talvo2d::CCDirector::sharedDirector()->getContentScaleFactor()
#define CC_RADIANS_TO_DEGREES(a) ((a) * 57.29577951f)
#define CC_DEGREES_TO_RADIANS(a) ((a) * 0.01745329252f)

namespace talvo2d {

// The engine is one build with two flavours: the plug-in's (assertions,
// GL error checks and debug log lines on) and the application's (off).
// Each host picks its flavour once at start.
void setPluginFlavour(bool plugin);
bool isPluginFlavour();

// Reports a failed assertion (script engine first, then the log) and,
// in the plug-in's flavour, stops the program. Only programming errors
// are asserted; checks that input can reach log and refuse instead.
void CCAssertFailed(const char* message, const char* condition, const char* file, int line);

}  // namespace talvo2d

extern "C++" bool cc_assert_script_compatible(const char* msg);

#define CCAssert(cond, msg) do { \
    if (!(cond) && talvo2d::isPluginFlavour()) \
        talvo2d::CCAssertFailed((msg), #cond, __FILE__, __LINE__); \
    } while (0)

#endif
