// The platform stand-ins the live preview stands on: the home screen's
// launch service as the application loads it, the shared accelerometer
// replaced by a provider, the navigation bar hidden for a full-screen
// page, and a layer's own picture in the composited page.
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CGImage.h"
#include "SpringBoardServices/SpringBoardServices.h"
#include "UIKit/SDKViewCompositor.h"
#include "UIKit/UIAccelerometer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

// The application's road: the framework by its device path, the function
// by name; the launch is recorded and handed to the host's handler.
TEST(PreviewStandIns, SettingsLaunchThroughTheLoadedFramework) {
    sdk::clearLaunchedApplications();
    std::vector<std::string> handed;
    sdk::setApplicationLaunchHandler([&](const sdk::ApplicationLaunch& l) { handed.push_back(l.identifier); });
    const std::string library = sdk::privateFrameworkLibrary(sdk::kSpringBoardServicesPath);
    ASSERT_FALSE(library.empty());
    void* framework = dlopen(library.c_str(), RTLD_LAZY);
    ASSERT_NE(framework, nullptr) << dlerror();
    typedef int (*Launch)(const char*, bool);
    auto launch = reinterpret_cast<Launch>(dlsym(framework, "SBSLaunchApplicationWithIdentifier"));
    ASSERT_NE(launch, nullptr);
    struct Case {
        const char* identifier;
        bool suspended;
        int result;
    };
    const Case cases[] = {{"com.apple.Preferences", false, 0}, {"com.apple.mobileslideshow", true, 0}, {"", false, 1}};
    for (const Case& c : cases) EXPECT_EQ(launch(c.identifier, c.suspended), c.result) << c.identifier;
    EXPECT_EQ(launch(nullptr, false), 1);
    dlclose(framework);
    std::vector<sdk::ApplicationLaunch> launches = sdk::launchedApplications();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].identifier, "com.apple.Preferences");
    EXPECT_FALSE(launches[0].suspended);
    EXPECT_TRUE(launches[1].suspended);
    EXPECT_EQ(handed, (std::vector<std::string>{"com.apple.Preferences", "com.apple.mobileslideshow"}));
    // Other private frameworks are not here: nothing to load.
    EXPECT_EQ(sdk::privateFrameworkLibrary("/System/Library/PrivateFrameworks/Other.framework/Other"), "");
    sdk::setApplicationLaunchHandler(nullptr);
    sdk::clearLaunchedApplications();
}

// A provider replaces the class method: asked on every call, so its
// object is made on the first ask; removing it brings the platform's back.
TEST(PreviewStandIns, SharedAccelerometerProvider) {
    UIAccelerometer* platform = UIAccelerometer::sharedAccelerometer();
    int asked = 0;
    UIAccelerometer* own = nullptr;
    UIAccelerometer::setSharedAccelerometerProvider([&]() -> UIAccelerometer* {
        ++asked;
        if (!own) own = new UIAccelerometer();
        return own;
    });
    EXPECT_EQ(asked, 0) << "installing asks for nothing";
    EXPECT_EQ(UIAccelerometer::sharedAccelerometer(), own);
    EXPECT_EQ(UIAccelerometer::sharedAccelerometer(), own);
    EXPECT_EQ(asked, 2);
    UIAccelerometer::setSharedAccelerometerProvider(nullptr);
    EXPECT_EQ(UIAccelerometer::sharedAccelerometer(), platform);
    own->release();
}

// A page that hides the bar gets the whole view, at once and after its
// push; showing the bar again gives the room back.
TEST(PreviewStandIns, HiddenNavigationBarGivesThePageTheScreen) {
    UINavigationController* nav = new UINavigationController();
    UIViewController* root = new UIViewController();
    nav->initWithRootViewController(root);
    nav->view();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    EXPECT_GT(root->view()->frame().origin.y, 0);
    nav->setNavigationBarHiddenAnimated(true, true);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    EXPECT_EQ(root->view()->frame().origin.y, 0);
    EXPECT_EQ(root->view()->frame().size.height, screen.size.height);
    nav->setNavigationBarHiddenAnimated(false, false);
    EXPECT_GT(root->view()->frame().origin.y, 0);
    EXPECT_FALSE(nav->navigationBar()->isHidden());
    nav->release();
    root->release();
}

// A view's layer picture fills the view in the composited page, under its
// subviews; a view without one shows its background.
TEST(PreviewStandIns, LayerPictureIsComposited) {
    UIView* page = new UIView();
    page->initWithFrame(CGRectMake(0, 0, 4, 2));
    page->setBackgroundColor(UIColor::blueColor());
    UIView* picture = new UIView();
    picture->initWithFrame(CGRectMake(0, 0, 2, 2));
    // Red, green over green, red, a pixel a point.
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255};
    CGImage* image = CGImage::createWithPremultipliedRGBA(2, 2, rgba);
    ASSERT_NE(image, nullptr);
    picture->layer()->setContents(image);
    image->release();
    page->addSubview(picture);
    sdk::ViewCompositor compositor;
    sdk::CompositedImage out;
    ASSERT_TRUE(compositor.render(page, 1, &out));
    auto pixel = [&](int x, int y) {
        uint32_t p;
        std::memcpy(&p, &out.pixels[static_cast<size_t>(y) * out.stride + x * 4], 4);
        return p & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(pixel(1, 0), 0x00FF00u);
    EXPECT_EQ(pixel(1, 1), 0xFF0000u);
    EXPECT_EQ(pixel(3, 0), 0x0000FFu);
    picture->release();
    page->release();
}
