/*
 * Walks the records of a GIF held in memory until the first image, decodes its palette indices
 * into a temporary buffer and then paints them through a colour table into RGBA. giflib pulls its
 * bytes through a read callback over a small cursor that lives on the decoder's stack. Sizes are
 * checked before the buffers they govern are allocated, and the deadline is looked at before and
 * between rows. A failure found on the way sets the error text and breaks to a shared exit that
 * closes the giflib handle and empties the result.
 */
#include "ImageIO/ImageDecoders.h"

#include <gif_lib.h>

#include <cstring>

// GIF through giflib: the first frame, placed on the logical screen.
namespace sdk {
namespace {

// The cursor behind giflib's UserData pointer. It borrows the encoded bytes, and offset stays at
// or below length, which keeps the subtraction in the callback from wrapping.
struct GifMemoryReader {
    const uint8_t* data;
    size_t length;
    size_t offset;
};

int readGifFromMemory(GifFileType* gif, GifByteType* out, int count) {
    GifMemoryReader* r = static_cast<GifMemoryReader*>(gif->UserData);
    size_t left = r->length - r->offset;
    // A request past the end is cut to what is left: with 10 bytes left, a request for 16 copies
    // 10 and returns 10. giflib takes the short count as a read error, so truncated data ends as a
    // failed call.
    size_t n = count < 0 ? 0 : size_t(count);
    if (n > left) n = left;
    std::memcpy(out, r->data + r->offset, n);
    r->offset += n;
    return int(n);
}

}  // namespace

namespace detail {

bool decodeGIF(const uint8_t* data, size_t length, DecodedImage& out, std::string& error, int maxSide) {
    GifMemoryReader reader{data, length, 0};
    // While opening fails there is no handle to ask for an error, so giflib reports it through
    // code.
    int code = 0;
    GifFileType* gif = DGifOpen(&reader, readGifFromMemory, &code);
    if (!gif) {
        error = GifErrorString(code) ? GifErrorString(code) : "GIF open failed";
        return false;
    }
    bool ok = false;
    // A block that runs once, so that a break at its own level reaches the closing code below.
    do {
        // The logical screen is what is allocated; an empty one takes the
        // frame's size, checked below.
        if ((gif->SWidth > 0 || gif->SHeight > 0) && !imageSizeAllowed(gif->SWidth, gif->SHeight, maxSide, error))
            break;
        // Read records up to the first image only; later frames are not
        // needed.
        int transparent = -1;
        bool haveImage = false;
        GifRecordType type;
        // A break in this loop leaves haveImage false, so a damaged record before the first image
        // is reported as a GIF without an image.
        while (!haveImage && DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
            if (type == EXTENSION_RECORD_TYPE) {
                int extCode = 0;
                GifByteType* ext = nullptr;
                if (DGifGetExtension(gif, &extCode, &ext) != GIF_OK) break;
                // An extension is a chain of sub-blocks: ext[0] is the length of the current one
                // and its data starts at ext + 1. giflib sets ext to null after the last.
                while (ext != nullptr) {
                    if (extCode == GRAPHICS_EXT_FUNC_CODE && ext[0] >= 4) {
                        GraphicsControlBlock gcb;
                        DGifExtensionToGCB(ext[0], ext + 1, &gcb);
                        // giflib gives -1 when the control block names no transparent colour,
                        // which matches the starting value and equals no palette index.
                        transparent = gcb.TransparentColor;
                    }
                    if (DGifGetExtensionNext(gif, &ext) != GIF_OK) {
                        ext = nullptr;
                        break;
                    }
                }
            } else if (type == IMAGE_DESC_RECORD_TYPE) {
                if (DGifGetImageDesc(gif) != GIF_OK) break;
                haveImage = true;
            }
        }
        if (!haveImage) {
            error = "GIF has no image";
            break;
        }
        const GifImageDesc& desc = gif->Image;
        // The frame's own colour table wins over the one shared by the whole file. Both belong to
        // gif, so desc and map must not be used after DGifCloseFile.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || desc.Width <= 0 || desc.Height <= 0) {
            error = "GIF frame without colours";
            break;
        }
        // The frame's size is used only for a 0x0 screen: one with a single zero side was already
        // refused above. A 0x0 screen with a 20x30 frame gives a 20x30 image.
        int sw = gif->SWidth > 0 ? gif->SWidth : desc.Width;
        int sh = gif->SHeight > 0 ? gif->SHeight : desc.Height;
        // The frame is checked as well as the screen because it may be the larger of the two, and
        // indices is allocated at the frame's size.
        if (!imageSizeAllowed(desc.Width, desc.Height, maxSide, error) ||
            !imageSizeAllowed(sw, sh, maxSide, error))
            break;
        std::vector<GifPixelType> indices(size_t(desc.Width) * desc.Height);
        DeadlineLooks looks("decoding GIF");
        bool readOk = !looks.outOfTimeBefore(size_t(sw) * sh);
        if (desc.Interlace) {
            // Interlaced rows arrive in four passes, but each is stored at its final y, so the
            // painting below need not know. For a height of 10 the order is 0, 8, then 4, then 2,
            // 6, then 1, 3, 5, 7, 9.
            static const int offsets[] = {0, 4, 2, 1};
            static const int steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4 && readOk; ++pass) {
                for (int y = offsets[pass]; y < desc.Height; y += steps[pass]) {
                    if (DGifGetLine(gif, indices.data() + size_t(y) * desc.Width, desc.Width) != GIF_OK ||
                        looks.outOfTimeAfter(size_t(desc.Width))) {
                        // This break leaves only the current pass; readOk being false stops the
                        // passes after it.
                        readOk = false;
                        break;
                    }
                }
            }
        } else {
            for (int y = 0; y < desc.Height && readOk; ++y) {
                if (DGifGetLine(gif, indices.data() + size_t(y) * desc.Width, desc.Width) != GIF_OK ||
                    looks.outOfTimeAfter(size_t(desc.Width))) {
                    readOk = false;
                    break;
                }
            }
        }
        if (!readOk) {
            // readOk is false for a giflib error and for a passed deadline alike; gaveUp tells
            // them apart.
            error = looks.gaveUp() ? gaveUpWords() : "GIF data damaged";
            break;
        }
        // Parts of the screen the frame leaves uncovered are transparent.
        bool covers = desc.Left == 0 && desc.Top == 0 && desc.Width >= sw && desc.Height >= sh;
        out.width = sw;
        out.height = sh;
        out.hasAlpha = transparent >= 0 || !covers;
        out.rgba.assign(size_t(sw) * sh * 4, 0);
        if (!out.hasAlpha) std::fill(out.rgba.begin(), out.rgba.end(), 255);
        for (int y = 0; y < desc.Height; ++y) {
            int sy = desc.Top + y;
            // A frame may reach past the screen, so rows and columns outside it are skipped rather
            // than written beyond the buffer.
            if (sy < 0 || sy >= sh) continue;
            for (int x = 0; x < desc.Width; ++x) {
                int sx = desc.Left + x;
                if (sx < 0 || sx >= sw) continue;
                int index = indices[size_t(y) * desc.Width + x];
                // With a screen 10 wide and a frame at Left 2, Top 3, the frame's pixel x 1, y 0
                // lands at (3, 3), byte (3 * 10 + 3) * 4 = 132.
                uint8_t* p = out.rgba.data() + (size_t(sy) * sw + sx) * 4;
                if (index == transparent || index >= map->ColorCount) {
                    p[0] = p[1] = p[2] = p[3] = 0;
                    continue;
                }
                const GifColorType& c = map->Colors[index];
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
                p[3] = 255;
            }
        }
        ok = true;
    } while (false);
    int closeError = 0;
    DGifCloseFile(gif, &closeError);
    // out may already hold a size or part of an image, so a failure hands back an empty one.
    if (!ok) out = DecodedImage();
    return ok;
}

}  // namespace detail
}  // namespace sdk
