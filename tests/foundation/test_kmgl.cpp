/*
 * Drives the matrix stacks behind the kmGL calls: projection, model-view and texture, with one of
 * them current. The state is global, so the fixture frees it around each test. kmGLMatrixMode,
 * kmGLLoadIdentity and kmGLGetMatrix can start the module, while the transforms and the pop are
 * refused until it is started. A transform multiplies the current top from the right; a push
 * copies the top, and a pop brings the earlier one back. One test works on a separate
 * km_mat4_stack to watch its storage grow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "FlavourLogCapture.h"
#include "kmath/GL/kmMat4Stack.h"
#include "kmath/kmath.h"

namespace {

// Every test starts from the unstarted module, as in a fresh process.
class MatrixStacks : public ::testing::Test {
protected:
    void SetUp() override { kmGLFreeAll(); }
    void TearDown() override { kmGLFreeAll(); }

    // Reading isn't neutral: on an unstarted module this call creates the stacks.
    static kmMat4 top(kmGLEnum mode) {
        kmMat4 m;
        kmGLGetMatrix(mode, &m);
        return m;
    }
    static kmVec3 apply(const kmMat4& m, float x, float y, float z) {
        kmVec3 in = {x, y, z}, out;
        kmVec3TransformCoord(&out, &in, &m);
        return out;
    }
};

bool isIdentity(const kmMat4& m) { return kmMat4IsIdentity(&m); }

// A byte comparison is stricter than kmMat4AreEqual and tells -0 from 0, so it suits matrices that
// were copied or computed by the same steps.
bool sameMatrix(const kmMat4& a, const kmMat4& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

kmMat4 translation(float x, float y, float z) {
    kmMat4 m;
    // The builder returns its output pointer, and the matrix is copied out before the local m goes
    // away.
    return *kmMat4Translation(&m, x, y, z);
}

}  // namespace

TEST_F(MatrixStacks, FirstGetInitialisesWithIdentitiesAndModelViewCurrent) {
    EXPECT_TRUE(isIdentity(top(KM_GL_PROJECTION)));
    // The model-view stack is current: a translation lands there.
    kmGLTranslatef(1, 2, 3);
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), translation(1, 2, 3)));
    EXPECT_TRUE(isIdentity(top(KM_GL_PROJECTION)));
    EXPECT_TRUE(isIdentity(top(KM_GL_TEXTURE)));
}

TEST_F(MatrixStacks, PushTranslatePopRestoresExactly) {
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLRotatef(33, 1, 2, 3);
    const kmMat4 before = top(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    // A push must duplicate the top, so that later transforms build on the current one and leave
    // the saved matrix alone.
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), before));  // the new top equals the old
    kmGLTranslatef(10, 0, 0);
    EXPECT_FALSE(sameMatrix(top(KM_GL_MODELVIEW), before));
    kmGLPopMatrix();
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), before));
}

TEST_F(MatrixStacks, GrowthKeepsEveryMatrix) {
    km_mat4_stack stack;
    km_mat4_stack_initialize(&stack);
    EXPECT_EQ(stack.capacity, 30);
    EXPECT_EQ(stack.item_count, 0);
    EXPECT_EQ(stack.top, nullptr);
    for (int i = 0; i < 30; ++i) {
        const kmMat4 m = translation((float)i, 0, 0);
        km_mat4_stack_push(&stack, &m);
    }
    // Growth comes as soon as the count reaches the capacity, not at the next push, and adds 50. A
    // free slot therefore remains after a push.
    EXPECT_EQ(stack.capacity, 80);  // grew when the thirtieth was pushed
    EXPECT_EQ(stack.item_count, 30);
    // Growing may move the storage, so top must point into the new block; a stale pointer would
    // not reliably read 29.
    EXPECT_EQ(stack.top->mat[12], 29.0f);
    for (int i = 30; i < 80; ++i) {
        const kmMat4 m = translation((float)i, 0, 0);
        km_mat4_stack_push(&stack, &m);
    }
    EXPECT_EQ(stack.capacity, 130);
    for (int i = 79; i >= 0; --i) {
        ASSERT_EQ(stack.top->mat[12], (float)i);
        km_mat4_stack_pop(&stack);
    }
    EXPECT_EQ(stack.item_count, 0);
    EXPECT_EQ(stack.top, nullptr);
    EXPECT_EQ(stack.capacity, 130);  // never shrinks
    {
        // Popping an empty stack logs a line and leaves the count at 0 instead of going negative.
        LogCapture log;
        km_mat4_stack_pop(&stack);
        EXPECT_TRUE(log.contains("Cannot pop an empty stack"));
        EXPECT_EQ(stack.item_count, 0);
    }
    km_mat4_stack_release(&stack);
    EXPECT_EQ(stack.capacity, 0);
    EXPECT_EQ(stack.top, nullptr);
}

TEST_F(MatrixStacks, HundredPushesAndPopsReturnToTheIdentity) {
    kmGLMatrixMode(KM_GL_PROJECTION);
    for (int i = 0; i < 100; ++i) {
        kmGLPushMatrix();
        kmGLTranslatef(1, 0, 0);
    }
    // The count passes 30 and 80 on the way, so the global stacks grow twice. Adding 1 a hundred
    // times is exact in float.
    EXPECT_EQ(top(KM_GL_PROJECTION).mat[12], 100.0f);
    for (int i = 0; i < 100; ++i) kmGLPopMatrix();
    EXPECT_TRUE(isIdentity(top(KM_GL_PROJECTION)));
}

TEST_F(MatrixStacks, TheBottomMatrixIsNeverPopped) {
    LogCapture plugin(true);  // refused with a log line in both flavours, never stopping
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLTranslatef(4, 5, 6);
    kmGLPopMatrix();
    EXPECT_TRUE(plugin.contains("bottom matrix"));
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), translation(4, 5, 6)));
    // The stack still works afterwards.
    kmGLPushMatrix();
    kmGLTranslatef(1, 0, 0);
    kmGLPopMatrix();
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), translation(4, 5, 6)));
}

TEST_F(MatrixStacks, UseBeforeInitialisationIsRefused) {
    for (bool pluginFlavour : {true, false}) {
        // The previous round's last read started the module, so it has to be freed again before
        // the refusals can be tested.
        kmGLFreeAll();
        LogCapture log(pluginFlavour);
        kmGLPopMatrix();
        EXPECT_TRUE(log.contains("Cannot Pop empty matrix stack"));
        kmGLTranslatef(1, 0, 0);
        kmGLRotatef(10, 0, 0, 1);
        kmGLScalef(2, 2, 2);
        // One line for each of the four calls: the pop, the translation, the rotation and the
        // scale.
        EXPECT_EQ(log.lines.size(), 4u);
        // Nothing was started by them.
        EXPECT_TRUE(isIdentity(top(KM_GL_MODELVIEW)));
    }
}

TEST_F(MatrixStacks, InvalidModeIsRefusedInBothFlavours) {
    for (bool pluginFlavour : {true, false}) {
        kmGLFreeAll();
        LogCapture log(pluginFlavour);
        kmGLMatrixMode(KM_GL_TEXTURE);
        kmGLMatrixMode(0x1234);
        EXPECT_TRUE(log.contains("Invalid matrix mode specified"));
        // The texture stack stays current.
        kmGLTranslatef(1, 0, 0);
        // The move by 1 shows which stack is current: a refused mode must not fall back to
        // model-view.
        EXPECT_EQ(top(KM_GL_TEXTURE).mat[12], 1.0f);
        EXPECT_TRUE(isIdentity(top(KM_GL_MODELVIEW)));
    }
}

TEST_F(MatrixStacks, OrderOfOperations) {
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    kmGLTranslatef(1, 0, 0);
    kmGLScalef(2, 2, 2);
    kmVec3 p = apply(top(KM_GL_MODELVIEW), 1, 0, 0);
    // The point goes 1 * 2 + 1 = 3. With the calls swapped below, it goes (1 + 1) * 2 = 4: the
    // call made last acts on the point first.
    EXPECT_EQ(p.x, 3.0f);  // the scale acts first

    kmGLLoadIdentity();
    kmGLScalef(2, 2, 2);
    kmGLTranslatef(1, 0, 0);
    p = apply(top(KM_GL_MODELVIEW), 1, 0, 0);
    EXPECT_EQ(p.x, 4.0f);

    kmGLLoadIdentity();
    kmGLRotatef(90, 0, 0, 5);  // the axis is normalised
    p = apply(top(KM_GL_MODELVIEW), 1, 0, 0);
    EXPECT_NEAR(p.x, 0, 1e-4);  // within the 0.017453 degree factor
    EXPECT_NEAR(p.y, 1, 1e-6);
    EXPECT_NEAR(p.z, 0, 1e-6);
}

TEST_F(MatrixStacks, LoadAndMultiply) {
    const kmMat4 t = translation(1, 2, 3);
    kmMat4 s;
    kmMat4Scaling(&s, 2, 3, 4);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadMatrix(&t);
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), t));
    kmGLMultMatrix(&s);
    kmMat4 want;
    // The new matrix is the right operand. The product with s on the left would also scale the
    // translation.
    kmMat4Multiply(&want, &t, &s);
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), want));
}

TEST_F(MatrixStacks, GetMatrixReadsTheNamedStack) {
    kmGLMatrixMode(KM_GL_TEXTURE);
    kmGLTranslatef(7, 0, 0);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    EXPECT_EQ(top(KM_GL_TEXTURE).mat[12], 7.0f);
    kmMat4 untouched;
    // An unknown mode names no stack, so the output must keep this byte pattern.
    std::memset(&untouched, 0x33, sizeof(untouched));
    const kmMat4 copy = untouched;
    kmGLGetMatrix(0, &untouched);
    EXPECT_TRUE(sameMatrix(untouched, copy));
}

TEST_F(MatrixStacks, FreeAllAndRestart) {
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLTranslatef(3, 0, 0);
    kmGLFreeAll();
    kmGLFreeAll();  // harmless twice
    kmGLLoadIdentity();  // initialises again
    kmGLTranslatef(5, 0, 0);
    // The restart forgets both the old projection matrix and the old mode: the 5 lands on
    // model-view although projection was current before the release.
    EXPECT_EQ(top(KM_GL_MODELVIEW).mat[12], 5.0f);  // model-view is current
    EXPECT_TRUE(isIdentity(top(KM_GL_PROJECTION)));
}
