/*
 * Compiles, links and feeds one OpenGL shader program. The calls have a fixed order: an init
 * method compiles and attaches the shaders, addAttribute binds attribute slots, link builds the
 * program, and updateUniforms looks up the built-in uniforms. After that, use makes the program
 * current and the setters send values to it. Each setter goes through a cache of the bytes last
 * sent to a location, so an unchanged value costs no GL call. The cache is only right as long as
 * uniforms are set through these setters.
 */
#include "shaders/CCGLProgram.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/HashTable.h"

#include "ccMacros.h"
#include "CCDirector.h"
#include "cocoa/CCString.h"
#include "kmath/kmath.h"
#include "platform/CCFileUtils.h"
#include "support/FrameBudget.h"

NS_CC_BEGIN

// A compile or a link is charged a fixed unit, one screen of the target,
// to the step between two looks of the budget that runs: a decrement, and
// a package that makes programs without end pays for each at the next ask
// for drawing, which looks. Never refused, and no look here: a program
// left half made would stay broken for whoever uses it next, and a wait
// for the driver here would stop a package at a line that only made a
// program.
static void chargeShaderWork() { static_cast<void>(drawingStepLeft(1)); }

// One cached uniform value: the bytes last sent to a location.
typedef struct _hashUniformEntry {
    // The hash key: one entry stands for one location.
    GLint location;
    // A malloc'd copy owned by the entry, of the size held in bytes; whoever drops the entry frees
    // this first.
    GLvoid* value;
    unsigned int bytes;
    UT_hash_handle hh;
} tHashUniformEntry;

static const char* kVertexPrecision = "precision highp float;\n";
// GLSL ES gives fragment shaders no default float precision, so this line has to stand before the
// built-in declarations, which already use float types.
static const char* kFragmentPrecision = "precision mediump float;\n";
// These are put in front of every shader, so a source uses the names without declaring them. A
// uniform that the linked program does not use gets location -1, and the setters then skip it.
static const char* kBuiltinDeclarations =
    "uniform mat4 CC_PMatrix;\n"
    "uniform mat4 CC_MVMatrix;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "uniform vec4 CC_Time;\n"
    "uniform vec4 CC_SinTime;\n"
    "uniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\n"
    "//CC INCLUDES END\n\n";

CCGLProgram::CCGLProgram()
    : m_uProgram(0)
    , m_uVertShader(0)
    , m_uFragShader(0)
    , m_pHashForUniforms(nullptr)
    , m_bUsesTime(false)
{
    memset(m_uUniforms, 0, sizeof(m_uUniforms));
}

CCGLProgram::~CCGLProgram()
{
    // link clears both names, so a program that went through it passes these checks.
    CCAssert(m_uVertShader == 0, "Vertex Shaders should have been already deleted");
    CCAssert(m_uFragShader == 0, "Fragment Shaders should have been already deleted");
    // A program destroyed between compiling and linking still owns its
    // shaders; they go with it.
    if (m_uVertShader) glDeleteShader(m_uVertShader);
    if (m_uFragShader) glDeleteShader(m_uFragShader);
    if (m_uProgram) {
        ccGLDeleteProgram(m_uProgram);
    }
    clearUniformCache();
}

// Compiles and attaches but does not link; the program can be used only after link. A null source
// leaves out that stage and is not an error by itself.
bool CCGLProgram::initWithVertexShaderByteArray(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray)
{
    m_uProgram = glCreateProgram();
    CHECK_GL_ERROR_DEBUG();

    m_uVertShader = m_uFragShader = 0;
    // A failure is only noted here, so the second shader is still compiled and one run logs the
    // errors of both.
    bool refused = false;

    if (vShaderByteArray) {
        if (!compileShader(&m_uVertShader, GL_VERTEX_SHADER, vShaderByteArray)) {
            CCLog("talvo2d: ERROR: Failed to compile vertex shader");
            refused = true;
        }
    }
    if (fShaderByteArray) {
        if (!compileShader(&m_uFragShader, GL_FRAGMENT_SHADER, fShaderByteArray)) {
            CCLog("talvo2d: ERROR: Failed to compile fragment shader");
            refused = true;
        }
    }

    if (refused) {
        // A broken shader must not take the host down: drop what was made
        // and let the caller do without this program.
        if (m_uVertShader) glDeleteShader(m_uVertShader);
        if (m_uFragShader) glDeleteShader(m_uFragShader);
        m_uVertShader = m_uFragShader = 0;
        ccGLDeleteProgram(m_uProgram);
        // With the name at 0 the destructor has nothing left to delete, and link refuses the
        // program.
        m_uProgram = 0;
        return false;
    }

    if (m_uVertShader) {
        glAttachShader(m_uProgram, m_uVertShader);
    }
    CHECK_GL_ERROR_DEBUG();
    if (m_uFragShader) {
        glAttachShader(m_uProgram, m_uFragShader);
    }
    // Values cached for an earlier program say nothing about the new one; keeping them could
    // suppress a first send that is needed.
    clearUniformCache();
    CHECK_GL_ERROR_DEBUG();
    return true;
}

