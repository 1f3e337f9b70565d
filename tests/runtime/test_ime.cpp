/*
 * Follows the input method dispatcher as the right to receive text moves between delegates. Text
 * and deletions go to the one attached delegate, while keyboard notices go to every registered
 * one. A switch needs the consent of both sides, and each editor logs its calls so that refusals
 * show up as missing lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_input_node/CCIMEDispatcher.h"

using namespace talvo2d;

namespace {

class Editor : public CCIMEDelegate {
public:
    Editor(std::vector<std::string>* l, const char* n, bool attach, bool detach)
    : log(l), name(n), canAttach(attach), canDetach(detach) {}

    bool canAttachWithIME() override { return canAttach; }
    bool canDetachWithIME() override { return canDetach; }
    void didAttachWithIME() override { log->push_back(name + " attached"); }
    void didDetachWithIME() override { log->push_back(name + " detached"); }
    // Copies exactly len bytes and does not look for a terminator, so the length must count bytes,
    // not characters.
    void insertText(const char* t, int len) override { log->push_back(name + " insert " + std::string(t, len)); }
    void deleteBackward() override { log->push_back(name + " delete"); }
    const char* getContentText() override { return content; }
    void keyboardWillShow(CCIMEKeyboardNotificationInfo& i) override
    {
        log->push_back(name + " willShow " + std::to_string(int(i.end.size.height)));
    }
    void keyboardDidHide(CCIMEKeyboardNotificationInfo&) override { log->push_back(name + " didHide"); }

    std::vector<std::string>* log;
    std::string name;
    bool canAttach;
    bool canDetach;
    const char* content = nullptr;
};

using Lines = std::vector<std::string>;

TEST(IMEDispatcherTest, DefaultDelegateNeverAttaches)
{
    // Overrides nothing, so it shows the defaults: attaching is refused, and with no delegate
    // attached the content is an empty string, not null.
    struct Plain : CCIMEDelegate {};
    Plain p;
    EXPECT_FALSE(p.attachWithIME());
    EXPECT_STREQ(CCIMEDispatcher::sharedDispatcher()->getContentText(), "");
}

TEST(IMEDispatcherTest, AttachSwitchDetachAndText)
{
    Lines log;
    CCIMEDispatcher* d = CCIMEDispatcher::sharedDispatcher();
    {
        Editor a(&log, "A", true, true);
        Editor b(&log, "B", true, false);
        EXPECT_TRUE(a.attachWithIME());
        // Attaching the attached one again detaches and re-attaches it.
        EXPECT_TRUE(a.attachWithIME());
        EXPECT_TRUE(b.attachWithIME());
        // B refuses to let go.
        EXPECT_FALSE(a.attachWithIME());
        // Fails because A is not the attached delegate; its own consent to detach makes no
        // difference.
        EXPECT_FALSE(a.detachWithIME());
        // The accented letter takes two bytes in UTF-8, hence 3 for two characters. The zero
        // length and the null pointer after it must not reach B, which is why the log holds one
        // insert line.
        d->dispatchInsertText("hé", 3);
        d->dispatchInsertText("x", 0);
        d->dispatchInsertText(nullptr, 4);
        d->dispatchDeleteBackward();
        b.content = "abc";
        EXPECT_STREQ(d->getContentText(), "abc");
        b.content = nullptr;
        EXPECT_STREQ(d->getContentText(), "");

        CCIMEKeyboardNotificationInfo info;
        EXPECT_EQ(info.begin.size.width, 0.0f);
        info.end.size.height = 216;
        d->dispatchKeyboardWillShow(info);
        d->dispatchKeyboardDidHide(info);
    }
    // Compared after both editors are destroyed, so it also proves that their destructors log
    // nothing. B refuses to detach when asked, but that does not stop its destruction from
    // clearing the attachment.
    EXPECT_EQ(log, Lines({"A attached", "A detached", "A attached", "A detached", "B attached",
                          "B insert hé", "B delete",
                          // most recently registered first
                          "B willShow 216", "A willShow 216", "B didHide", "A didHide"}));
    // Destroying the attached delegate left nothing attached and called nothing.
    d->dispatchInsertText("late", 4);
    EXPECT_STREQ(d->getContentText(), "");
}

}  // namespace
