#ifndef TALVO2D_MISC_NODES_CCRENDERTEXTURE_H
#define TALVO2D_MISC_NODES_CCRENDERTEXTURE_H

#include "base_nodes/CCNode.h"
#include "ccTypes.h"
#include "platform/CCImage.h"
#include "textures/CCTexture2D.h"

#include <GLES2/gl2.h>

NS_CC_BEGIN

class CCSprite;

typedef enum eImageFormat : int {
    kCCImageFormatJPEG = 0,
    kCCImageFormatPNG = 1,
} tCCImageFormat;

// A node that owns an off-screen target: a framebuffer with a texture as
// its colour attachment (and, on request, a depth or depth-stencil
// buffer). Drawing between begin and end lands in the texture; the node
// shows the texture through a sprite of its own, can redraw its other
// children into it every frame (auto draw), and reads it back into an
// image or a file (inside the writable folder only).
class CC_DLL CCRenderTexture : public CCNode
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCRenderTexture();
    virtual ~CCRenderTexture();

    static CCRenderTexture* create(int w, int h, CCTexture2DPixelFormat eFormat, GLuint uDepthStencilFormat);
    static CCRenderTexture* create(int w, int h, CCTexture2DPixelFormat eFormat);
    static CCRenderTexture* create(int w, int h);

    // Sizes are in points. Refused (false) for a size that is not
    // positive or whose pixels exceed the image budget of the settings
    // file, for a format that is not RGB or RGBA, and when the
    // framebuffer cannot be completed.
    bool initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat);
    bool initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat, GLuint uDepthStencilFormat);

    // begin and end pair up, innermost first: a second begin of the same
    // texture, or an end that does not close the innermost begin, is
    // refused (the framebuffer and matrix stacks stay as they are).
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depthValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    inline void endToLua() { end(); }
    void end();
    bool isBegun() const { return m_bBegun; }

    void clear(float r, float g, float b, float a);
    void clearDepth(float depthValue);
    void clearStencil(int stencilValue);

    // A new image of the texture's contents that the caller deletes; null
    // without a texture. flipImage puts the texture's top row first.
    CCImage* newCCImage(bool flipImage = true);
    // Writes the texture to szFilePath as it is (which must lie inside
    // the writable folder), keeping alpha in PNG files.
    bool saveToFile(const char* szFilePath);
    // Writes the texture as RGB to the writable folder under name.
    bool saveToFile(const char* name, tCCImageFormat format);

    void listenToBackground(CCObject* obj) { CC_UNUSED_PARAM(obj); }
    void listenToForeground(CCObject* obj) { CC_UNUSED_PARAM(obj); }

    unsigned int getClearFlags() const { return m_uClearFlags; }
    void setClearFlags(unsigned int uClearFlags) { m_uClearFlags = uClearFlags; }
    const ccColor4F& getClearColor() const { return m_sClearColor; }
    void setClearColor(const ccColor4F& clearColor) { m_sClearColor = clearColor; }
    float getClearDepth() const { return m_fClearDepth; }
    void setClearDepth(float fClearDepth) { m_fClearDepth = fClearDepth; }
    int getClearStencil() const { return m_nClearStencil; }
    void setClearStencil(float fClearStencil);
    bool isAutoDraw() const { return m_bAutoDraw; }
    void setAutoDraw(bool bAutoDraw) { m_bAutoDraw = bAutoDraw; }

    virtual void visit() override;
    virtual void draw() override;

    virtual CCSprite* getSprite() { return m_pSprite; }
    // A null sprite is refused.
    virtual void setSprite(CCSprite* sprite);

protected:
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue, GLbitfield flags);
    void clearWithSavedState(GLbitfield flags, const ccColor4F& colour, float depth, int stencil);
    void releaseGL();

    GLuint m_uFBO;
    GLuint m_uDepthRenderBufffer;
    GLint m_nOldFBO;
    CCTexture2D* m_pTexture;
    CCTexture2D* m_pTextureCopy;
    CCImage* m_pUITextureImage;
    GLenum m_ePixelFormat;
    GLbitfield m_uClearFlags;
    ccColor4F m_sClearColor;
    GLclampf m_fClearDepth;
    GLint m_nClearStencil;
    bool m_bAutoDraw;
    CCSprite* m_pSprite;
    // Set between begin and end; the viewport to put back at end.
    bool m_bBegun;
    GLint m_aOldViewport[4];
    // The texture's size in screens' worth of pixels, and the drawing
    // counted by the size of the innermost target begun (the screen when
    // none is).
    double targetScreens() const;
    static void drawIntoInnermostTarget();
};

NS_CC_END

#endif
