/*
 * Keeps three file-wide matrix stacks and a pointer to the one that push, pop, load and multiply
 * act on. Most entry points create the stacks on first use through lazyInitialize; translate,
 * rotate, scale and pop do not, and only log if the stacks are missing. Multiplying calls put the
 * new matrix on the right of the top, so the latest transform reaches a vertex first. Saving and
 * restoring copy the whole state out and back.
 */
#include "kmath/GL/kmGL.h"

#include "kmath/GL/kmMat4Stack.h"
#include "platform/CCCommon.h"

namespace {

km_mat4_stack modelview_matrix_stack;
km_mat4_stack projection_matrix_stack;
km_mat4_stack texture_matrix_stack;

km_mat4_stack* current_stack = nullptr;
bool initialized = false;

// Does its work once, then again only after kmGLFreeAll has cleared the flag. Storage has to be
// made before the pushes, because a push onto a stack without storage does nothing.
void lazyInitialize() {
    if (initialized) return;

    km_mat4_stack_initialize(&modelview_matrix_stack);
    km_mat4_stack_initialize(&projection_matrix_stack);
    km_mat4_stack_initialize(&texture_matrix_stack);

    current_stack = &modelview_matrix_stack;
    initialized = true;

    // Each stack starts with one identity, its bottom matrix, which stays.
    kmMat4 identity;
    kmMat4Identity(&identity);
    km_mat4_stack_push(&modelview_matrix_stack, &identity);
    km_mat4_stack_push(&projection_matrix_stack, &identity);
    km_mat4_stack_push(&texture_matrix_stack, &identity);
}

// The top the operations act on, or null (with a log line) when there is
// none: before the first initialising call, or after kmGLFreeAll.
kmMat4* currentTop(const char* operation) {
    if (current_stack == nullptr || current_stack->top == nullptr) {
        talvo2d::CCLog("%s: the matrix stacks are not initialised", operation);
        return nullptr;
    }
    return current_stack->top;
}

km_mat4_stack* stackForMode(kmGLEnum mode) {
    switch (mode) {
        case KM_GL_MODELVIEW: return &modelview_matrix_stack;
        case KM_GL_PROJECTION: return &projection_matrix_stack;
        case KM_GL_TEXTURE: return &texture_matrix_stack;
        default: return nullptr;
    }
}

}  // namespace

// Clearing both the flag and the pointer lets the next lazyInitialize start afresh and makes
// currentTop refuse until then. A second call returns at once.
void kmGLFreeAll(void) {
    if (!initialized) return;
    km_mat4_stack_release(&modelview_matrix_stack);
    km_mat4_stack_release(&projection_matrix_stack);
    km_mat4_stack_release(&texture_matrix_stack);
    initialized = false;
    current_stack = nullptr;
}

// Duplicates the top, so later changes touch only the duplicate and a pop brings the earlier
// matrix back.
void kmGLPushMatrix(void) {
    lazyInitialize();
    kmMat4* top = currentTop("kmGLPushMatrix");
    if (top == nullptr) return;
    // Copy first: the push may move the storage the top lives in.
    const kmMat4 copy = *top;
    km_mat4_stack_push(current_stack, &copy);
}

void kmGLPopMatrix(void) {
    if (!initialized || current_stack == nullptr) {
        talvo2d::CCLog("Cannot Pop empty matrix stack");
        return;
    }
    if (current_stack->item_count == 0) {
        talvo2d::CCLog("Cannot pop an empty stack");
        return;
    }
    // The bottom matrix stays: everything that reads a top relies on it.
    if (current_stack->item_count == 1) {
        talvo2d::CCLog("kmGLPopMatrix: the bottom matrix of a stack is not popped");
        return;
    }
    km_mat4_stack_pop(current_stack);
}

// An unknown mode leaves the current stack as it was.
void kmGLMatrixMode(kmGLEnum mode) {
    lazyInitialize();
    km_mat4_stack* stack = stackForMode(mode);
    if (stack == nullptr) {
        talvo2d::CCLog("Invalid matrix mode specified");
        return;
    }
    current_stack = stack;
}

void kmGLLoadIdentity(void) {
    lazyInitialize();
    kmMat4* top = currentTop("kmGLLoadIdentity");
    if (top == nullptr) return;
    kmMat4Identity(top);
}

