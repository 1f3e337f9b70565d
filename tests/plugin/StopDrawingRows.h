#ifndef TESTS_PLUGIN_STOPDRAWINGROWS_H
#define TESTS_PLUGIN_STOPDRAWINGROWS_H

// Packages whose drawing is still queued for the GL driver when they stop,
// or when their frame is presented: a grid of tiles, each laid over the
// whole screen, drawn in a layer's exit handler (so at the package's stop)
// or in every frame. Each tile is a screen of pixels for the driver,
// queued by one draw of the grid. The home screen's rows and the
// application preview's play the same scripts (their own ids).

#include <string>

namespace stopdrawing {

// A node holding a tiles x 10 grid whose every tile covers the screen.
// drawnInFrames: the node is shown, and every frame draws the grid;
// otherwise it is hidden, and the exit handler of a layer beside it shows
// and draws it once, at the package's stop.
inline std::string fullScreenTiles(int columns, bool drawnInFrames) {
    const std::string tiles = std::to_string(columns);
    std::string script =
        "local size = CCDirector:sharedDirector():getWinSize()\n"
        "local layer = sceneControllerLayer()\n"
        "local holder = CCNode:create() layer:addChild(holder)\n"
        "local grid = CCTiledGrid3D:create(CCSizeMake(" + tiles + ", 10))\n"
        "local q = ccQuad3()\n"
        "q.bl = vertex3(0, 0, 0) q.br = vertex3(size.width, 0, 0)\n"
        "q.tl = vertex3(0, size.height, 0) q.tr = vertex3(size.width, size.height, 0)\n"
        "for x = 0, " + tiles + " - 1 do for y = 0, 9 do grid:setTile(ccp(x, y), q) end end\n"
        "holder:setGrid(grid) grid:setActive(true)\n";
    if (drawnInFrames) return script;
    return script +
           "holder:setVisible(false)\n"
           "local l = CCLayer:create() layer:addChild(l)\n"
           "l:registerScriptHandler(function(e) if e == 'exit' then holder:setVisible(true) holder:visit() end end)\n";
}

// count full-screen sprites drawn in the package's start, into the screen:
// a start that is fine alone (well under its budget).
inline std::string screensInItsStart(int count) {
    return "local size = CCDirector:sharedDirector():getWinSize()\n"
           "local s = CCSprite:create(entry.config.image)\n"
           "local c = s:getContentSize()\n"
           "s:setScaleX(size.width / c.width) s:setScaleY(size.height / c.height)\n"
           "s:setPosition(ccp(size.width / 2, size.height / 2))\n"
           "for i = 1, " + std::to_string(count) + " do s:visit() end\n"
           "sceneControllerLayer():addChild(s)\n";
}

// The line a stop says when the drawing the package left queued cost the
// driver more than its close's budget.
inline std::string chargedAtItsStop(const std::string& id, int closeMs) {
    return "at its stop, over its close's time budget of " + std::to_string(closeMs) + " ms (package " + id + ")";
}

}  // namespace stopdrawing

#endif
