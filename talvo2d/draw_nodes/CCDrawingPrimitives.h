#ifndef TALVO2D_DRAW_NODES_CCDRAWINGPRIMITIVES_H
#define TALVO2D_DRAW_NODES_CCDRAWINGPRIMITIVES_H

#include "ccTypes.h"
#include "cocoa/CCGeometry.h"

NS_CC_BEGIN

class CCPointArray;

// Immediate-mode drawing in one flat colour, with the matrices currently
// on the GL stacks: call from a node's draw. Main (GL) thread only.

// Scripts reach these with counts of their own choosing; anything above
// this many points or segments is refused with a log line.
static const unsigned int kCCDrawMaxVertices = 1u << 20;

void CC_DLL ccDrawInit();
void CC_DLL ccDrawFree();

void CC_DLL ccDrawPoint(const CCPoint& point);
void CC_DLL ccDrawPoints(const CCPoint* points, unsigned int numberOfPoints);
void CC_DLL ccDrawLine(const CCPoint& origin, const CCPoint& destination);
void CC_DLL ccDrawRect(CCPoint origin, CCPoint destination);
void CC_DLL ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color);
void CC_DLL ccDrawPoly(const CCPoint* vertices, unsigned int numOfVertices, bool closePolygon);
void CC_DLL ccDrawSolidPoly(const CCPoint* poli, unsigned int numberOfPoints, ccColor4F color);
void CC_DLL ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments,
                         bool drawLineToCenter, float scaleX, float scaleY);
void CC_DLL ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments,
                         bool drawLineToCenter);
void CC_DLL ccDrawQuadBezier(const CCPoint& origin, const CCPoint& control, const CCPoint& destination,
                             unsigned int segments);
void CC_DLL ccDrawCubicBezier(const CCPoint& origin, const CCPoint& control1, const CCPoint& control2,
                              const CCPoint& destination, unsigned int segments);
void CC_DLL ccDrawCardinalSpline(CCPointArray* config, float tension, unsigned int segments);
void CC_DLL ccDrawCatmullRom(CCPointArray* arrayOfControlPoints, unsigned int segments);

void CC_DLL ccDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void CC_DLL ccDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
void CC_DLL ccPointSize(GLfloat pointSize);

// The colour and point size the primitives draw with, as a whole: what a
// host keeps before a package draws and puts back after it (the point
// size as stored, already scaled).
struct ccDrawingState {
    ccColor4F color;
    GLfloat pointSize;
};
ccDrawingState CC_DLL ccGetDrawingState();
void CC_DLL ccSetDrawingState(const ccDrawingState& state);

NS_CC_END

#endif
