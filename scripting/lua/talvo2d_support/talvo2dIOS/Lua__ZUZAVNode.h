#ifndef SCRIPTING_LUA_TALVO2DIOS_LUA__ZUZAVNODE_H
#define SCRIPTING_LUA_TALVO2DIOS_LUA__ZUZAVNODE_H
// The SWF node that scripts can subclass: eight operations look for a
// method of the same name on the bound script value first. An override
// that raises while the engine calls it (the frame loop asking for the
// rate) is logged and the node's own operation answers instead.
#include "node/ZUZAVNode.h"
#include "wrappers/ToluaBase.h"

class Lua__ZUZAVNode : public ZUZAVNode, public ToluaBase {
public:
    Lua__ZUZAVNode() {}
    ~Lua__ZUZAVNode() override;
    static const char* luaTypeName() { return "Lua__ZUZAVNode"; }

    double getFPS() override;
    float getScale() override;
    void setPosition(const talvo2d::CCPoint& position) override;
    using ZUZAVNode::setPosition;
    float getPositionX() override;
    float getPositionY() override;
    talvo2d::CCRect getTouchableRect() override;
    float getRotation() override;
    void setFPS(double fps) override;
    using ZUZAVNode::setFPS;

    // The node's own operations, for overrides that want them.
    talvo2d::CCRect ZUZAVNode__getTouchableRect() { return ZUZAVNode::getTouchableRect(); }
    float ZUZAVNode__getScale() { return ZUZAVNode::getScale(); }
    float ZUZAVNode__getPositionX() { return ZUZAVNode::getPositionX(); }
    float ZUZAVNode__getPositionY() { return ZUZAVNode::getPositionY(); }
    void ZUZAVNode__setPosition(const talvo2d::CCPoint& position) { ZUZAVNode::setPosition(position); }
    float ZUZAVNode__getRotation() { return ZUZAVNode::getRotation(); }
    double ZUZAVNode__getFPS() { return ZUZAVNode::getFPS(); }
    void ZUZAVNode__setFPS(double fps) { ZUZAVNode::setFPS(fps); }
};

#endif
