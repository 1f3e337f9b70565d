/*
 * Draws points, lines, polygons, circles and curves straight through GL, each call in one flat
 * colour. A primitive makes sure the shared shader program is loaded, turns away unusable input,
 * prepares a list of x, y float pairs and hands it to drawVertices, which sets the uniforms, asks
 * the drawing budget and issues the GL calls. Curves and circles are cut into straight segments on
 * the CPU first. The program, the current colour and the point size are file statics, so a colour
 * or size set by one caller stays in force for the next until someone changes it or puts back a
 * saved ccDrawingState.
 */
#include <algorithm>
#include "draw_nodes/CCDrawingPrimitives.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CCDirector.h"
#include "ccMacros.h"
#include "actions/CCPointArray.h"
#include "platform/CCCommon.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/DrawingQueued.h"

NS_CC_BEGIN

static bool s_bInitialized = false;
// Holds a reference of its own from a successful lazy_init until ccDrawFree; null outside that
// span.
static CCGLProgram* s_pShader = nullptr;
// The uniform locations belong to s_pShader and mean nothing while s_bInitialized is false.
static int s_nColorLocation = -1;
static ccColor4F s_tColor = {1.0f, 1.0f, 1.0f, 1.0f};
static int s_nPointSizeLocation = -1;
// Kept after scaling: ccPointSize multiplies by the content scale factor before storing.
static GLfloat s_fPointSize = 1.0f;

// The flag is set last, after the program and both locations are in place. When the program is
// missing it stays false, so each later draw tries again, logs again and draws nothing.
static void lazy_init()
{
    if (s_bInitialized) {
        return;
    }
    s_pShader = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    if (!s_pShader) {
        CCLog("ccDraw: program \"%s\" is missing", kCCShader_Position_uColor);
        return;
    }
    s_pShader->retain();
    s_nColorLocation = glGetUniformLocation(s_pShader->getProgram(), "u_color");
    CHECK_GL_ERROR_DEBUG();
    s_nPointSizeLocation = glGetUniformLocation(s_pShader->getProgram(), "u_pointSize");
    CHECK_GL_ERROR_DEBUG();
    s_bInitialized = true;
}

// Optional for callers, because the primitives run lazy_init themselves; calling it early just
// moves the lookup out of the first draw.
void ccDrawInit()
{
    lazy_init();
}

// The flag has to fall together with the pointer, or the next draw would go through a null
// program. With it cleared, the next draw fetches the program and its locations anew. Colour and
// point size survive.
void ccDrawFree()
{
    CC_SAFE_RELEASE_NULL(s_pShader);
    s_bInitialized = false;
}

// Refuses counts no caller can mean; a script can pass any number.
static bool countAcceptable(unsigned int n, const char* what)
{
    // Zero is an ordinary empty list and is dropped without a log line.
    if (n == 0) {
        return false;
    }
    // The limit itself is allowed: 1048576 passes, 1048577 is refused. This also bounds the
    // buffers the circle and curve functions allocate.
    if (n > kCCDrawMaxVertices) {
        CCLog("ccDraw: %s count %u is above %u, nothing drawn", what, n, kCCDrawMaxVertices);
        return false;
    }
    return true;
}

// Whether the draw may be queued, counted by its primitives.
static bool primitivesMayQueue(const void* vertices, GLenum mode, GLsizei count, bool points)
{
    if (points) return pointsMayQueue(unsigned(count), s_fPointSize);
    if (mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP) {
        // Preset, so the width has a defined value even if the query writes nothing.
        GLfloat width = 1;
        glGetFloatv(GL_LINE_WIDTH, &width);
        // The kind tells how vertices pair into segments: six vertices make 3 segments as Pairs, 5
        // as a Strip and 6 as a Loop.
        const LineKind kind = mode == GL_LINES ? LineKind::Pairs : mode == GL_LINE_STRIP ? LineKind::Strip : LineKind::Loop;
        return linesMayQueue(vertices, unsigned(count), 2 * sizeof(GLfloat), kind, width);
    }
    // Fewer than three vertices form no triangle, so there is nothing to count.
    if (count < 3) return true;
    // A fan or a strip: every triangle, whole, or nothing.
    const unsigned int triangles = unsigned(count) - 2;
    for (unsigned int done = 0; done < triangles;) {
        const unsigned int piece = stripFitting(vertices, 2 * sizeof(GLfloat), 2, done, triangles - done,
                                                mode == GL_TRIANGLE_FAN);
        if (piece == 0) return false;
        done += piece;
    }
    return true;
}

