#ifndef TALVO2D_LABEL_NODES_CCLABELATLAS_H
#define TALVO2D_LABEL_NODES_CCLABELATLAS_H

#include <string>

#include "CCProtocols.h"
#include "label_nodes/CCLabelProtocol.h"
#include "base_nodes/CCAtlasNode.h"

NS_CC_BEGIN

// A text drawn with a fixed-size character map: one image cut into equal
// cells, cell k showing the character (first character + k), numbered
// left to right, then top to bottom. One quad per character, one line.
class CC_DLL CCLabelAtlas : public CCAtlasNode, public CCLabelProtocol {
public:
    CCLabelAtlas();
    virtual ~CCLabelAtlas();

    static CCLabelAtlas* create(const char* string, const char* charMapFile, unsigned int itemWidth,
                                unsigned int itemHeight, unsigned int startCharMap);
    static CCLabelAtlas* create(const char* string, const char* fntFile);

    bool initWithString(const char* string, const char* charMapFile, unsigned int itemWidth,
                        unsigned int itemHeight, unsigned int startCharMap);
    bool initWithString(const char* string, const char* fntFile);
    bool initWithString(const char* string, CCTexture2D* texture, unsigned int itemWidth,
                        unsigned int itemHeight, unsigned int startCharMap);

    virtual void updateAtlasValues();
    virtual void setString(const char* label);
    virtual const char* getString(void);

protected:
    std::string m_sString;
    unsigned int m_uFirstChar;
};

NS_CC_END

#endif
