/*
 * Runs the shader programs, the GL state cache and the configuration against a real headless GL ES
 * 2 context, and skips where none can be opened. The fixture opens a small offscreen target for
 * each test and clears the shared caches around it, so GL names remembered from one context do not
 * reach the next. The cache tests change GL state directly, behind the wrappers, and then read it
 * back from GL to see whether a wrapper made its call or skipped it. The configuration test
 * compares keys before and after the GPU has been queried.
 */
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <set>
#include <string>

#include "CCConfiguration.h"
#include "EAGL/EAGLContext.h"
#include "TestGL.h"
#include "RuntimeTestSupport.h"
#include "cocoa/CCPoolManager.h"
#include "cocoa/CCString.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"

using namespace talvo2d;

namespace {

// A current GL ES 2 context for the duration of each test.
class GLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (!m_target.open(16, 16, &reason)) {
            // Skipping here keeps the test body from running, but TearDown still runs and has to
            // cope with a target that never opened.
            GTEST_SKIP() << "no headless GL: " << reason;
        }
        // The state cache outlives a context; a name left from an earlier test could match a new
        // one and make the wrapper skip a call that is needed.
        ccGLInvalidateStateCache();
        CCPoolManager::sharedPoolManager()->push();
    }
    void TearDown() override
    {
        if (!m_target.isOpen()) return;
        // The programs are given up while their context is still current, so closing the target
        // comes last.
        CCShaderCache::purgeSharedShaderCache();
        CCConfiguration::purgeConfiguration();
        CCPoolManager::sharedPoolManager()->pop();
        ccGLInvalidateStateCache();
        m_target.close();
    }
    talvotest::OffscreenTarget m_target;
};

const char* kKeys[] = {
    "ShaderPositionTextureColor", "ShaderPositionTextureColorAlphaTest", "ShaderPositionColor",
    "ShaderPositionTexture", "ShaderPositionTexture_uColor", "ShaderPositionTextureA8Color",
    "ShaderPosition_uColor", "ShaderPositionLengthTextureColor",
};

TEST_F(GLTest, EveryBuiltInProgramLinks)
{
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    std::set<GLuint> names;
    for (const char* key : kKeys) {
        CCGLProgram* program = cache->programForKey(key);
        ASSERT_NE(nullptr, program) << key;
        EXPECT_NE(0u, program->getProgram()) << key;
        // A set drops duplicates, so eight names at the end mean that no two keys share a GL
        // program.
        names.insert(program->getProgram());
    }
    EXPECT_EQ(8u, names.size());
    CCGLProgram* uColor = cache->programForKey("ShaderPositionTexture_uColor");
    EXPECT_GE(uColor->getUniformLocationForName("u_color"), 0);
    EXPECT_EQ(nullptr, cache->programForKey("NoSuchProgram"));
    // Asked twice, so a failed lookup that left something behind under the key would show the
    // second time.
    EXPECT_EQ(nullptr, cache->programForKey("NoSuchProgram"));

    CCGLProgram* before = cache->programForKey("ShaderPositionColor");
    cache->reloadDefaultShaders();
    // Callers may keep a program pointer across a reload, so the object must stay the same while
    // its GL program is built again.
    EXPECT_EQ(before, cache->programForKey("ShaderPositionColor"));
    EXPECT_NE(0u, before->getProgram());
}

TEST_F(GLTest, BrokenShaderIsLoggedAndRefused)
{
    // Takes away the lines logged so far, so that the search below finds only what this test
    // caused.
    takeLogLines();
    CCGLProgram* program = new CCGLProgram();
    EXPECT_FALSE(program->initWithVertexShaderByteArray("void main() { this is not glsl }", nullptr));
    EXPECT_EQ(0u, program->getProgram());
    program->release();
    bool logged = false;
    for (const std::string& line : takeLogLines()) {
        logged |= line.find("talvo2d: ERROR: Failed to compile shader:") != std::string::npos;
    }
    EXPECT_TRUE(logged);

    // A program that does not link is refused too.
    CCGLProgram* unlinked = new CCGLProgram();
    // Each shader compiles alone, but v_x is a vec4 in one and a vec3 in the other, a mismatch
    // that shows at link time. The assert makes sure the failure comes from link() and not from
    // compiling.
    ASSERT_TRUE(unlinked->initWithVertexShaderByteArray(
        "varying vec4 v_x; void main() { gl_Position = vec4(0.0); v_x = vec4(1.0); }",
        "varying vec3 v_x; void main() { gl_FragColor = vec4(v_x, 1.0); }"));
    EXPECT_FALSE(unlinked->link());
    EXPECT_EQ(0u, unlinked->getProgram());
    unlinked->release();
}

