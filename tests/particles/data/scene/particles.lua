-- Every preset in a grid, a definition whose texture is embedded, a batch
-- of three systems and a script subclass of the quad system that
-- recolours its particles. Run by tests/particles with a stepped clock;
-- frames 60 and 180 are compared with goldens.
math.randomseed(1)
local director = CCDirector:sharedDirector()
local scene = CCScene:create()
local size = director:getWinSize()

-- The presets, four to a row, each grouped with its emitter and shrunk.
local presets = {
    CCParticleFire, CCParticleFireworks, CCParticleSun, CCParticleGalaxy,
    CCParticleFlower, CCParticleMeteor, CCParticleSpiral, CCParticleExplosion,
    CCParticleSmoke, CCParticleSnow, CCParticleRain,
}
local cell = size.width / 4
for i, class in ipairs(presets) do
    local p = class:create()
    p:setPositionType(kCCPositionTypeGrouped)
    p:setScale(0.35)
    local col = (i - 1) % 4
    local row = math.floor((i - 1) / 4)
    p:setPosition(CCPoint(cell * (col + 0.5), size.height - cell * (row + 0.5)))
    scene:addChild(p)
end

-- A definition that carries its texture inside (gzip, base64).
local embedded = CCParticleSystemQuad:create("embedded.plist")
embedded:setPosition(CCPoint(size.width * 0.25, size.height * 0.3))
scene:addChild(embedded)

-- Three systems of one texture drawn by one batch.
local texture = CCTextureCache:sharedTextureCache():addImage("dot.png")
local batch = CCParticleBatchNode:createWithTexture(texture)
for i = 1, 3 do
    local s = CCParticleSystemQuad:createWithTotalParticles(60)
    s:setTexture(texture)
    s:setDuration(kCCParticleDurationInfinity)
    s:setEmissionRate(30)
    s:setLife(2)
    s:setSpeed(60)
    s:setAngle(90)
    s:setAngleVar(20)
    s:setStartSize(16)
    s:setEndSize(4)
    s:setStartColor(ccc4f(i == 1 and 1 or 0.2, i == 2 and 1 or 0.2, i == 3 and 1 or 0.2, 1))
    s:setEndColor(ccc4f(0, 0, 0, 0))
    s:setPosition(CCPoint(size.width * (0.55 + 0.12 * i), size.height * 0.2))
    batch:addChild(s)
end
scene:addChild(batch)

-- A subclass whose update recolours what it emits before the engine's
-- step runs; each quad is still written by the engine through the base
-- call of updateQuadWithParticle.
local sub = Lua__CCParticleSystemQuad:new()
sub:tolua__set_instance(sub)
local elapsed = 0
local quads = 0
function sub:updateQuadWithParticle(particle, position)
    quads = quads + 1
    self:CCParticleSystemQuad__updateQuadWithParticle(particle, position)
end
-- The quad wrapper offers no base call for the step: the method steps
-- aside (the engine's binding then finds no script method and runs the
-- engine's update) and comes back afterwards.
local function recolouringUpdate(self, dt)
    elapsed = elapsed + dt
    local r = (math.sin(elapsed * 2) + 1) / 2
    self:setStartColor(ccc4f(r, 1 - r, 0.5, 1))
    self:setEndColor(ccc4f(1 - r, r, 0.5, 0))
    self.update = nil
    self:update(dt)
    self.update = recolouringUpdate
end
sub.update = recolouringUpdate
sub:CCParticleSystemQuad__initWithTotalParticles(200)
sub:setTexture(texture)
sub:setDuration(kCCParticleDurationInfinity)
sub:setEmissionRate(60)
sub:setLife(3)
sub:setSpeed(40)
sub:setAngleVar(180)
sub:setStartSize(20)
sub:setEndSize(kCCParticleStartSizeEqualToEndSize)
sub:setPosition(CCPoint(size.width * 0.5, size.height * 0.45))
scene:addChild(sub)
sub:release()

director:runWithScene(scene)
local ticks = 0
director:getScheduler():scheduleScriptFunc(function()
    ticks = ticks + 1
    if ticks % 60 == 0 then print("particles", ticks, quads > 0, sub:getParticleCount() > 0) end
end, 0, false)
