/*
 * Exercises image loading, view backgrounds and bundle lookup. The image tests write their own
 * input into a scratch folder and load it back by path, so decoding runs on real files. Failed
 * loads are observed through the log sink as well as the null result. Two of the tests end by
 * draining the autorelease pool.
 */
#include "ImageIO/SDKPNGWriter.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSObject.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CGImage.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {
// The folder is shared by the tests and not emptied between runs, so a test that needs an absent
// file must pick a name no test writes.
std::string tmpDir() {
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    const std::string dir = std::string(tmp ? tmp : "/tmp") + "/fireworks-images";
    std::system(("mkdir -p '" + dir + "'").c_str());
    return dir;
}
}  // namespace

// Images decode to premultiplied pixels; "@2x" files count two pixels per
// point.
TEST(Images, FilesDecodeWithTheirScale) {
    const std::string dir = tmpDir();
    // 4 × 2 pixels, half-transparent red.
    std::vector<uint8_t> red;
    // Eight pixels of four bytes each, with colour not yet scaled by alpha, give the 32 bytes
    // checked below.
    for (int i = 0; i < 8; ++i) red.insert(red.end(), {255, 0, 0, 128});
    ASSERT_TRUE(sdk::writeRGBAPNG(dir + "/red.png", 4, 2, red));
    ASSERT_TRUE(sdk::writeRGBAPNG(dir + "/red@2x.png", 4, 2, red));
    UIImage* one = UIImage::imageWithContentsOfFile(dir + "/red.png");
    UIImage* two = UIImage::imageWithContentsOfFile(dir + "/red@2x.png");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->scale(), 1);
    EXPECT_TRUE(CGSizeEqualToSize(one->size(), CGSizeMake(4, 2)));
    EXPECT_EQ(two->scale(), 2);
    EXPECT_TRUE(CGSizeEqualToSize(two->size(), CGSizeMake(2, 1)));
    ASSERT_EQ(one->CGImage()->pixels().size(), 32u);
    // Red is scaled by alpha: 255 × 128 / 255 = 128, where an unscaled pixel would still read 255.
    EXPECT_EQ(one->CGImage()->pixels()[0], 128) << "premultiplied";
    EXPECT_EQ(one->CGImage()->pixels()[3], 128);
    NSAutoreleasePool::drain();
}

TEST(Images, MissingOrDamagedFilesGiveNoImageAndALogLine) {
    const std::string dir = tmpDir();
    std::ofstream(dir + "/not-an-image.png") << "plain text, not a picture";
    std::vector<std::string> lines;
    // The sink refers to the local vector, so the previous one must be back before this scope
    // ends. The checks in between are EXPECT, which carry on after a failure and so still reach
    // the restore.
    sdk::LogSink previous = sdk::setLogSink([&lines](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(UIImage::imageWithContentsOfFile(dir + "/missing.png"), nullptr);
    EXPECT_EQ(UIImage::imageWithContentsOfFile(dir + "/not-an-image.png"), nullptr);
    EXPECT_EQ(UIImage::imageWithContentsOfFile(dir), nullptr) << "a folder";
    sdk::setLogSink(previous);
    EXPECT_GE(lines.size(), 3u);
}

TEST(Images, ViewBackgroundColourIsItsLayers) {
    UIView* v = (new UIView())->initWithFrame(CGRectMake(10, 20, 30, 40));
    v->setBackgroundColor(UIColor::blueColor());
    EXPECT_TRUE(CGColorEqualToColor(v->layer()->backgroundColor(), CGColorMake(0, 0, 1, 1)));
    // With the anchor in the middle, the position is the frame's centre: 10 + 30 / 2 = 25 and 20 +
    // 40 / 2 = 40.
    EXPECT_TRUE(CGPointEqualToPoint(v->layer()->position(), CGPointMake(25, 40)));
    v->setBackgroundColor(nullptr);
    EXPECT_EQ(v->layer()->backgroundColor().alpha, 0);
    v->release();
    NSAutoreleasePool::drain();
}

// The bundle of code in the program itself is the program's folder;
// resources outside it are not found.
TEST(Images, BundleOfAClassIsTheFolderOfItsCode) {
    NSBundle* b = NSBundle::bundleForClass(&tmpDir);
    EXPECT_EQ(b, NSBundle::bundleForClass(&tmpDir));
    EXPECT_FALSE(b->bundlePath().empty());
    EXPECT_EQ(b->pathForResourceOfType("../../etc/passwd", ""), "");
    EXPECT_EQ(b->pathForResourceOfType("no-such-resource", "png"), "");
    EXPECT_EQ(NSBundle::bundleForClass(static_cast<const void*>(nullptr)), NSBundle::mainBundle());
}