TEST_F(GLTest, UniformCacheSkipsUnchangedValues)
{
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey("ShaderPosition_uColor");
    ASSERT_NE(nullptr, program);
    program->use();
    GLint location = program->getUniformLocationForName("u_pointSize");
    // A negative location turns the setter into a no-op, so going on would test nothing.
    ASSERT_GE(location, 0);
    GLfloat value = 0;

    program->setUniformLocationWith1f(location, 3.0f);
    // Reads the value from GL itself, since the wrapper's remembered value cannot show whether a
    // call was made.
    glGetUniformfv(program->getProgram(), location, &value);
    EXPECT_FLOAT_EQ(3.0f, value);

    // Changed behind the cache's back: the same value again makes no call.
    glUniform1f(location, 9.0f);
    program->setUniformLocationWith1f(location, 3.0f);
    glGetUniformfv(program->getProgram(), location, &value);
    EXPECT_FLOAT_EQ(9.0f, value);

    // Differs from the remembered 3, so the call goes through and replaces the 9 set directly.
    program->setUniformLocationWith1f(location, 4.0f);
    glGetUniformfv(program->getProgram(), location, &value);
    EXPECT_FLOAT_EQ(4.0f, value);

    // A negative location does nothing.
    program->setUniformLocationWith1f(-1, 1.0f);
    EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
}

TEST_F(GLTest, StateCacheInvalidationForcesCallsThrough)
{
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionColor");
    ccGLUseProgram(program->getProgram());
    glUseProgram(0);
    // The cache still remembers this program and skips the call, so GL keeps the 0 set directly
    // above.
    ccGLUseProgram(program->getProgram());
    // Starts at a value GL would not report here, so the 0 below has to come from the query.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(0, current);
    ccGLInvalidateStateCache();
    ccGLUseProgram(program->getProgram());
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ((GLint)program->getProgram(), current);

    // ONE and ZERO replace the destination outright, which equals no blending, so the wrapper
    // turns blending off rather than setting the factors.
    ccGLBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(GLTest, VertexArrayBindingIsResetForClientArraysAndOnInvalidate)
{
    // These are extension functions and must be looked up at run time; a missing one ends the test
    // as skipped.
    auto gen = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
    auto bind = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress("glBindVertexArrayOES"));
    auto del = reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(eglGetProcAddress("glDeleteVertexArraysOES"));
    if (!gen || !bind || !del) {
        GTEST_SKIP() << "no vertex array objects";
    }
    GLuint vao = 0;
    gen(1, &vao);
    GLint bound = -1;

    ccGLBindVAO(vao);
    // Enabled attributes are stored in the bound vertex array object. Enabling them for client
    // arrays must first go back to object 0, or they would be written into vao.
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ(0, bound);

    ccGLBindVAO(vao);
    bind(0);  // behind the cache's back, as a new context would be
    ccGLInvalidateStateCache();
    // Without the invalidation the cache would take vao as still bound and skip this call, and the
    // query would answer 0.
    ccGLBindVAO(vao);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ((GLint)vao, bound);
    // Unbinding through the wrapper before the delete leaves the cache remembering 0 and not the
    // name of a deleted object.
    ccGLBindVAO(0);
    del(1, &vao);
}

TEST_F(GLTest, ConfigurationKeysAndCapabilities)
{
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    EXPECT_STREQ("2.1.4", conf->getCString("talvo2d.version", "x"));
    EXPECT_FALSE(conf->getBool("talvo2d.compiled_with_profiler", true));
    EXPECT_TRUE(conf->getBool("talvo2d.compiled_with_gl_state_cache", false));
    EXPECT_FALSE(conf->checkForGLExtension("vertex_array_object"));
    const char* fallback = "fallback";
    // Compares pointers, not text: for an absent key the caller gets back the very default it
    // passed.
    EXPECT_EQ(fallback, conf->getCString("absent", fallback));

    conf->gatherGPUInfo();
    EXPECT_GT(conf->getNumber("gl.max_texture_size", 0), 0.0);
    // The getter and the key must agree, as both report the same gathered limit.
    EXPECT_EQ(conf->getMaxTextureSize(), (int)conf->getNumber("gl.max_texture_size", 0));
    EXPECT_TRUE(conf->getBool("gl.supports_NPOT", false));
    EXPECT_EQ(0, conf->getMaxModelviewStackDepth());

    bool plugin = isPluginFlavour();
    // The flavour is shared state, so it is changed for this one check and put back. A number
    // asked for as a string then answers with the default.
    setPluginFlavour(false);
    EXPECT_STREQ("x", conf->getCString("gl.max_texture_size", "x"));
    setPluginFlavour(plugin);

    conf->setObject("flag.zero", CCString::create("0"));
    conf->setObject("flag.one", CCString::create("1"));
    // Each default is the opposite of the expected answer, so a lookup that fell back to its
    // default would fail the check.
    EXPECT_FALSE(conf->getBool("flag.zero", true));
    EXPECT_TRUE(conf->getBool("flag.one", false));

    CCConfiguration::purgeConfiguration();
    // conf pointed to the purged instance, so the shared one is asked for again; it reports 0
    // until the GPU info is gathered anew.
    EXPECT_EQ(0, CCConfiguration::sharedConfiguration()->getMaxTextureSize());
}

}  // namespace
