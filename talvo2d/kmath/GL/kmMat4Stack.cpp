/*
 * Implements the growable matrix stack, in which top must be set again whenever the count changes
 * or the storage moves.
 */
#include "kmath/GL/kmMat4Stack.h"

#include <cstring>

#include "platform/CCCommon.h"

namespace {
// Scene depth rarely exceeds a few dozen, so growth is rare.
const int kInitialSize = 30;
// Capacity runs 30, 80, 130 and so on.
const int kIncrement = 50;
}  // namespace

void km_mat4_stack_initialize(km_mat4_stack* stack) {
    stack->storage = new kmMat4[kInitialSize];
    stack->top = nullptr;
    stack->item_count = 0;
    stack->capacity = kInitialSize;
}

void km_mat4_stack_push(km_mat4_stack* stack, const kmMat4* item) {
    if (stack->storage == nullptr) return;  // released or never initialised
    stack->top = &stack->storage[stack->item_count];
    if (stack->top != item) kmMat4Assign(stack->top, item);
    stack->item_count++;

    // Grows as soon as the last slot is filled: the 30th push raises capacity to 80. The item was
    // copied before this point, so it may lie in the array about to be deleted.
    if (stack->item_count >= stack->capacity) {
        const int oldCapacity = stack->capacity;
        stack->capacity += kIncrement;
        kmMat4* grown = new kmMat4[stack->capacity];
        std::memcpy(grown, stack->storage, sizeof(kmMat4) * oldCapacity);
        delete[] stack->storage;
        stack->storage = grown;
        stack->top = &stack->storage[stack->item_count - 1];
    }
}

void km_mat4_stack_pop(km_mat4_stack* stack) {
    if (stack->item_count <= 0) {
        talvo2d::CCLog("Cannot pop an empty stack");
        return;
    }
    stack->item_count--;
    stack->top = stack->item_count > 0 ? &stack->storage[stack->item_count - 1] : nullptr;
}

// Null storage turns later pushes into no-ops until the stack is initialised again.
void km_mat4_stack_release(km_mat4_stack* stack) {
    delete[] stack->storage;
    stack->storage = nullptr;
    stack->top = nullptr;
    stack->item_count = 0;
    stack->capacity = 0;
}
