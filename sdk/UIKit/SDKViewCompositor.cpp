/*
 * Draws a view tree into an ARGB pixel image with cairo and Pango, and describes the same tree as
 * text. render lays the tree out, then Painter walks it from the root: a view sets up its offset,
 * transform, opacity group and clip, then draws background, layer picture, class-specific content,
 * subviews, loose layers and border, in that order. Image surfaces stay cached in the compositor
 * from one render to the next. The text dump and the text search run the same layout pass first.
 * Measuring and drawing share textLayout, so both use the same font and wrapping rules.
 */
#include "UIKit/SDKViewCompositor.h"

#include "Foundation/NSLog.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CAShapeLayer.h"
#include "QuartzCore/CGImage.h"
#include "UIKit/SDKBlurView.h"
#include "UIKit/SDKProgressHUD.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIRefreshControl.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIWindow.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <vector>

namespace sdk {

namespace {

// Used both by the toast drawing and by toastTextHeight; the two agree on the height only while
// they share these values.
const double kToastTitleSize = 15, kToastMessageSize = 14, kToastGap = 2;

// Only adds the outline to the path; the caller fills, strokes or clips. The radius is held to
// half the shorter side, so a 100 x 20 box asked for 30 gets 10, and a radius of zero or less
// gives a plain rectangle.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Starts without a current point, or cairo would join the previous point to the first arc with
    // a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void setColor(cairo_t* cr, const CGColor& c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

PangoLayout* textLayout(cairo_t* cr, const std::string& text, double size, bool bold, double width);

// Text in a box: wrapped within the width (one line ellipsised when
// lines is 1), centred vertically, aligned horizontally.
void drawText(cairo_t* cr, const std::string& text, double x, double y, double w, double h, double size, bool bold,
              const CGColor& color, NSTextAlignment align, int lines) {
    if (text.empty() || w <= 0) return;
    PangoLayout* layout = textLayout(cr, text, size, bold, w);
    // Any other line count is treated alike: the text wraps to as many lines as it needs and the
    // box clips the rest.
    if (lines == 1) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, align == NSTextAlignmentCenter  ? PANGO_ALIGN_CENTER
                                       : align == NSTextAlignmentRight ? PANGO_ALIGN_RIGHT
                                                                       : PANGO_ALIGN_LEFT);
    int pw = 0, ph = 0;
    pango_layout_get_pixel_size(layout, &pw, &ph);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    setColor(cr, color);
    // Text taller than the box starts above it and loses the same amount at both ends: with h 30,
    // a 20 high layout starts 5 down, a 40 high one starts 5 up.
    cairo_move_to(cr, x, y + (h - ph) / 2);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

// A run of more characters than this with no line break allowed in it
// is wider than any line the screen has.
const size_t kLongRunChars = 64;

// The text Pango lays out. Pango wraps a word wider than its line by
// characters, but finds each of those breaks by measuring the rest of the
// word again: one unbroken word costs the square of its length (16 KiB of
// one letter: over half a second). A run longer than kLongRunChars with
// no break allowed in it gets a zero-width space before each of its
// characters (between graphemes, never inside one): the wrap breaks it by
// characters as it would anyway, and a layout costs what its length costs.
std::string withBreakChances(const std::string& given) {
    // Pango shows bytes that are no UTF-8 as replacement characters, which
    // make one unbroken run as well: those are made here, so they get their
    // break chances too.
    std::string text = given;
    if (!g_utf8_validate(given.data(), static_cast<gssize>(given.size()), nullptr)) {
        gchar* valid = g_utf8_make_valid(given.data(), static_cast<gssize>(given.size()));
        text = valid;
        g_free(valid);
    }
    // Counts bytes, not characters, so multi-byte text reaches the limit sooner. That only brings
    // on the full analysis below, which counts characters before it adds anything.
    size_t run = 0, longest = 0;
    for (char c : text) {
        run = c == ' ' || c == '\n' || c == '\t' || c == '\r' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    if (longest <= kLongRunChars) return text;
    const size_t chars = static_cast<size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
    // Pango describes the positions between characters, so it needs one entry more than there are
    // characters.
    std::vector<PangoLogAttr> attrs(chars + 1);
    pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_get_default(), attrs.data(),
                        static_cast<int>(attrs.size()));
    std::string out;
    out.reserve(text.size() * 2);
    const char* p = text.data();
    for (size_t start = 0; start < chars;) {
        // A run is the stretch from start up to the next position where a line may break; the text
        // end closes the last one.
        size_t end = start + 1;
        while (end < chars && !attrs[end].is_line_break) ++end;
        const bool tooLong = end - start > kLongRunChars;
        for (size_t i = start; i < end; ++i) {
            const char* next = g_utf8_next_char(p);
            // Nothing goes before the first character, where a break is allowed already. An
            // unbroken run of 100 plain letters gets 99 marks; one of 64 gets none.
            if (tooLong && i > start && attrs[i].is_cursor_position) out += "\xE2\x80\x8B";
            out.append(p, static_cast<size_t>(next - p));
            p = next;
        }
        start = end;
    }
    return out;
}

// The caller owns the returned layout and must unref it. A width of zero or less sets no wrap
// width, so lines end only at breaks in the text itself; measureText relies on this for
// single-line sizes.
PangoLayout* textLayout(cairo_t* cr, const std::string& text, double size, bool bold, double width) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "DejaVu Sans,WenQuanYi Micro Hei");
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in the context's own units, so the font does not depend on a resolution
    // setting and grows with the scale of the context.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    // Pango copies the text, so the temporary string only has to last for this call.
    pango_layout_set_text(layout, width > 0 ? withBreakChances(text).c_str() : text.c_str(), -1);
    if (width > 0) pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    return layout;
}

