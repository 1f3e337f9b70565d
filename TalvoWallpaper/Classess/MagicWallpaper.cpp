/*
 * Draws fireworks with Core Animation alone: a background layer with an emitter layer above it,
 * both built in initWithFrame. The emitter holds a tree of cells in which each rocket particle
 * emits the trail, the burst and the glint carriers, timed against the rocket's one-second life.
 * The emitter's birth rate is the on-off switch that setAnimating turns, and layoutSubviews keeps
 * the launch point in step with the view's size.
 */
#include "MagicWallpaper.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "QuartzCore/CAEmitterCell.h"
#include "QuartzCore/CAEmitterLayer.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

#include <cmath>

namespace {
// An image of the bundle that holds this class; null (logged) when the
// bundle lacks it, and the layer that would show it stays empty.
UIImage* bundleImage(const char* name) {
    NSBundle* bundle = NSBundle::bundleForClass(&bundleImage);
    const std::string path = bundle->pathForResourceOfType(name, "png");
    if (path.empty()) {
        NSLog("MagicWallpaper: no %s.png in %s", name, bundle->bundlePath().c_str());
        return nullptr;
    }
    return UIImage::imageWithContentsOfFile(path);
}
}  // namespace

NSArray MagicWallpaper::presetWallpaperOptions() {
    NSDictionary options;
    options["kSBUIMagicWallpaperThumbnailNameKey"] = NSValue("talvo-wallpaper");
    options["info"] = NSValue("1");
    return NSArray{NSValue(options)};
}

MagicWallpaper::~MagicWallpaper() {
    if (m_pEmitterLayer) m_pEmitterLayer->release();
}

void MagicWallpaper::setEmitterLayer(CAEmitterLayer* layer) {
    // Retaining first keeps the layer alive when the same one is set again.
    if (layer) layer->retain();
    if (m_pEmitterLayer) m_pEmitterLayer->release();
    m_pEmitterLayer = layer;
}