// Steps 3 to 8 shared by every primitive.
// The most vertices one draw of the primitives queues between two asks of
// the budget.
const GLsizei kVerticesPerPiece = 4096;

// Needs a successful lazy_init, as the program is used unchecked. The vertices are tightly packed
// x, y floats in client memory, with no buffer bound to GL_ARRAY_BUFFER. GL reads them during the
// draw calls, so callers may pass stack arrays or free their buffer right after the return.
static void drawVertices(const void* vertices, GLenum mode, GLsizei count, const ccColor4F& color, bool points)
{
    s_pShader->use();
    s_pShader->setUniformsForBuiltins();
    s_pShader->setUniformLocationWith4fv(s_nColorLocation, (GLfloat*)&color.r, 1);
    if (points) {
        s_pShader->setUniformLocationWith1f(s_nPointSizeLocation, s_fPointSize);
    }
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    // Counted before it is queued, by what each primitive covers (a point
    // by its size, a line by its length times the width in force, which a
    // movie may have left wide, a fan by each of its triangles); nothing
    // once the budget is spent.
    if (count <= kVerticesPerPiece || mode == GL_TRIANGLE_FAN) {
        // A fan goes whole whatever its length: each of its triangles needs vertex 0, which a
        // later slice of the array would not contain.
        if (!primitivesMayQueue(vertices, mode, count, points)) return;
        glDrawArrays(mode, 0, count);  // driver: counted by primitivesMayQueue
        CC_INCREMENT_GL_DRAWS(1);
        return;
    }
    // A long list (a spline of a million segments) is queued in pieces,
    // the budget asked before each: one call's drawing is looked at as it
    // goes, never queued whole past the budget. A strip's pieces share
    // their end vertex; a loop is a strip closed by its last segment.
    const GLfloat* v = static_cast<const GLfloat*>(vertices);
    const GLenum pieceMode = mode == GL_LINE_LOOP ? GL_LINE_STRIP : mode;
    const GLsizei overlap = pieceMode == GL_LINE_STRIP ? 1 : 0;
    const GLsizei least = points ? 1 : 2;
    // For a strip of 5000 vertices the first piece draws 0 to 4095, and the second starts at 4095
    // and draws the remaining 905. Adding the overlap in the condition stops the loop when just
    // the shared end vertex would be left.
    for (GLsizei first = 0; first + overlap < count; first += kVerticesPerPiece - overlap) {
        GLsizei n = std::min(kVerticesPerPiece, count - first);
        // An odd last vertex has no partner. Full pieces are even in length, so each new piece
        // still begins at the start of a pair.
        if (pieceMode == GL_LINES) n -= n % 2;
        if (n < least) break;
        // The count needs the address of the piece, two floats per vertex, while glDrawArrays
        // takes the vertex number, because the attribute pointer still stands at the start of the
        // list.
        if (!primitivesMayQueue(v + 2 * first, pieceMode, n, points)) return;
        glDrawArrays(pieceMode, first, n);  // driver: counted by primitivesMayQueue, a piece at a time
        CC_INCREMENT_GL_DRAWS(1);
    }
    if (mode == GL_LINE_LOOP) {
        // The closing segment joins the last vertex to the first, which are not neighbours in the
        // list, so the pair is copied out and the attribute pointer moved to it.
        const GLfloat closing[4] = {v[2 * (count - 1)], v[2 * (count - 1) + 1], v[0], v[1]};
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, closing);
        if (!primitivesMayQueue(closing, GL_LINES, 2, false)) return;
        glDrawArrays(GL_LINES, 0, 2);  // driver: counted by primitivesMayQueue
        CC_INCREMENT_GL_DRAWS(1);
    }
}

void ccDrawPoint(const CCPoint& point)
{
    lazy_init();
    if (!s_bInitialized) {
        return;
    }
    ccVertex2F p = {point.x, point.y};
    drawVertices(&p, GL_POINTS, 1, s_tColor, true);
}

void ccDrawPoints(const CCPoint* points, unsigned int numberOfPoints)
{
    lazy_init();
    if (!s_bInitialized || !points || !countAcceptable(numberOfPoints, "point")) {
        return;
    }
    // A CCPoint is laid out as two floats, so the caller's array goes to
    // GL as it is.
    drawVertices(points, GL_POINTS, static_cast<GLsizei>(numberOfPoints), s_tColor, true);
}