// The keyboard, while a text field has it. The platform draws it in a
// window of its own above the application's; here it is a light panel of
// keys in the band at the bottom of the screen that the keyboard
// notifications announce, so the pages that make room for it show it.
void drawKeyboard(cairo_t* cr, double width, double height) {
    const double top = height - kKeyboardHeight, gap = 6, keyHeight = 40, rowGap = 12;
    cairo_set_source_rgb(cr, 0.82, 0.83, 0.86);
    cairo_rectangle(cr, 0, top, width, kKeyboardHeight);
    cairo_fill(cr);
    const CGColor letterKey = CGColorMake(1, 1, 1, 1), functionKey = CGColorMake(0.67, 0.69, 0.73, 1),
                  ink = CGColorMake(0, 0, 0, 1);
    // Ten keys and eleven gaps fill the width: at 320 a key is (320 - 66) / 10 = 25.4 wide. The
    // shorter rows keep this width and are centred.
    const double keyWidth = (width - 11 * gap) / 10;
    auto key = [&](double x, double y, double w, const std::string& text, const CGColor& fill, double size) {
        roundedRect(cr, x, y, w, keyHeight, 5);
        setColor(cr, fill);
        cairo_fill(cr);
        drawText(cr, text, x, y, w, keyHeight, size, false, ink, NSTextAlignmentCenter, 1);
    };
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    for (int r = 0; r < 3; ++r) {
        const std::string letters = rows[r];
        const double y = top + 8 + r * (keyHeight + rowGap);
        const double rowWidth = letters.size() * keyWidth + (letters.size() - 1) * gap;
        double x = (width - rowWidth) / 2;
        for (char c : letters) {
            key(x, y, keyWidth, std::string(1, c), letterKey, 20);
            x += keyWidth + gap;
        }
        if (r == 2) {
            // The side keys fill the room beside the seven letters, less a gap at the screen edge
            // and one before the letters: at 320 wide, (320 - 213.8) / 2 - 12 = 41.1.
            const double side = (width - rowWidth) / 2 - 2 * gap;
            key(gap, y, side, "\u21E7", functionKey, 18);
            key(width - gap - side, y, side, "\u232B", functionKey, 18);
        }
    }
    const double y = top + 8 + 3 * (keyHeight + rowGap), side = 2 * keyWidth + gap;
    key(gap, y, side, "123", functionKey, 15);
    // The space key takes what two side keys and four gaps leave: at 320 wide, 320 - 24 - 2 * 56.8
    // = 182.4.
    key(2 * gap + side, y, width - 4 * gap - 2 * side, "space", letterKey, 15);
    key(width - gap - side, y, side, "return", functionKey, 15);
}

// Twelve spokes from half the radius outwards, fading in from a quarter of the colour's alpha on
// the first to all of it on the last. No clock is read, so the spinner looks the same in each
// picture.
void drawSpinner(cairo_t* cr, double cx, double cy, double radius, const CGColor& color) {
    cairo_save(cr);
    cairo_set_line_width(cr, radius * 0.22);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha * (0.25 + 0.75 * i / 11.0));
        cairo_move_to(cr, cx + std::cos(a) * radius * 0.5, cy + std::sin(a) * radius * 0.5);
        cairo_line_to(cr, cx + std::cos(a) * radius, cy + std::sin(a) * radius);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// The layer's transform about the middle of a w x h box at the origin.
