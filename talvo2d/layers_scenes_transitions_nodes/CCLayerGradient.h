#ifndef TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCLAYERGRADIENT_H
#define TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCLAYERGRADIENT_H

#include "layers_scenes_transitions_nodes/CCLayerColor.h"

NS_CC_BEGIN

// A colour layer whose corners are interpolated from the start colour
// (the layer's own) to the end colour along a direction vector.
class CC_DLL CCLayerGradient : public CCLayerColor {
public:
    CCLayerGradient();
    virtual ~CCLayerGradient();

    static CCLayerGradient* create(const ccColor4B& start, const ccColor4B& end);
    static CCLayerGradient* create(const ccColor4B& start, const ccColor4B& end, const CCPoint& v);
    static CCLayerGradient* create();

    virtual bool init() override;
    virtual bool initWithColor(const ccColor4B& start, const ccColor4B& end);
    virtual bool initWithColor(const ccColor4B& start, const ccColor4B& end, const CCPoint& v);
    using CCLayerColor::initWithColor;

    virtual const ccColor3B& getStartColor();
    virtual void setStartColor(const ccColor3B& color);
    virtual const ccColor3B& getEndColor();
    virtual void setEndColor(const ccColor3B& color);
    virtual GLubyte getStartOpacity();
    virtual void setStartOpacity(GLubyte o);
    virtual GLubyte getEndOpacity();
    virtual void setEndOpacity(GLubyte o);
    virtual const CCPoint& getVector();
    virtual void setVector(const CCPoint& var);
    virtual void setCompressedInterpolation(bool bCompressedInterpolation);
    virtual bool isCompressedInterpolation();

    virtual void draw() override;

    // True when a colour channel changes by less than one 8-bit step from
    // one point to the next along the gradient, yet changes: rounded
    // alike, those points would show as bands, so the layer is dithered.
    bool needsDither();

protected:
    virtual void updateColor() override;

    ccColor3B m_tEndColor;
    GLubyte m_cStartOpacity;
    GLubyte m_cEndOpacity;
    CCPoint m_tAlongVector;
    bool m_bCompressedInterpolation;
};

NS_CC_END

#endif