void ccDrawLine(const CCPoint& origin, const CCPoint& destination)
{
    lazy_init();
    if (!s_bInitialized) {
        return;
    }
    ccVertex2F vertices[2] = {
        {origin.x, origin.y},
        {destination.x, destination.y},
    };
    drawVertices(vertices, GL_LINES, 2, s_tColor, false);
}

// Four separate lines, each asking the budget for itself, so a budget that runs out midway leaves
// some of the sides undrawn.
void ccDrawRect(CCPoint origin, CCPoint destination)
{
    ccDrawLine(CCPointMake(origin.x, origin.y), CCPointMake(destination.x, origin.y));
    ccDrawLine(CCPointMake(destination.x, origin.y), CCPointMake(destination.x, destination.y));
    ccDrawLine(CCPointMake(destination.x, destination.y), CCPointMake(origin.x, destination.y));
    ccDrawLine(CCPointMake(origin.x, destination.y), CCPointMake(origin.x, origin.y));
}

// The corners run around the edge because the fan splits them into triangles 0-1-2 and 0-2-3; a
// zigzag order would overlap. The colour given here is used and the current one is left alone.
void ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color)
{
    CCPoint vertices[] = {
        origin,
        CCPointMake(destination.x, origin.y),
        destination,
        CCPointMake(origin.x, destination.y),
    };
    ccDrawSolidPoly(vertices, 4, color);
}

void ccDrawPoly(const CCPoint* poli, unsigned int numberOfPoints, bool closePolygon)
{
    lazy_init();
    if (!s_bInitialized || !poli || !countAcceptable(numberOfPoints, "polygon point")) {
        return;
    }
    drawVertices(poli, closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, static_cast<GLsizei>(numberOfPoints),
                 s_tColor, false);
}

// The fan spreads from the first point, so the fill matches the outline for convex polygons, or
// for others whose whole inside can be seen from that point.
void ccDrawSolidPoly(const CCPoint* poli, unsigned int numberOfPoints, ccColor4F color)
{
    lazy_init();
    if (!s_bInitialized || !poli || !countAcceptable(numberOfPoints, "polygon point")) {
        return;
    }
    drawVertices(poli, GL_TRIANGLE_FAN, static_cast<GLsizei>(numberOfPoints), color, false);
}

// The angle is in radians and turns the starting point on the rim. The two scales stretch the
// circle along x and y after that turn, giving an ellipse.
void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY)
{
    lazy_init();
    if (!s_bInitialized || !countAcceptable(segments, "circle segment")) {
        return;
    }
    // Counts vertices beyond the segments: 4 segments need 5 rim points, the last repeating the
    // first to close the curve, and a sixth vertex when the line to the centre is wanted.
    int additionalSegment = drawLineToCenter ? 2 : 1;
    const float coef = 2.0f * static_cast<float>(M_PI) / segments;
    GLfloat* vertices = static_cast<GLfloat*>(calloc(sizeof(GLfloat) * 2 * (segments + 2), 1));
    if (!vertices) {
        return;
    }
    for (unsigned int i = 0; i <= segments; ++i) {
        float rads = i * coef;
        GLfloat j = radius * cosf(rads + angle) * scaleX + center.x;
        GLfloat k = radius * sinf(rads + angle) * scaleY + center.y;
        vertices[i * 2] = j;
        vertices[i * 2 + 1] = k;
    }
    // The centre is stored in either case; whether it is drawn depends on the count passed below.
    vertices[(segments + 1) * 2] = center.x;
    vertices[(segments + 1) * 2 + 1] = center.y;
    drawVertices(vertices, GL_LINE_STRIP, static_cast<GLsizei>(segments + additionalSegment), s_tColor, false);
    free(vertices);
}

