#ifndef TALVO2D_SHADERS_CCSHADERCACHE_H
#define TALVO2D_SHADERS_CCSHADERCACHE_H

#include <string>
#include "cocoa/CCObject.h"

NS_CC_BEGIN

class CCDictionary;
class CCGLProgram;

// Process-wide store of shader programs by key, holding the engine's
// built-in programs.
class CCShaderCache : public CCObject
{
public:
    CCShaderCache();
    virtual ~CCShaderCache();

    static CCShaderCache* sharedShaderCache();
    static void purgeSharedShaderCache();

    bool init();
    void loadDefaultShaders();
    void reloadDefaultShaders();

    // Null when nothing (or a refused program) is stored under the key.
    CCGLProgram* programForKey(const char* key);
    void addProgram(CCGLProgram* program, const char* key);

private:
    bool loadDefaultShader(CCGLProgram* program, int type);

    CCDictionary* m_pPrograms;
};

NS_CC_END

#endif
