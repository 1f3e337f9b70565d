#ifndef TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCLAYERMULTIPLEX_H
#define TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCLAYERMULTIPLEX_H

#include <cstdarg>

#include "layers_scenes_transitions_nodes/CCLayer.h"

NS_CC_BEGIN

class CCArray;

// Owns an ordered list of layers and shows exactly one of them as its
// child. A layer given up with switchToAndReleaseMe leaves an empty
// place behind, so the other layers keep their indices.
class CC_DLL CCLayerMultiplex : public CCLayer {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCLayerMultiplex();
    virtual ~CCLayerMultiplex();

    static CCLayerMultiplex* create();
    static CCLayerMultiplex* createWithArray(CCArray* arrayOfLayers);
    static CCLayerMultiplex* create(CCLayer* layer, ...);
    static CCLayerMultiplex* createWithLayer(CCLayer* layer);

    void addLayer(CCLayer* layer);
    bool initWithLayers(CCLayer* layer, va_list params);
    bool initWithArray(CCArray* arrayOfLayers);

    void switchTo(unsigned int n);
    void switchToAndReleaseMe(unsigned int n);

    unsigned int getEnabledLayer() const { return m_nEnabledLayer; }
    CCArray* getLayers() const { return m_pLayers; }

protected:
    // The list entry at n, or null for an empty place.
    CCLayer* layerAt(unsigned int n);
    bool checkIndex(unsigned int n);

    unsigned int m_nEnabledLayer;
    CCArray* m_pLayers;
};

NS_CC_END

#endif
