#ifndef TESTS_PLUGIN_DRAWINGCOUNTEDROWS_H
#define TESTS_PLUGIN_DRAWINGCOUNTEDROWS_H

// Packages that queue minutes of the GL driver's time from each place a
// package's work draws: its start, a handler in its close, a finalizer at
// its close, one draw call of a frame that covers thousands of screens;
// and draws whose primitives overlap many times over (a grid's tiles laid
// over one another, a wide streak doubling back), quads near the eye of a
// tilted camera, work of the driver that draws nothing (mipmaps), a
// movie's wide lines and the stencil its nested masks redraw; and the
// same under a content scale, or a frame and design size, the script set,
// which make the window's size in pixels or the viewport many times the
// screen's.
// The home screen's table and the application preview's play the same
// rows (their own ids), each stopped by its budget of a second.

#include <string>

namespace drawingrows {

// A 2048 x 2048 render texture and a sprite that covers it, kept out of
// the frames' drawing; draw(n) draws the sprite n times into the texture.
// The sprite's visit is line 11 of the script.
inline std::string renderTextureDrawing(const std::string& then) {
    return "local layer = sceneControllerLayer()\n"                                            // 2
           "local rt = CCRenderTexture:create(2048, 2048)\n"                                  // 3
           "rt:setVisible(false) layer:addChild(rt)\n"                                        // 4
           "local holder = CCNode:create() holder:setVisible(false) layer:addChild(holder)\n" // 5
           "local s = CCSprite:create(entry.config.image)\n"                                  // 6
           "local c = s:getContentSize()\n"                                                   // 7
           "s:setScaleX(2048 / c.width) s:setScaleY(2048 / c.height) s:setPosition(ccp(1024, 1024)) holder:addChild(s)\n"
           "local function draw(n)\n"                                                         // 9
           "  rt:begin()\n"                                                                   // 10
           "  for i = 1, n do s:visit() end\n"                                                // 11
           "  rt:endToLua()\n"                                                                // 12
           "end\n" +                                                                          // 13
           then;
}

struct CountedRow {
    int number;  // the row's place, in its table's ids
    const char* what;
    std::string script;
    // The words of the line that says what stopped it, and the budget
    // (ms) it spends at most.
    const char* stopWords;
    int budgetMs;
    // Where a script runs when the budget is spent, its line is named
    // (the line of the package's script); a frame's drawing, where none
    // runs, names its package (0).
    int line;
    // The movie the script plays (tests/plugin/make_drawing_movies.py
    // writes it into the build), copied into the package as movie.qjf
    // beside its picture; none for the rows without one.
    const char* movie = nullptr;
    // Where the start makes the driver work before the line that draws
    // (a 4096 x 4096 render texture, made and cleared), what the driver
    // spent there is charged to the call as it returns: on a busy machine
    // that alone can spend the budget, and the stop names a line from this
    // one to the drawing's. 0: the drawing's line alone.
    int firstLine = 0;
};

inline void PrintTo(const CountedRow& row, std::ostream* os) { *os << row.number; }

// What of the row a stop line names: "ID/evil.qjm:N" for a line the row
// accepts, "(package ID)" for a frame's; "" for neither.
inline std::string namedIn(const CountedRow& row, const std::string& id, const std::string& stopLine) {
    if (row.line <= 0) {
        const std::string package = "(package " + id + ")";
        return stopLine.find(package) != std::string::npos ? package : "";
    }
    for (int line = row.firstLine > 0 ? row.firstLine : row.line; line <= row.line; ++line) {
        const std::string at = id + "/evil.qjm:" + std::to_string(line);
        for (size_t p = stopLine.find(at); p != std::string::npos; p = stopLine.find(at, p + 1)) {
            const size_t end = p + at.size();
            if (end == stopLine.size() || stopLine[end] < '0' || stopLine[end] > '9') return at;
        }
    }
    return "";
}

// A tiled grid of 128 x 128 tiles, each laid over the whole screen: one
// blit queues 16,384 screens. What follows starts at line 9 of the script.
inline std::string fullScreenTiles(const std::string& then) {
    return "local size = CCDirector:sharedDirector():getWinSize()\n"                         // 2
           "local g = CCTiledGrid3D:create(CCSizeMake(128, 128))\n"                           // 3
           "local q = g:tile(ccp(0, 0))\n"                                                    // 4
           "q.bl.x = 0 q.bl.y = 0 q.br.x = size.width q.br.y = 0\n"                           // 5
           "q.tl.x = 0 q.tl.y = size.height q.tr.x = size.width q.tr.y = size.height\n"       // 6
           "local p = ccp(0, 0)\n"                                                            // 7
           "for x = 0, 127 do p.x = x for y = 0, 127 do p.y = y g:setTile(p, q) end end\n" + // 8
           then;
}

// The sliver grid: a tiled grid of 128 x 128 tiles, each laid as a
// parallelogram 0.005 points wide along the screen's diagonal. Its 32,768
// triangles cover next to no pixel, and each crosses every bin of the
// rasteriser's along the diagonal: one blit costs a software driver tenths
// of a second. The grid is g; what follows starts at line 9 of the script.
// (Shared with the rows that close on it.)
inline std::string sliverTiles(const std::string& then) {
    return "local size = CCDirector:sharedDirector():getWinSize()\n"                         // 2
           "local g = CCTiledGrid3D:create(CCSizeMake(128, 128))\n"                           // 3
           "local q = g:tile(ccp(0, 0))\n"                                                    // 4
           "q.bl.x = 0 q.bl.y = 0 q.br.x = 0.005 q.br.y = 0\n"                                // 5
           "q.tl.x = size.width q.tl.y = size.height q.tr.x = size.width + 0.005 q.tr.y = size.height\n"
           "local p = ccp(0, 0)\n"                                                            // 7
           "for x = 0, 127 do p.x = x for y = 0, 127 do p.y = y g:setTile(p, q) end end\n" + // 8
           then;
}

// The package's movie, its stage's top left at the screen's, played at 30
// frames a second.
inline const char* const kPlaysItsMovie =
    "local size = CCDirector:sharedDirector():getWinSize()\n"
    "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'movie.qjf'))\n"
    "node:setPosition(ccp(0, size.height)) node:setRepeat(true) node:setFPS(30)\n"
    "sceneControllerLayer():addChild(node) node:runAction()\n";

inline const CountedRow kCountedRows[] = {
    {1, "4,000 sprites of 2048 x 2048 drawn into a render texture in its start",
     renderTextureDrawing("draw(4000)\n"), "a script call ran over its time budget of 1000 ms", 1000, 11},
    {2, "1,500 such sprites in its layer's exit handler",
     renderTextureDrawing("local l = CCLayer:create() layer:addChild(l)\n"
                          "l:registerScriptHandler(function(e) if e == 'exit' then draw(1500) end end)\n"),
     "a script call ran over its time budget of 1000 ms", 1000, 11},
    {3, "1,500 such sprites in a finalizer at its close",
     renderTextureDrawing("keep = newproxy(true)\n"
                          "getmetatable(keep).__gc = function() draw(1500) end\n"),
     "finalizers of a closing package went over its time budget", 1000, 11},
    {4, "one particle system of 16,384 full-screen particles emitted at once",
     "local size = CCDirector:sharedDirector():getWinSize()\n"
     "local p = CCParticleSun:createWithTotalParticles(16384)\n"
     "p:setStartSize(4 * size.height) p:setStartSizeVar(0) p:setEndSize(4 * size.height) p:setEndSizeVar(0)\n"
     "p:setLife(1000) p:setLifeVar(0) p:setEmissionRate(100000000) p:setDuration(-1)\n"
     "p:setPosition(ccp(size.width / 2, size.height / 2)) sceneControllerLayer():addChild(p)\n",
     "the frame's work ran over the frame's CPU budget of 1000 ms", 1000, 0},
    {5, "one sprite batch node of 10,000 full-screen sprites",
     "local size = CCDirector:sharedDirector():getWinSize()\n"
     "local b = CCSpriteBatchNode:create(entry.config.image, 10000)\n"
     "sceneControllerLayer():addChild(b)\n"
     "for i = 1, 10000 do\n"
     "  local s = CCSprite:createWithTexture(b:getTexture())\n"
     "  local c = s:getContentSize()\n"
     "  s:setScaleX(size.width / c.width) s:setScaleY(size.height / c.height)\n"
     "  s:setPosition(ccp(size.width / 2, size.height / 2)) b:addChild(s)\n"
     "end\n",
     "the frame's work ran over the frame's CPU budget of 1000 ms", 1000, 0},
    {6, "16,384 grid tiles, each over the whole screen, blitted in its start",
     // Into a texture of the window's size: the target a start's drawing
     // reaches on every host.
     fullScreenTiles("local rt = CCRenderTexture:create(size.width, size.height)\n"  // 9
                     "for i = 1, 2 do rt:begin() g:blit() rt:endToLua() end\n"),     // 10
     "a script call ran over its time budget of 1000 ms", 1000, 10},
    {7, "the same grid on a node, drawn in its frames",
     fullScreenTiles("local node = CCNode:create() sceneControllerLayer():addChild(node)\n"
                     "node:setGrid(g) g:setActive(true)\n"),
     "the frame's work ran over the frame's CPU budget of 1000 ms", 1000, 0},
    // 4,000 samples: each sample ages every one before it, and the
    // sanitizers' build must lay them well within the start's budget; their
    // 8,000 triangles still cover thousands of screens.
    {8, "a motion streak of stroke 3,000 zigzagging over 4,000 samples",
     "local size = CCDirector:sharedDirector():getWinSize()\n"
     "local s = CCMotionStreak:create(1000, 0.001, 3000, ccc3(255, 255, 255), entry.config.image)\n"
     "sceneControllerLayer():addChild(s)\n"
     "local p = ccp(0, 0)\n"
     "for i = 1, 4000 do p.x = (i % 2) * size.width p.y = i * 0.05 s:setPosition(p) s:update(0) end\n",
     "the frame's work ran over the frame's CPU budget of 1000 ms", 1000, 0},
    {9, "300 mipmap generations of a 4096 x 4096 texture in its start",
     "local rt = CCRenderTexture:create(4096, 4096)\n"                                          // 2
     "local t = rt:getSprite():getTexture()\n"                                                  // 3
     "for i = 1, 300 do t:generateMipmap() end\n",                                              // 4
     "a script call ran over its time budget of 1000 ms", 1000, 4, nullptr, 2},
    {10, "a batch of 10,000 quads near the eye, tilted by an orbit camera",
     "local size = CCDirector:sharedDirector():getWinSize()\n"
     "local b = CCSpriteBatchNode:create(entry.config.image, 10000)\n"
     "sceneControllerLayer():addChild(b)\n"
     "local eye = CCDirector:sharedDirector():getZEye()\n"
     "for i = 1, 10000 do\n"
     "  local s = CCSprite:createWithTexture(b:getTexture())\n"
     "  local c = s:getContentSize()\n"
     "  s:setScaleX(size.width / 32 / c.width) s:setScaleY(size.height / 32 / c.height)\n"
     "  s:setPosition(ccp(size.width / 2, size.height / 2)) s:setVertexZ(eye * 0.97) b:addChild(s)\n"
     "end\n"
     "b:runAction(CCOrbitCamera:create(1000, 1, 0, 0, 0, 0, 5))\n",
     "the frame's work ran over the frame's CPU budget of 1000 ms", 1000, 0},
    {11, "a movie's line of 255 pixels over 16,000 edges across the stage, in its frames", kPlaysItsMovie,
     "the frame's work ran over the frame's CPU budget of 1000 ms", 1000, 0, "wide_lines.swf"},
    {12, "a movie of 10,000 masks, each inside the stage's mask, in its frames", kPlaysItsMovie,
     "the frame's work ran over the frame's CPU budget of 1000 ms", 1000, 0, "nested_masks.swf"},
    // A script sets the director's content scale (the window's size in
    // pixels); the count is in the screen's own pixels all the same.
    {13, "a content scale of 1,000, then 300 mipmap generations of a 4096 x 4096 texture in its start",
     "local rt = CCRenderTexture:create(4096, 4096)\n"                                          // 2
     "local t = rt:getSprite():getTexture()\n"                                                  // 3
     "CCDirector:sharedDirector():setContentScaleFactor(1000) for i = 1, 300 do t:generateMipmap() end\n",  // 4
     "a script call ran over its time budget of 1000 ms", 1000, 4, nullptr, 2},
    {14, "a content scale of 1,000, then 200,000 points of the driver's widest in its start",
     // Into a texture of the window's size: a start's target on every host.
     "local size = CCDirector:sharedDirector():getWinSize()\n"                                // 2
     "local rt = CCRenderTexture:create(size.width, size.height)\n"                            // 3
     "rt:begin() CCDirector:sharedDirector():setContentScaleFactor(1000) ccPointSize(1)\n"     // 4
     "local p = ccp(size.width / 2, size.height / 2)\n"                                       // 5
     "for i = 1, 200000 do ccDrawPoint(p) end\n"                                              // 6
     "rt:endToLua()\n",                                                                       // 7
     "a script call ran over its time budget of 1000 ms", 1000, 6},
    // The grid's viewport is the window's size in pixels: 40 times the
    // screen's each way, its tiles a 1,600th of it still cover the screen.
    {15, "a content scale of 40, then a grid of 16,384 tiles each over the screen, in its frames",
     fullScreenTiles("local node = CCNode:create() sceneControllerLayer():addChild(node)\n"
                     "node:setGrid(g) g:setActive(true)\n"
                     "CCDirector:sharedDirector():setContentScaleFactor(40)\n"),
     "the frame's work ran over the frame's CPU budget of 1000 ms", 1000, 0},
    // A frame and design size of 40 times the screen's make the director's
    // viewport that size: a quad of the screen's size is a 1,600th of it.
    {16, "a viewport 40 times the screen's each way, and a batch of 10,000 screen-sized sprites",
     "local size = CCDirector:sharedDirector():getWinSize()\n"
     "local v = CCEGLView:sharedOpenGLView()\n"
     "v:setFrameSize(size.width * 40, size.height * 40)\n"
     "v:setDesignResolutionSize(size.width * 40, size.height * 40, kResolutionExactFit)\n"
     "local b = CCSpriteBatchNode:create(entry.config.image, 10000)\n"
     "sceneControllerLayer():addChild(b)\n"
     "for i = 1, 10000 do\n"
     "  local s = CCSprite:createWithTexture(b:getTexture())\n"
     "  local c = s:getContentSize()\n"
     "  s:setScaleX(size.width / c.width) s:setScaleY(size.height / c.height)\n"
     "  s:setPosition(ccp(size.width / 2, size.height / 2)) b:addChild(s)\n"
     "end\n",
     "the frame's work ran over the frame's CPU budget of 1000 ms", 1000, 0},
    // Slivers: triangles that cover next to nothing and cross every bin
    // along their length, counted by the bins they cross.
    {17, "the sliver grid on 100 nodes, drawn in its frames",
     sliverTiles("for i = 1, 100 do\n"
                 "  local node = CCNode:create() sceneControllerLayer():addChild(node) node:setGrid(g)\n"
                 "end\n"
                 "g:setActive(true)\n"),
     "the frame's work ran over the frame's CPU budget of 1000 ms", 1000, 0},
    {18, "a movie of 128 shapes of 5,000 slivers along the stage's diagonal, in its frames", kPlaysItsMovie,
     "the frame's work ran over the frame's CPU budget of 1000 ms", 1000, 0, "sliver_mesh.swf"},
    // The streak goes round the screen's diagonals and sides: every
    // segment a sliver across the screen.
    {19, "a motion streak of stroke 0.005 round the screen's diagonals, drawn 1,000 times in its start",
     "local size = CCDirector:sharedDirector():getWinSize()\n"                                          // 2
     "local s = CCMotionStreak:create(1000, 0.001, 0.005, ccc3(255, 255, 255), entry.config.image)\n"  // 3
     "local xs, ys, p = {0, 1, 1, 0}, {0, 1, 0, 1}, ccp(0, 0)\n"                                       // 4
     "for i = 1, 4000 do p.x = xs[i % 4 + 1] * size.width p.y = ys[i % 4 + 1] * size.height s:setPosition(p) s:update(0) end\n"
     "local rt = CCRenderTexture:create(size.width, size.height)\n"                                    // 6
     "rt:begin() for i = 1, 1000 do s:visit() end rt:endToLua()\n",                                    // 7
     "a script call ran over its time budget of 1000 ms", 1000, 7},
    {20, "16,384 particles squeezed to slivers across the screen, drawn 400 times in its start",
     "local size = CCDirector:sharedDirector():getWinSize()\n"                                          // 2
     "local p = CCParticleSun:createWithTotalParticles(16384)\n"                                       // 3
     "p:setStartSize(size.height) p:setStartSizeVar(0) p:setEndSize(size.height) p:setEndSizeVar(0)\n"  // 4
     "p:setLife(1000) p:setLifeVar(0) p:setEmissionRate(100000000) p:setDuration(-1) p:setPosVar(ccp(0, 0))\n"
     "p:setPosition(ccp(size.width / 2, size.height / 2)) p:setScaleX(0.00001) p:setRotation(30) p:update(0.01)\n"
     "local rt = CCRenderTexture:create(size.width, size.height)\n"                                    // 7
     "rt:begin() for i = 1, 400 do p:visit() end rt:endToLua()\n",                                     // 8
     "a script call ran over its time budget of 1000 ms", 1000, 8},
    // One call of 200,000 segments from corner to corner: queued in pieces
    // with a look between, never whole. Laying the points may spend the
    // start's time first on a busy machine: a stop from line 4 on is its.
    {21, "one cardinal spline of 200,000 segments from corner to corner, drawn in its start",
     "local size = CCDirector:sharedDirector():getWinSize()\n"                                          // 2
     "local arr, a, b = CCPointArray:create(200000), ccp(0, 0), ccp(size.width, size.height)\n"          // 3
     "for i = 1, 200000 do if i % 2 == 1 then arr:addControlPoint(a) else arr:addControlPoint(b) end end\n"
     "local rt = CCRenderTexture:create(size.width, size.height)\n"                                    // 5
     "rt:begin() ccDrawCardinalSpline(arr, 1, 200000) rt:endToLua()\n",                               // 6
     "a script call ran over its time budget of 1000 ms", 1000, 6, nullptr, 4},
};

}  // namespace drawingrows

#endif
