/*
 * Decodes a TIFF held in memory to 8-bit RGBA. decodeTIFF presents the bytes to libtiff as a
 * read-only file through the callbacks, checks the stated size before allocating, has readRaster
 * fill a raster of packed pixels and unpacks that into out.rgba. The MemoryFile sits on
 * decodeTIFF's stack, so the TIFF handle must be closed before the function returns. If decoding
 * fails once the file is open, out is reset and error holds the reason.
 */
#include "ImageIO/ImageDecoders.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

// TIFF through libtiff's RGBA reader, which already hands back
// premultiplied (associated) alpha.
namespace sdk {
namespace {

// The client handle behind the callbacks: borrowed bytes plus a read position. It doesn't own
// data, which must outlive the TIFF handle.
struct MemoryFile {
    const uint8_t* data;
    toff_t length;
    toff_t offset;
};

tsize_t readProc(thandle_t h, tdata_t buf, tsize_t size) {
    MemoryFile* f = static_cast<MemoryFile*>(h);
    if (size < 0) return 0;
    // An offset at or past the end leaves 0, since the unsigned subtraction would otherwise wrap.
    // With length 100 and offset 90, a request for 32 bytes copies 10 and returns 10.
    toff_t left = f->offset < f->length ? f->length - f->offset : 0;
    toff_t n = toff_t(size) < left ? toff_t(size) : left;
    std::memcpy(buf, f->data + f->offset, size_t(n));
    f->offset += n;
    return tsize_t(n);
}

tsize_t writeProc(thandle_t, tdata_t, tsize_t) { return 0; }

// The position isn't clamped to the length; readProc answers 0 bytes when it lies past the end.
toff_t seekProc(thandle_t h, toff_t off, int whence) {
    MemoryFile* f = static_cast<MemoryFile*>(h);
    toff_t base = whence == SEEK_CUR ? f->offset : whence == SEEK_END ? f->length : 0;
    f->offset = base + off;
    return f->offset;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<MemoryFile*>(h)->length; }
// Answering 0 tells libtiff the file can't be mapped, so it goes through readProc instead.
int mapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapProc(thandle_t, tdata_t, toff_t) {}

void silentHandler(const char*, const char*, va_list) {}

// The whole image as RGBA, top row first, read in bands of rows with a
// look at the deadline between them.
bool readRaster(TIFF* tif, uint32_t w, uint32_t h, std::vector<uint32_t>& raster, detail::DeadlineLooks& looks) {
    if (looks.outOfTimeBefore(size_t(w) * h)) return false;
    char message[1024] = "";
    TIFFRGBAImage image;
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&image, tif, 0, message)) return false;
    image.req_orientation = ORIENTATION_TOPLEFT;
    // Bands only of a file stored top row first: the library turns each
    // band of another orientation over on its own.
    const uint32_t band = image.orientation == ORIENTATION_TOPLEFT
                              ? uint32_t(std::max<size_t>(1, kPixelsPerLook / std::max<uint32_t>(w, 1)))
                              : h;
    bool ok = true;
    for (uint32_t row = 0; row < h && ok; row += band) {
        // The last band is cut to what remains: 1000 rows in bands of 333 are read as 333, 333,
        // 333 and 1.
        const uint32_t rows = std::min(band, h - row);
        image.row_offset = int(row);
        image.col_offset = 0;
        ok = TIFFRGBAImageGet(&image, raster.data() + size_t(row) * w, w, rows) != 0;
        // No look after the last band, so a finished image isn't thrown away for being late.
        if (ok && row + rows < h && looks.outOfTimeAfter(size_t(w) * rows)) ok = false;
    }
    // Pairs with the successful TIFFRGBAImageBegin; the loop therefore ends through ok instead of
    // returning.
    TIFFRGBAImageEnd(&image);
    return ok;
}

}  // namespace

namespace detail {

bool decodeTIFF(const uint8_t* data, size_t length, DecodedImage& out, std::string& error, int maxSide) {
    TIFFSetErrorHandler(silentHandler);
    TIFFSetWarningHandler(silentHandler);
    MemoryFile file{data, toff_t(length), 0};
    TIFF* tif = TIFFClientOpen("memory", "rm", &file, readProc, writeProc, seekProc, closeProc, sizeProc,
                               mapProc, unmapProc);
    if (!tif) {
        error = "TIFF open failed";
        return false;
    }
    bool ok = false;
    // A missing tag leaves its variable at 0, and that 0 is what imageSizeAllowed then judges.
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (imageSizeAllowed(w, h, maxSide, error)) {
        uint16_t extraCount = 0;
        uint16_t* extra = nullptr;
        bool alpha = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) == 1 && extraCount > 0;
        std::vector<uint32_t> raster(size_t(w) * h);
        DeadlineLooks looks("decoding TIFF");
        if (readRaster(tif, w, h, raster, looks)) {
            out.width = int(w);
            out.height = int(h);
            out.hasAlpha = alpha;
            out.premultiplied = alpha;
            out.rgba.resize(size_t(w) * h * 4);
            for (size_t i = 0; i < raster.size(); ++i) {
                // libtiff packs red into the lowest byte: 0xFF030201 unpacks to R 1, G 2, B 3, A
                // 255. The macros shift, so the result doesn't depend on the machine's byte order.
                uint32_t p = raster[i];
                out.rgba[4 * i] = uint8_t(TIFFGetR(p));
                out.rgba[4 * i + 1] = uint8_t(TIFFGetG(p));
                out.rgba[4 * i + 2] = uint8_t(TIFFGetB(p));
                out.rgba[4 * i + 3] = alpha ? uint8_t(TIFFGetA(p)) : 255;
            }
            ok = true;
        } else {
            error = looks.gaveUp() ? gaveUpWords() : "TIFF data damaged";
        }
    }
    TIFFClose(tif);
    if (!ok) out = DecodedImage();
    return ok;
}

}  // namespace detail
}  // namespace sdk
