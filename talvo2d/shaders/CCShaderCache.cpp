/*
 * Builds the engine's built-in GL programs, stores them in a dictionary under string keys and
 * hands them out through one shared object. The first call to sharedShaderCache creates that
 * object, whose init makes the dictionary and fills it, and then registers the sprite program with
 * SpriteDrawQueue. One switch picks the sources and attributes for a type and links the result,
 * and it serves both the first load and a reload into program objects that already exist. Purging
 * withdraws the registration before it gives up the store.
 */
#include "shaders/CCShaderCache.h"
#include "support/PackageMemory.h"

#include "ccMacros.h"
#include "cocoa/CCDictionary.h"
#include "shaders/CCGLProgram.h"
#include "shaders/ccShaders.h"
#include "sprite_nodes/SpriteDrawQueue.h"

NS_CC_BEGIN

enum {
    // These values index s_shaderKeys and select the case in loadDefaultShader, so a new type
    // needs an entry in all three places, before kCCShaderType_MAX.
    kCCShaderType_PositionTextureColor,
    kCCShaderType_PositionTextureColorAlphaTest,
    kCCShaderType_PositionColor,
    kCCShaderType_PositionTexture,
    kCCShaderType_PositionTexture_uColor,
    kCCShaderType_PositionTextureA8Color,
    kCCShaderType_Position_uColor,
    kCCShaderType_PositionLengthTexureColor,
    kCCShaderType_PositionColorDither,
    kCCShaderType_MAX,
};

// The order must match the enum above, since the type is the index: type 8,
// kCCShaderType_PositionColorDither, finds the ninth entry. A swapped pair would store each
// program under the other's key.
static const char* const s_shaderKeys[kCCShaderType_MAX] = {
    kCCShader_PositionTextureColor,
    kCCShader_PositionTextureColorAlphaTest,
    kCCShader_PositionColor,
    kCCShader_PositionTexture,
    kCCShader_PositionTexture_uColor,
    kCCShader_PositionTextureA8Color,
    kCCShader_Position_uColor,
    kCCShader_PositionLengthTexureColor,
    kCCShader_PositionColorDither,
};

static CCShaderCache* _sharedShaderCache = nullptr;

CCShaderCache* CCShaderCache::sharedShaderCache()
{
    if (!_sharedShaderCache) {
        // The host's, whichever package's call asked first.
        PackageMemory::HostWork host;
        _sharedShaderCache = new CCShaderCache();
        if (!_sharedShaderCache->init()) {
            CC_SAFE_DELETE(_sharedShaderCache);
        }
        // Sprites drawing with the built-in sprite program may be drawn
        // together; the program is known by the object made here.
        SpriteDrawQueue::setSpriteProgram(
            _sharedShaderCache ? _sharedShaderCache->programForKey(kCCShader_PositionTextureColor) : nullptr);
    }
    return _sharedShaderCache;
}

void CCShaderCache::purgeSharedShaderCache()
{
    // The queue knows the sprite program by its object, so it is told to forget it before the
    // release below, which may destroy the program.
    SpriteDrawQueue::setSpriteProgram(nullptr);
    CC_SAFE_RELEASE_NULL(_sharedShaderCache);
}

CCShaderCache::CCShaderCache()
    : m_pPrograms(nullptr)
{
}

CCShaderCache::~CCShaderCache()
{
    CCLogTrace("talvo2d deallocing CCShaderCache: %p", this);
    CC_SAFE_RELEASE(m_pPrograms);
}

bool CCShaderCache::init()
{
    // The dictionary must exist before the load, which stores into it. The reference that new
    // gives is the one the destructor releases.
    m_pPrograms = new CCDictionary();
    loadDefaultShaders();
    return true;
}

void CCShaderCache::loadDefaultShaders()
{
    // Without a current GL context (a run with no surface) there is
    // nothing to compile in: one line instead of a failure per shader.
    const GLuint probe = glCreateProgram();
    // Zero is GL's answer when no program can be created. The dictionary then stays empty, so
    // programForKey returns null for the built-in keys, yet init still succeeds.
    if (probe == 0) {
        CCLog("talvo2d: no GL context: the default shader programs are not built");
        return;
    }
    glDeleteProgram(probe);
    for (int type = 0; type < kCCShaderType_MAX; type++) {
        CCGLProgram* program = new CCGLProgram();
        if (loadDefaultShader(program, type)) {
            m_pPrograms->setObject(program, s_shaderKeys[type]);
        } else {
            CCLog("talvo2d: shader program %s refused", s_shaderKeys[type]);
        }
        // Gives up the reference from new. A stored program lives on through the dictionary's
        // reference, while a refused one was never stored and goes away here.
        program->release();
    }
}

