#ifndef ZUZAV_BASE_ZLIB_ADAPTER_H
#define ZUZAV_BASE_ZLIB_ADAPTER_H

// An inflating stream: wraps a stream holding zlib data (RFC 1950) in a
// tu_file that delivers the inflated bytes. It reads forward; a backward
// seek inflates again from the start. Closing it gives back to the
// source the bytes it read ahead but did not need, so the source is left
// just after the compressed data. The source is not owned.
//
// Bad data is input: a zlib error is logged and from then on the stream
// delivers nothing; so is a stream that would inflate past the size
// limit of base_limits (the bytes up to the limit are delivered).

class tu_file;

namespace zlib_adapter {

// The caller owns the result and deletes it to end the inflation.
// Never null: a zlib that cannot start gives a stream that delivers
// nothing.
tu_file* make_inflater(tu_file* in);

}  // namespace zlib_adapter

#endif