void applyTransform(cairo_t* cr, const CATransform3D& t, double ax, double ay) {
    // Only the flat part of the matrix is used; depth and perspective entries are ignored. Moving
    // to (ax, ay) and back makes that point the centre of the scale or rotation.
    if (CATransform3DIsIdentity(t)) return;
    cairo_translate(cr, ax, ay);
    cairo_matrix_t m;
    // cairo puts the whole context into an error state when given a matrix it cannot invert, and
    // everything drawn afterwards would be lost. The tiny scale below avoids that.
    cairo_matrix_init(&m, t.m11, t.m12, t.m21, t.m22, t.m41, t.m42);
    // A singular matrix (a scale of zero) draws nothing.
    if (std::fabs(t.m11 * t.m22 - t.m12 * t.m21) < 1e-12) cairo_scale(cr, 1e-6, 1e-6);
    else cairo_transform(cr, &m);
    cairo_translate(cr, -ax, -ay);
}

}  // namespace

ViewCompositor::~ViewCompositor() {
    for (auto& kv : m_images) cairo_surface_destroy(static_cast<cairo_surface_t*>(kv.second));
}

// The cache owns the returned surface and the caller must not destroy it. The image's serial is
// the key, so pixels are converted once per serial while the entry lasts.
void* ViewCompositor::imageSurface(const void* imagePtr) {
    const CGImage* image = static_cast<const CGImage*>(imagePtr);
    auto it = m_images.find(image->serial());
    if (it != m_images.end()) return it->second;
    // The cache is emptied as a whole, so a surface from an earlier call must not be kept over a
    // later one. One already set as a cairo source lives on, since cairo holds its own reference.
    if (m_images.size() > 256) {
        for (auto& kv : m_images) cairo_surface_destroy(static_cast<cairo_surface_t*>(kv.second));
        m_images.clear();
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image->width(), image->height());
    // cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const std::vector<uint8_t>& src = image->pixels();
    for (int y = 0; y < image->height(); ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(dst + y * stride);
        for (int x = 0; x < image->width(); ++x) {
            const uint8_t* p = &src[(static_cast<size_t>(y) * image->width() + x) * 4];
            // Source bytes are red, green, blue, alpha; cairo wants one 32-bit word with alpha on
            // top, so 10 20 30 FF becomes FF102030. Channels are copied as they are, and cairo
            // reads them as premultiplied.
            row[x] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    }
    cairo_surface_mark_dirty(s);
    m_images[image->serial()] = s;
    return s;
}

namespace {

// Drawing state for one render. The methods draw with the current origin at the top left corner of
// the view or layer, so callers translate first.
struct Painter {
    cairo_t* cr;
    ViewCompositor* owner;
    std::function<cairo_surface_t*(const CGImage*)> surfaceFor;

    void image(UIImage* img, double w, double h, UIViewContentMode mode) {
        if (!img || !img->CGImage()) return;
        cairo_surface_t* s = surfaceFor(img->CGImage());
        const double iw = img->CGImage()->width(), ih = img->CGImage()->height();
        const double pw = img->size().width, ph = img->size().height;
        // Separate factors stretch the image to the box; this stands for any mode not handled
        // below.
        double sx = w / iw, sy = h / ih, x = 0, y = 0;
        if (mode == UIViewContentModeScaleAspectFit || mode == UIViewContentModeScaleAspectFill) {
            // A 100 x 50 image in a 100 x 100 box has factors 1 and 2. Fit takes 1 and leaves 25
            // above and below; fill takes 2 and starts at x -50, with the overhang clipped.
            double k = mode == UIViewContentModeScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            sx = sy = k;
            x = (w - iw * k) / 2;
            y = (h - ih * k) / 2;
        } else if (mode == UIViewContentModeCenter) {
            // Centred images are drawn at their size in points: 100 pixels with a size of 50 are
            // scaled by 0.5.
            sx = pw / iw;
            sy = ph / ih;
            x = (w - pw) / 2;
            y = (h - ph) / 2;
        }
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // The first cast that matches decides, so a class derived from another one in this chain must
    // be tested before its base. A view of any other class adds nothing here.
    void content(UIView* v, double w, double h) {
        if (auto* blur = dynamic_cast<SDKBlurView*>(v)) {
            // A translucent fill stands for the blur (see SDKBlurView).
            cairo_set_source_rgba(cr, 0.12, 0.12, 0.14, 0.55);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_fill(cr);
            if (UIColor* tint = blur->tintColor()) {
                CGColor c = tint->CGColor();
                cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
                cairo_rectangle(cr, 0, 0, w, h);
                cairo_fill(cr);
            }
        } else if (auto* field = dynamic_cast<UITextField*>(v)) {
            if (field->borderStyle() == UITextBorderStyleRoundedRect) {
                // A stroke lies half on each side of its path, so the half-point inset keeps the
                // one-point border inside the view.
                roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 5);
                cairo_set_source_rgba(cr, 1, 1, 1, 1);
                cairo_fill_preserve(cr);
                cairo_set_source_rgba(cr, 0.8, 0.8, 0.82, 1);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
            CGRect b = field->bounds();
            CGRect r = field->isEditing() ? field->editingRectForBounds(b) : field->textRectForBounds(b);
            const bool empty = field->text().empty();
            CGColor c = empty ? CGColorMake(0.7, 0.7, 0.72, 1)
                              : (field->textColor() ? field->textColor()->CGColor() : CGColorMake(0, 0, 0, 1));
            // The text rectangles are in bounds coordinates while drawing starts at the view's
            // corner, so the bounds origin is taken off.
            drawText(cr, empty ? field->placeholder() : field->text(), r.origin.x - b.origin.x, r.origin.y - b.origin.y,
                     r.size.width, r.size.height, field->font().pointSize(), field->font().isBold(), c,
                     field->textAlignment(), 1);
        } else if (auto* label = dynamic_cast<UILabel*>(v)) {
            drawText(cr, label->text(), 0, 0, w, h, label->font().pointSize(), label->font().isBold(),
                     label->textColor()->CGColor(), label->textAlignment(), label->numberOfLines());
        } else if (auto* iv = dynamic_cast<UIImageView*>(v)) {
            image(iv->image(), w, h, iv->contentMode());
        } else if (auto* button = dynamic_cast<UIButton*>(v)) {
            if (UIImage* img = button->currentImage()) {
                // The image at its own size (at most the button's), centred.
                double iw = std::min(w, img->size().width), ih = std::min(h, img->size().height);
                cairo_save(cr);
                cairo_translate(cr, (w - iw) / 2, (h - ih) / 2);
                image(img, iw, ih, UIViewContentModeScaleAspectFit);
                cairo_restore(cr);
            }
            // The normal state's colour serves all states; a highlighted button only has its alpha
            // cut to 40 percent.
            UIColor* tc = button->titleColorForState(UIControlStateNormal);
            CGColor c = tc ? tc->CGColor()
                           : (button->buttonType() == UIButtonTypeSystem ? CGColorMake(0, 122 / 255.0, 1, 1)
                                                                          : CGColorMake(1, 1, 1, 1));
            if (button->isHighlighted()) c.alpha *= 0.4;
            drawText(cr, button->currentTitle(), 0, 0, w, h, 17, false, c, NSTextAlignmentCenter, 1);
        } else if (auto* hud = dynamic_cast<SDKProgressHUD*>(v)) {
            if (hud->dimBackground()) {
                cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
                cairo_rectangle(cr, 0, 0, w, h);
                cairo_fill(cr);
            }
            // With a label the box grows to 130. The spinner then moves up 15 and the label takes
            // the 30 points starting 15 below the middle, which ends 20 above the box's lower
            // edge.
            const double box = hud->labelText().empty() ? 100 : 130;
            roundedRect(cr, (w - box) / 2, (h - box) / 2, box, box, 10);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
            cairo_fill(cr);
            drawSpinner(cr, w / 2, h / 2 - (hud->labelText().empty() ? 0 : 15), 18, CGColorMake(1, 1, 1, 1));
            drawText(cr, hud->labelText(), (w - box) / 2, h / 2 + 15, box, 30, 14, true, CGColorMake(1, 1, 1, 1),
                     NSTextAlignmentCenter, 1);
        } else if (auto* toast = dynamic_cast<SDKToastView*>(v)) {
            double top = 10;
            if (!toast->title().empty()) {
                // Height and gap are computed as in toastTextHeight, which leaves out the 10
                // points of margin above and below used here.
                const double th = std::ceil(measureText(toast->title(), kToastTitleSize, true, 0).height);
                drawText(cr, toast->title(), 10, top, w - 20, th, kToastTitleSize, true, CGColorMake(1, 1, 1, 1),
                         NSTextAlignmentCenter, 1);
                top += th + kToastGap;
            }
            drawText(cr, toast->message(), 10, top, w - 20, std::max(0.0, h - top - 10), kToastMessageSize, false,
                     CGColorMake(1, 1, 1, 1), NSTextAlignmentCenter, 0);
        } else if (auto* refresh = dynamic_cast<UIRefreshControl*>(v)) {
            if (refresh->isRefreshing())
                drawSpinner(cr, w / 2, h / 2, 12,
                            refresh->tintColor() ? refresh->tintColor()->CGColor() : CGColorMake(0.5, 0.5, 0.5, 1));
        } else if (auto* page = dynamic_cast<UIPageControl*>(v)) {
            const int n = page->numberOfPages();
            for (int i = 0; i < n; ++i) {
                // Dots stand 16 apart around the middle: three at -16, 0 and 16, four at -24, -8,
                // 8 and 24.
                cairo_arc(cr, w / 2 + (i - (n - 1) / 2.0) * 16, h / 2, 3.5, 0, 2 * M_PI);
                // The tint colours only the other dots; the current one is white. Without a tint
                // the others are white at 40 percent.
                if (i != page->currentPage() && page->pageIndicatorTintColor()) {
                    CGColor c = page->pageIndicatorTintColor()->CGColor();
                    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
                } else {
                    cairo_set_source_rgba(cr, 1, 1, 1, i == page->currentPage() ? 1 : 0.4);
                }
                cairo_fill(cr);
            }
        } else if (auto* cell = dynamic_cast<UITableViewCell*>(v)) {
            if (cell->isSelected() && cell->selectionStyle() != UITableViewCellSelectionStyleNone) {
                cairo_set_source_rgba(cr, 0.85, 0.85, 0.85, 1);
                cairo_rectangle(cr, 0, 0, w, h);
                cairo_fill(cr);
            }
            cairo_set_source_rgba(cr, 0.78, 0.78, 0.8, 1);
            // The separator is half a point high, one pixel at scale 2, and starts 15 in from the
            // left. It is drawn after the selection fill, which would cover it otherwise.
            cairo_rectangle(cr, 15, h - 0.5, w - 15, 0.5);
            cairo_fill(cr);
            if (cell->accessoryType() == UITableViewCellAccessoryDisclosureIndicator) {
                cairo_set_source_rgba(cr, 0.78, 0.78, 0.8, 1);
                cairo_set_line_width(cr, 2);
                cairo_move_to(cr, w - 21, h / 2 - 6);
                cairo_line_to(cr, w - 15, h / 2);
                cairo_line_to(cr, w - 21, h / 2 + 6);
                cairo_stroke(cr);
            }
        } else if (dynamic_cast<UINavigationBar*>(v)) {
            cairo_set_source_rgba(cr, 0.7, 0.7, 0.7, 1);
            cairo_rectangle(cr, 0, h - 0.5, w, 0.5);
            cairo_fill(cr);
        }
    }

    // Draws a layer that belongs to no view, and its sublayers by recursion. Position, transform
    // and opacity come from the presentation, so a running animation shows; the other values are
    // the layer's own.
    void shapeLayer(CALayer* layer) {
        if (layer->isHidden()) return;
        CALayerPresentation p = layer->presentation();
        if (p.opacity <= 0) return;
        cairo_save(cr);
        // The position is where the anchor point lies, not the corner: a 40 x 20 layer at (100,
        // 50) with anchor (0.5, 0.5) starts at (80, 40).
        cairo_translate(cr, p.position.x - layer->anchorPoint().x * layer->bounds().size.width,
                        p.position.y - layer->anchorPoint().y * layer->bounds().size.height);
        applyTransform(cr, p.transform, layer->anchorPoint().x * layer->bounds().size.width,
                       layer->anchorPoint().y * layer->bounds().size.height);
        // The layer and its sublayers are painted into a group and faded once as a whole; fading
        // each part alone would let overlapping parts show through.
        cairo_push_group(cr);
        if (layer->backgroundColor().alpha > 0) {
            setColor(cr, layer->backgroundColor());
            roundedRect(cr, 0, 0, layer->bounds().size.width, layer->bounds().size.height, layer->cornerRadius());
            cairo_fill(cr);
        }
        if (auto* shape = dynamic_cast<CAShapeLayer*>(layer)) {
            for (const CGPath::RoundedRect& r : shape->path().shapes) {
                roundedRect(cr, r.rect.origin.x, r.rect.origin.y, r.rect.size.width, r.rect.size.height,
                            r.cornerRadius);
                if (shape->fillColor().alpha > 0) {
                    setColor(cr, shape->fillColor());
                    cairo_fill_preserve(cr);
                }
                if (shape->strokeColor().alpha > 0 && shape->lineWidth() > 0) {
                    setColor(cr, shape->strokeColor());
                    cairo_set_line_width(cr, shape->lineWidth());
                    cairo_stroke_preserve(cr);
                }
                // The preserve calls keep the path alive, so without this the next shape would be
                // added to it and this one painted again.
                cairo_new_path(cr);
            }
        }
        for (CALayer* sub : layer->sublayers()) shapeLayer(sub);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, p.opacity);
        cairo_restore(cr);
    }

    // Draws a view and everything under it in its parent's coordinates. The early returns come
    // before cairo_save, so they leave the context balanced, and they drop the whole subtree of a
    // hidden or fully faded view.
    void view(UIView* v, const std::vector<CALayer*>& viewLayers) {
        if (v->isHidden()) return;
        CALayer* layer = v->layer();
        CALayerPresentation p = layer->presentation();
        // A view animation moves alpha; a layer animation moves opacity.
        double alpha = layer->animationKeys().empty() ? v->presentationAlpha() : p.opacity;
        if (alpha <= 0.001) return;
        const CGRect f = v->presentationFrame();
        const double w = f.size.width, h = f.size.height;
        const double radius = layer->cornerRadius();
        cairo_save(cr);
        cairo_translate(cr, f.origin.x, f.origin.y);
        applyTransform(cr, p.transform, w * layer->anchorPoint().x, h * layer->anchorPoint().y);
        // A group needs a surface of its own, so a view that is as good as opaque is drawn
        // directly.
        const bool group = alpha < 0.999;
        if (group) cairo_push_group(cr);
        // The clip holds for everything drawn from here on, subviews and border included. It ends
        // with the group or with the final restore.
        if (layer->masksToBounds()) {
            roundedRect(cr, 0, 0, w, h, radius);
            cairo_clip(cr);
        }
        if (layer->backgroundColor().alpha > 0) {
            setColor(cr, layer->backgroundColor());
            roundedRect(cr, 0, 0, w, h, radius);
            cairo_fill(cr);
        }
        // A layer's own picture (a GL view's last frame) fills its bounds.
        if (CGImage* picture = layer->contents()) {
            cairo_save(cr);
            // Stretched to the view's size with separate factors, whatever the picture's
            // proportions.
            cairo_scale(cr, w / picture->width(), h / picture->height());
            cairo_set_source_surface(cr, surfaceFor(picture), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        content(v, w, h);
        cairo_save(cr);
        const CGRect b = v->bounds();
        // Shifting by the bounds origin is what scrolls: with an origin of (0, 100) a subview at y
        // 120 appears at 20. The view's own content is drawn before the shift and stays in place.
        cairo_translate(cr, -b.origin.x, -b.origin.y);
        for (UIView* sub : v->subviews()) view(sub, viewLayers);
        // The sublayers may include the layers of subviews, which were drawn just above;
        // viewLayers filters them out so they are not drawn twice.
        for (CALayer* sub : layer->sublayers())
            if (std::find(viewLayers.begin(), viewLayers.end(), sub) == viewLayers.end()) shapeLayer(sub);
        cairo_restore(cr);
        if (layer->borderWidth() > 0 && layer->borderColor().alpha > 0) {
            const double bw = layer->borderWidth();
            // Drawn last, so the border lies over the subviews. The path is inset by half the line
            // width to stay inside: width 2 on a 100 x 40 view gives a 98 x 38 path at (1, 1).
            roundedRect(cr, bw / 2, bw / 2, w - bw, h - bw, std::max(0.0, radius - bw / 2));
            setColor(cr, layer->borderColor());
            cairo_set_line_width(cr, bw);
            cairo_stroke(cr);
        }
        if (group) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_restore(cr);
    }
};

// Lists the layer of each view in the tree, hidden ones too, so that a sublayer missing from the
// list can be taken as one added by hand.
void collectViewLayers(UIView* v, std::vector<CALayer*>* out) {
    out->push_back(v->layer());
    for (UIView* s : v->subviews()) collectViewLayers(s, out);
}

}  // namespace

// Lays out parents before children, since a parent's layout may set the frames its children then
// work from.
void layoutViewTree(UIView* root) {
    if (!root) return;
    root->layoutIfNeeded();
    // A copy, because layout may add or remove subviews while the loop runs.
    std::vector<UIView*> children = root->subviews();
    for (UIView* v : children) {
        v->retain();
        layoutViewTree(v);
        v->release();
    }
}

bool ViewCompositor::render(UIView* root, double scale, CompositedImage* out, bool transparent) {
    // Written as a negated comparison so that a NaN scale is refused as well.
    if (!root || !(scale > 0)) return false;
    layoutViewTree(root);
    const CGRect b = root->bounds();
    // Points become whole pixels: 320 x 480 at scale 2 gives 640 x 960. A side that rounds to zero
    // or passes 8192 fails, and out is left untouched.
    const int W = static_cast<int>(std::lround(b.size.width * scale));
    const int H = static_cast<int>(std::lround(b.size.height * scale));
    if (W <= 0 || H <= 0 || W > 8192 || H > 8192) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(surface);
    // A new ARGB surface starts fully transparent, so only the opaque case needs a first fill.
    if (!transparent) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_scale(cr, scale, scale);
    std::vector<CALayer*> viewLayers;
    collectViewLayers(root, &viewLayers);
    Painter painter{cr, this, [this](const CGImage* img) { return static_cast<cairo_surface_t*>(imageSurface(img)); }};
    // The root is drawn at the origin whatever its frame says.
    cairo_translate(cr, -root->presentationFrame().origin.x, -root->presentationFrame().origin.y);
    painter.view(root, viewLayers);
    // Over a window: the keyboard while a field has it.
    if (dynamic_cast<UIWindow*>(root) && UITextField::isKeyboardShown()) {
        // Drops the root's offset, so the keyboard is placed from the picture's own corner, over
        // everything already drawn.
        cairo_identity_matrix(cr);
        cairo_scale(cr, scale, scale);
        drawKeyboard(cr, b.size.width, b.size.height);
    }
    cairo_destroy(cr);
    // The flush completes pending drawing before the pixels are read.
    cairo_surface_flush(surface);
    out->width = W;
    out->height = H;
    out->stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    // Whole rows are copied, padding included, so readers must step by stride and not by width *
    // 4.
    out->pixels.assign(data, data + static_cast<size_t>(out->stride) * H);
    cairo_surface_destroy(surface);
    return true;
}

bool ViewCompositor::writePNG(const CompositedImage& image, const std::string& path) {
    // cairo works on the caller's pixels without copying them. Writing the PNG only reads them,
    // and the surface is destroyed before the image can go away.
    cairo_surface_t* s = cairo_image_surface_create_for_data(const_cast<uint8_t*>(image.pixels.data()),
                                                            CAIRO_FORMAT_ARGB32, image.width, image.height,
                                                            image.stride);
    cairo_status_t status = cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS) {
        NSLog("compositor: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

bool ViewCompositor::writePNG(UIView* root, double scale, const std::string& path) {
    CompositedImage image;
    // Nothing is written when render fails.
    return render(root, scale, &image) && writePNG(image, path);
}

namespace {

std::string number(double v) {
    char buf[32];
    // Six significant digits without trailing zeros: 44.0 prints as 44, 44.5 as 44.5. Values next
    // to zero become a plain 0, which keeps rounding noise and a minus sign out of the dump.
    std::snprintf(buf, sizeof buf, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
    return buf;
}

// Escapes line breaks and quotes so that a view stays on one line of the dump; other characters,
// backslashes among them, pass unchanged.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '"') out += "\\\"";
        else out += c;
    }
    return out + "\"";
}

// Writes one line per view, indented two spaces per level, then its loose layers, then its
// subviews. It reads frame() and alpha(), not the presentation values Painter uses. Hidden views
// are listed and marked, along with their subviews.
void dump(UIView* v, int depth, const std::vector<CALayer*>& viewLayers, std::ostringstream& out) {
    const CGRect f = v->frame();
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << v->className() << " (" << number(f.origin.x) << ","
        << number(f.origin.y) << "," << number(f.size.width) << "," << number(f.size.height) << ")";
    if (v->tag() != 0) out << " tag=" << v->tag();
    std::string text = v->displayedText();
    if (!text.empty() && !dynamic_cast<UINavigationBar*>(v)) out << " text=" << quoted(text);
    UIImage* image = nullptr;
    if (auto* iv = dynamic_cast<UIImageView*>(v)) image = iv->image();
    if (auto* b = dynamic_cast<UIButton*>(v)) image = b->currentImage();
    if (image) {
        // A named image is shown by its name, an unnamed one by its size in points, such as 20x20.
        if (!image->name().empty()) out << " image=" << quoted(image->name());
        else out << " image=" << number(image->size().width) << "x" << number(image->size().height);
    }
    if (auto* cell = dynamic_cast<UITableViewCell*>(v)) {
        if (cell->accessoryType() == UITableViewCellAccessoryDisclosureIndicator) out << " accessory=disclosure";
        if (cell->isSelected()) out << " selected";
    }
    if (auto* refresh = dynamic_cast<UIRefreshControl*>(v))
        if (refresh->isRefreshing()) out << " refreshing";
    if (v->alpha() < 0.999) out << " alpha=" << number(std::round(v->alpha() * 100) / 100);
    if (v->isHidden()) out << " hidden";
    out << "\n";
    for (CALayer* l : v->layer()->sublayers())
        if (std::find(viewLayers.begin(), viewLayers.end(), l) == viewLayers.end())
            out << std::string(static_cast<size_t>(depth + 1) * 2, ' ') << "layer " << l->className() << " ("
                << number(l->position().x) << "," << number(l->position().y) << ")\n";
    for (UIView* s : v->subviews()) dump(s, depth + 1, viewLayers, out);
}

// Collects exact matches, parents before their subviews, so a view and a subview reporting the
// same text are both returned. A hidden or fully faded view ends the search of its branch.
void findText(UIView* v, const std::string& text, std::vector<UIView*>* out) {
    if (v->isHidden() || v->alpha() <= 0.001) return;
    if (v->displayedText() == text) out->push_back(v);
    for (UIView* s : v->subviews()) findText(s, text, out);
}

}  // namespace

std::string dumpViewTree(UIView* root) {
    if (!root) return "";
    layoutViewTree(root);
    std::vector<CALayer*> viewLayers;
    collectViewLayers(root, &viewLayers);
    std::ostringstream out;
    dump(root, 0, viewLayers, out);
    return out.str();
}

// The returned pointers are not retained; they hold only as long as the tree keeps those views.
std::vector<UIView*> viewsShowingText(UIView* root, const std::string& text) {
    std::vector<UIView*> out;
    if (root) {
        layoutViewTree(root);
        findText(root, text, &out);
    }
    return out;
}

// Walks up from the view to the root, which must be visible too. A view outside the root's tree
// gives false. Alphas are tested one by one, not multiplied, and position or covering views play
// no part.
bool isShownInTree(const UIView* view, const UIView* root) {
    for (const UIView* v = view; v; v = v->superview()) {
        if (v->isHidden() || v->alpha() <= 0.001) return false;
        if (v == root) return true;
    }
    return false;
}

// Title height rounded up plus the gap, then the message at no more than three lines. With a line
// of 17, a message of five lines counts 51 instead of 85; a title 18 high adds 20, giving 71.
double toastTextHeight(const std::string& title, const std::string& message, double width) {
    double h = 0;
    if (!title.empty()) h += std::ceil(measureText(title, kToastTitleSize, true, 0).height) + kToastGap;
    const double line = measureText("Xg", kToastMessageSize, false, 0).height;
    // Empty text still measures one line high in Pango, so an empty message is set to 0 here. The
    // 20 is the side margin the toast drawing uses.
    const double text = message.empty() ? 0 : measureText(message, kToastMessageSize, false, width - 20).height;
    return h + std::min(text, 3 * line);
}

// Returns the size in points, rounded to whole ones by Pango. A width of 0 measures without
// wrapping. Nothing is drawn, so a surface of one pixel is enough.
CGSize measureText(const std::string& text, double size, bool bold, double width) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    // The scale has to be set before the layout is made, because Pango takes over the context's
    // transform at that moment.
    cairo_t* cr = cairo_create(surface);
    // At the pixels per point of the shots, whose hinting decides the wrapping.
    cairo_scale(cr, 2, 2);
    PangoLayout* layout = textLayout(cr, text, size, bold, width);
    int pw = 0, ph = 0;
    pango_layout_get_pixel_size(layout, &pw, &ph);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return CGSizeMake(pw, ph);
}

}  // namespace sdk
