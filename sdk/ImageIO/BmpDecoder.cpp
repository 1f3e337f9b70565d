#include "ImageIO/ImageDecoders.h"

#include "Foundation/NSLog.h"

#ifdef TALVO_HAVE_SDL2
#include <SDL.h>
#endif

#include <cstring>

// BMP through SDL2's loader. The loader and the surface conversion work on
// memory alone, so no SDL_Init (and no video subsystem) is needed.
namespace sdk {
namespace detail {

namespace {

int32_t readLE32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
int readLE16(const uint8_t* p) { return int(p[0]) | int(p[1]) << 8; }

// The size from the header, read before the loader allocates pixels for it.
bool headerSize(const uint8_t* data, size_t length, int& width, int& height) {
    if (length < 26) return false;
    const int32_t infoSize = readLE32(data + 14);
    if (infoSize == 12) {
        width = readLE16(data + 18);
        height = readLE16(data + 20);
        return true;
    }
    if (infoSize < 40) return false;
    width = readLE32(data + 18);
    int32_t h = readLE32(data + 22);
    // A negative height means top-down rows.
    height = h == INT32_MIN ? -1 : (h < 0 ? -h : h);
    return true;
}

}  // namespace

bool decodeBMP(const uint8_t* data, size_t length, DecodedImage& out, std::string& error, int maxSide) {
    int width = 0, height = 0;
    if (!headerSize(data, length, width, height)) {
        error = "BMP header damaged";
        return false;
    }
    if (!imageSizeAllowed(width, height, maxSide, error)) return false;
    // The loader reads the whole image in one call: one look before it.
    DeadlineLooks looks("decoding BMP");
    if (looks.outOfTimeBefore(size_t(width) * size_t(height))) {
        error = gaveUpWords();
        return false;
    }
#ifdef TALVO_HAVE_SDL2
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(length > size_t(INT32_MAX) ? INT32_MAX : length));
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
    if (!loaded) {
        error = std::string("BMP refused: ") + SDL_GetError();
        return false;
    }
    const bool hasAlpha = loaded->format->Amask != 0;
    // ABGR8888 is a packed format; on a little-endian machine its bytes lie
    // in memory as R, G, B, A.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_BYTEORDER == SDL_LIL_ENDIAN
                                                            ? SDL_PIXELFORMAT_ABGR8888
                                                            : SDL_PIXELFORMAT_RGBA8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = std::string("BMP conversion failed: ") + SDL_GetError();
        return false;
    }
    bool ok = false;
    if (!imageSizeAllowed(rgba->w, rgba->h, maxSide, error)) {
        ok = false;
    } else if (SDL_LockSurface(rgba) == 0) {
        out.width = rgba->w;
        out.height = rgba->h;
        out.hasAlpha = hasAlpha;
        out.rgba.resize(size_t(rgba->w) * size_t(rgba->h) * 4);
        const size_t rowBytes = size_t(rgba->w) * 4;
        for (int y = 0; y < rgba->h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
            std::memcpy(out.rgba.data() + size_t(y) * rowBytes, row, rowBytes);
        }
        if (!hasAlpha) {
            for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
        }
        SDL_UnlockSurface(rgba);
        ok = true;
    } else {
        error = SDL_GetError();
    }
    SDL_FreeSurface(rgba);
    return ok;
#else
    NSLog("BMP image refused: this build has no BMP decoder (SDL2 was not found)");
    error = "BMP decoding not available";
    return false;
#endif
}

}  // namespace detail
}  // namespace sdk
