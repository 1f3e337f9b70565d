/*
 * Puts a script's overrides in front of the SWF node's operations. Each forwarding method hands
 * talvoForward the Lua method name, a lambda that runs the node's own operation, and the arguments
 * as a tuple.
 */
#include "Lua__ZUZAVNode.h"

#include <tuple>

using talvo2d::CCPoint;
using talvo2d::CCRect;

// Withdraws the address of the whole object, not of its ToluaBase part, before the base
// destructors run.
Lua__ZUZAVNode::~Lua__ZUZAVNode() { ToluaBase::withdrawFromCollector(static_cast<void*>(this)); }

double Lua__ZUZAVNode::getFPS()
{
    // The qualified name skips virtual dispatch; a plain getFPS() in the lambda would enter this
    // override again without end.
    return talvoForward<double>("getFPS", [this] { return ZUZAVNode::getFPS(); }, std::make_tuple(), this);
}

float Lua__ZUZAVNode::getScale()
{
    return talvoForward<float>("getScale", [this] { return ZUZAVNode::getScale(); }, std::make_tuple(), this);
}

void Lua__ZUZAVNode::setPosition(const CCPoint& position)
{
    // Both the lambda and the tuple refer to the caller's point, so neither may outlive this call.
    talvoForward<void>("setPosition", [this, &position] { ZUZAVNode::setPosition(position); },
                       std::forward_as_tuple(position), this);
}

float Lua__ZUZAVNode::getPositionX()
{
    return talvoForward<float>("getPositionX", [this] { return ZUZAVNode::getPositionX(); }, std::make_tuple(), this);
}

float Lua__ZUZAVNode::getPositionY()
{
    return talvoForward<float>("getPositionY", [this] { return ZUZAVNode::getPositionY(); }, std::make_tuple(), this);
}

// A script answer that is no rectangle (nil, a number, another object)
// gives the node's own rectangle.
CCRect Lua__ZUZAVNode::getTouchableRect()
{
    return talvoForward<CCRect>("getTouchableRect", [this] { return ZUZAVNode::getTouchableRect(); },
                                std::make_tuple(), this);
}

float Lua__ZUZAVNode::getRotation()
{
    return talvoForward<float>("getRotation", [this] { return ZUZAVNode::getRotation(); }, std::make_tuple(), this);
}

void Lua__ZUZAVNode::setFPS(double fps)
{
    talvoForward<void>("setFPS", [this, fps] { ZUZAVNode::setFPS(fps); }, std::make_tuple(fps), this);
}
