#include "ImageIO/ImageDecoders.h"

#include "Foundation/NSLog.h"

#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <jpeglib.h>
#include <new>

// JPEG through libjpeg. Its errors leave by longjmp to the set-up point.
namespace sdk {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo) {
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

void outputNothing(j_common_ptr) {}

// A progressive file may hold any number of scans, each a pass over the
// whole image: a few kilobytes of tiny scans over a large picture take
// seconds. Real encoders write about ten.
const int kMaxScans = 100;

// A progressive image is read whole by jpeg_start_decompress, which calls
// the progress monitor once per row of blocks of each scan: the deadline
// is looked at from there while it runs, and from the row loop after.
//
// Each scan of a real file codes bits of coefficients that no scan before
// it coded: a first pass of some coefficients, or one more bit of
// coefficients passed already. A scan that codes again what an earlier
// one coded (a scan repeated) adds nothing to the picture and costs a
// pass over the whole of it, so the file is refused at that scan: the
// scans a file can hold then cost what a real file's cost. coded holds,
// per component and coefficient, the lowest bit coded so far (-1: none).
struct ScanLimit {
    jpeg_progress_mgr base;
    ErrorManager* err;
    detail::DeadlineLooks* looks;
    bool starting;
    int lastScan;
    signed char coded[MAX_COMPONENTS][DCTSIZE2];
};

// Whether the scan whose header was just read codes a bit of a
// coefficient an earlier scan coded; notes what it codes when it does not.
bool scanCodesAgain(j_decompress_ptr d, ScanLimit* limit) {
    const int first = d->Ss < 0 ? 0 : d->Ss;
    const int last = d->Se >= DCTSIZE2 ? DCTSIZE2 - 1 : d->Se;
    for (int pass = 0; pass < 2; ++pass) {
        for (int ci = 0; ci < d->comps_in_scan && ci < MAX_COMPS_IN_SCAN; ++ci) {
            const int component = d->cur_comp_info[ci]->component_index;
            if (component < 0 || component >= MAX_COMPONENTS) continue;
            for (int k = first; k <= last; ++k) {
                signed char& bit = limit->coded[component][k];
                if (pass == 1) {
                    bit = static_cast<signed char>(d->Al);
                } else if (bit >= 0 && (d->Ah == 0 || d->Al >= bit)) {
                    return true;
                }
            }
        }
    }
    return false;
}

void checkScans(j_common_ptr cinfo) {
    ScanLimit* limit = reinterpret_cast<ScanLimit*>(cinfo->progress);
    ErrorManager* err = limit->err;
    if (!cinfo->is_decompressor) return;
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (limit->starting && limit->looks->outOfTimeAfter(size_t(d->image_width) * DCTSIZE)) {
        snprintf(err->message, sizeof err->message, "%s", detail::gaveUpWords().c_str());
        longjmp(err->jump, 1);
    }
    if (d->input_scan_number > kMaxScans) {
        snprintf(err->message, sizeof err->message, "a progressive JPEG of more than %d scans", kMaxScans);
    } else if (d->progressive_mode && d->input_scan_number != limit->lastScan) {
        limit->lastScan = d->input_scan_number;
        if (!scanCodesAgain(d, limit)) return;
        snprintf(err->message, sizeof err->message,
                 "a progressive JPEG whose scan %d codes again what an earlier scan coded", d->input_scan_number);
    } else {
        return;
    }
    // The budget's own line, as for an image over the pixel limit.
    NSLog("image refused: %s", err->message);
    longjmp(err->jump, 1);
}

bool readJpeg(jpeg_decompress_struct* cinfo, ErrorManager* err, ScanLimit* scans, const uint8_t* data,
              size_t length, DecodedImage& out, std::vector<uint8_t>& row, int maxSide, std::string& error) {
    if (setjmp(err->jump)) {
        error = err->message;
        return false;
    }
    jpeg_create_decompress(cinfo);
    cinfo->progress = &scans->base;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(length));
    jpeg_read_header(cinfo, TRUE);
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    if (!imageSizeAllowed(cinfo->image_width, cinfo->image_height, maxSide, error)) return false;
    if (scans->looks->outOfTimeBefore(size_t(cinfo->image_width) * cinfo->image_height)) {
        error = detail::gaveUpWords();
        return false;
    }
    scans->starting = true;
    jpeg_start_decompress(cinfo);
    scans->starting = false;
    const int w = int(cinfo->output_width);
    const int h = int(cinfo->output_height);
    const int comps = cinfo->output_components;
    out.width = w;
    out.height = h;
    out.hasAlpha = false;
    out.rgba.assign(size_t(w) * h * 4, 255);
    row.resize(size_t(w) * comps);
    while (cinfo->output_scanline < cinfo->output_height) {
        int y = int(cinfo->output_scanline);
        JSAMPROW rp = row.data();
        jpeg_read_scanlines(cinfo, &rp, 1);
        if (scans->looks->outOfTimeAfter(size_t(w))) {
            error = detail::gaveUpWords();
            return false;
        }
        uint8_t* dst = out.rgba.data() + size_t(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = row.data() + size_t(x) * comps;
            if (cmyk) {
                // Adobe writes CMYK inverted: each byte is 255 - ink.
                unsigned k = s[3];
                dst[4 * x] = uint8_t(s[0] * k / 255);
                dst[4 * x + 1] = uint8_t(s[1] * k / 255);
                dst[4 * x + 2] = uint8_t(s[2] * k / 255);
            } else {
                dst[4 * x] = s[0];
                dst[4 * x + 1] = s[1];
                dst[4 * x + 2] = s[2];
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// The encoded bytes go into a vector of the caller's through a buffer of
// the destination's own: an encoding given up half way leaves nothing of
// the library's to free (its memory destination keeps a buffer only it
// knows until the end).
struct VectorDestination {
    jpeg_destination_mgr base;
    ErrorManager* err;
    std::vector<uint8_t>* out;
    JOCTET buffer[16384];
};

void startDestination(j_compress_ptr cinfo) {
    VectorDestination* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
    d->base.next_output_byte = d->buffer;
    d->base.free_in_buffer = sizeof d->buffer;
}

void keepBytes(VectorDestination* d, size_t n) {
    // The jump leaves after the handler: a longjmp out of a catch would
    // skip the end of the exception's life.
    bool outOfMemory = false;
    try {
        d->out->insert(d->out->end(), d->buffer, d->buffer + n);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    if (outOfMemory) {
        snprintf(d->err->message, sizeof d->err->message, "out of memory");
        longjmp(d->err->jump, 1);
    }
}

boolean emptyDestination(j_compress_ptr cinfo) {
    VectorDestination* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
    keepBytes(d, sizeof d->buffer);
    startDestination(cinfo);
    return TRUE;
}

void endDestination(j_compress_ptr cinfo) {
    VectorDestination* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
    keepBytes(d, sizeof d->buffer - d->base.free_in_buffer);
}

bool writeJpeg(jpeg_compress_struct* cinfo, ErrorManager* err, detail::DeadlineLooks* looks, const uint8_t* pixels,
               int width, int height, int channels, int quality, std::vector<uint8_t>& row,
               VectorDestination* destination) {
    if (setjmp(err->jump)) return false;
    jpeg_create_compress(cinfo);
    if (looks->outOfTimeBefore(size_t(width) * height)) return false;
    cinfo->dest = &destination->base;
    cinfo->image_width = JDIMENSION(width);
    cinfo->image_height = JDIMENSION(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    row.resize(size_t(width) * 3);
    while (cinfo->next_scanline < cinfo->image_height) {
        const uint8_t* src = pixels + size_t(cinfo->next_scanline) * width * channels;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = src[channels * x];
            row[3 * x + 1] = src[channels * x + 1];
            row[3 * x + 2] = src[channels * x + 2];
        }
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(cinfo, &rp, 1);
        if (looks->outOfTimeAfter(size_t(width))) return false;
    }
    jpeg_finish_compress(cinfo);
    return true;
}

}  // namespace

namespace detail {

bool decodeJPEG(const uint8_t* data, size_t length, DecodedImage& out, std::string& error, int maxSide) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = errorExit;
    err.base.output_message = outputNothing;
    err.message[0] = '\0';
    detail::DeadlineLooks looks("decoding JPEG");
    ScanLimit scans{};
    std::memset(scans.coded, -1, sizeof scans.coded);
    scans.base.progress_monitor = checkScans;
    scans.err = &err;
    scans.looks = &looks;
    std::vector<uint8_t> row;
    bool ok = false;
    try {
        ok = readJpeg(&cinfo, &err, &scans, data, length, out, row, maxSide, error);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    jpeg_destroy_decompress(&cinfo);
    if (!ok) out = DecodedImage();
    return ok;
}

}  // namespace detail

bool encodeJPEG(const uint8_t* pixels, int width, int height, int channels, int quality, std::vector<uint8_t>& out) {
    if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return false;
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = errorExit;
    err.base.output_message = outputNothing;
    detail::DeadlineLooks looks("encoding JPEG");
    std::vector<uint8_t> row;
    out.clear();
    VectorDestination destination;
    destination.base.init_destination = startDestination;
    destination.base.empty_output_buffer = emptyDestination;
    destination.base.term_destination = endDestination;
    destination.err = &err;
    destination.out = &out;
    bool ok = writeJpeg(&cinfo, &err, &looks, pixels, width, height, channels, quality, row, &destination);
    jpeg_destroy_compress(&cinfo);
    if (!ok) out.clear();
    return ok && !out.empty();
}

}  // namespace sdk
