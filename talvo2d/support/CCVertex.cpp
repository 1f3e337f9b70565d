#include "support/CCVertex.h"

#include <cmath>

#include "support/CCPointExtension.h"

NS_CC_BEGIN

void ccVertexLineToPolygon(CCPoint* points, float stroke, ccVertex2F* vertices, unsigned int offset,
                           unsigned int nuPoints) {
    nuPoints += offset;
    if (nuPoints <= 1) return;

    stroke *= 0.5f;
    const unsigned int idx = nuPoints - 1;

    for (unsigned int i = offset; i < nuPoints; i++) {
        const unsigned int idx2 = i * 2;
        const CCPoint p1 = points[i];
        CCPoint perpVector;

        if (i == 0) {
            perpVector = ccpPerp(ccpNormalize(ccpSub(p1, points[i + 1])));
        } else if (i == idx) {
            perpVector = ccpPerp(ccpNormalize(ccpSub(points[i - 1], p1)));
        } else {
            const CCPoint p2 = points[i + 1];
            const CCPoint p0 = points[i - 1];

            const CCPoint p2p1 = ccpNormalize(ccpSub(p2, p1));
            const CCPoint p0p1 = ccpNormalize(ccpSub(p0, p1));

            // Between the two segments, in radians.
            const float angle = acosf(ccpDot(p2p1, p0p1));

            if (angle < 1.2217305f) {  // 70 degrees: a hairpin turn
                perpVector = ccpPerp(ccpNormalize(ccpMidpoint(p2p1, p0p1)));
            } else if (angle < 2.9670596f) {  // 170 degrees
                perpVector = ccpNormalize(ccpMidpoint(p2p1, p0p1));
            } else {  // nearly straight, or the arc cosine is not a number
                perpVector = ccpPerp(ccpNormalize(ccpSub(p2, p0)));
            }
        }
        perpVector = ccpMult(perpVector, stroke);

        vertices[idx2] = vertex2(p1.x + perpVector.x, p1.y + perpVector.y);
        vertices[idx2 + 1] = vertex2(p1.x - perpVector.x, p1.y - perpVector.y);
    }

    // Untwist: where the quad between two pairs would cross itself, swap
    // the second pair. Later steps read the swapped values.
    offset = (offset == 0) ? 0 : offset - 1;
    for (unsigned int i = offset; i < idx; i++) {
        const unsigned int idx2 = i * 2;
        const ccVertex2F p1 = vertices[idx2];
        const ccVertex2F p2 = vertices[idx2 + 1];
        const ccVertex2F p3 = vertices[idx2 + 2];
        const ccVertex2F p4 = vertices[idx2 + 3];

        float s = 0.0f;
        const bool fixVertex = !ccVertexLineIntersect(p1.x, p1.y, p4.x, p4.y, p2.x, p2.y, p3.x, p3.y, &s);
        if (fixVertex || s < 0.0f || s > 1.0f) {
            vertices[idx2 + 2] = p4;
            vertices[idx2 + 3] = p3;
        }
    }
}

bool ccVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx,
                           float Dy, float* T) {
    // An undefined line.
    if ((Ax == Bx && Ay == By) || (Cx == Dx && Cy == Dy)) return false;

    // Translate so that A is the origin.
    Bx -= Ax;
    By -= Ay;
    Cx -= Ax;
    Cy -= Ay;
    Dx -= Ax;
    Dy -= Ay;

    // Rotate so that B lies on the positive x axis.
    const float distAB = sqrtf(Bx * Bx + By * By);
    const float theCos = Bx / distAB;
    const float theSin = By / distAB;
    float newX = Cx * theCos + Cy * theSin;
    Cy = Cy * theCos - Cx * theSin;
    Cx = newX;
    newX = Dx * theCos + Dy * theSin;
    Dy = Dy * theCos - Dx * theSin;
    Dx = newX;

    // Parallel lines.
    if (Cy == Dy) return false;

    *T = (Dx + (Cx - Dx) * Dy / (Dy - Cy)) / distAB;
    return true;
}

NS_CC_END
