/*
 * Checks layer geometry and ownership by reading state back after each change. The frame is
 * derived from position, anchor point and bounds, while sublayers and contents are followed
 * through their retain counts. The tests release what they create, so the counts also decide when
 * objects are freed.
 */
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CGImage.h"

#include <gtest/gtest.h>

TEST(LayerTree, FrameFollowsPositionAnchorAndBounds) {
    CALayer* l = new CALayer();
    l->setBounds(CGRectMake(0, 0, 100, 40));
    l->setPosition(CGPointMake(60, 30));
    // The default anchor is the middle, so the origin is 60 - 100 / 2 = 10 and 30 - 40 / 2 = 10.
    EXPECT_TRUE(CGRectEqualToRect(l->frame(), CGRectMake(10, 10, 100, 40)));
    // Moving the anchor leaves the position alone, so the frame shifts instead.
    l->setAnchorPoint(CGPointMake(0, 0));
    EXPECT_TRUE(CGRectEqualToRect(l->frame(), CGRectMake(60, 30, 100, 40)));
    l->setFrame(CGRectMake(5, 6, 7, 8));
    EXPECT_TRUE(CGPointEqualToPoint(l->position(), CGPointMake(5, 6)));
    EXPECT_TRUE(CGSizeEqualToSize(l->bounds().size, CGSizeMake(7, 8)));
    l->release();
}

TEST(LayerTree, SublayersAreRetainedOrderedAndMovedBetweenParents) {
    CALayer* a = new CALayer();
    CALayer* b = new CALayer();
    CALayer* c = new CALayer();
    CALayer* d = new CALayer();
    a->addSublayer(c);
    a->insertSublayerAtIndex(d, 0);
    EXPECT_EQ(c->retainCount(), 2u);
    ASSERT_EQ(a->sublayers().size(), 2u);
    EXPECT_EQ(a->sublayers()[0], d);
    EXPECT_EQ(a->sublayers()[1], c);
    b->addSublayer(c);  // leaves a
    EXPECT_EQ(a->sublayers().size(), 1u);
    EXPECT_EQ(c->superlayer(), b);
    // Still 2: a gave up its hold and b took one, beside the test's own.
    EXPECT_EQ(c->retainCount(), 2u);
    c->addSublayer(b);  // b is c's ancestor: refused
    EXPECT_TRUE(c->sublayers().empty());
    a->addSublayer(a);
    EXPECT_EQ(a->sublayers().size(), 1u);
    d->removeFromSuperlayer();
    EXPECT_EQ(d->superlayer(), nullptr);
    EXPECT_EQ(d->retainCount(), 1u);
    c->release();
    d->release();
    a->release();
    b->release();  // frees c with it (ASan checks)
}

TEST(LayerTree, ContentsAreRetained) {
    CGImage* image = CGImage::createWithPremultipliedRGBA(1, 1, {1, 2, 3, 4});
    ASSERT_NE(image, nullptr);
    CALayer* l = new CALayer();
    l->setContents(image);
    EXPECT_EQ(image->retainCount(), 2u);
    // Freeing the layer drops its hold on the image.
    l->release();
    EXPECT_EQ(image->retainCount(), 1u);
    image->release();
    // Four pixels need 16 bytes, but 4 are given.
    EXPECT_EQ(CGImage::createWithPremultipliedRGBA(2, 2, {1, 2, 3, 4}), nullptr) << "pixels must match the size";
    EXPECT_EQ(CGImage::createWithPremultipliedRGBA(0, 1, {}), nullptr);
}
