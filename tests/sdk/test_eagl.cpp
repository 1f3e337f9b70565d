/*
 * Runs the EAGL layer against a real headless GL driver and skips the fixture's tests where there
 * is none. The suite shares one context, while each test gets its own layer, frame buffer and
 * render buffer, whose storage comes from the layer. Tests draw, present, and inspect the result
 * through the present hook or GL queries. The current context, the present hook and GL state carry
 * over from one test to the next, so teardown clears the hook and makes the shared context current
 * again before deleting buffers.
 */
#include "EAGL/EAGLContext.h"
#include "EAGL/GLFrameFence.h"
#include "EAGL/SDKEGLDisplay.h"
#include "ImageIO/SDKPNGWriter.h"
#include "QuartzCore/CAEAGLLayer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

namespace {
// One context for the suite (making one is slow on a software driver), a
// 320 × 568-point layer at scale 2 and the engine's kind of frame buffer:
// colour render buffer with storage from the drawable.
class EAGLFixture : public ::testing::Test {
protected:
    // With no GL the context stays null and the reason is kept in s_why, from which SetUp words
    // its skip message.
    static void SetUpTestSuite() {
        if (!sdk::glAvailable(&s_why)) return;
        s_context = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    }
    // The context is made not current before its last reference is given up.
    static void TearDownTestSuite() {
        EAGLContext::setCurrentContext(nullptr);
        if (s_context) s_context->release();
        s_context = nullptr;
    }
    // Leaves a complete frame buffer bound for the test. The order matters: the layer needs its
    // bounds and scale before storage is taken from it, and the storage call works on the render
    // buffer bound at that time. 320 × 568 points at scale 2 give 640 × 1136 pixels.
    void SetUp() override {
        if (!sdk::glAvailable()) GTEST_SKIP() << "no headless GL: " << s_why;
        context = s_context;
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(EAGLContext::setCurrentContext(context));
        layer = new CAEAGLLayer();
        layer->setBounds(CGRectMake(0, 0, 320, 568));
        layer->setContentsScale(2);
        glGenFramebuffers(1, &fb);
        glGenRenderbuffers(1, &rb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    }
    // Runs after a skipped SetUp as well, hence the null checks. The hook goes first because it
    // may refer to locals of the finished test. The shared context is made current since a test
    // may have left another one, or none, and GL deletes names in the current context.
    void TearDown() override {
        sdk::setPresentHook(nullptr);
        if (context) {
            EAGLContext::setCurrentContext(context);
            glDeleteFramebuffers(1, &fb);
            glDeleteRenderbuffers(1, &rb);
        }
        if (layer) layer->release();
    }
    static EAGLContext* s_context;
    static std::string s_why;
    EAGLContext* context = nullptr;
    CAEAGLLayer* layer = nullptr;
    GLuint fb = 0, rb = 0;
};
EAGLContext* EAGLFixture::s_context = nullptr;
std::string EAGLFixture::s_why;
}  // namespace

TEST_F(EAGLFixture, ClearedFrameReadsBackThroughThePresentHook) {
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    // The hook runs inside presentRenderbuffer, so the locals it fills by reference can be checked
    // as soon as that call returns.
    sdk::setPresentHook([&](const sdk::PresentedFrame& f) {
        w = f.width();
        h = f.height();
        pixels = f.readPixels();
    });
    unsigned long long before = sdk::presentedFrameCount();
    ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(sdk::presentedFrameCount(), before + 1);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 1136);
    ASSERT_EQ(pixels.size(), 640u * 1136u * 4u);
    // Samples the first pixel, the first pixel of row 568 (363520 / 640) and the last one. Each
    // index is multiplied by 4 because a pixel is four bytes: red, green, blue, alpha.
    for (size_t i : {size_t(0), size_t(640 * 1136 / 2), size_t(640 * 1136 - 1)}) {
        EXPECT_EQ(pixels[i * 4 + 0], 255);
        EXPECT_EQ(pixels[i * 4 + 1], 0);
        EXPECT_EQ(pixels[i * 4 + 2], 0);
        EXPECT_EQ(pixels[i * 4 + 3], 255);
    }
    // Reading leaves the engine's frame buffer bound.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), fb);
}

TEST_F(EAGLFixture, FrameRowsComeTopFirstAndPNGRoundTrips) {
    // Top half green, bottom half blue, in GL's bottom-up rows.
    glEnable(GL_SCISSOR_TEST);
    // The scissor box limits glClear, so each clear paints one half. GL counts rows from the
    // bottom: rows 0 to 567 become blue and rows 568 to 1135 green.
    glScissor(0, 0, 640, 568);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 568, 640, 568);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The context is shared by the suite, so a scissor test left on would also cut the clears of
    // later tests.
    glDisable(GL_SCISSOR_TEST);
    std::string path = std::string(getenv("TALVO_TEST_TMP") ? getenv("TALVO_TEST_TMP") : "/tmp") + "/eagl-frame.png";
    bool written = false;
    sdk::setPresentHook([&](const sdk::PresentedFrame& f) { written = f.writePNG(path); });
    ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    ASSERT_TRUE(written);
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(sdk::readRGBAPNG(path, &w, &h, &px));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 1136);
    // Byte 1 is the green of the first pixel. The last pixel starts four bytes before the end, and
    // its blue is two bytes further on. Rows left in GL's order would swap the two colours.
    EXPECT_EQ(px[1], 255);  // first row: green
    EXPECT_EQ(px[px.size() - 4 + 2], 255);  // last row: blue
}