bool CCGLProgram::initWithVertexShaderFilename(const char* vShaderFilename, const char* fShaderFilename)
{
    std::string sources[2];
    const char* names[2] = {vShaderFilename, fShaderFilename};
    for (int i = 0; i < 2; i++) {
        unsigned long size = 0;
        unsigned char* data = names[i] ? CCFileUtils::sharedFileUtils()->getFileData(names[i], "rb", &size) : nullptr;
        // Either file missing ends the call before any GL object exists, so there is nothing to
        // undo.
        if (!data) {
            CCLog("talvo2d: ERROR: cannot read shader source %s", names[i] ? names[i] : "(null)");
            return false;
        }
        // The length is passed along because the data is raw bytes; the string then supplies the
        // terminating zero that the compile step relies on.
        sources[i].assign(reinterpret_cast<const char*>(data), size);
        delete[] data;
    }
    return initWithVertexShaderByteArray(sources[0].c_str(), sources[1].c_str());
}


void CCGLProgram::addAttribute(const char* attributeName, GLuint index)
{
    // GL applies such a binding at the next link, so this belongs between init and link; on a
    // linked program it changes nothing until it is linked again.
    glBindAttribLocation(m_uProgram, index, attributeName);
}

// Needs a successful link, since GL assigns uniform locations there. Call it again after every
// relink, because the locations may change.
void CCGLProgram::updateUniforms()
{
    m_uUniforms[kCCUniformPMatrix] = glGetUniformLocation(m_uProgram, kCCUniformPMatrix_s);
    m_uUniforms[kCCUniformMVMatrix] = glGetUniformLocation(m_uProgram, kCCUniformMVMatrix_s);
    m_uUniforms[kCCUniformMVPMatrix] = glGetUniformLocation(m_uProgram, kCCUniformMVPMatrix_s);
    m_uUniforms[kCCUniformTime] = glGetUniformLocation(m_uProgram, kCCUniformTime_s);
    m_uUniforms[kCCUniformSinTime] = glGetUniformLocation(m_uProgram, kCCUniformSinTime_s);
    m_uUniforms[kCCUniformCosTime] = glGetUniformLocation(m_uProgram, kCCUniformCosTime_s);
    m_uUniforms[kCCUniformRandom01] = glGetUniformLocation(m_uProgram, kCCUniformRandom01_s);
    m_uUniforms[kCCUniformSampler] = glGetUniformLocation(m_uProgram, kCCUniformSampler_s);

    // Location -1 means the program does not use the uniform. One time uniform in use is enough to
    // have the time values worked out on each setUniformsForBuiltins.
    m_bUsesTime = (m_uUniforms[kCCUniformTime] != -1 ||
                   m_uUniforms[kCCUniformSinTime] != -1 ||
                   m_uUniforms[kCCUniformCosTime] != -1);

    // The glUniform calls act on the current program, so this one must be made current before the
    // sampler is set.
    use();
    // Ties the built-in sampler to texture unit 0.
    setUniformLocationWith1i(m_uUniforms[kCCUniformSampler], 0);
}

// Writes the new shader's name through the pointer even when compiling fails, so the caller has to
// delete it; initWithVertexShaderByteArray does so on its refused path.
bool CCGLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source)
{
    if (!source) {
        return false;
    }
    const GLchar* sources[] = {
        type == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision,
        kBuiltinDeclarations,
        source,
    };

    *shader = glCreateShader(type);
    // GL joins the three strings in order: precision, built-in declarations, source. The null
    // length array tells it that each one ends in a zero byte.
    glShaderSource(*shader, sizeof(sources) / sizeof(*sources), sources, nullptr);
    chargeShaderWork();
    glCompileShader(*shader);  // driver: counted by chargeShaderWork

    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        GLsizei length = 0;
        glGetShaderiv(*shader, GL_SHADER_SOURCE_LENGTH, &length);
        // GL's source length counts the terminating zero, so no extra byte is needed; a length of
        // 0 still gets one byte for the empty text.
        GLchar* src = (GLchar*)malloc(sizeof(GLchar) * (length > 0 ? length : 1));
        if (src) {
            src[0] = '\0';
            if (length > 0) glGetShaderSource(*shader, length, nullptr, src);
        }
        CCLog("talvo2d: ERROR: Failed to compile shader:\n%s", src ? src : "(no memory to read it back)");
        // The log methods read the member names, not the shader argument. This works because the
        // caller passes the address of the matching member, which already holds the new name.
        const char* log = type == GL_VERTEX_SHADER ? vertexShaderLog() : fragmentShaderLog();
        CCLog("talvo2d: %s", log ? log : "");
        free(src);
    }
    return status == GL_TRUE;
}

