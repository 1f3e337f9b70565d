/*
 * Declares the strings the configuration reader matches and writes, grouped by prefix. The dXML
 * names are compared with the elements, attributes and values of the XML; the dTmpTable keys label
 * the text record that one parsing step hands to the next; the dSVG strings fill the header object
 * and the dSVL ones the resource entries with their config and param objects.
 */
#ifndef TALVO_CONFIGTOOLS_PARSERKEYS_H
#define TALVO_CONFIGTOOLS_PARSERKEYS_H

// Every name of the package configuration format and every key of the
// table made from it. The reader takes its names from here only.
//
// AESDecryptKey is the name under which the settings file holds the
// configuration key: the key itself is never carried in code or logged.

extern const char* const AESDecryptKey;
// The first bytes of an encrypted file; a file that does not start with them is read as plain
// text.
extern const char* const AESEncryptPrefix;
// The slide value taken as true without a log line.
extern const char* const dXMLTrue;
extern const char* const dXMLFalse;
extern const char* const dXMLEmpty;
extern const char* const dXMLNodeBeans;
extern const char* const dXMLNodeBean;
extern const char* const dXMLNodeProperty;
extern const char* const dXMLNodeList;
extern const char* const dXMLAttrName;
extern const char* const dXMLAttrValue;
extern const char* const dXMLNameWallpaperSource;
extern const char* const dXMLNameID;
extern const char* const dXMLNameItemData;
extern const char* const dXMLNameWallpaperItem;
extern const char* const dXMLNameResourceList;
extern const char* const dXMLNameSlide;
extern const char* const dXMLNameWallpaperResource;
extern const char* const dXMLNameScriptFile;
// A property of this name is skipped: it reaches neither the param object nor the record.
extern const char* const dXMLNameParamMap;
extern const char* const dXMLNameImage;
// Also the key under which the param object holds the thumbnail's table.
extern const char* const dXMLNameThumbnail;
extern const char* const dXMLNameType;
// A percentage in the configuration; the record holds it divided by 100, so 50 becomes 0.5.
extern const char* const dXMLNameIScale;
extern const char* const dXMLNameIRotation;
extern const char* const dXMLNamePosX;
extern const char* const dXMLNamePosY;
// Decides the z order when it has a text; otherwise the layer does.
extern const char* const dXMLNameScriptIndex;
extern const char* const dXMLNameLayer;
extern const char* const dXMLNameKey;
extern const char* const dXMLNameShowType;
extern const char* const dXMLNamePath;
// A resource whose type is none of these five values is left out of the result.
extern const char* const dXMLValueBackground;
extern const char* const dXMLValueArtwork;
extern const char* const dXMLValueInteraction;
extern const char* const dXMLValueDynamic;
extern const char* const dXMLValueLockScreen;
// These keys stay inside the parser and do not appear in the finished entry.
extern const char* const dTmpTableKeyType;
extern const char* const dTmpTableKeyScale;
extern const char* const dTmpTableKeyRotation;
extern const char* const dTmpTableKeyPosX;
extern const char* const dTmpTableKeyPosY;
extern const char* const dTmpTableKeyScriptPath;
extern const char* const dTmpTableKeyLocalPath;
extern const char* const dTmpTableKeyScriptIndex;
extern const char* const dTmpTableKeyLayer;
extern const char* const dTmpTableKeyTags;
extern const char* const dTmpTableKeyKey;
extern const char* const dTmpTableKeyShowType;
extern const char* const dSVGTableKeySlideScreen;
extern const char* const dSVGTableKeyID;
extern const char* const dSVGTableKeyMode;
extern const char* const dSVGTableKeyOption;
extern const char* const dSVGTableValueModeShow;
extern const char* const dSVGTableValueOptionConfig;
extern const char* const dSVLTableKeyImage;
extern const char* const dSVLTableKeySpritePosX;
extern const char* const dSVLTableKeySpritePosY;
extern const char* const dSVLTableKeyMode;
extern const char* const dSVLTableKeyParam;
extern const char* const dSVLTableKeyScale;
extern const char* const dSVLTableKeyRotation;
extern const char* const dSVLTableKeyPosX;
extern const char* const dSVLTableKeyPosY;
extern const char* const dSVLTableKeyConfig;
extern const char* const dSVLTableKeyScript;
extern const char* const dSVLTableKeyTag;
extern const char* const dSVLTableKeyZOrder;
extern const char* const dSVLTableKeyTouch;
extern const char* const dSVLTableKeyFullTouch;
extern const char* const dSVLTableKeyType;
extern const char* const dSVLTableKeyKey;
extern const char* const dSVLTableKeyShowType;
extern const char* const dSVLTableKeyOption;
extern const char* const dSVLTableKeyLocalPath;
// Used for both axes of a background's sprite position.
extern const char* const dSVLTableValueSpritePosX;
extern const char* const dSVLTableValueLockScreen;
// The script kind shared by artwork, interaction and dynamic resources.
extern const char* const dSVLTableValueFlash;
extern const char* const dSVLTableValueBackground;
extern const char* const dSVLTableValueAdd;

#endif
