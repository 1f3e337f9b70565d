/*
 * Gives the engine's Lua package its numeric constants as compile-time doubles, grouped by topic.
 * Lua's own number type is a double by default, and a double holds both extremes found here,
 * 4294967295 and -2147483648, exactly. There are no functions and no state, and a constexpr at
 * namespace scope has internal linkage, so several sources can include the header without clashing
 * symbols. Numbering restarts in most groups, so a value means something only together with the
 * group it came from.
 */
#ifndef SCRIPTING_LUA_LUAPACKAGECONSTANTS_H
#define SCRIPTING_LUA_LUAPACKAGECONSTANTS_H

// The numeric constants of the engine's Lua package that are not GL
// enumerants. They live in a namespace of their own: several of them
// are spelled differently from the engine's enumerators (KCCNodeOnShow)
// or carry other values (kResolutionUnKnown), and scripts rely on the
// package's names and values.
// Each value carries the prefix pkg_, since some of the names are macros
// of engine headers.

namespace talvo_lua_pkg {

// TextAlignment
constexpr double pkg_kCCVerticalTextAlignmentTop = 0;
constexpr double pkg_kCCVerticalTextAlignmentCenter = 1;
constexpr double pkg_kCCVerticalTextAlignmentBottom = 2;
// Horizontal alignments count from 0 again: 0 is both top and left, 2 both bottom and right.
// Swapping a vertical and a horizontal argument therefore cannot be noticed from the values.
constexpr double pkg_kCCTextAlignmentLeft = 0;
constexpr double pkg_kCCTextAlignmentCenter = 1;
constexpr double pkg_kCCTextAlignmentRight = 2;

// Languages
constexpr double pkg_kLanguageEnglish = 0;
// The languages run from 0 to 11 without a gap. Inserting one in the middle would renumber those
// after it, which scripts may have stored or compared as plain numbers.
constexpr double pkg_kLanguageChinese = 1;
constexpr double pkg_kLanguageFrench = 2;
constexpr double pkg_kLanguageItalian = 3;
constexpr double pkg_kLanguageGerman = 4;
constexpr double pkg_kLanguageSpanish = 5;
constexpr double pkg_kLanguageRussian = 6;
constexpr double pkg_kLanguageKorean = 7;
constexpr double pkg_kLanguageJapanese = 8;
constexpr double pkg_kLanguageHungarian = 9;
constexpr double pkg_kLanguagePortuguese = 10;
constexpr double pkg_kLanguageArabic = 11;

// ResolutionPolicies
constexpr double pkg_kResolutionExactFit = 0;
constexpr double pkg_kResolutionNoBorder = 1;
constexpr double pkg_kResolutionShowAll = 2;
// Not one past the last policy: 3 and 4 have no name here, so this value is no count of the
// policies.
constexpr double pkg_kResolutionUnKnown = 5;

// TargetPlatforms
constexpr double pkg_kTargetWindows = 0;
constexpr double pkg_kTargetLinux = 1;
constexpr double pkg_kTargetMacOS = 2;
constexpr double pkg_kTargetAndroid = 3;
// Phone and tablet are separate targets, so a script that means both has to compare with 4 and
// with 5.
constexpr double pkg_kTargetIphone = 4;
constexpr double pkg_kTargetIpad = 5;
constexpr double pkg_kTargetBlackBerry = 6;
constexpr double pkg_kTargetNaCl = 7;
constexpr double pkg_kTargetEmscripten = 8;
constexpr double pkg_kTargetTizen = 9;

// DirectorProjections
constexpr double pkg_kCCDirectorProjection2D = 0;
constexpr double pkg_kCCDirectorProjection3D = 1;
constexpr double pkg_kCCDirectorProjectionCustom = 2;
// An alias by value: the same 1 as the 3D projection. The literal is repeated, not derived, so the
// two have to be changed together.
constexpr double pkg_kCCDirectorProjectionDefault = 1;

// KeypadMessages
constexpr double pkg_kTypeBackClicked = 1;
// This group starts at 1, so 0 matches neither message.
constexpr double pkg_kTypeMenuClicked = 2;

// NodeEvents
constexpr double pkg_kCCNodeTagInvalid = -1;
// The events count from 0 to 6. The -1 above is a tag value and no part of that sequence.
constexpr double pkg_kCCNodeOnEnter = 0;
constexpr double pkg_kCCNodeOnExit = 1;
constexpr double pkg_kCCNodeOnEnterTransitionDidFinish = 2;
constexpr double pkg_kCCNodeOnExitTransitionDidStart = 3;
constexpr double pkg_kCCNodeOnCleanup = 4;
constexpr double pkg_KCCNodeOnShow = 5;
constexpr double pkg_KCCNodeOnDestroy = 6;

// PixelFormats
constexpr double pkg_kCCTexture2DPixelFormat_RGBA8888 = 0;
constexpr double pkg_kCCTexture2DPixelFormat_RGB888 = 1;
constexpr double pkg_kCCTexture2DPixelFormat_RGB565 = 2;
constexpr double pkg_kCCTexture2DPixelFormat_A8 = 3;
constexpr double pkg_kCCTexture2DPixelFormat_I8 = 4;
constexpr double pkg_kCCTexture2DPixelFormat_AI88 = 5;
constexpr double pkg_kCCTexture2DPixelFormat_RGBA4444 = 6;
constexpr double pkg_kCCTexture2DPixelFormat_RGB5A1 = 7;
constexpr double pkg_kCCTexture2DPixelFormat_PVRTC4 = 8;
constexpr double pkg_kCCTexture2DPixelFormat_PVRTC2 = 9;
// Same value as RGBA8888, so a script cannot tell the default from an explicit choice of that
// format.
constexpr double pkg_kCCTexture2DPixelFormat_Default = 0;
// A second set of names, without the CC, for part of the same formats. I8, AI88 and the two PVRTC
// formats have no such twin.
constexpr double pkg_kTexture2DPixelFormat_RGBA8888 = 0;
constexpr double pkg_kTexture2DPixelFormat_RGB888 = 1;
constexpr double pkg_kTexture2DPixelFormat_RGB565 = 2;
constexpr double pkg_kTexture2DPixelFormat_A8 = 3;
// Jumps from 3 to 6 to stay equal to its kCC twin; numbering this set consecutively would make 4
// mean I8 under the other names.
constexpr double pkg_kTexture2DPixelFormat_RGBA4444 = 6;
constexpr double pkg_kTexture2DPixelFormat_RGB5A1 = 7;
constexpr double pkg_kTexture2DPixelFormat_Default = 0;

// ImageFormats
constexpr double pkg_kCCImageFormatJPEG = 0;
constexpr double pkg_kCCImageFormatPNG = 1;

// SpriteIndex
constexpr double pkg_CCSpriteIndexNotInitialized = 4294967295.0;

// SpriteBatchCapacity
constexpr double pkg_kDefaultSpriteBatchCapacity = 29;

// TouchModes
constexpr double pkg_kCCTouchesAllAtOnce = 0;
constexpr double pkg_kCCTouchesOneByOne = 1;

// TransitionOrientations
constexpr double pkg_kCCTransitionOrientationLeftOver = 0;
constexpr double pkg_kCCTransitionOrientationRightOver = 1;
// Up and down reuse 0 and 1 from left and right, so the number alone does not tell the axis: 0 is
// both left over and up over.
constexpr double pkg_kCCTransitionOrientationUpOver = 0;
constexpr double pkg_kCCTransitionOrientationDownOver = 1;

// Priorities
constexpr double pkg_kCCPrioritySystem = -2147483648.0;
// The next integer above the system priority, -2147483648, which is the lowest 32-bit signed
// value. The range from here up leaves that one number to the system.
constexpr double pkg_kCCPriorityNonSystemMin = -2147483647;

// ActionTag
constexpr double pkg_kCCActionTagInvalid = -1;

// ParticleCapacity
constexpr double pkg_kCCParticleDefaultCapacity = 500;

// Particles
constexpr double pkg_kCCParticleDurationInfinity = -1;
// The same -1 marks different things for duration, size and radius, so its meaning depends on the
// property it is assigned to.
constexpr double pkg_kCCParticleStartSizeEqualToEndSize = -1;
constexpr double pkg_kCCParticleStartRadiusEqualToEndRadius = -1;
constexpr double pkg_kParticleStartSizeEqualToEndSize = -1;
constexpr double pkg_kParticleDurationInfinity = -1;
constexpr double pkg_kCCParticleModeGravity = 0;
constexpr double pkg_kCCParticleModeRadius = 1;
constexpr double pkg_kCCPositionTypeFree = 0;
constexpr double pkg_kCCPositionTypeRelative = 1;
constexpr double pkg_kCCPositionTypeGrouped = 2;
constexpr double pkg_kPositionTypeFree = 0;
// Skips 1 because the relative type has no name in this shorter set; the value has to match
// pkg_kCCPositionTypeGrouped.
constexpr double pkg_kPositionTypeGrouped = 2;

// ProgressTimer
constexpr double pkg_kCCProgressTimerTypeRadial = 0;
constexpr double pkg_kCCProgressTimerTypeBar = 1;

// Menus
constexpr double pkg_kCCMenuStateWaiting = 0;
constexpr double pkg_kCCMenuStateTrackingTouch = 1;
// A priority, not a third menu state: the states are the 0 and 1 above.
constexpr double pkg_kCCMenuHandlerPriority = -128;

// SceneFiles
constexpr double pkg_kCCBPropTypePosition = 0;
// The property types run from 0 to 27 without a gap, so each number is also the type's place in
// this list.
constexpr double pkg_kCCBPropTypeSize = 1;
constexpr double pkg_kCCBPropTypePoint = 2;
constexpr double pkg_kCCBPropTypePointLock = 3;
constexpr double pkg_kCCBPropTypeScaleLock = 4;
constexpr double pkg_kCCBPropTypeDegrees = 5;
constexpr double pkg_kCCBPropTypeInteger = 6;
constexpr double pkg_kCCBPropTypeFloat = 7;
constexpr double pkg_kCCBPropTypeFloatVar = 8;
constexpr double pkg_kCCBPropTypeCheck = 9;
constexpr double pkg_kCCBPropTypeSpriteFrame = 10;
constexpr double pkg_kCCBPropTypeTexture = 11;
constexpr double pkg_kCCBPropTypeByte = 12;
constexpr double pkg_kCCBPropTypeColor3 = 13;
constexpr double pkg_kCCBPropTypeColor4FVar = 14;
constexpr double pkg_kCCBPropTypeFlip = 15;
constexpr double pkg_kCCBPropTypeBlendmode = 16;
constexpr double pkg_kCCBPropTypeFntFile = 17;
constexpr double pkg_kCCBPropTypeText = 18;
constexpr double pkg_kCCBPropTypeFontTTF = 19;
constexpr double pkg_kCCBPropTypeIntegerLabeled = 20;
constexpr double pkg_kCCBPropTypeBlock = 21;
constexpr double pkg_kCCBPropTypeAnimation = 22;
constexpr double pkg_kCCBPropTypeCCBFile = 23;
constexpr double pkg_kCCBPropTypeString = 24;
constexpr double pkg_kCCBPropTypeBlockCCControl = 25;
constexpr double pkg_kCCBPropTypeFloatScale = 26;
constexpr double pkg_kCCBPropTypeFloatXY = 27;
constexpr double pkg_kCCBFloat0 = 0;
constexpr double pkg_kCCBFloat1 = 1;
// These are codes for a float, not the float itself. The first two happen to agree with their
// names, but minus one is coded 2 and 05 is coded 3.
constexpr double pkg_kCCBFloatMinus1 = 2;
constexpr double pkg_kCCBFloat05 = 3;
constexpr double pkg_kCCBFloatInteger = 4;
constexpr double pkg_kCCBFloatFull = 5;
constexpr double pkg_kCCBPlatformAll = 0;
// Not interchangeable with the target platforms above: 1 is iOS here but Linux there, where iPhone
// and iPad are 4 and 5.
constexpr double pkg_kCCBPlatformIOS = 1;
constexpr double pkg_kCCBPlatformMac = 2;
constexpr double pkg_kCCBTargetTypeNone = 0;
constexpr double pkg_kCCBTargetTypeDocumentRoot = 1;
constexpr double pkg_kCCBTargetTypeOwner = 2;
constexpr double pkg_kCCBKeyframeEasingInstant = 0;
constexpr double pkg_kCCBKeyframeEasingLinear = 1;
// From here the easings come in threes: in, out, in-out. Subtracting 2 and dividing by 3 gives the
// family and the variant: elastic out is 6, so 4 / 3 is family 1 (elastic after cubic), remainder
// 1 (out).
constexpr double pkg_kCCBKeyframeEasingCubicIn = 2;
constexpr double pkg_kCCBKeyframeEasingCubicOut = 3;
constexpr double pkg_kCCBKeyframeEasingCubicInOut = 4;
constexpr double pkg_kCCBKeyframeEasingElasticIn = 5;
constexpr double pkg_kCCBKeyframeEasingElasticOut = 6;
constexpr double pkg_kCCBKeyframeEasingElasticInOut = 7;
constexpr double pkg_kCCBKeyframeEasingBounceIn = 8;
constexpr double pkg_kCCBKeyframeEasingBounceOut = 9;
constexpr double pkg_kCCBKeyframeEasingBounceInOut = 10;
constexpr double pkg_kCCBKeyframeEasingBackIn = 11;
constexpr double pkg_kCCBKeyframeEasingBackOut = 12;
constexpr double pkg_kCCBKeyframeEasingBackInOut = 13;
constexpr double pkg_kCCBPositionTypeRelativeBottomLeft = 0;
// The four corners go clockwise from bottom left, 0 to 3; the values after them name no corner.
constexpr double pkg_kCCBPositionTypeRelativeTopLeft = 1;
constexpr double pkg_kCCBPositionTypeRelativeTopRight = 2;
constexpr double pkg_kCCBPositionTypeRelativeBottomRight = 3;
constexpr double pkg_kCCBPositionTypePercent = 4;
constexpr double pkg_kCCBPositionTypeMultiplyResolution = 5;
constexpr double pkg_kCCBSizeTypeAbsolute = 0;
// Percent is 1 for sizes but 4 for positions, so a position code must not be read as a size code.
constexpr double pkg_kCCBSizeTypePercent = 1;
constexpr double pkg_kCCBSizeTypeRelativeContainer = 2;
constexpr double pkg_kCCBSizeTypeHorizontalPercent = 3;
constexpr double pkg_kCCBSizeTypeVerticalPercent = 4;
constexpr double pkg_kCCBSizeTypeMultiplyResolution = 5;
constexpr double pkg_kCCBScaleTypeAbsolute = 0;
// Here the resolution multiplier is 1, while positions and sizes both use 5 for it.
constexpr double pkg_kCCBScaleTypeMultiplyResolution = 1;

}  // namespace talvo_lua_pkg

#endif
