#ifndef TALVO2D_SUPPORT_INPUTCHECK_H
#define TALVO2D_SUPPORT_INPUTCHECK_H

#include "platform/CCPlatformMacros.h"

#include <string>

NS_CC_BEGIN

// A check that scripts or files can reach failed. Such checks stay on in
// both engine flavours and never stop the program: the message is first
// offered to the installed script engine (inside a script call it becomes
// a script error), otherwise it is logged. The caller then refuses the
// operation (null, false or no change).
void refuseInput(const char* message);

// printf-style variant for messages that name the offending value.
void refuseInputFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// As refuseInput, for a refusal that is no check of the input but of the
// machine (the memory a call needs could not be had): inside a script call
// its error is the message alone, without the words that say an engine
// check failed.
void refuseInPlainWords(const char* message);
// Whether the refusal being raised now is one of those.
bool refusingInPlainWords();

// refuseInput the first time a call site meets it; said is the site's
// own flag. For checks in the frame loop, which would repeat every frame.
void refuseInputOnce(bool& said, const char* message);

// A mistake of the package's that the engine goes on with: the package
// plays, though not as its author meant (an action moved to another node,
// a text too large to draw). Logged once for each text, package and
// place, naming the package that plays and, inside a script call, the
// calling script's file and line: "package 7301, 7301/star.qjm:5:
// <message>". A mistake made every frame is said once.
void warnAuthor(const char* message);
// The start of such a line, "package 7301, 7301/star.qjm:5: ", or "" when
// no package plays and no script calls.
std::string authorPlace();
void warnAuthorFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As warnAuthor, at a place the caller found ("7301/star.qjm:5", or ""):
// a shared script's check of what a package's script gave it names the
// package's line, not its own.
void warnAuthorAt(const std::string& where, const char* message);
// "FILE:LINE" of the script that calls the engine now, "" when none does.
std::string authorScriptPosition();
// The same, "" also when the caller is one of the shared scripts
// (script/...): a file the shared type scripts load for a package is the
// configuration's, not a line the package's author wrote.
std::string packageScriptPosition();
// A mistake at the calling script's line that the package may do without
// (a file it asks for is missing: the call answers nil, which the script
// may check): said among the package's problems only beside one it has,
// as the cause that often comes first. Nothing outside a script's call.
// subject is what it is about (the file's name): a problem that names it
// says it already.
void noteAuthorMishap(const std::string& message, const std::string& subject);
// A mistake that keeps the package from playing as meant though the
// engine goes on (a picture it draws with is missing): warned as
// warnAuthor does, and a problem of the package, "7301/star.qjm:5:
// <message>", which the host's summary says.
void reportAuthorProblem(const std::string& message);
// The director takes a scene off at its next frame, when no line of the
// script that asked for the change runs: each change notes where it was
// asked ("7301/star.qjm:5", or "" outside a script call), so that what
// the leaving scene tells its script can name that line.
void noteSceneChangeAsked();
std::string sceneChangeAskedAt();
// The start of a text a script gave, for such a line: its first 24 bytes,
// cut at a character's start, and "..." when there is more.
std::string textExcerpt(const char* text);

// Whether a node has a shader program to draw with. A node a script
// made with new and never initialised has none: it is not drawn, and the
// first such frame says so (an assertion here would end the host).
bool hasProgramToDraw(const void* program);

NS_CC_END

#endif
