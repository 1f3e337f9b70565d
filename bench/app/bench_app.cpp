// The catalogue application's drawing costs: milliseconds per composited
// grid page (a navigation bar over 30 portrait thumbnails of 212 x 318
// pixels, drawn at 640 x 1136) into a buffer and into a window, and
// frames per second while a scripted drag scrolls the grid and it
// decelerates (stepped clock, one frame of the clock per drawn frame, so
// the figure is layout and drawing work alone).
//
//   bench_app [FRAMES]        (the window figure needs a display)
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "ImageIO/ImageCodec.h"
#include "QuartzCore/SDKAnimator.h"
#include "UIKit/SDKDeviceProfile.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/SDKViewCompositor.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

#ifdef TALVO_BENCH_WINDOW
#define SDL_MAIN_HANDLED
#include <SDL.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A thumbnail as the catalogue sends one: PNG bytes of a 212 x 318 picture.
UIImage* thumbnail(int seed) {
    // At scale 2 these pixels are 106 x 159 points, exactly the grid's item size, so a picture
    // fills its cell without being resampled on a screen of scale 2.
    const int w = 212, h = 318;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // The seed shifts each channel so that pictures differ, and the mask wraps the sum
            // into a byte: seed 3 at y = 200 gives 111 + 200 = 311, stored as 55.
            p[0] = static_cast<uint8_t>((seed * 37 + y) & 0xFF);
            p[1] = static_cast<uint8_t>((seed * 91 + x) & 0xFF);
            p[2] = static_cast<uint8_t>((seed * 53 + y / 2) & 0xFF);
            p[3] = 255;
        }
    std::vector<uint8_t> png;
    if (!sdk::encodePNG(px.data(), w, h, 4, false, png)) return nullptr;
    UIImage* image = UIImage::imageWithData(std::string(png.begin(), png.end()), 2);
    // The reference taken here keeps the picture alive beyond the autorelease pool; the grid gives
    // it back in its destructor.
    if (image) image->retain();
    return image;
}

class Cell : public UICollectionViewCell {
public:
    // Adds one image view that fills the content view. The content view holds it once it is added,
    // so the reference from new is released at once and the member is only borrowed: it must not
    // be released again or used after the cell is gone.
    Cell* initWithFrame(const CGRect& frame) override {
        UICollectionViewCell::initWithFrame(frame);
        image = new UIImageView();
        image->initWithFrame(contentView()->bounds());
        image->setContentMode(UIViewContentModeScaleAspectFit);
        contentView()->addSubview(image);
        image->release();
        return this;
    }
    UIImageView* image = nullptr;
};

// Data source of the benchmark. It owns one reference to each picture in the vector, and the
// vector's size is the item count, so filling it before the first layout is what gives the grid
// its content.
class Grid : public UICollectionViewController {
public:
    std::vector<UIImage*> images;
    ~Grid() override {
        for (UIImage* i : images) sdkRelease(i);
    }
    int collectionViewNumberOfItemsInSection(UICollectionView*, int) override {
        return static_cast<int>(images.size());
    }
    UICollectionViewCell* collectionViewCellForItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) override {
        // The static cast holds because main registers Cell under this same identifier; another
        // class registered there would make the access to its image member invalid.
        auto* cell = static_cast<Cell*>(cv->dequeueReusableCellWithReuseIdentifierForIndexPath("cell", ip));
        // Set on every request, since a reused cell still shows the picture of the item it had
        // before. The index stays inside the vector because the item count comes from it.
        cell->image->setImage(images[static_cast<size_t>(ip.item)]);
        return cell;
    }
};

// A window that shows composited pictures, when there is a display.
class Window {
public:
#ifdef TALVO_BENCH_WINDOW
    // The hints go in before SDL starts and makes the window, as they are read then. With the
    // software renderer the figure covers copying on the processor, not a graphics card's work.
    // False means no display, window or renderer could be had.
    bool open() {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        m_window = SDL_CreateWindow("bench_app", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320, 568, 0);
        m_renderer = m_window ? SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        return m_renderer != nullptr;
    }
    // The texture is made from the first picture and kept, so later pictures must have the same
    // size. Copying it with null rectangles scales it to the window: 640 x 1136 pixels go into 320
    // x 568.
    void show(const sdk::CompositedImage& image) {
        if (!m_texture)
            m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          image.width, image.height);
        SDL_UpdateTexture(m_texture, nullptr, image.pixels.data(), image.stride);
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
        SDL_Event e;
        // Emptying the queue each frame keeps the window system from taking the window for a hung
        // one.
        while (SDL_PollEvent(&e)) {
        }
    }
    // Goes from the dependent object to its owner: the texture belongs to the renderer, the
    // renderer draws into the window, and SDL is shut down after all three.
    ~Window() {
        if (m_texture) SDL_DestroyTexture(m_texture);
        if (m_renderer) SDL_DestroyRenderer(m_renderer);
        if (m_window) {
            SDL_DestroyWindow(m_window);
            SDL_Quit();
        }
    }