GLint CCGLProgram::getUniformLocationForName(const char* name)
{
    CCAssert(name != nullptr, "Invalid uniform name");
    CCAssert(m_uProgram != 0, "Invalid operation. Cannot get uniform location when program is not initialized");
    // Covers runs that carry on past the assertions. The answer -1 can be passed straight to the
    // setters, which ignore negative locations.
    if (!name || !m_uProgram) {
        return -1;
    }
    // Asks the driver each time, so code that sets a uniform every frame does better to keep the
    // location.
    return glGetUniformLocation(m_uProgram, name);
}

bool CCGLProgram::link()
{
    CCAssert(m_uProgram != 0, "Cannot link invalid program");
    if (m_uProgram == 0) {
        return false;
    }

    chargeShaderWork();
    glLinkProgram(m_uProgram);  // driver: counted by chargeShaderWork

    // Deleting an attached shader only marks it; GL keeps it until the program lets go of it. Both
    // are given up whether or not the link worked, so another attempt has to begin at init.
    if (m_uVertShader) {
        glDeleteShader(m_uVertShader);
    }
    if (m_uFragShader) {
        glDeleteShader(m_uFragShader);
    }
    m_uVertShader = m_uFragShader = 0;

    GLint status = GL_TRUE;
    glGetProgramiv(m_uProgram, GL_LINK_STATUS, &status);
    if (status == GL_FALSE) {
        CCLog("talvo2d: ERROR: Failed to link program: %i", m_uProgram);
        // The log has to be read while the program still exists, hence before the deletion below.
        const char* log = programLog();
        if (log) CCLog("talvo2d: %s", log);
        ccGLDeleteProgram(m_uProgram);
        // A failed link leaves the object without a program: the destructor skips it and
        // getUniformLocationForName answers -1.
        m_uProgram = 0;
    }
    return status == GL_TRUE;
}

void CCGLProgram::use()
{
    ccGLUseProgram(m_uProgram);
}

const char* CCGLProgram::logForOpenGLObject(GLuint object, bool isProgram)
{
    GLint logLength = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &logLength);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &logLength);
    // The length GL reports includes the terminating zero, so anything below 1 means there is no
    // log, and the answer is null.
    if (logLength < 1) {
        return nullptr;
    }
    char* logBytes = (char*)malloc(logLength);
    if (!logBytes) return nullptr;
    logBytes[0] = '\0';
    GLsizei written = 0;
    if (isProgram) glGetProgramInfoLog(object, logLength, &written, logBytes);
    else glGetShaderInfoLog(object, logLength, &written, logBytes);
    // The string takes its own copy, so the malloc'd buffer can go at once. The returned text
    // belongs to an autoreleased string and has to be used or copied before the pool drains.
    CCString* log = CCString::create(logBytes);
    free(logBytes);
    return log->getCString();
}

const char* CCGLProgram::vertexShaderLog()
{
    return logForOpenGLObject(m_uVertShader, false);
}

const char* CCGLProgram::fragmentShaderLog()
{
    return logForOpenGLObject(m_uFragShader, false);
}

const char* CCGLProgram::programLog()
{
    return logForOpenGLObject(m_uProgram, true);
}

