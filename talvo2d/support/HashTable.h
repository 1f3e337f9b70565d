#ifndef TALVO2D_SUPPORT_HASHTABLE_H
#define TALVO2D_SUPPORT_HASHTABLE_H

// The engine's one way to uthash (dictionaries, the scheduler, the action
// manager, a program's uniforms): every file that uses its tables
// includes this header, never <uthash.h> itself (tools/check-allocs lists
// one that does).
//
// uthash allocates a table's first buckets and doubles them as the table
// grows, inside the macro that adds an entry; a failed allocation there
// leaves the table's links half moved, so the add cannot be refused, and
// uthash's own answer is exit(-1): status 255, with the exit handlers run
// while other threads are still inside the engine. Here its allocations
// go through the engine's checked allocator (counted as every other, and
// refused by the tests' failAllocationsAbove as the allocator would
// refuse them), and a failure ends the process as a failed operator new
// does: at the memory bound, with its line and exit code, where one is
// kept (endOutOfMemory).

#include "support/CheckedAllocation.h"

#include <cstdlib>

#ifdef UTHASH_H
#error "<uthash.h> was included before support/HashTable.h: its growth would end the process with exit(-1)"
#endif

#define uthash_malloc(bytes) ::talvo2d::ccMalloc(bytes)
#define uthash_free(block, bytes) std::free(block)
#define uthash_fatal(message) ::talvo2d::endOutOfMemory("a hash table's growth")

#include <uthash.h>

#endif
