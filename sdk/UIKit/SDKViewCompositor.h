#ifndef SDK_UIKIT_SDKVIEWCOMPOSITOR_H
#define SDK_UIKIT_SDKVIEWCOMPOSITOR_H

#include "Foundation/CGGeometry.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class UIView;

namespace sdk {

// A composited picture: Cairo's native 32-bit pixels (premultiplied
// ARGB in one native-endian word per pixel), rows from the top.
struct CompositedImage {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> pixels;
};

// Draws a view tree on the CPU the way the screen shows it: backgrounds,
// rounded corners, borders, clipping, alpha and layer transforms (their
// 2D part), labels and button titles (Pango), images by content mode,
// the platform's drawn kinds (navigation bar, table cells with their
// disclosure chevrons, progress overlay, toast, refresh spinner, page
// dots) and shape layers, all at the values the running animations give
// them now. Pending layouts are done first. Main thread only.
class ViewCompositor {
public:
    ViewCompositor() = default;
    ~ViewCompositor();
    ViewCompositor(const ViewCompositor&) = delete;
    ViewCompositor& operator=(const ViewCompositor&) = delete;

    // The root's bounds at scale pixels per point, over black (the
    // screen), or over nothing with transparent (a layer to lay over
    // another picture).
    bool render(UIView* root, double scale, CompositedImage* out, bool transparent = false);
    bool writePNG(UIView* root, double scale, const std::string& path);
    static bool writePNG(const CompositedImage& image, const std::string& path);

private:
    void* imageSurface(const void* image);
    std::map<unsigned long long, void*> m_images;  // cairo surfaces by CGImage serial
};

// The size in points that the compositor gives text of the system font at
// a size, wrapped within width points (no limit when <= 0).
CGSize measureText(const std::string& text, double size, bool bold, double width);

// Runs every pending layout in the tree, parents before children.
void layoutViewTree(UIView* root);
// One line per view, depth-first, indented two spaces per level:
// class, frame, then tag, text, image name, accessory, alpha and hidden
// state when they say something; layers that are not views' follow their
// view as "layer CLASS".
std::string dumpViewTree(UIView* root);
// Views that show text (exactly), are not hidden (nor any ancestor) and
// are inside the root, in drawing order.
std::vector<UIView*> viewsShowingText(UIView* root, const std::string& text);
bool isShownInTree(const UIView* view, const UIView* root);

}  // namespace sdk

#endif