// Rebuilds the built-in programs inside the objects already stored, so pointers handed out earlier
// stay valid. A type absent from the dictionary, for instance one refused at the first load, is
// skipped and not tried again.
void CCShaderCache::reloadDefaultShaders()
{
    for (int type = 0; type < kCCShaderType_MAX; type++) {
        CCGLProgram* program = programForKey(s_shaderKeys[type]);
        if (!program) {
            continue;
        }
        // The old GL names are forgotten before the load writes new ones into the same object.
        program->reset();
        if (!loadDefaultShader(program, type)) {
            CCLog("talvo2d: shader program %s refused", s_shaderKeys[type]);
        }
    }
}

// Compiles one built-in type into the given program, names its attributes, links it and looks up
// its uniforms. Returns true only if both the compile and the link succeed; the caller decides
// what becomes of a refused program.
bool CCShaderCache::loadDefaultShader(CCGLProgram* p, int type)
{
    bool ready = false;
    // The cast turns a negative type into a huge value, -1 into 4294967295, so it reaches the
    // default case like any other unknown type.
    switch ((unsigned int)type) {
    case kCCShaderType_PositionTextureColor:
        ready = p->initWithVertexShaderByteArray(ccPositionTextureColor_vert, ccPositionTextureColor_frag);
        // Attribute indices must be given before the link, because GL applies them only when a
        // program is linked. The fixed indices let vertex setup code serve every program without
        // asking for locations.
        p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
        p->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
        p->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
        break;
    case kCCShaderType_PositionTextureColorAlphaTest:
        // Shares the vertex source of the plain textured type; only the fragment source differs,
        // so the attributes are the same three.
        ready = p->initWithVertexShaderByteArray(ccPositionTextureColor_vert, ccPositionTextureColorAlphaTest_frag);
        p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
        p->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
        p->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
        break;
    case kCCShaderType_PositionColor:
        ready = p->initWithVertexShaderByteArray(ccPositionColor_vert, ccPositionColor_frag);
        p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
        p->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
        break;
    case kCCShaderType_PositionTexture:
        ready = p->initWithVertexShaderByteArray(ccPositionTexture_vert, ccPositionTexture_frag);
        p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
        p->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
        break;
    case kCCShaderType_PositionTexture_uColor:
        ready = p->initWithVertexShaderByteArray(ccPositionTexture_uColor_vert, ccPositionTexture_uColor_frag);
        p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
        p->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
        break;
    case kCCShaderType_PositionTextureA8Color:
        ready = p->initWithVertexShaderByteArray(ccPositionTextureA8Color_vert, ccPositionTextureA8Color_frag);
        p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
        p->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
        p->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
        break;
    case kCCShaderType_Position_uColor:
        ready = p->initWithVertexShaderByteArray(ccPosition_uColor_vert, ccPosition_uColor_frag);
        p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
        break;
    case kCCShaderType_PositionLengthTexureColor:
        ready = p->initWithVertexShaderByteArray(ccPositionColorLengthTexture_vert, ccPositionColorLengthTexture_frag);
        p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
        // Spelled with a small c, unlike kCCAttributeNameTexCoord. GL attribute names are
        // case-sensitive, so the constant cannot stand in for this literal.
        p->addAttribute("a_texcoord", kCCVertexAttrib_TexCoords);
        p->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
        break;
    case kCCShaderType_PositionColorDither:
        ready = p->initWithVertexShaderByteArray(ccPositionColorDither_vert, ccPositionColorDither_frag);
        p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
        p->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
        break;
    default:
        CCLog("talvo2d: %s:%d, error shader type", "loadDefaultShader", __LINE__);
        return false;
    }
    if (!ready) {
        return false;
    }
    bool linked = p->link();
    if (linked) {
        // Uniform locations exist only once a program is linked, so this cannot move above the
        // link or run after a failed one.
        p->updateUniforms();
    }
    CHECK_GL_ERROR_DEBUG();
    return linked;
}

CCGLProgram* CCShaderCache::programForKey(const char* key)
{
    if (!key || !m_pPrograms) {
        return nullptr;
    }
    // The cast is unchecked. It holds because both places that store into the dictionary put in a
    // CCGLProgram.
    return static_cast<CCGLProgram*>(m_pPrograms->objectForKey(key));
}

// Ignores a null key or program. Unlike programForKey it does not test the dictionary, so init
// must have run first.
void CCShaderCache::addProgram(CCGLProgram* program, const char* key)
{
    if (!key || !program) {
        return;
    }
    m_pPrograms->setObject(program, key);
}

NS_CC_END
