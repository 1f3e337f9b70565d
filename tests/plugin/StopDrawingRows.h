#ifndef TESTS_PLUGIN_STOPDRAWINGROWS_H
#define TESTS_PLUGIN_STOPDRAWINGROWS_H

// Packages whose drawing is still queued for the GL driver when they stop,
// or when their frame is presented: a grid of tiles, each laid over the
// whole screen, drawn in a layer's exit handler (so at the package's stop)
// or in every frame. Each tile is a screen of pixels for the driver,
// queued by one draw of the grid. The home screen's rows and the
// application preview's play the same scripts (their own ids).

#include <cstdlib>
#include <string>

namespace stopdrawing {

// A node holding a columns x rows grid whose every tile covers the
// screen. drawnInFrames: the node is shown, and every frame draws the
// grid; otherwise it is hidden, and the exit handler of a layer beside it
// shows and draws it once, at the package's stop.
inline std::string fullScreenGrid(int columns, int rows, bool drawnInFrames) {
    const std::string tiles = std::to_string(columns);
    const std::string high = std::to_string(rows);
    std::string script =
        "local size = CCDirector:sharedDirector():getWinSize()\n"
        "local layer = sceneControllerLayer()\n"
        "local holder = CCNode:create() layer:addChild(holder)\n"
        "local grid = CCTiledGrid3D:create(CCSizeMake(" + tiles + ", " + high + "))\n"
        "local q = ccQuad3()\n"
        "q.bl = vertex3(0, 0, 0) q.br = vertex3(size.width, 0, 0)\n"
        "q.tl = vertex3(0, size.height, 0) q.tr = vertex3(size.width, size.height, 0)\n"
        "for x = 0, " + tiles + " - 1 do for y = 0, " + high + " - 1 do grid:setTile(ccp(x, y), q) end end\n"
        "holder:setGrid(grid) grid:setActive(true)\n";
    if (drawnInFrames) return script;
    return script +
           "holder:setVisible(false)\n"
           "local l = CCLayer:create() layer:addChild(l)\n"
           "l:registerScriptHandler(function(e) if e == 'exit' then holder:setVisible(true) holder:visit() end end)\n";
}

// The same with columns x 10 tiles.
inline std::string fullScreenTiles(int columns, bool drawnInFrames) {
    return fullScreenGrid(columns, 10, drawnInFrames);
}

// The line of the exit handler that draws, in fullScreenGrid's script.
const int kGridDrawnAt = 13;

// A 128 x 128 grid whose every tile is a parallelogram 0.005 points wide
// along the screen's diagonal: each tile covers almost no pixel, and
// costs a software rasteriser every tile of its own that the diagonal
// crosses. drawnInFrames: shown, and every frame draws it; otherwise
// hidden, and the exit handler of a layer beside it shows it and draws it
// visits times, at the package's stop.
inline std::string sliverGrid(int visits, bool drawnInFrames) {
    std::string script =
        "local size = CCDirector:sharedDirector():getWinSize()\n"
        "local layer = sceneControllerLayer()\n"
        "local holder = CCNode:create() layer:addChild(holder)\n"
        "local grid = CCTiledGrid3D:create(CCSizeMake(128, 128))\n"
        "local q = ccQuad3()\n"
        "q.bl = vertex3(0, 0, 0) q.br = vertex3(0.005, 0, 0)\n"
        "q.tl = vertex3(size.width, size.height, 0) q.tr = vertex3(size.width + 0.005, size.height, 0)\n"
        "for x = 0, 127 do for y = 0, 127 do grid:setTile(ccp(x, y), q) end end\n"
        "holder:setGrid(grid) grid:setActive(true)\n";
    if (drawnInFrames) return script;
    return script +
           "holder:setVisible(false)\n"
           "local l = CCLayer:create() layer:addChild(l)\n"
           "l:registerScriptHandler(function(e) if e == 'exit' then holder:setVisible(true) for i = 1, " +
           std::to_string(visits) + " do holder:visit() end end end)\n";
}

// The line of the exit handler that draws, in sliverGrid's script.
const int kSliversDrawnAt = 13;

// The package's movie (movie.qjf beside its picture), hidden, its stage's
// top left at the screen's; drawnAtClose: the exit handler of a layer
// before it shows and draws it once, at the package's stop (before the
// movie's own exit stops it).
inline std::string movieShownAtItsClose(bool drawnAtClose) {
    return std::string("local size = CCDirector:sharedDirector():getWinSize()\n"
                       "local layer = sceneControllerLayer()\n"
                       "local l = CCLayer:create() layer:addChild(l)\n"
                       "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'movie.qjf'))\n"
                       "node:setPosition(ccp(0, size.height)) node:setRepeat(true) node:setFPS(30)\n"
                       "node:setVisible(false) layer:addChild(node) node:runAction()\n") +
           (drawnAtClose ? "l:registerScriptHandler(function(e) if e == 'exit' then node:setVisible(true) node:visit() end end)\n"
                         : "");
}

// The line of the exit handler that draws, in movieShownAtItsClose's.
const int kMovieDrawnAt = 8;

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

// The two lines that charge a stopped package its drawing at its close:
// the count of the drawing as it is queued reached the close's budget at
// the line of its exit handler that drew ("... time budget of N ms at
// ID/evil.qjm:LINE"), or what it left queued took the driver past that
// budget at its stop (chargedAtItsStop). Each is the first such line in
// the log and its place there (npos where it is not said).
// The line a row means to charge it: where the drawing is far beyond the
// close's budget, the count stops it at its line whatever the machine;
// where the two are both right, the row says which it saw.
enum class Road { AtItsLine, AtItsStop, Either };

struct Charged {
    size_t atItsLine = std::string::npos;
    size_t atItsStop = std::string::npos;
    std::string line;  // the first of the two said
    size_t first() const { return atItsLine < atItsStop ? atItsLine : atItsStop; }
    // Which the log said, for the row's report.
    std::string said() const {
        if (atItsLine != std::string::npos && atItsStop != std::string::npos)
            return atItsLine < atItsStop ? "charged at its line, then at its stop" : "charged at its stop, then at its line";
        if (atItsLine != std::string::npos) return "charged at its line";
        return atItsStop != std::string::npos ? "charged at its stop" : "charged by neither line";
    }
    // Whether the first line said is the road's.
    bool took(Road road) const {
        if (first() == std::string::npos) return false;
        if (road == Road::AtItsLine) return atItsLine == first();
        return road == Road::AtItsStop ? atItsStop == first() : true;
    }
    // The budget the first line names, in ms; 0 where none is said.
    int budgetMs() const {
        const size_t at = line.find("budget of ");
        return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 10);
    }
};