TEST_F(EAGLFixture, RGB565DrawableGetsA565Buffer) {
    NSDictionary props;
    props[kEAGLDrawablePropertyColorFormat] = NSValue(kEAGLColorFormatRGB565);
    props[kEAGLDrawablePropertyRetainedBacking] = NSValue::numberWithBool(true);
    layer->setDrawableProperties(props);
    layer->setBounds(CGRectMake(0, 0, 10, 20));
    layer->setContentsScale(1);
    sdk::DrawableDescription d = layer->drawableDescription();
    EXPECT_EQ(d.colorFormat, kEAGLColorFormatRGB565);
    EXPECT_TRUE(d.retainedBacking);
    // SetUp already gave this render buffer storage at the old size and format. Asking again
    // replaces it, and the sizes are read back from GL: 10 × 20 points at scale 1.
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer));
    GLint fmt = 0, w = 0, h = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &fmt);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
    EXPECT_EQ(fmt, GL_RGB565);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);
}

TEST_F(EAGLFixture, ContextsOfOneSharegroupShareTextures) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    // A generated name becomes a texture only when it is first bound; without this glIsTexture
    // would be false even in the context that made it.
    glBindTexture(GL_TEXTURE_2D, tex);
    uint8_t px[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // Finishes the upload before another context looks at the texture.
    glFinish();
    EAGLContext* other = (new EAGLContext())->initWithAPISharegroup(kEAGLRenderingAPIOpenGLES2, context->sharegroup());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->sharegroup(), context->sharegroup());
    ASSERT_TRUE(EAGLContext::setCurrentContext(other));
    EXPECT_EQ(EAGLContext::currentContext(), other);
    EXPECT_TRUE(glIsTexture(tex));
    // Made without a sharegroup, this context gets one of its own, so the same name means nothing
    // in it.
    EAGLContext* loner = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    ASSERT_TRUE(EAGLContext::setCurrentContext(loner));
    EXPECT_FALSE(glIsTexture(tex));
    // The texture can be deleted only from a context in its own group, and this also leaves
    // neither of the two contexts current when they are released.
    ASSERT_TRUE(EAGLContext::setCurrentContext(context));
    glDeleteTextures(1, &tex);
    other->release();
    loner->release();
}

TEST_F(EAGLFixture, PresentWithoutCurrentContextFails) {
    EAGLContext* other = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    // The fixture's context is current here, not this one, so both calls must refuse instead of
    // acting on another context's render buffer.
    EXPECT_FALSE(other->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_FALSE(other->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer));
    other->release();
}

// Needs no fixture, since the refusal is expected whether or not GL is available. A refused init
// returns null.
TEST(EAGL, FixedFunctionAPIIsRefused) {
    EXPECT_EQ((new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES1), nullptr);
}

TEST_F(EAGLFixture, SharingSurvivesTheFirstMemberGoing) {
    EAGLContext* first = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    EAGLSharegroup* group = first->sharegroup();
    // This reference keeps the group alive once its first context is gone; without it the pointer
    // could dangle by the time the second context is made.
    group->retain();
    ASSERT_TRUE(EAGLContext::setCurrentContext(first));
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glFinish();
    EAGLContext::setCurrentContext(nullptr);
    first->release();
    EAGLContext* second = (new EAGLContext())->initWithAPISharegroup(kEAGLRenderingAPIOpenGLES2, group);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(second));
    // No context of the group existed between the two, so the texture can only have survived
    // through the group itself.
    EXPECT_TRUE(glIsTexture(tex));
    EAGLContext::setCurrentContext(nullptr);
    second->release();
    group->release();
}

// A frame's end waits for the frame before it: what that frame queued
// (up to a fence of the test's own after its drawing) is drawn once the
// next frame ends, however much it was; the driver is left one frame.
TEST_F(EAGLFixture, AFramesEndWaitsForTheFrameBefore) {
    // These are extension functions, looked up at run time; if one is missing, the test is
    // skipped.
    auto create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    auto destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    auto status = reinterpret_cast<PFNEGLGETSYNCATTRIBKHRPROC>(eglGetProcAddress("eglGetSyncAttribKHR"));
    if (!create || !destroy || !status) GTEST_SKIP() << "the display makes no fences";
    const EGLDisplay display = sdk::eglDisplayInfo().display;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // A frame of a few hundred full-screen clears, then the test's fence.
        for (int i = 0; i < 300; ++i) {
            glClearColor(float(i % 2), 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // Fences signal in command order, so this one signals only once the clears queued before
        // it are done. It has to come before glFrameEnds to belong to this frame.
        EGLSyncKHR drawn = create(display, EGL_SYNC_FENCE_KHR, nullptr);
        ASSERT_NE(drawn, EGL_NO_SYNC_KHR);
        sdk::glFrameEnds();
        // The next frame: one clear.
        glClear(GL_COLOR_BUFFER_BIT);
        // This second end is the one that must wait for the frame with the 300 clears. The status
        // is read straight after it, with no other wait in between that could hide a missing one.
        sdk::glFrameEnds();
        // Starting from unsignaled means that a query which writes nothing cannot pass for a
        // finished frame.
        EGLint state = EGL_UNSIGNALED_KHR;
        EXPECT_TRUE(status(display, drawn, EGL_SYNC_STATUS_KHR, &state));
        EXPECT_EQ(state, EGL_SIGNALED_KHR) << "the frame before is still being drawn";
        destroy(display, drawn);
    }
}
