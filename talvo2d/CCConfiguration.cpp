/*
 * Holds one shared table of named values, filled from three sources: built-in entries at creation,
 * GL queries once a context exists, and config files. The GPU answers are kept twice, in plain
 * members behind the fixed getters and in the table under "gl." keys. The typed getters look a key
 * up, check the stored object's class and fall back to the caller's default. CCDirector reads its
 * defaults here during its own init(), so a file meant to change those must be loaded earlier.
 */
#include "CCConfiguration.h"
#include "support/PackageMemory.h"

#include "platform/LogVerbosity.h"
#include "platform/DebugTrace.h"

#include <cstring>

#include "ccMacros.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCPrettyPrinter.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"

#include "platform/CCFileUtils.h"
#include "support/talvo2dVersion.h"

NS_CC_BEGIN

CCConfiguration* CCConfiguration::s_gSharedConfiguration = nullptr;

CCConfiguration::CCConfiguration()
    : m_nMaxTextureSize(0)
    , m_nMaxModelviewStackDepth(0)
    , m_bSupportsPVRTC(false)
    , m_bSupportsNPOT(false)
    , m_bSupportsBGRA8888(false)
    , m_bSupportsDiscardFramebuffer(false)
    , m_bSupportsShareableVAO(false)
    , m_nMaxSamplesAllowed(0)
    , m_nMaxTextureUnits(0)
    , m_pGlExtensions(nullptr)
    , m_pValueDict(nullptr)
{
}

CCConfiguration::~CCConfiguration()
{
    CC_SAFE_RELEASE(m_pValueDict);
}

// Must run before any lookup or gatherGPUInfo(), since they use the table without a null check.
// sharedConfiguration() calls it straight after construction.
bool CCConfiguration::init()
{
    m_pValueDict = CCDictionary::create();
    // create() hands back an autoreleased dictionary; this reference keeps it past the pool's next
    // drain, and the destructor gives it back.
    m_pValueDict->retain();
    m_pValueDict->setObject(CCString::create(talvo2dVersion()), "talvo2d.version");
    m_pValueDict->setObject(CCBool::create(false), "talvo2d.compiled_with_profiler");
    m_pValueDict->setObject(CCBool::create(true), "talvo2d.compiled_with_gl_state_cache");
    return true;
}

CCConfiguration* CCConfiguration::sharedConfiguration()
{
    if (!s_gSharedConfiguration) {
        // The host's, whichever package's call asked first.
        PackageMemory::HostWork host;
        s_gSharedConfiguration = new CCConfiguration();
        s_gSharedConfiguration->init();
    }
    return s_gSharedConfiguration;
}

// The next sharedConfiguration() call builds a new instance with only the built-in entries: loaded
// settings are gone, and the GPU members are back at zero and false until gatherGPUInfo() runs
// again.
void CCConfiguration::purgeConfiguration()
{
    CC_SAFE_RELEASE_NULL(s_gSharedConfiguration);
}

void CCConfiguration::dumpInfo() const
{
    // Thirty lines at every start: asked for with the hosts' --verbose.
    if (!sdk::verboseLog()) return;
    CCPrettyPrinter visitor(0);
    m_pValueDict->acceptVisitor(visitor);
    TALVO_TRACE("%s", visitor.getResult().c_str());
}

// GL hands back unsigned bytes; a driver that answers null gets an empty
// text rather than a crash.
static const char* glText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// The order matters: the extension string has to be fetched before the checkForGLExtension() calls
// below, which search it. CCDirector calls this when it is given a new view, before it logs the
// table.
void CCConfiguration::gatherGPUInfo()
{
    m_pValueDict->setObject(CCString::create(glText(GL_VENDOR)), "gl.vendor");
    m_pValueDict->setObject(CCString::create(glText(GL_RENDERER)), "gl.renderer");
    // A software rasteriser's copies of textures and buffers are blocks of
    // this process's heap, counted where they are allocated.
    const std::string renderer = glText(GL_RENDERER);
    PackageMemory::setDriverCopiesInHeap(renderer.find("llvmpipe") != std::string::npos ||
                                         renderer.find("softpipe") != std::string::npos ||
                                         renderer.find("Software Rasterizer") != std::string::npos);
    m_pValueDict->setObject(CCString::create(glText(GL_VERSION)), "gl.version");

    // Kept as the raw pointer, without glText(): null stays null, and every extension check then
    // answers false. The text belongs to the driver and must not be freed.
    m_pGlExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_nMaxTextureSize);
    m_pValueDict->setObject(CCInteger::create((int)m_nMaxTextureSize), "gl.max_texture_size");

    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &m_nMaxTextureUnits);
    m_pValueDict->setObject(CCInteger::create((int)m_nMaxTextureUnits), "gl.max_texture_units");

    // GL_MAX_SAMPLES_APPLE; the query fails quietly where the extension is
    // missing, leaving the value untouched.
    glGetIntegerv(0x8D57, &m_nMaxSamplesAllowed);
    // Takes away the error an unknown enum raises, so that the check at the end of this method
    // does not report it. Where the query failed on a first run, the value stored below is the
    // constructor's 0.
    glGetError();
    m_pValueDict->setObject(CCInteger::create((int)m_nMaxSamplesAllowed), "gl.max_samples_allowed");

    m_bSupportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    m_pValueDict->setObject(CCBool::create(m_bSupportsPVRTC), "gl.supports_PVRTC");

    // Set without asking the driver, so the getter answers true once this method has run and false
    // before.
    m_bSupportsNPOT = true;
    m_pValueDict->setObject(CCBool::create(m_bSupportsNPOT), "gl.supports_NPOT");

    m_bSupportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    m_pValueDict->setObject(CCBool::create(m_bSupportsBGRA8888), "gl.supports_BGRA8888");

    m_bSupportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    m_pValueDict->setObject(CCBool::create(m_bSupportsDiscardFramebuffer), "gl.supports_discard_framebuffer");

    // No vendor prefix, so that GL_OES_vertex_array_object and the same extension under another
    // prefix both match.
    m_bSupportsShareableVAO = checkForGLExtension("vertex_array_object");
    m_pValueDict->setObject(CCBool::create(m_bSupportsShareableVAO), "gl.supports_vertex_array_object");

    CHECK_GL_ERROR_DEBUG();
}