void kmGLLoadMatrix(const kmMat4* pIn) {
    lazyInitialize();
    kmMat4* top = currentTop("kmGLLoadMatrix");
    if (top == nullptr || pIn == nullptr) return;
    if (pIn == top) {
        // Loading the top onto itself changes nothing; the library would
        // report it as a self-assignment.
        talvo2d::CCLog("You have tried to self-assign!!");
        return;
    }
    kmMat4Assign(top, pIn);
}

void kmGLMultMatrix(const kmMat4* pIn) {
    lazyInitialize();
    kmMat4* top = currentTop("kmGLMultMatrix");
    if (top == nullptr || pIn == nullptr) return;
    // The top is both input and output here, which works because kmMat4Multiply builds its result
    // in a local array.
    kmMat4Multiply(top, top, pIn);
}

void kmGLTranslatef(float x, float y, float z) {
    kmMat4* top = currentTop("kmGLTranslatef");
    if (top == nullptr) return;
    kmMat4 translation;
    kmMat4Multiply(top, top, kmMat4Translation(&translation, x, y, z));
}

// The angle is in degrees and the axis may have any non-zero length: 90 about (0, 0, 2) becomes
// about 1.5708 radians around (0, 0, 1).
void kmGLRotatef(float angle, float x, float y, float z) {
    kmMat4* top = currentTop("kmGLRotatef");
    if (top == nullptr) return;
    kmVec3 axis;
    kmMat4 rotation;
    kmVec3Fill(&axis, x, y, z);
    kmVec3Normalize(&axis, &axis);
    kmMat4RotationAxisAngle(&rotation, &axis, kmDegreesToRadians(angle));
    kmMat4Multiply(top, top, &rotation);
}

void kmGLScalef(float x, float y, float z) {
    kmMat4* top = currentTop("kmGLScalef");
    if (top == nullptr) return;
    kmMat4 scaling;
    kmMat4Multiply(top, top, kmMat4Scaling(&scaling, x, y, z));
}

// Reads the top of the named stack without making it current. When the mode is unknown or a
// pointer is null, pOut keeps its old contents.
void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut) {
    lazyInitialize();
    km_mat4_stack* stack = stackForMode(mode);
    if (stack == nullptr || stack->top == nullptr || pOut == nullptr) return;
    if (pOut != stack->top) kmMat4Assign(pOut, stack->top);
}

namespace {

// Copies only the matrices in use, not the spare storage behind them.
std::vector<kmMat4> copyOf(const km_mat4_stack& stack) {
    return std::vector<kmMat4>(stack.storage, stack.storage + stack.item_count);
}

void refill(km_mat4_stack& stack, const std::vector<kmMat4>& items) {
    for (const kmMat4& item : items) km_mat4_stack_push(&stack, &item);
}

}  // namespace

kmGLStacks kmGLSaveStacks(void) {
    kmGLStacks stacks;
    // Without stacks the copy carries just this false flag, and restoring it frees whatever exists
    // by then.
    stacks.initialized = initialized;
    if (!initialized) return stacks;
    stacks.mode = current_stack == &projection_matrix_stack ? KM_GL_PROJECTION
                  : current_stack == &texture_matrix_stack  ? KM_GL_TEXTURE
                                                            : KM_GL_MODELVIEW;
    stacks.modelview = copyOf(modelview_matrix_stack);
    stacks.projection = copyOf(projection_matrix_stack);
    stacks.texture = copyOf(texture_matrix_stack);
    return stacks;
}

void kmGLRestoreStacks(const kmGLStacks& stacks) {
    // Frees the present storage first, since initialising a stack overwrites its pointer without
    // deleting the old array.
    kmGLFreeAll();
    if (!stacks.initialized) return;
    km_mat4_stack_initialize(&modelview_matrix_stack);
    km_mat4_stack_initialize(&projection_matrix_stack);
    km_mat4_stack_initialize(&texture_matrix_stack);
    // Filled directly rather than through lazyInitialize, which would push an extra identity:
    // three saved matrices would come back as four.
    refill(modelview_matrix_stack, stacks.modelview);
    refill(projection_matrix_stack, stacks.projection);
    refill(texture_matrix_stack, stacks.texture);
    initialized = true;
    current_stack = stackForMode(stacks.mode);
}
