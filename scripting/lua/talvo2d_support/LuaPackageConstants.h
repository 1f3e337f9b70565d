#ifndef SCRIPTING_LUA_LUAPACKAGECONSTANTS_H
#define SCRIPTING_LUA_LUAPACKAGECONSTANTS_H

// The numeric constants of the engine's Lua package that are not GL
// enumerants. They live in a namespace of their own: several of them
// are spelled differently from the engine's enumerators (KCCNodeOnShow)
// or carry other values (kResolutionUnKnown), and scripts rely on the
// package's names and values.

namespace talvo_lua_pkg {

// TextAlignment
constexpr double kCCVerticalTextAlignmentTop = 0;
constexpr double kCCVerticalTextAlignmentCenter = 1;
constexpr double kCCVerticalTextAlignmentBottom = 2;
constexpr double kCCTextAlignmentLeft = 0;
constexpr double kCCTextAlignmentCenter = 1;
constexpr double kCCTextAlignmentRight = 2;

// Languages
constexpr double kLanguageEnglish = 0;
constexpr double kLanguageChinese = 1;
constexpr double kLanguageFrench = 2;
constexpr double kLanguageItalian = 3;
constexpr double kLanguageGerman = 4;
constexpr double kLanguageSpanish = 5;
constexpr double kLanguageRussian = 6;
constexpr double kLanguageKorean = 7;
constexpr double kLanguageJapanese = 8;
constexpr double kLanguageHungarian = 9;
constexpr double kLanguagePortuguese = 10;
constexpr double kLanguageArabic = 11;

// ResolutionPolicies
constexpr double kResolutionExactFit = 0;
constexpr double kResolutionNoBorder = 1;
constexpr double kResolutionShowAll = 2;
constexpr double kResolutionUnKnown = 5;

// TargetPlatforms
constexpr double kTargetWindows = 0;
constexpr double kTargetLinux = 1;
constexpr double kTargetMacOS = 2;
constexpr double kTargetAndroid = 3;
constexpr double kTargetIphone = 4;
constexpr double kTargetIpad = 5;
constexpr double kTargetBlackBerry = 6;
constexpr double kTargetNaCl = 7;
constexpr double kTargetEmscripten = 8;
constexpr double kTargetTizen = 9;

// DirectorProjections
constexpr double kCCDirectorProjection2D = 0;
constexpr double kCCDirectorProjection3D = 1;
constexpr double kCCDirectorProjectionCustom = 2;
constexpr double kCCDirectorProjectionDefault = 1;

// KeypadMessages
constexpr double kTypeBackClicked = 1;
constexpr double kTypeMenuClicked = 2;

// NodeEvents
constexpr double kCCNodeTagInvalid = -1;
constexpr double kCCNodeOnEnter = 0;
constexpr double kCCNodeOnExit = 1;
constexpr double kCCNodeOnEnterTransitionDidFinish = 2;
constexpr double kCCNodeOnExitTransitionDidStart = 3;
constexpr double kCCNodeOnCleanup = 4;
constexpr double KCCNodeOnShow = 5;
constexpr double KCCNodeOnDestroy = 6;

// PixelFormats
constexpr double kCCTexture2DPixelFormat_RGBA8888 = 0;
constexpr double kCCTexture2DPixelFormat_RGB888 = 1;
constexpr double kCCTexture2DPixelFormat_RGB565 = 2;
constexpr double kCCTexture2DPixelFormat_A8 = 3;
constexpr double kCCTexture2DPixelFormat_I8 = 4;
constexpr double kCCTexture2DPixelFormat_AI88 = 5;
constexpr double kCCTexture2DPixelFormat_RGBA4444 = 6;
constexpr double kCCTexture2DPixelFormat_RGB5A1 = 7;
constexpr double kCCTexture2DPixelFormat_PVRTC4 = 8;
constexpr double kCCTexture2DPixelFormat_PVRTC2 = 9;
constexpr double kCCTexture2DPixelFormat_Default = 0;
constexpr double kTexture2DPixelFormat_RGBA8888 = 0;
constexpr double kTexture2DPixelFormat_RGB888 = 1;
constexpr double kTexture2DPixelFormat_RGB565 = 2;
constexpr double kTexture2DPixelFormat_A8 = 3;
constexpr double kTexture2DPixelFormat_RGBA4444 = 6;
constexpr double kTexture2DPixelFormat_RGB5A1 = 7;
constexpr double kTexture2DPixelFormat_Default = 0;

// ImageFormats
constexpr double kCCImageFormatJPEG = 0;
constexpr double kCCImageFormatPNG = 1;

// SpriteIndex
constexpr double CCSpriteIndexNotInitialized = 4294967295.0;

// SpriteBatchCapacity
constexpr double kDefaultSpriteBatchCapacity = 29;

// TouchModes
constexpr double kCCTouchesAllAtOnce = 0;
constexpr double kCCTouchesOneByOne = 1;

// TransitionOrientations
constexpr double kCCTransitionOrientationLeftOver = 0;
constexpr double kCCTransitionOrientationRightOver = 1;
constexpr double kCCTransitionOrientationUpOver = 0;
constexpr double kCCTransitionOrientationDownOver = 1;

// Priorities
constexpr double kCCPrioritySystem = -2147483648.0;
constexpr double kCCPriorityNonSystemMin = -2147483647;

// ActionTag
constexpr double kCCActionTagInvalid = -1;

// ParticleCapacity
constexpr double kCCParticleDefaultCapacity = 500;

// Particles
constexpr double kCCParticleDurationInfinity = -1;
constexpr double kCCParticleStartSizeEqualToEndSize = -1;
constexpr double kCCParticleStartRadiusEqualToEndRadius = -1;
constexpr double kParticleStartSizeEqualToEndSize = -1;
constexpr double kParticleDurationInfinity = -1;
constexpr double kCCParticleModeGravity = 0;
constexpr double kCCParticleModeRadius = 1;
constexpr double kCCPositionTypeFree = 0;
constexpr double kCCPositionTypeRelative = 1;
constexpr double kCCPositionTypeGrouped = 2;
constexpr double kPositionTypeFree = 0;
constexpr double kPositionTypeGrouped = 2;

// ProgressTimer
constexpr double kCCProgressTimerTypeRadial = 0;
constexpr double kCCProgressTimerTypeBar = 1;

// Menus
constexpr double kCCMenuStateWaiting = 0;
constexpr double kCCMenuStateTrackingTouch = 1;
constexpr double kCCMenuHandlerPriority = -128;

// SceneFiles
constexpr double kCCBPropTypePosition = 0;
constexpr double kCCBPropTypeSize = 1;
constexpr double kCCBPropTypePoint = 2;
constexpr double kCCBPropTypePointLock = 3;
constexpr double kCCBPropTypeScaleLock = 4;
constexpr double kCCBPropTypeDegrees = 5;
constexpr double kCCBPropTypeInteger = 6;
constexpr double kCCBPropTypeFloat = 7;
constexpr double kCCBPropTypeFloatVar = 8;
constexpr double kCCBPropTypeCheck = 9;
constexpr double kCCBPropTypeSpriteFrame = 10;
constexpr double kCCBPropTypeTexture = 11;
constexpr double kCCBPropTypeByte = 12;
constexpr double kCCBPropTypeColor3 = 13;
constexpr double kCCBPropTypeColor4FVar = 14;
constexpr double kCCBPropTypeFlip = 15;
constexpr double kCCBPropTypeBlendmode = 16;
constexpr double kCCBPropTypeFntFile = 17;
constexpr double kCCBPropTypeText = 18;
constexpr double kCCBPropTypeFontTTF = 19;
constexpr double kCCBPropTypeIntegerLabeled = 20;
constexpr double kCCBPropTypeBlock = 21;
constexpr double kCCBPropTypeAnimation = 22;
constexpr double kCCBPropTypeCCBFile = 23;
constexpr double kCCBPropTypeString = 24;
constexpr double kCCBPropTypeBlockCCControl = 25;
constexpr double kCCBPropTypeFloatScale = 26;
constexpr double kCCBPropTypeFloatXY = 27;
constexpr double kCCBFloat0 = 0;
constexpr double kCCBFloat1 = 1;
constexpr double kCCBFloatMinus1 = 2;
constexpr double kCCBFloat05 = 3;
constexpr double kCCBFloatInteger = 4;
constexpr double kCCBFloatFull = 5;
constexpr double kCCBPlatformAll = 0;
constexpr double kCCBPlatformIOS = 1;
constexpr double kCCBPlatformMac = 2;
constexpr double kCCBTargetTypeNone = 0;
constexpr double kCCBTargetTypeDocumentRoot = 1;
constexpr double kCCBTargetTypeOwner = 2;
constexpr double kCCBKeyframeEasingInstant = 0;
constexpr double kCCBKeyframeEasingLinear = 1;
constexpr double kCCBKeyframeEasingCubicIn = 2;
constexpr double kCCBKeyframeEasingCubicOut = 3;
constexpr double kCCBKeyframeEasingCubicInOut = 4;
constexpr double kCCBKeyframeEasingElasticIn = 5;
constexpr double kCCBKeyframeEasingElasticOut = 6;
constexpr double kCCBKeyframeEasingElasticInOut = 7;
constexpr double kCCBKeyframeEasingBounceIn = 8;
constexpr double kCCBKeyframeEasingBounceOut = 9;
constexpr double kCCBKeyframeEasingBounceInOut = 10;
constexpr double kCCBKeyframeEasingBackIn = 11;
constexpr double kCCBKeyframeEasingBackOut = 12;
constexpr double kCCBKeyframeEasingBackInOut = 13;
constexpr double kCCBPositionTypeRelativeBottomLeft = 0;
constexpr double kCCBPositionTypeRelativeTopLeft = 1;
constexpr double kCCBPositionTypeRelativeTopRight = 2;
constexpr double kCCBPositionTypeRelativeBottomRight = 3;
constexpr double kCCBPositionTypePercent = 4;
constexpr double kCCBPositionTypeMultiplyResolution = 5;
constexpr double kCCBSizeTypeAbsolute = 0;
constexpr double kCCBSizeTypePercent = 1;
constexpr double kCCBSizeTypeRelativeContainer = 2;
constexpr double kCCBSizeTypeHorizontalPercent = 3;
constexpr double kCCBSizeTypeVerticalPercent = 4;
constexpr double kCCBSizeTypeMultiplyResolution = 5;
constexpr double kCCBScaleTypeAbsolute = 0;
constexpr double kCCBScaleTypeMultiplyResolution = 1;

}  // namespace talvo_lua_pkg

#endif