// A case-sensitive substring search over the whole extension list, so searchName may be just a
// part of a name. Answers false while no list has been fetched.
bool CCConfiguration::checkForGLExtension(const std::string& searchName) const
{
    return m_pGlExtensions && strstr(m_pGlExtensions, searchName.c_str()) != nullptr;
}

int CCConfiguration::getMaxTextureSize() const { return m_nMaxTextureSize; }
int CCConfiguration::getMaxModelviewStackDepth() const { return m_nMaxModelviewStackDepth; }
int CCConfiguration::getMaxTextureUnits() const { return m_nMaxTextureUnits; }
bool CCConfiguration::supportsNPOT() const { return m_bSupportsNPOT; }
bool CCConfiguration::supportsPVRTC() const { return m_bSupportsPVRTC; }
bool CCConfiguration::supportsBGRA8888() const { return m_bSupportsBGRA8888; }
bool CCConfiguration::supportsDiscardFramebuffer() const { return m_bSupportsDiscardFramebuffer; }
bool CCConfiguration::supportsShareableVAO() const { return m_bSupportsShareableVAO; }

const char* CCConfiguration::getCString(const char* key, const char* default_value) const
{
    CCObject* ret = m_pValueDict->objectForKey(key);
    if (ret) {
        if (CCString* str = dynamic_cast<CCString*>(ret)) {
            return str->getCString();
        }
        // Reached when the key holds something other than a string. Where the assertion does not
        // stop the program, the caller gets the default, just as for a missing key.
        CCAssert(false, "Key found, but from different type");
    }
    return default_value;
}

bool CCConfiguration::getBool(const char* key, bool default_value) const
{
    CCObject* ret = m_pValueDict->objectForKey(key);
    if (ret) {
        if (CCBool* boolObj = dynamic_cast<CCBool*>(ret)) {
            return boolObj->getValue();
        }
        // Values from a config file may arrive as text, so a string is converted instead of being
        // refused.
        if (CCString* strObj = dynamic_cast<CCString*>(ret)) {
            return strObj->boolValue();
        }
        CCAssert(false, "Key found, but from different type");
    }
    return default_value;
}

// Tries double, then integer, then string. A "gl.max_texture_size" stored as the integer 4096
// comes back as 4096.0, and a missing "talvo2d.fps" asked for with 60 gives 60.
double CCConfiguration::getNumber(const char* key, double default_value) const
{
    CCObject* ret = m_pValueDict->objectForKey(key);
    if (ret) {
        if (CCDouble* obj = dynamic_cast<CCDouble*>(ret)) {
            return obj->getValue();
        }
        if (CCInteger* obj = dynamic_cast<CCInteger*>(ret)) {
            return obj->getValue();
        }
        if (CCString* strObj = dynamic_cast<CCString*>(ret)) {
            return strObj->doubleValue();
        }
        CCAssert(false, "Key found, but from different type");
    }
    return default_value;
}

CCObject* CCConfiguration::getObject(const char* key) const
{
    return m_pValueDict->objectForKey(key);
}

void CCConfiguration::setObject(const char* key, CCObject* value)
{
    m_pValueDict->setObject(value, key);
}

// Adds a file's settings to the table only after three checks: the file parses, its "metadata" has
// format 1, and it has a "data" dictionary. Failing one is logged and leaves the table as it was.
void CCConfiguration::loadConfigFile(const char* filename)
{
    CCDictionary* dict = nullptr;
    if (filename) {
        dict = CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(filename);
        if (dict) {
            // The create call leaves its reference with the caller; handing it to the pool covers
            // the early returns below as well.
            dict->autorelease();
        }
    }
    CCAssert(dict, "cannot create dictionary");
    if (!dict) {
        CCLog("cannot create dictionary");
        return;
    }

    bool validMetadata = false;
    CCDictionary* metadata = dynamic_cast<CCDictionary*>(dict->objectForKey("metadata"));
    if (metadata) {
        CCString* format = dynamic_cast<CCString*>(metadata->objectForKey("format"));
        // The format must be a string with the integer value 1. Missing metadata, a format of
        // another class, or "2" all leave this false.
        validMetadata = format && format->intValue() == 1;
    }
    if (!validMetadata) {
        CCLog("Invalid config format for file: %s", filename);
        return;
    }

    CCDictionary* data = dynamic_cast<CCDictionary*>(dict->objectForKey("data"));
    if (!data) {
        CCLog("Expected 'data' dict, but not found. Config file: %s", filename);
        return;
    }

    CCDictElement* element = nullptr;
    CCDICT_FOREACH(data, element) {
        const char* key = element->getStrKey();
        // The first value stored under a key wins: a file cannot replace "talvo2d.version" from
        // init(), nor a key from a file loaded before it. setObject() is the way to write a key
        // without this check.
        if (!m_pValueDict->objectForKey(key)) {
            m_pValueDict->setObject(element->getObject(), key);
        } else {
            CCLog("Key already present. Ignoring '%s'", key);
        }
    }
}

NS_CC_END