private:
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
#else
    // Built without SDL, opening fails, so main takes the same path as on a machine with no
    // display.
    bool open() { return false; }
    void show(const sdk::CompositedImage&) {}
#endif
};

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 10, which also keeps the divisions by
    // the frame count below from dividing by zero.
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 120;
    // The profile is set before the screen is first asked for its scale and bounds, on which the
    // layout and the picture size rest.
    sdk::setDeviceProfile(sdk::iPhoneProfile());
    sdk::Clock::useSteppedClock();
    const double scale = UIScreen::mainScreen()->scale();

    UICollectionViewFlowLayout* layout = new UICollectionViewFlowLayout();
    // Three items of 106 points fit a width of 320, so 30 pictures make ten rows: 10 x 159 + 9 x 1
    // = 1599 points, taller than the screen, which leaves something to scroll.
    layout->setItemSize(CGSizeMake(106, 159));
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(1);
    Grid* grid = new Grid();
    grid->initWithCollectionViewLayout(layout);
    layout->release();
    grid->setTitle("New");
    for (int i = 0; i < 30; ++i) grid->images.push_back(thumbnail(i));
    // Has to come before the first layout, because a cell can be dequeued only under a registered
    // identifier.
    grid->collectionView()->registerClassForCellWithReuseIdentifier<Cell>("cell");
    grid->collectionView()->setBackgroundColor(UIColor::snowColor());
    UINavigationController* nav = new UINavigationController();
    nav->initWithRootViewController(grid);
    UIWindow* window = new UIWindow();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();

    sdk::ViewCompositor compositor;
    sdk::CompositedImage image;
    compositor.render(window, scale, &image);  // warm: image surfaces made once
    auto t = Clock::now();
    for (int i = 0; i < frames; ++i) compositor.render(window, scale, &image);
    // A plain mean over the loop; the first render above is left out of it.
    const double bufferMs = msSince(t) / frames;
    std::printf("grid page (30 thumbnails, %dx%d) to a buffer: %.2f ms per page\n", image.width, image.height,
                bufferMs);

    Window shown;
    if (shown.open()) {
        t = Clock::now();
        // Each turn composites and shows, so this figure less the buffer figure is roughly what
        // showing costs.
        for (int i = 0; i < frames; ++i) {
            compositor.render(window, scale, &image);
            shown.show(image);
        }
        std::printf("grid page to the window: %.2f ms per page\n", msSince(t) / frames);
    } else {
        std::printf("grid page to the window: no display\n");
    }

    // A drag up the grid a frame at a time, then the fling decelerating.
    sdk::TouchInjector touches(window);
    int drawn = 0;
    // Time moves first and drawing follows, so each picture holds the state of the tick just run.
    auto frame = [&] {
        NSRunLoop::mainRunLoop()->advanceBy(sdk::Animator::kFrameInterval);
        compositor.render(window, scale, &image);
        ++drawn;
    };
    t = Clock::now();
    // The finger goes up 12 points a frame, from 500 to 500 - 12 x 30 = 140. A frame runs before
    // each move, so the moves lie one clock interval apart and the drag has a steady speed.
    touches.began({{1, CGPointMake(160, 500)}});
    for (int i = 1; i <= 30; ++i) {
        frame();
        touches.moved({{1, CGPointMake(160, 500 - 12 * i)}});
    }
    // Lifts where the last move left the finger, with no frame between, so there is no pause at
    // the end of the drag. The loop after it runs while an animation is active, but for no more
    // than the requested number of frames: with 120, drawn ends at 150 or less.
    touches.ended({{1, CGPointMake(160, 140)}});
    while (sdk::Animator::shared().activeCount() > 0 && drawn < 30 + frames) frame();
    const double ms = msSince(t);
    std::printf("scrolling the grid: %d frames in %.0f ms: %.1f frames per second (content offset %.0f)\n", drawn, ms,
                drawn * 1000.0 / ms, grid->collectionView()->contentOffset().y);

    window->release();
    nav->release();
    grid->release();
    // Drained after the releases, so objects that were autoreleased up to here go before the
    // process ends.
    NSAutoreleasePool::drain();
    return 0;
}