// Answers whether the caller must send the value, and records it as sent. A caller that gets true
// has to make the GL call, with this program current, or the cache no longer matches the driver.
bool CCGLProgram::updateUniformLocation(GLint location, const GLvoid* data, unsigned int bytes)
{
    // Covers uniforms the program does not have; they are neither cached nor sent.
    if (location < 0) {
        return false;
    }
    tHashUniformEntry* element = nullptr;
    HASH_FIND_INT(m_pHashForUniforms, &location, element);
    // The copy is what spares sending an unchanged value again: without
    // memory for it the value is sent and not kept.
    if (!element) {
        element = (tHashUniformEntry*)malloc(sizeof(*element));
        void* value = malloc(bytes);
        // Either allocation may have failed. Freeing a null pointer does nothing, so both can be
        // freed without asking which one it was.
        if (!element || !value) {
            free(element);
            free(value);
            return true;
        }
        element->location = location;
        element->value = value;
        element->bytes = bytes;
        memcpy(element->value, data, bytes);
        HASH_ADD_INT(m_pHashForUniforms, location, element);
        return true;
    }
    if (element->bytes != bytes) {
        // A different size (a longer array sent to the same location) must
        // not be compared or copied over the smaller stored copy.
        void* value = malloc(bytes);
        if (!value) {
            // The old entry has to go as well: this value is sent without being kept, and a stale
            // copy could later match and hold back a send that is needed.
            HASH_DEL(m_pHashForUniforms, element);
            free(element->value);
            free(element);
            return true;
        }
        free(element->value);
        element->value = value;
        element->bytes = bytes;
        memcpy(element->value, data, bytes);
        return true;
    }
    // The comparison is bytewise. Setting an int uniform to 0 twice stores 4 bytes and answers
    // true the first time, then finds them equal and answers false. Floats 0.0 and -0.0 differ in
    // bytes, so the value is merely sent again.
    if (memcmp(element->value, data, bytes) == 0) {
        return false;
    }
    memcpy(element->value, data, bytes);
    return true;
}

void CCGLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    if (updateUniformLocation(location, &i1, sizeof(i1))) glUniform1i(location, i1);
}

void CCGLProgram::setUniformLocationWith2i(GLint location, GLint i1, GLint i2)
{
    // The parts are packed into one array so that the cache compares and stores them as a single
    // block; the other multi-part setters do the same.
    GLint ints[2] = {i1, i2};
    if (updateUniformLocation(location, ints, sizeof(ints))) glUniform2i(location, i1, i2);
}

void CCGLProgram::setUniformLocationWith3i(GLint location, GLint i1, GLint i2, GLint i3)
{
    GLint ints[3] = {i1, i2, i3};
    if (updateUniformLocation(location, ints, sizeof(ints))) glUniform3i(location, i1, i2, i3);
}

void CCGLProgram::setUniformLocationWith4i(GLint location, GLint i1, GLint i2, GLint i3, GLint i4)
{
    GLint ints[4] = {i1, i2, i3, i4};
    if (updateUniformLocation(location, ints, sizeof(ints))) glUniform4i(location, i1, i2, i3, i4);
}

void CCGLProgram::setUniformLocationWith2iv(GLint location, GLint* ints, unsigned int numberOfArrays)
{
    // The size covers the whole array: two vectors of two ints take 4 * 2 * 2 = 16 bytes. If a
    // later call sends three vectors, 24 bytes, the cache replaces its copy instead of comparing.
    if (updateUniformLocation(location, ints, sizeof(int) * 2 * numberOfArrays))
        glUniform2iv(location, (GLsizei)numberOfArrays, ints);
}

void CCGLProgram::setUniformLocationWith3iv(GLint location, GLint* ints, unsigned int numberOfArrays)
{
    // numberOfArrays counts vectors, not ints, so the pointer must lead to three ints for each.
    if (updateUniformLocation(location, ints, sizeof(int) * 3 * numberOfArrays))
        glUniform3iv(location, (GLsizei)numberOfArrays, ints);
}

void CCGLProgram::setUniformLocationWith4iv(GLint location, GLint* ints, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, ints, sizeof(int) * 4 * numberOfArrays))
        glUniform4iv(location, (GLsizei)numberOfArrays, ints);
}

void CCGLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (updateUniformLocation(location, &f1, sizeof(f1))) glUniform1f(location, f1);
}

void CCGLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2)
{
    GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) glUniform2f(location, f1, f2);
}

void CCGLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3)
{
    GLfloat floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats))) glUniform3f(location, f1, f2, f3);
}

void CCGLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) glUniform4f(location, f1, f2, f3, f4);
}

void CCGLProgram::setUniformLocationWith2fv(GLint location, GLfloat* floats, unsigned int numberOfArrays)
{
    // As with the int arrays, the count is in vectors and the whole array is one cache entry under
    // its first location; changing one vector sends all of them again.
    if (updateUniformLocation(location, floats, sizeof(float) * 2 * numberOfArrays))
        glUniform2fv(location, (GLsizei)numberOfArrays, floats);
}

