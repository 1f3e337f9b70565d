#ifndef TESTS_ACTIONS_MENUSTAGE_H
#define TESTS_ACTIONS_MENUSTAGE_H

// A running director over a headless EAGL view for the menu tests: a
// 320 x 480 window (shown whole on the 320 x 568 screen, 44-point bars
// above and below), the stepped clock, touches injected through the
// platform view, and frames read back as they are presented.

#include "ActionTestSupport.h"

#include "CCDirector.h"
#include "TestGL.h"
#include "layers_scenes_transitions_nodes/CCScene.h"

namespace talvo2d {
class CCEGLView;
class EAGLView;
class CCTouchDispatcher;
}  // namespace talvo2d

namespace sdk {
class TouchInjector;
}

namespace actiontest {

class MenuStage : public ActionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Advances the clock by dt and draws one frame (which delivers the
    // touches injected since the last one).
    void frame(float dt = 1 / 60.0f);
    // The last frame presented, the window's part at one pixel per point.
    talvotest::Image lastFrame() const;

    // Touches at GL points of the window.
    void touchDown(float x, float y);
    void touchMove(float x, float y);
    void touchUp(float x, float y);
    void touchCancel(float x, float y);

    talvo2d::CCDirector* director = nullptr;
    talvo2d::CCScene* scene = nullptr;
    talvo2d::CCTouchDispatcher* touches = nullptr;

private:
    talvo2d::EAGLView* m_eagl = nullptr;
    sdk::TouchInjector* m_fingers = nullptr;
    std::vector<uint8_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace actiontest

#endif