inline Charged chargedIn(const std::string& log, const std::string& id, int drawnAt) {
    Charged charged;
    const std::string stopped = "[LUA BUDGET] package stopped: ";
    const std::string atLine = " ms at " + id + "/evil.qjm:" + std::to_string(drawnAt);
    const std::string atStop = "the drawing it left queued took the driver ";
    for (size_t at = log.find(stopped); at != std::string::npos; at = log.find(stopped, at + 1)) {
        const size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t place = line.find(atLine);
        const size_t after = place == std::string::npos ? 0 : place + atLine.size();
        if (charged.atItsLine == std::string::npos && place != std::string::npos &&
            (after == line.size() || line[after] < '0' || line[after] > '9'))
            charged.atItsLine = at;
        else if (charged.atItsStop == std::string::npos && line.find(atStop) != std::string::npos &&
                 line.find("(package " + id + ")") != std::string::npos)
            charged.atItsStop = at;
        else
            continue;
        if (charged.line.empty()) charged.line = line;
    }
    return charged;
}

// The first stop line that names the package by its id alone, with no line
// of its script: a close stopped while it waited in the driver ran no line
// to name. Its place in the log, npos where none is said.
inline size_t stoppedNamedAt(const std::string& log, const std::string& id) {
    const std::string stopped = "[LUA BUDGET] package stopped: ";
    for (size_t at = log.find(stopped); at != std::string::npos; at = log.find(stopped, at + 1)) {
        const size_t end = log.find('\n', at);
        if (log.substr(at, end == std::string::npos ? std::string::npos : end - at).find("(package " + id + ")") !=
            std::string::npos)
            return at;
    }
    return std::string::npos;
}

}  // namespace stopdrawing

#endif
