/*
 * Declares a layer that takes part in the colour and opacity cascade of CCRGBAProtocol. The set
 * and get methods work on the real values, and the updateDisplayed methods are what a parent calls
 * to pass its own displayed values down.
 */
#ifndef TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCLAYERRGBA_H
#define TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCLAYERRGBA_H

#include "CCProtocols.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"

NS_CC_BEGIN

// A layer with a colour and an opacity that it can pass down to its
// children, as coloured nodes do.
class CC_DLL CCLayerRGBA : public CCLayer, public CCRGBAProtocol {
public:
    CCLayerRGBA();
    virtual ~CCLayerRGBA();

    static CCLayerRGBA* create();
    virtual bool init() override;

    virtual GLubyte getOpacity() override;
    virtual GLubyte getDisplayedOpacity() override;
    virtual void setOpacity(GLubyte opacity) override;
    virtual void updateDisplayedOpacity(GLubyte parentOpacity) override;
    virtual bool isCascadeOpacityEnabled() override;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) override;

    // Returns a reference to the layer's field, so a caller that must keep the old colour over a
    // setColor has to copy it.
    virtual const ccColor3B& getColor() override;
    virtual const ccColor3B& getDisplayedColor() override;
    virtual void setColor(const ccColor3B& color) override;
    virtual void updateDisplayedColor(const ccColor3B& parentColor) override;
    virtual bool isCascadeColorEnabled() override;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled) override;

    // The request is ignored and the answer stays false: colour is not multiplied by opacity here.
    virtual void setOpacityModifyRGB(bool bValue) override { (void)bValue; }
    virtual bool isOpacityModifyRGB() override { return false; }

protected:
    // Real value times the parent's share; this is what children receive.
    GLubyte m_cDisplayedOpacity;
    GLubyte m_cRealOpacity;
    ccColor3B m_tDisplayedColor;
    ccColor3B m_tRealColor;
    bool m_bCascadeOpacityEnabled;
    bool m_bCascadeColorEnabled;
};

NS_CC_END

#endif