UIView* MagicWallpaper::initWithFrame(const CGRect& frame) {
    // On failure no layer has been built and the emitter stays null, which the other methods check
    // for.
    if (!UIView::initWithFrame(frame)) return nullptr;

    setBackgroundColor(UIColor::blackColor());

    UIImage* spark = bundleImage("spark");
    UIImage* background = bundleImage("magic_bg");
    CGImage* sparkImage = spark ? spark->CGImage() : nullptr;

    CALayer* backgroundLayer = new CALayer();
    backgroundLayer->setFrame(frame);
    backgroundLayer->setCornerRadius(1);
    backgroundLayer->setMasksToBounds(true);
    backgroundLayer->setContents(background ? background->CGImage() : nullptr);
    layer()->addSublayer(backgroundLayer);
    // The parent layer now holds its own reference, so the one from new is given up.
    backgroundLayer->release();

    CAEmitterLayer* emitter = new CAEmitterLayer();
    setEmitterLayer(emitter);
    emitter->release();
    // A provisional place; layoutSubviews moves it to the bottom centre.
    emitter->setPosition(CGPointMake(200, 200));
    emitter->setRenderMode(kCAEmitterLayerAdditive);
    // This rate multiplies those of the cells, so zero launches nothing until setAnimating(true).
    emitter->setBirthRate(0);

    // The rocket: invisible, it carries the other cells up.
    CAEmitterCell* firework = CAEmitterCell::emitterCell();
    firework->setName("firework");
    firework->setBirthRate(1);
    firework->setLifetime(1);
    firework->setVelocity(400);
    firework->setVelocityRange(200);
    firework->setYAcceleration(-50);
    // The y axis points down here, so minus a quarter turn aims the rocket upwards.
    firework->setEmissionLongitude(-M_PI / 2);
    firework->setEmissionLatitude(0);
    firework->setEmissionRange(M_PI / 4);
    firework->setColor(UIColor::yellowColor()->CGColor());
    firework->setRedRange(0.5);
    firework->setGreenRange(0.5);
    firework->setBlueRange(0.5);

    // Sparks falling off the rising rocket.
    CAEmitterCell* trail = CAEmitterCell::emitterCell();
    trail->setContents(sparkImage);
    trail->setBirthRate(45);
    trail->setLifetime(1.5);
    trail->setVelocity(100);
    trail->setYAcceleration(350);
    trail->setEmissionLongitude(2 * M_PI);
    trail->setEmissionRange(M_PI / 7);
    trail->setScale(0.4);
    trail->setScaleRange(0.1);
    trail->setScaleSpeed(-0.1);
    trail->setAlphaSpeed(-0.7);
    // The trail runs from 0.01 to about 0.71 seconds of the rocket's life and so ends before the
    // burst.
    trail->setBeginTime(0.01);
    trail->setDuration(0.7);

    // The burst at the top of the rocket's flight.
    CAEmitterCell* explosion = CAEmitterCell::emitterCell();
    explosion->setName("explosion");
    explosion->setContents(sparkImage);
    // The rate is per second and applies only within the short duration set below, which makes a
    // burst and not a stream.
    explosion->setBirthRate(9000);
    explosion->setLifetime(1);
    explosion->setVelocity(100);
    explosion->setYAcceleration(50);
    explosion->setEmissionRange(2 * M_PI);
    explosion->setScale(0.6);
    explosion->setScaleSpeed(-0.5);
    explosion->setAlphaSpeed(-0.2);
    explosion->setSpin(2);
    // This must stay below the rocket's lifetime of 1, because a cell emits only while its parent
    // particle lives.
    explosion->setBeginTime(0.95);
    explosion->setDuration(0.1);

    // Invisible carriers of the glints, thrown out just before the burst.
    CAEmitterCell* preSpark = CAEmitterCell::emitterCell();
    preSpark->setName("preSpark");
    preSpark->setBirthRate(80);
    preSpark->setLifetime(1.5);
    // The values derived here read the explosion cell, which must be configured first: velocity
    // 100 * 0.7 = 70, acceleration -50 * 0.55 = -27.5 (a slight upward pull) and start 0.95 - 0.1
    // = 0.85.
    preSpark->setVelocity(explosion->velocity() * 0.7);
    preSpark->setYAcceleration(-explosion->yAcceleration() * 0.55);
    preSpark->setBeginTime(explosion->beginTime() - 0.1);
    preSpark->setEmissionRange(explosion->emissionRange());
    preSpark->setColor(UIColor::whiteColor()->CGColor());
    preSpark->setRedSpeed(100);
    preSpark->setGreenSpeed(100);
    preSpark->setBlueSpeed(100);

    CAEmitterCell* glint = CAEmitterCell::emitterCell();
    glint->setContents(sparkImage);
    glint->setBirthRate(10);
    glint->setLifetime(0.05);
    glint->setYAcceleration(-250);
    glint->setScale(0.4);
    // Counted from the birth of the carrier, which lives 1.5 seconds; each glint then lasts only
    // 0.05 seconds, so it reads as a flicker.
    glint->setBeginTime(0.7);

    preSpark->setEmitterCells({glint});
    firework->setEmitterCells({trail, explosion, preSpark});
    emitter->setEmitterCells({firework});

    // Added after the background so that the sparks are drawn over it.
    layer()->addSublayer(emitter);
    return this;
}

void MagicWallpaper::setAnimating(bool animating) {
    // Zero stops new launches only; particles already in flight live out their time.
    if (m_pEmitterLayer) m_pEmitterLayer->setBirthRate(animating ? 1 : 0);
}

void MagicWallpaper::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect b = bounds();
    // The emitter sits on the bottom edge: a 320 by 480 view puts it at (160, 480).
    if (m_pEmitterLayer) m_pEmitterLayer->setPosition(CGPointMake(b.size.width / 2, b.size.height));
}
