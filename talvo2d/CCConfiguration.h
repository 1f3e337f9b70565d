/*
 * Declares the process-wide configuration object: fixed getters for GPU limits and features, and
 * typed lookups by key for everything in the table. The GPU getters answer zero or false until
 * gatherGPUInfo() has run.
 */
#ifndef TALVO2D_CCCONFIGURATION_H
#define TALVO2D_CCCONFIGURATION_H

#include <GLES2/gl2.h>
#include <string>
#include "cocoa/CCObject.h"

NS_CC_BEGIN

class CCDictionary;

// GPU capabilities, gathered once per GL view, and a small store of named
// settings that the director reads its defaults from.
class CCConfiguration : public CCObject
{
public:
    static CCConfiguration* sharedConfiguration();
    static void purgeConfiguration();

    virtual ~CCConfiguration();

    bool init();
    // Needs a current GL context.
    void gatherGPUInfo();
    void dumpInfo() const;

    int getMaxTextureSize() const;
    int getMaxModelviewStackDepth() const;
    int getMaxTextureUnits() const;
    bool supportsNPOT() const;
    bool supportsPVRTC() const;
    bool supportsBGRA8888() const;
    bool supportsDiscardFramebuffer() const;
    bool supportsShareableVAO() const;
    bool checkForGLExtension(const std::string& searchName) const;

    // Each lookup returns default_value when the key is missing.
    const char* getCString(const char* key, const char* default_value = nullptr) const;
    bool getBool(const char* key, bool default_value = false) const;
    double getNumber(const char* key, double default_value = 0.0) const;
    CCObject* getObject(const char* key) const;
    void setObject(const char* key, CCObject* value);

    void loadConfigFile(const char* filename);

private:
    // Private, so that instances come from sharedConfiguration(), which also runs init(); the
    // lookups need the table made there.
    CCConfiguration();

    static CCConfiguration* s_gSharedConfiguration;

    GLint m_nMaxTextureSize;
    GLint m_nMaxModelviewStackDepth;
    bool m_bSupportsPVRTC;
    bool m_bSupportsNPOT;
    bool m_bSupportsBGRA8888;
    bool m_bSupportsDiscardFramebuffer;
    bool m_bSupportsShareableVAO;
    GLint m_nMaxSamplesAllowed;
    GLint m_nMaxTextureUnits;
    // Borrowed from the driver and never freed here; null until gatherGPUInfo() fetches it.
    const char* m_pGlExtensions;
    // Owned: one reference is held from init() to the destructor.
    CCDictionary* m_pValueDict;
};

NS_CC_END

#endif