void CCGLProgram::setUniformLocationWith3fv(GLint location, GLfloat* floats, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, floats, sizeof(float) * 3 * numberOfArrays))
        glUniform3fv(location, (GLsizei)numberOfArrays, floats);
}

void CCGLProgram::setUniformLocationWith4fv(GLint location, GLfloat* floats, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, floats, sizeof(float) * 4 * numberOfArrays))
        glUniform4fv(location, (GLsizei)numberOfArrays, floats);
}

void CCGLProgram::setUniformLocationWithMatrix4fv(GLint location, GLfloat* matrixArray, unsigned int numberOfMatrices)
{
    // One matrix is 16 floats, 64 bytes. GL_FALSE means the matrices are already in column order,
    // and OpenGL ES 2 accepts no other value here.
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 16 * numberOfMatrices))
        glUniformMatrix4fv(location, (GLsizei)numberOfMatrices, GL_FALSE, matrixArray);
}

// Meant to run with this program current, after the matrix stacks are set for the draw. Built-ins
// the program lacks have location -1 and fall out in the setters.
void CCGLProgram::setUniformsForBuiltins()
{
    kmMat4 matrixP;
    kmMat4 matrixMV;
    kmMat4 matrixMVP;
    kmGLGetMatrix(KM_GL_PROJECTION, &matrixP);
    kmGLGetMatrix(KM_GL_MODELVIEW, &matrixMV);
    // Projection times modelview, in this order, so a vertex goes through the modelview matrix
    // first.
    kmMat4Multiply(&matrixMVP, &matrixP, &matrixMV);

    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformPMatrix], matrixP.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVMatrix], matrixMV.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVPMatrix], matrixMVP.mat, 1);

    if (m_bUsesTime) {
        CCDirector* director = CCDirector::sharedDirector();
        // Time is counted in frames, not read from a clock: 600 frames at an interval of 1/60 give
        // about 10 seconds, and CC_Time becomes about (1, 10, 20, 40). The product is formed in
        // double and narrowed at the end.
        float time = (float)((double)director->getTotalFrames() * director->getAnimationInterval());
        setUniformLocationWith4f(m_uUniforms[kCCUniformTime], (float)(time / 10.0), time, time * 2, time * 4);
        setUniformLocationWith4f(m_uUniforms[kCCUniformSinTime], (float)(time / 8.0), (float)(time / 4.0), (float)(time / 2.0), sinf(time));
        setUniformLocationWith4f(m_uUniforms[kCCUniformCosTime], (float)(time / 8.0), (float)(time / 4.0), (float)(time / 2.0), cosf(time));
    }

    // New numbers on every call would defeat the cache and cost a GL call each time, so they are
    // drawn only for programs that use them.
    if (m_uUniforms[kCCUniformRandom01] != -1) {
        float r1 = (float)(rand() / 2147483648.0f);
        float r2 = (float)(rand() / 2147483648.0f);
        float r3 = (float)(rand() / 2147483648.0f);
        float r4 = (float)(rand() / 2147483648.0f);
        setUniformLocationWith4f(m_uUniforms[kCCUniformRandom01], r1, r2, r3, r4);
    }
}

// Brings the object back to its state before init. Init, attribute binding, link and
// updateUniforms all have to follow before it can draw again.
void CCGLProgram::reset()
{
    m_uVertShader = m_uFragShader = 0;
    // Zero can be a real location, unlike -1, so these entries mean nothing until updateUniforms
    // fills them.
    memset(m_uUniforms, 0, sizeof(m_uUniforms));
    // The old names belong to a lost context: nothing to delete.
    m_uProgram = 0;
    // A new context starts with default uniform values, so the remembered bytes would wrongly hold
    // back the first sends.
    clearUniformCache();
}

void CCGLProgram::clearUniformCache()
{
    tHashUniformEntry* entry = nullptr;
    tHashUniformEntry* tmp = nullptr;
    // The iteration keeps the next entry in tmp, which is what allows the current one to be
    // unlinked and freed inside the loop.
    HASH_ITER(hh, m_pHashForUniforms, entry, tmp) {
        HASH_DEL(m_pHashForUniforms, entry);
        free(entry->value);
        free(entry);
    }
    m_pHashForUniforms = nullptr;
}

const char* CCGLProgram::description()
{
    // The text belongs to an autoreleased string, so it is meant for immediate use such as
    // logging.
    return CCString::createWithFormat("<CCGLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                                      (size_t)this, m_uProgram, m_uVertShader, m_uFragShader)->getCString();
}

NS_CC_END
