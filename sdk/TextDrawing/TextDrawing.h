#ifndef SDK_TEXTDRAWING_TEXTDRAWING_H
#define SDK_TEXTDRAWING_TEXTDRAWING_H

#include <cstdint>
#include <string>

// The platform's text engine: fonts by family name, measuring with word
// wrapping, and drawing with fill, outline and shadow into premultiplied
// RGBA pixels. Pango lays the text out over fontconfig and FreeType;
// Cairo draws it. One point is one pixel. Main thread only.
namespace sdk {

struct Font {
    std::string family;  // an installed family
    int pixelSize = 0;
    bool valid() const { return !family.empty() && pixelSize > 0; }
};

// The installed family for a name, through the aliases of the fonts this
// system asks for ("Helvetica", "Arial", "Marker Felt", ...). False when
// nothing installed answers to the name.
bool fontForName(const std::string& name, int size, Font& out);
// The system font at a size (never fails while any font is installed).
Font systemFont(int size);

struct TextExtent {
    int width = 0;
    int height = 0;
};

// The size of one paragraph (no line breaks of its own) wrapped at word
// boundaries within widthLimit pixels (no limit when <= 0).
TextExtent measureParagraph(const Font& font, const std::string& text, int widthLimit);

enum class HAlign { Left, Center, Right };

struct TextPaint {
    float fill[3] = {1, 1, 1};
    bool stroke = false;
    float strokeColor[3] = {1, 1, 1};
    float strokeWidth = 1;
    bool shadow = false;
    // In image pixels: positive x right, positive y up (the offset is
    // given the way the engine's callers see the screen).
    float shadowDx = 0, shadowDy = 0;
    float shadowBlur = 0;
    HAlign align = HAlign::Left;
};

// Draws text (lines separated by "\n", each wrapped within the box width)
// into a W x H premultiplied RGBA buffer, with the box's top-left corner
// at (boxX, boxY) from the image's top-left. The shadow uses the
// platform's default shadow colour, black at one third opacity.
bool drawText(uint8_t* rgba, int W, int H, float boxX, float boxY, float boxW, float boxH, const Font& font,
              const std::string& text, const TextPaint& paint);

// Gives back what the text engine keeps of the texts drawn so far (the
// fonts, fontsets, shaping data, scaled fonts and glyphs it caches), at a
// package's stop: the texts of one package never stay in the memory of
// the next.
void releaseTextCaches();

// Whether the text engine takes text as it is (UTF-8); and the text with
// each byte that is not UTF-8 made the replacement character (U+FFFD), as
// it draws it. The text engine's own warnings (GLib's and Pango's) go to
// the platform log and its gate, never straight to standard error.
bool isTextEngineText(const std::string& text);
std::string textEngineText(const std::string& text);

}  // namespace sdk

#endif
