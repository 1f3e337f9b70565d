#ifndef TESTS_SPRITES_BMFONTTESTFONTS_H
#define TESTS_SPRITES_BMFONTTESTFONTS_H

// Bitmap-font description files written by the tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "SpriteTestSupport.h"

namespace spritetest {

// A font whose glyphs are all 10 x 10 with an advance of 10, line height
// 12, on the page image of the DejaVu fixture (the rectangles only need to
// lie inside it). 'a' followed by 'b' kerns by -3; 'W' is 14 wide with an
// advance of 10.
inline std::string syntheticFont(const std::string& pageLine = "page id=0 file=\"dejavu24.png\"",
                          const std::string& commonLine =
                              "common lineHeight=12 base=10 scaleW=256 scaleH=128 pages=1 packed=0",
                          const std::string& eol = "\n")
{
    std::ostringstream s;
    s << "info face=\"Synthetic\" size=10 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 spacing=1,1" << eol;
    s << commonLine << eol << pageLine << eol << "chars count=8" << eol;
    const char* chars = " abcdef";
    for (int i = 0; chars[i]; ++i) {
        s << "char id=" << static_cast<int>(chars[i]) << " x=" << i * 11 << " y=0 width=10 height=10 xoffset=0"
          << " yoffset=0 xadvance=10 page=0 chnl=15" << eol;
    }
    s << "char id=87 x=100 y=0 width=14 height=10 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15" << eol;
    s << "kernings count=1" << eol << "kerning first=97 second=98 amount=-3" << eol;
    return s.str();
}

// Writes a description file beside a copy of the page image.
inline std::string writeFont(const std::string& name, const std::string& text)
{
    std::string dir = tmpPath("bmfont");
    std::string cmd = "mkdir -p '" + dir + "' && cp '" + dataPath("dejavu24.png") + "' '" + dir + "/'";
    EXPECT_EQ(system(cmd.c_str()), 0);
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace spritetest

#endif
