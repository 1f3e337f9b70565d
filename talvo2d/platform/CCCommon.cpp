#include "platform/CCCommon.h"
#include "platform/MessageBoxes.h"
#include "support/BoundRefusal.h"

#include "Foundation/NSLog.h"
#include "Foundation/SDKSettings.h"
#include "UIKit/UIAlertView.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

NS_CC_BEGIN

namespace {
std::atomic<bool> s_debug{false};
std::atomic<bool> s_showStatus{false};

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there
// are not one (bad lead byte, bad continuation, overlong, surrogate,
// beyond U+10FFFF, or cut short by the end).
size_t utf8SequenceLength(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    unsigned min;
    unsigned cp;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) { n = 2; min = 0x80; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; min = 0x800; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; min = 0x10000; cp = c & 0x07; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// When the text was cut, a character split by the cut is dropped whole.
// Other bytes that are not UTF-8 become U+FFFD, so that the line is
// still written (the platform's string conversion would give nothing).
std::string toValidUTF8(const std::string& s, bool wasCut) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        size_t n = utf8SequenceLength(s, i);
        if (n) {
            out.append(s, i, n);
            i += n;
            continue;
        }
        if (wasCut) {
            // A lead byte whose sequence only lacks the bytes after the end.
            unsigned char c = static_cast<unsigned char>(s[i]);
            size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            bool tailOnly = want && i + want > s.size();
            for (size_t k = i + 1; tailOnly && k < s.size(); ++k)
                tailOnly = (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
            if (tailOnly) break;
        }
        out += "\xEF\xBF\xBD";
        ++i;
    }
    return out;
}

// Formats into a fresh buffer limited to kMaxLogLen bytes; a NUL byte
// produced by the format ends the text, as it ends a C string.
std::string formatLine(const char* format, va_list ap, bool* wasCut) {
    std::string buf(static_cast<size_t>(kMaxLogLen) + 2, '\0');
    int n = std::vsnprintf(&buf[0], static_cast<size_t>(kMaxLogLen) + 1, format ? format : "", ap);
    buf.resize(std::strlen(buf.c_str()));
    *wasCut = n > kMaxLogLen && buf.size() == static_cast<size_t>(kMaxLogLen);
    return buf;
}

bool isAscii(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    }
    return true;
}

// The text of one engine line after the prefix. Trace lines are written
// often (one per node entering or leaving the stage in the plug-in's
// flavour), so a short line is formatted on the stack and taken as it is
// when it is plain ASCII; only a long or non-ASCII one takes the full
// buffer and the UTF-8 repair.
std::string lineText(const char* prefix, const char* format, va_list ap) {
    char small[512];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, format ? format : "", copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        const size_t length = std::strlen(small);
        if (isAscii(small, length)) {
            std::string line;
            line.reserve(std::strlen(prefix) + length);
            line.append(prefix).append(small, length);
            return line;
        }
    }
    bool cut = false;
    std::string text = formatLine(format, ap, &cut);
    return prefix + toValidUTF8(text, cut);
}
}  // namespace

void CCLog(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string line = lineText("Talvo2d: ", format, ap);
    va_end(ap);
    sdk::logLine(line);
}

void CCLogTrace(const char* format, ...) {
    // Not even formatted when nothing would show it.
    if (!sdk::traceLinesShown()) return;
    va_list ap;
    va_start(ap, format);
    std::string line = lineText("Talvo2d: ", format, ap);
    va_end(ap);
    sdk::traceLine(line);
}

CCLogLineBatch::CCLogLineBatch() { sdk::holdLogLines(); }
CCLogLineBatch::~CCLogLineBatch() { sdk::releaseLogLines(); }
void CCFlushLogLines() { sdk::flushLogLines(); }

void CCLogError(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    bool cut = false;
    std::string text = formatLine(format, ap, &cut);
    va_end(ap);
    if (cut) text = toValidUTF8(text, true);
    if (!sdk::lineAdmitted(text)) return;
    std::fputs("Talvo2d: ", stdout);
    std::fprintf(stdout, "%s", text.c_str());
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

void CCLuaLog(const char* text) {
    std::fprintf(stdout, "%s\n", text ? text : "");
    std::fflush(stdout);
}

namespace {
// The alerts CCMessageBox put up that may still be on screen, each
// retained: the running package's, which go with its stop. Main thread
// only, as the alerts themselves.
std::vector<UIAlertView*>& messageBoxes() {
    static std::vector<UIAlertView*> boxes;
    return boxes;
}

// Lets go of the alerts the user has closed.
void forgetClosedMessageBoxes() {
    std::vector<UIAlertView*>& boxes = messageBoxes();
    size_t kept = 0;
    for (UIAlertView* box : boxes) {
        if (box->isVisible())
            boxes[kept++] = box;
        else
            box->release();
    }
    boxes.resize(kept);
}

// An alert's text (or title) as the alert shows it: at most
// talvo2d.alert_text_limit bytes of it, cut before a character that
// would cross the length, with a mark past the cut.
std::string alertText(const char* text, size_t limit) {
    // The length past the limit does not matter (a text may be megabytes).
    if (strnlen(text, limit + 1) <= limit) return text;
    size_t cut = limit;
    // Back to the start of the character the cut falls in.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text, cut) + "\xE2\x80\xA6";
}
}  // namespace

void CCMessageBox(const char* message, const char* title) {
    forgetClosedMessageBoxes();
    // While one is up the screen takes no touches: a package gets a few,
    // not a wall of them.
    static BoundRefusal full{};
    const size_t limit = sdk::Settings::shared().wholeNumberForKey("talvo2d.alert_limit");
    if (!full.admits(messageBoxes().size(), limit, "CCMessageBox (talvo2d.alert_limit)", "the screen shows",
                     "alerts")) {
        return;
    }
    // A package's text of any length (within its memory) shows as a box
    // of a bounded length, whose layout costs what that length costs.
    const size_t textLimit = sdk::Settings::shared().wholeNumberForKey("talvo2d.alert_text_limit");
    const std::string shownMessage = message ? alertText(message, textLimit) : std::string();
    const std::string shownTitle = title ? alertText(title, textLimit) : std::string();
    UIAlertView* alert = (new UIAlertView())->initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        title ? shownTitle.c_str() : nullptr, message ? shownMessage.c_str() : nullptr, nullptr, "OK", {});
    alert->show();
    messageBoxes().push_back(alert);
}

void dismissMessageBoxes() {
    std::vector<UIAlertView*> boxes;
    boxes.swap(messageBoxes());
    for (UIAlertView* box : boxes) {
        if (box->isVisible()) box->dismissWithClickedButtonIndexAnimated(box->cancelButtonIndex(), false);
        box->release();
    }
}

size_t messageBoxesUp() {
    forgetClosedMessageBoxes();
    return messageBoxes().size();
}

void CCSetIsDebug(bool debug) { s_debug = debug; }
bool CCIsDebug() { return s_debug; }
void CCEnableShowStatus(bool show) { s_showStatus = show; }
bool CCIsShowStatus() { return s_showStatus; }

NS_CC_END
