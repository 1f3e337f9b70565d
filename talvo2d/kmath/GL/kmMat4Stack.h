#ifndef TALVO2D_KMATH_GL_KMMAT4STACK_H
#define TALVO2D_KMATH_GL_KMMAT4STACK_H

#include "kmath/kmMat4.h"

// A growable stack of 4x4 matrices, bottom first. The storage is always at
// least one matrix larger than the count and never shrinks.
struct km_mat4_stack {
    int capacity;
    int item_count;
    kmMat4* top;      // the last matrix pushed; null while empty
    kmMat4* storage;  // owned
};

void km_mat4_stack_initialize(km_mat4_stack* stack);
void km_mat4_stack_push(km_mat4_stack* stack, const kmMat4* item);
// Refuses (with a log line) to pop an empty stack.
void km_mat4_stack_pop(km_mat4_stack* stack);
void km_mat4_stack_release(km_mat4_stack* stack);

#endif