void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter)
{
    ccDrawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void ccDrawQuadBezier(const CCPoint& origin, const CCPoint& control, const CCPoint& destination,
                      unsigned int segments)
{
    lazy_init();
    if (!s_bInitialized || !countAcceptable(segments, "curve segment")) {
        return;
    }
    ccVertex2F* vertices = new ccVertex2F[segments + 1];
    float t = 0.0f;
    // The parameter grows by repeated addition and gathers rounding error, so the end point is
    // written exactly after the loop. With 4 segments the loop covers t = 0, 0.25, 0.5 and 0.75.
    for (unsigned int i = 0; i < segments; ++i) {
        vertices[i].x = powf(1 - t, 2) * origin.x + 2.0f * (1 - t) * t * control.x + t * t * destination.x;
        vertices[i].y = powf(1 - t, 2) * origin.y + 2.0f * (1 - t) * t * control.y + t * t * destination.y;
        t += 1.0f / segments;
    }
    vertices[segments].x = destination.x;
    vertices[segments].y = destination.y;
    drawVertices(vertices, GL_LINE_STRIP, static_cast<GLsizei>(segments + 1), s_tColor, false);
    delete[] vertices;
}

void ccDrawCubicBezier(const CCPoint& origin, const CCPoint& control1, const CCPoint& control2,
                       const CCPoint& destination, unsigned int segments)
{
    lazy_init();
    if (!s_bInitialized || !countAcceptable(segments, "curve segment")) {
        return;
    }
    ccVertex2F* vertices = new ccVertex2F[segments + 1];
    float t = 0.0f;
    // The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. As in the quadratic
    // curve, the last point is set from the destination and not from t.
    for (unsigned int i = 0; i < segments; ++i) {
        vertices[i].x = powf(1 - t, 3) * origin.x + 3.0f * powf(1 - t, 2) * t * control1.x
                        + 3.0f * (1 - t) * t * t * control2.x + t * t * t * destination.x;
        vertices[i].y = powf(1 - t, 3) * origin.y + 3.0f * powf(1 - t, 2) * t * control1.y
                        + 3.0f * (1 - t) * t * t * control2.y + t * t * t * destination.y;
        t += 1.0f / segments;
    }
    vertices[segments].x = destination.x;
    vertices[segments].y = destination.y;
    drawVertices(vertices, GL_LINE_STRIP, static_cast<GLsizei>(segments + 1), s_tColor, false);
    delete[] vertices;
}

void ccDrawCardinalSpline(CCPointArray* config, float tension, unsigned int segments)
{
    lazy_init();
    if (!s_bInitialized || !config || config->count() == 0 || !countAcceptable(segments, "spline segment")) {
        return;
    }
    ccVertex2F* vertices = new ccVertex2F[segments + 1];
    unsigned int p;
    float lt;
    // Each control point gets an equal share of the run from 0 to 1. With 4 points a share is
    // 0.25, so dt = 0.6 gives p = 2 and lt = (0.6 - 0.5) / 0.25 = 0.4.
    float deltaT = 1.0f / config->count();
    for (unsigned int i = 0; i < segments + 1; ++i) {
        float dt = static_cast<float>(i) / segments;
        // At the very end the division below would give p equal to the count, one past the last
        // point, so the end of the last share is named directly.
        if (dt == 1.0f) {
            p = config->count() - 1;
            lt = 1.0f;
        } else {
            p = static_cast<unsigned int>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        // Unsigned on purpose: for p = 0 the point before wraps around and
        // the array clamps it to its last point.
        CCPoint pp0 = config->getControlPointAtIndex(p - 1);
        CCPoint pp1 = config->getControlPointAtIndex(p + 0);
        CCPoint pp2 = config->getControlPointAtIndex(p + 1);
        CCPoint pp3 = config->getControlPointAtIndex(p + 2);
        CCPoint newPos = ccCardinalSplineAt(pp0, pp1, pp2, pp3, tension, lt);
        vertices[i].x = newPos.x;
        vertices[i].y = newPos.y;
    }
    drawVertices(vertices, GL_LINE_STRIP, static_cast<GLsizei>(segments + 1), s_tColor, false);
    delete[] vertices;
}

void ccDrawCatmullRom(CCPointArray* points, unsigned int segments)
{
    ccDrawCardinalSpline(points, 0.5f, segments);
}

void ccDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    s_tColor.r = r;
    s_tColor.g = g;
    s_tColor.b = b;
    s_tColor.a = a;
}

// The scale is applied here once: size 4 at a scale factor of 2 is stored as 8.
void ccPointSize(GLfloat pointSize)
{
    s_fPointSize = pointSize * CC_CONTENT_SCALE_FACTOR();
}

ccDrawingState ccGetDrawingState()
{
    return ccDrawingState{s_tColor, s_fPointSize};
}

// Takes the size as ccGetDrawingState returned it. Sending that value through ccPointSize would
// scale it a second time.
void ccSetDrawingState(const ccDrawingState& state)
{
    s_tColor = state.color;
    s_fPointSize = state.pointSize;
}

// Bytes map to the 0 to 1 range: 255 becomes 1.0 and 128 about 0.502.
void ccDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    s_tColor.r = r / 255.0f;
    s_tColor.g = g / 255.0f;
    s_tColor.b = b / 255.0f;
    s_tColor.a = a / 255.0f;
}

NS_CC_END
