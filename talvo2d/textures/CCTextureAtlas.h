/*
 * Declares the reference-counted holder of a quad batch: a quad array with a count in use and a
 * capacity, beside an index array and the GL names of a vertex array object and two buffers. An
 * atlas starts from an image file or from an existing texture, with the capacity given up front.
 * Editing calls address quads by position, and the draw calls take a run by count and start. The
 * GL names stay private to the class, while the quad array, counts and texture are open to
 * subclasses.
 */
#ifndef TALVO2D_TEXTURES_CCTEXTUREATLAS_H
#define TALVO2D_TEXTURES_CCTEXTUREATLAS_H

#include "ccTypes.h"
#include "cocoa/CCObject.h"

#include <GLES2/gl2.h>

NS_CC_BEGIN

class CCTexture2D;

// Quads that share one texture, mirrored in a vertex buffer with a fixed
// index buffer, so that any run of them is one draw call. Indices are 16
// bits wide: capacities above kMaxQuads are refused. Out-of-range
// indices are refused (logged) rather than written.
class CC_DLL CCTextureAtlas : public CCObject {
public:
    void heldObjects(CCHeldObjects& held) override;
    // Each quad has four vertices, so 16384 quads make 65536 vertices numbered 0 to 65535, and
    // 65535 is the largest value a GLushort index can hold.
    static const unsigned int kMaxQuads = 16384;

    CCTextureAtlas();
    ~CCTextureAtlas() override;

    virtual unsigned int getTotalQuads();
    virtual unsigned int getCapacity();
    virtual CCTexture2D* getTexture();
    virtual void setTexture(CCTexture2D* texture);
    virtual ccV3F_C4B_T2F_Quad* getQuads();
    virtual void setQuads(ccV3F_C4B_T2F_Quad* quads);

    const char* description();

    static CCTextureAtlas* create(const char* file, unsigned int capacity);
    bool initWithFile(const char* file, unsigned int capacity);
    static CCTextureAtlas* createWithTexture(CCTexture2D* texture, unsigned int capacity);
    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);

    void updateQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index);
    void insertQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index);
    void insertQuads(ccV3F_C4B_T2F_Quad* quads, unsigned int index, unsigned int amount);
    void insertQuadFromIndex(unsigned int fromIndex, unsigned int newIndex);
    void removeQuadAtIndex(unsigned int index);
    void removeQuadsAtIndex(unsigned int index, unsigned int amount);
    void removeAllQuads();
    bool resizeCapacity(unsigned int n);
    void increaseTotalQuadsWith(unsigned int amount);
    void moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex);
    void moveQuadsFromIndex(unsigned int index, unsigned int newIndex);
    void fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount);

    void drawNumberOfQuads(unsigned int n);
    void drawNumberOfQuads(unsigned int n, unsigned int start);
    void drawQuads();
    void listenBackToForeground(CCObject* obj);

    bool isDirty() { return m_bDirty; }
    void setDirty(bool bDirty) { m_bDirty = bDirty; }
    // Hands out the member array itself, not a copy, so writes through the pointer change the
    // indices this atlas holds.
    GLushort* getIndices() { return m_pIndices; }

private:
    void setupIndices();
    void mapBuffers();
    void setupVBOandVAO();

    GLushort* m_pIndices;
    GLuint m_uVAOname;
    GLuint m_pBuffersVBO[2];
    bool m_bDirty;
    unsigned int m_uFilledCapacity;  // quads the vertex buffer's storage holds

protected:
    unsigned int m_uTotalQuads;
    unsigned int m_uCapacity;
    CCTexture2D* m_pTexture;
    ccV3F_C4B_T2F_Quad* m_pQuads;
};

NS_CC_END

#endif
