/*
 * Keeps a rectangle's four corners and their colours as ready-made arrays, laid out for a triangle
 * strip. Colour and opacity come from the base class's displayed values, and updateColor is the
 * virtual step that turns them into corner colours. CCLayerGradient builds on this by overriding
 * that one step.
 */
#ifndef TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCLAYERCOLOR_H
#define TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCLAYERCOLOR_H

#include "base_nodes/CCBlendProtocol.h"
#include "layers_scenes_transitions_nodes/CCLayerRGBA.h"

NS_CC_BEGIN

// A layer that fills its content rectangle with one colour: a quad drawn
// as a triangle strip with per-vertex colours.
class CC_DLL CCLayerColor : public CCLayerRGBA, public CCBlendProtocol {
public:
    CCLayerColor();
    virtual ~CCLayerColor();

    static CCLayerColor* create();
    static CCLayerColor* create(const ccColor4B& color, GLfloat width, GLfloat height);
    static CCLayerColor* create(const ccColor4B& color);

    virtual bool init() override;
    virtual void setContentSize(const CCSize& var) override;
    virtual void draw() override;
    virtual void setOpacity(GLubyte opacity) override;
    virtual void setColor(const ccColor3B& color) override;
    virtual void setOpacityModifyRGB(bool bValue) override { (void)bValue; }
    virtual bool isOpacityModifyRGB() override { return false; }

    virtual bool initWithColor(const ccColor4B& color, GLfloat width, GLfloat height);
    virtual bool initWithColor(const ccColor4B& color);
    virtual ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    virtual void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }

    void changeWidthAndHeight(GLfloat w, GLfloat h);
    void changeWidth(GLfloat w);
    void changeHeight(GLfloat h);

    // The quad as handed to GL, for callers that inspect it.
    const ccVertex2F* getSquareVertices() const { return m_pSquareVertices; }
    const ccColor4F* getSquareColors() const { return m_pSquareColors; }

protected:
    // CCLayerGradient calls this version first and then overwrites the four entries of
    // m_pSquareColors, so an override must leave all four filled.
    virtual void updateColor();

    // Indices 0 and 1 lie on one horizontal edge, 2 and 3 on the opposite one; the strip makes
    // triangles 0-1-2 and 1-2-3.
    ccVertex2F m_pSquareVertices[4];
    ccColor4F m_pSquareColors[4];
    ccBlendFunc m_tBlendFunc;
};

NS_CC_END

#endif
