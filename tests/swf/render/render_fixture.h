/*
 * Gives a test a GL target of the size it asks for, with one render handler installed as the
 * current one. A test calls open() first, then begin() to start a frame over the size that open()
 * stored. TearDown() takes the handler out again.
 */
#ifndef TESTS_SWF_RENDER_RENDER_FIXTURE_H
#define TESTS_SWF_RENDER_RENDER_FIXTURE_H

// A test with the GLES2 handler installed over the shared target.

#include <gtest/gtest.h>

#include <string>

#include "gles2/swfplayer_render_handler_ogles.h"
#include "render_test_support.h"

namespace rendertest {

class HandlerTest : public ::testing::Test {
protected:
    void open(int width, int height, Rgba background = Rgba{0, 0, 0, 0}) {
        std::string why;
        ASSERT_TRUE(open_target(width, height, background, &why)) << why;
        m_width = width;
        m_height = height;
        // A second open() in one test reopens the target but keeps the handler.
        if (m_handler == nullptr) {
            m_handler = static_cast<swfplayer::render_handler_ogles*>(swfplayer::create_render_handler_ogles());
            swfplayer::set_render_handler(m_handler);
        }
    }
    void TearDown() override {
        // Uninstalled before the delete, so the facade is not left pointing at freed memory.
        swfplayer::set_render_handler(nullptr);
        delete m_handler;
        m_handler = nullptr;
    }
    // begin_display over the whole stage in twips.
    void begin(float* mvp) {
        swfplayer::render::begin_display(mvp, swfplayer::rgba(0, 0, 0, 0), 0, 0, m_width, m_height, 0, m_width * 20.0f,
                                         0, m_height * 20.0f);
    }

    swfplayer::render_handler_ogles* m_handler = nullptr;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace rendertest

#endif
