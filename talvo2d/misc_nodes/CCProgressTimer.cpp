/*
 * Turns a percentage into a list of coloured, textured vertices cut from a sprite's quad, and
 * draws that list with the sprite's texture and blend function. A changed percentage goes through
 * updateProgress to the radial or the bar builder; both work in the unit square and map each point
 * onto the quad. Changing the sprite, type or direction throws the list away without rebuilding
 * it, and draw shows nothing while there is none, so set those first and the percentage after
 * them.
 */
#include "misc_nodes/CCProgressTimer.h"

#include "actions/ActionCopy.h"
#include "ccMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCPointExtension.h"
#include "support/InputCheck.h"
#include "textures/CCTexture2D.h"
#include "support/DrawingQueued.h"

#include <cfloat>
#include <cstddef>
#include <cstdlib>

NS_CC_BEGIN

namespace {

// Corners of the unit square packed two bits each (see boundaryTexCoord).
const char kProgressTextureCoords = 0x4b;
const int kProgressTextureCoordsCount = 4;

}  // namespace

CCProgressTimer::CCProgressTimer()
    : m_eType(kCCProgressTimerTypeRadial)
    , m_fPercentage(0.0f)
    , m_pSprite(nullptr)
    , m_nVertexDataCount(0)
    , m_pVertexData(nullptr)
    , m_tMidpoint(0, 0)
    , m_tBarChangeRate(0, 0)
    , m_bReverseDirection(false) {}

CCProgressTimer* CCProgressTimer::create(CCSprite* sp) {
    return createChecked<CCProgressTimer>([&](CCProgressTimer* timer) { return timer->initWithSprite(sp); });
}

