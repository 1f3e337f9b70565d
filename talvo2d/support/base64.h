#ifndef TALVO2D_SUPPORT_BASE64_H
#define TALVO2D_SUPPORT_BASE64_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

extern "C" {

// Decodes base64 text (bytes outside the alphabet are skipped, '=' ends
// the text). The output is made with new[] and stored through out; the
// caller frees it with delete[]. Answers the decoded length; on a
// decoding error stores null and answers 0.
int base64Decode(unsigned char* in, unsigned int inLength, unsigned char** out);

}  // extern "C"

// The inner decoder into a caller's buffer (at least inLength * 3 / 4 + 1
// bytes); stores the decoded length and answers the number of errors.
int _base64Decode(unsigned char* input, unsigned int input_len, unsigned char* output, unsigned int* output_len);

NS_CC_END

#endif
