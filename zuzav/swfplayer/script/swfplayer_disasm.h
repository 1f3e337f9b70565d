#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_DISASM_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_DISASM_H

// Readable listings of byte code for the verbose logs: one ActionScript 2
// record, or a whole ActionScript 3 method body. Both stop at the end of
// the bytes they are given, whatever lengths the code claims.

#include "base/membuf.h"

namespace swfplayer {

class abc_def;

// Decodes the variable-length integer at p, reading no byte at or past
// end; gives the number of bytes it took (1 to 5, 0 when none is there).
int read_vu30(int& result, const unsigned char* p, const unsigned char* end);

// Prints the ActionScript 2 record at p; `size` bytes are available.
void log_disasm(const unsigned char* p, int size);
void log_disasm_avm2(const membuf& code, const abc_def* abc);
void clear_disasm();

}  // namespace swfplayer

#endif