bool CCProgressTimer::initWithSprite(CCSprite* sp) {
    if (!CCNodeRGBA::init()) return false;
    setPercentage(0.0f);
    freeVertexData();
    setAnchorPoint(ccp(0.5f, 0.5f));
    m_eType = kCCProgressTimerTypeRadial;
    m_bReverseDirection = false;
    setMidpoint(ccp(0.5f, 0.5f));
    // Rate 1 on both axes: a bar grows in width and height together unless told otherwise.
    setBarChangeRate(ccp(1, 1));
    // Without a sprite the timer draws nothing until it is given one.
    if (sp) setSprite(sp);
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

CCProgressTimer::~CCProgressTimer(void) {
    freeVertexData();
    CC_SAFE_RELEASE(m_pSprite);
}

// Pointer and count are cleared together: the null pointer stops draw, and a count of 0 never
// equals the radial builder's index + 3, so the next update writes every vertex again.
void CCProgressTimer::freeVertexData() {
    std::free(m_pVertexData);
    m_pVertexData = nullptr;
    m_nVertexDataCount = 0;
}

void CCProgressTimer::setPercentage(float fPercentage) {
    // The raw argument is compared with the clamped value: asking for 100 twice does nothing the
    // second time, while asking for 150 twice stores 100 and rebuilds both times.
    if (m_fPercentage != fPercentage) {
        m_fPercentage = clampf(fPercentage, 0, 100);
        updateProgress();
    }
}

void CCProgressTimer::setSprite(CCSprite* pSprite) {
    if (!pSprite) {
        refuseInput("CCProgressTimer: setSprite with a null sprite; refused");
        return;
    }
    if (m_pSprite != pSprite) {
        // Retained before the old sprite is released, in case the old one held the last other
        // reference to the new one.
        pSprite->retain();
        CC_SAFE_RELEASE(m_pSprite);
        m_pSprite = pSprite;
        setContentSize(m_pSprite->getContentSize());
        // The old vertices were computed from the previous sprite's quad and texture rectangle.
        freeVertexData();
    }
}

void CCProgressTimer::setType(CCProgressTimerType type) {
    if (type != kCCProgressTimerTypeRadial && type != kCCProgressTimerTypeBar) {
        refuseInputFormat("CCProgressTimer: unknown type %d; refused", static_cast<int>(type));
        return;
    }
    if (type != m_eType) {
        // The two types lay their lists out differently, and updateBar allocates only when there
        // is no list, so one left by the radial type could have the wrong length.
        freeVertexData();
        m_eType = type;
    }
}

void CCProgressTimer::setReverseProgress(bool reverse) {
    if (m_bReverseDirection != reverse) {
        m_bReverseDirection = reverse;
        // A forward bar has 4 vertices and a reversed one 8. Kept across the change, a 4-vertex
        // list would be written past its end, since the reversed branch fills slots 2 to 5.
        freeVertexData();
    }
}

void CCProgressTimer::setReverseDirection(bool bReverseDirection) { setReverseProgress(bReverseDirection); }

void CCProgressTimer::setAnchorPoint(const CCPoint& anchorPoint) { CCNode::setAnchorPoint(anchorPoint); }

CCPoint CCProgressTimer::getMidpoint(void) { return m_tMidpoint; }

// Clamped to the unit square because the radial ray starts here and looks for the edge it leaves
// by. Nothing is recomputed in this call.
void CCProgressTimer::setMidpoint(CCPoint midPoint) {
    m_tMidpoint = ccp(clampf(midPoint.x, 0, 1), clampf(midPoint.y, 0, 1));
}

// ------------------------------------------------------------- geometry

ccTex2F CCProgressTimer::textureCoordFromAlphaPoint(CCPoint alpha) {
    ccTex2F ret = {0.0f, 0.0f};
    if (!m_pSprite) return ret;
    ccV3F_C4B_T2F_Quad quad = m_pSprite->getQuad();
    // Bottom-left and top-right corners, not a sorted pair: v may well decrease upwards, and the
    // blend below works in either direction.
    CCPoint min = ccp(quad.bl.texCoords.u, quad.bl.texCoords.v);
    CCPoint max = ccp(quad.tr.texCoords.u, quad.tr.texCoords.v);
    // A rotated texture rectangle runs its axes the other way.
    if (m_pSprite->isTextureRectRotated()) {
        // After the swap the horizontal position drives v and the vertical one drives u.
        float t = alpha.x;
        alpha.x = alpha.y;
        alpha.y = t;
    }
    return tex2(min.x * (1.f - alpha.x) + max.x * alpha.x, min.y * (1.f - alpha.y) + max.y * alpha.y);
}

ccVertex2F CCProgressTimer::vertexFromAlphaPoint(CCPoint alpha) {
    ccVertex2F ret = {0.0f, 0.0f};
    if (!m_pSprite) return ret;
    ccV3F_C4B_T2F_Quad quad = m_pSprite->getQuad();
    CCPoint min = ccp(quad.bl.vertices.x, quad.bl.vertices.y);
    CCPoint max = ccp(quad.tr.vertices.x, quad.tr.vertices.y);
    // Linear blend per axis: with the quad running from x = 0 to x = 200, an alpha.x of 0.25 gives
    // 50.
    ret.x = min.x * (1.f - alpha.x) + max.x * alpha.x;
    ret.y = min.y * (1.f - alpha.y) + max.y * alpha.y;
    return ret;
}

// Gives the whole list the colour of the sprite quad's top-left corner. Both builders call this
// but draw does not, so a new tint on the sprite shows at the next rebuild.
void CCProgressTimer::updateColor(void) {
    if (!m_pSprite || !m_pVertexData) return;
    ccColor4B sc = m_pSprite->getQuad().tl.colors;
    for (int i = 0; i < m_nVertexDataCount; ++i) m_pVertexData[i].colors = sc;
}

void CCProgressTimer::updateProgress(void) {
    switch (m_eType) {
        case kCCProgressTimerTypeRadial:
            updateRadial();
            break;
        case kCCProgressTimerTypeBar:
            updateBar();
            break;
        default:
            break;
    }
}

// Forward, indices 0 to 3 give (1,1), (1,0), (0,0), (0,1): clockwise from the top right. Reversed,
// the bits are read from the other end and give (0,1), (0,0), (1,0), (1,1): anticlockwise from the
// top left. An index of 4 or more gives (0,0), which is why updateRadial wraps it first.
CCPoint CCProgressTimer::boundaryTexCoord(char index) {
    if (index < kProgressTextureCoordsCount) {
        if (m_bReverseDirection) {
            return ccp((kProgressTextureCoords >> (7 - (index << 1))) & 1,
                       (kProgressTextureCoords >> (7 - ((index << 1) + 1))) & 1);
        }
        return ccp((kProgressTextureCoords >> ((index << 1) + 1)) & 1, (kProgressTextureCoords >> (index << 1)) & 1);
    }
    return CCPointZero;
}

void CCProgressTimer::updateRadial(void) {
    if (!m_pSprite) return;
    const float alpha = m_fPercentage / 100.f;
    // The rotation is anticlockwise, so a forward sweep uses the remainder: at 25 percent it turns
    // 270 degrees and ends pointing right, a quarter turn clockwise from the top.
    const float angle = 6.2831855f * (m_bReverseDirection ? alpha : 1.0f - alpha);

    // The top middle turned about the midpoint by the swept angle.
    const CCPoint topMid = ccp(m_tMidpoint.x, 1.f);
    const CCPoint percentagePt = ccpRotateByAngle(topMid, m_tMidpoint, angle);

    int index = 0;
    CCPoint hit = CCPointZero;

    // Both ends point straight up, where the ray alone cannot tell empty from full. Index 0 gives
    // a fan with no area, index 4 one that passes all four corners.
    if (alpha == 0.f) {
        hit = topMid;
        index = 0;
    } else if (alpha == 1.f) {
        hit = topMid;
        index = 4;
    } else {
        // Which edge of the square the ray from the midpoint leaves by.
        float min_t = FLT_MAX;
        for (int i = 0; i <= kProgressTextureCoordsCount; ++i) {
            // Edge i joins corner i to the corner before it, so the edge that is hit also tells
            // how many corners the sweep has already passed.
            int pIndex = (i + (kProgressTextureCoordsCount - 1)) % kProgressTextureCoordsCount;
            CCPoint edgePtA = boundaryTexCoord(static_cast<char>(i % kProgressTextureCoordsCount));
            CCPoint edgePtB = boundaryTexCoord(static_cast<char>(pIndex));
            // The top edge is split at the top middle: its two halves are
            // the first and the last edge.
            if (i == 0) {
                // Going forward with the midpoint at x = 0.3, this blends from (1,1) towards (0,1)
                // by 0.7 and lands on (0.3, 1).
                edgePtB = ccpLerp(edgePtA, edgePtB, 1 - m_tMidpoint.x);
            } else if (i == 4) {
                edgePtA = ccpLerp(edgePtA, edgePtB, 1 - m_tMidpoint.x);
            }
            float s = 0, t = 0;
            if (ccpLineIntersect(edgePtA, edgePtB, m_tMidpoint, percentagePt, &s, &t)) {
                if ((i == 0 || i == 4)) {
                    // Both halves of the top edge lie on one line, so only s tells which half the
                    // ray crosses.
                    if (!(0.f <= s && s <= 1.f)) continue;
                }
                // A negative t lies behind the midpoint. Of the rest the nearest wins, as the
                // lines of the other edges are met outside the square. At 25 percent about the
                // centre, the right edge gives t = 1 and the left edge -1.
                if (t >= 0.f) {
                    if (t < min_t) {
                        min_t = t;
                        index = i;
                    }
                }
            }
        }
        hit = ccpAdd(m_tMidpoint, ccpMult(ccpSub(percentagePt, m_tMidpoint), min_t));
    }

    bool sameIndexCount = true;
    // The list holds the midpoint, the top middle, the corners passed and the hit point: index + 3
    // vertices. At 25 percent about the centre that is 4, at 100 percent 7.
    if (m_nVertexDataCount != index + 3) {
        sameIndexCount = false;
        freeVertexData();
    }
    if (!m_pVertexData) {
        m_pVertexData = static_cast<ccV2F_C4B_T2F*>(std::malloc((index + 3) * sizeof(ccV2F_C4B_T2F)));
        if (!m_pVertexData) {
            refuseInput("CCProgressTimer. Not enough memory");
            return;
        }
        m_nVertexDataCount = index + 3;
    }
    updateColor();

    // While the sweep stays on the same edge, the midpoint, top middle and corners are kept and
    // just the last vertex moves.
    if (!sameIndexCount) {
        m_pVertexData[0].texCoords = textureCoordFromAlphaPoint(m_tMidpoint);
        m_pVertexData[0].vertices = vertexFromAlphaPoint(m_tMidpoint);
        m_pVertexData[1].texCoords = textureCoordFromAlphaPoint(topMid);
        m_pVertexData[1].vertices = vertexFromAlphaPoint(topMid);
        for (int i = 0; i < index; ++i) {
            CCPoint alphaPoint = boundaryTexCoord(static_cast<char>(i));
            m_pVertexData[i + 2].texCoords = textureCoordFromAlphaPoint(alphaPoint);
            m_pVertexData[i + 2].vertices = vertexFromAlphaPoint(alphaPoint);
        }
    }
    m_pVertexData[m_nVertexDataCount - 1].texCoords = textureCoordFromAlphaPoint(hit);
    m_pVertexData[m_nVertexDataCount - 1].vertices = vertexFromAlphaPoint(hit);
}

void CCProgressTimer::updateBar(void) {
    if (!m_pSprite) return;
    const float alpha = m_fPercentage / 100.0f;
    // Half the box's size on each axis. A rate of 0 keeps that axis at full extent, a rate of 1
    // scales it with the percentage: at 25 percent, rate (1, 0) gives (0.125, 0.5).
    const CCPoint alphaOffset = ccpMult(ccp(1.0f * (1.0f - m_tBarChangeRate.x) + alpha * m_tBarChangeRate.x,
                                            1.0f * (1.0f - m_tBarChangeRate.y) + alpha * m_tBarChangeRate.y),
                                        0.5f);
    CCPoint min = ccpSub(m_tMidpoint, alphaOffset);
    CCPoint max = ccpAdd(m_tMidpoint, alphaOffset);

    // A box that sticks out is slid back inside, not cut, so its size still matches the
    // percentage. With midpoint x = 0 and a half width of 0.125, the span -0.125 to 0.125 becomes
    // 0 to 0.25.
    if (min.x < 0.f) {
        max.x += -min.x;
        min.x = 0.f;
    }
    if (max.x > 1.f) {
        min.x -= max.x - 1.f;
        max.x = 1.f;
    }
    if (min.y < 0.f) {
        max.y += -min.y;
        min.y = 0.f;
    }
    if (max.y > 1.f) {
        min.y -= max.y - 1.f;
        max.y = 1.f;
    }

    if (!m_bReverseDirection) {
        if (!m_pVertexData) {
            m_pVertexData = static_cast<ccV2F_C4B_T2F*>(std::malloc(4 * sizeof(ccV2F_C4B_T2F)));
            if (!m_pVertexData) {
                refuseInput("CCProgressTimer. Not enough memory");
                return;
            }
            m_nVertexDataCount = 4;
        }
        // Strip order: top left, bottom left, top right, bottom right.
        const CCPoint corners[4] = {ccp(min.x, max.y), ccp(min.x, min.y), ccp(max.x, max.y), ccp(max.x, min.y)};
        for (int i = 0; i < 4; ++i) {
            m_pVertexData[i].texCoords = textureCoordFromAlphaPoint(corners[i]);
            m_pVertexData[i].vertices = vertexFromAlphaPoint(corners[i]);
        }
    } else {
        if (!m_pVertexData) {
            m_pVertexData = static_cast<ccV2F_C4B_T2F*>(std::malloc(8 * sizeof(ccV2F_C4B_T2F)));
            if (!m_pVertexData) {
                refuseInput("CCProgressTimer. Not enough memory");
                return;
            }
            m_nVertexDataCount = 8;
            // The sprite's own left and right sides, in slots 0, 1, 6 and 7. They don't depend on
            // the percentage, so they are written once, when the list is allocated.
            const CCPoint outer[4] = {ccp(0, 1), ccp(0, 0), ccp(1, 1), ccp(1, 0)};
            const int at[4] = {0, 1, 6, 7};
            for (int i = 0; i < 4; ++i) {
                m_pVertexData[at[i]].texCoords = textureCoordFromAlphaPoint(outer[i]);
                m_pVertexData[at[i]].vertices = vertexFromAlphaPoint(outer[i]);
            }
        }
        // The box's sides go between them, in slots 2 to 5. Slots 0 to 3 then form a strip left of
        // the box and 4 to 7 one right of it, so what is shown shrinks as the percentage grows.
        const CCPoint inner[4] = {ccp(min.x, max.y), ccp(min.x, min.y), ccp(max.x, max.y), ccp(max.x, min.y)};
        for (int i = 0; i < 4; ++i) {
            m_pVertexData[i + 2].texCoords = textureCoordFromAlphaPoint(inner[i]);
            m_pVertexData[i + 2].vertices = vertexFromAlphaPoint(inner[i]);
        }
    }
    updateColor();
}

void CCProgressTimer::draw(void) {
    if (!m_pVertexData || !m_pSprite) return;
    ccGLEnable(m_eGLServerState);
    CCGLProgram* program = getShaderProgram();
    if (!hasProgramToDraw(program)) return;
    program->use();
    program->setUniformsForBuiltins();

    // Read from the sprite on every draw, so a new blend function or texture applies without a
    // rebuild.
    ccBlendFunc blendFunc = m_pSprite->getBlendFunc();
    ccGLBlendFunc(blendFunc.src, blendFunc.dst);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    CCTexture2D* texture = m_pSprite->getTexture();  // override: asked once, null-checked
    ccGLBindTexture2D(texture ? texture->getName() : 0);

    const GLsizei stride = sizeof(ccV2F_C4B_T2F);
    const char* base = reinterpret_cast<const char*>(m_pVertexData);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV2F_C4B_T2F, vertices));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV2F_C4B_T2F, texCoords));
    // GL_TRUE maps the colour bytes from 0..255 to 0..1 for the shader.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ccV2F_C4B_T2F, colors));

    // Counted before it is queued; nothing once the budget is spent.
    if (!verticesMayQueue(base + offsetof(ccV2F_C4B_T2F, vertices), unsigned(m_nVertexDataCount), stride)) return;
    if (m_eType == kCCProgressTimerTypeRadial) {
        // Vertex 0, the midpoint, is shared by every triangle of the fan.
        glDrawArrays(GL_TRIANGLE_FAN, 0, m_nVertexDataCount);  // driver: counted by verticesMayQueue
    } else if (m_eType == kCCProgressTimerTypeBar) {
        if (!m_bReverseDirection) {
            glDrawArrays(GL_TRIANGLE_STRIP, 0, m_nVertexDataCount);  // driver: counted by verticesMayQueue
        } else {
            // Two separate strips of 4, so that nothing is drawn across the box between them. The
            // second draw call is counted here, the first by the common line below.
            glDrawArrays(GL_TRIANGLE_STRIP, 0, m_nVertexDataCount / 2);  // driver: counted by verticesMayQueue
            glDrawArrays(GL_TRIANGLE_STRIP, 4, m_nVertexDataCount / 2);  // driver: counted by verticesMayQueue
            CC_INCREMENT_GL_DRAWS(1);
        }
    }
    CC_INCREMENT_GL_DRAWS(1);
}

void CCProgressTimer::heldObjects(CCHeldObjects& held)
{
    CCNodeRGBA::heldObjects(held);
    // The timer retains the sprite without adding it as a child, so it is reported here in
    // addition to what the base class lists.
    held.member(m_pSprite);
}

NS_CC_END
