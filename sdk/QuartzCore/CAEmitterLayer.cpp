#include "QuartzCore/CAEmitterLayer.h"

#include "Foundation/NSLog.h"

#include <algorithm>
#include <cmath>

const char* const kCAEmitterLayerUnordered = "unordered";
const char* const kCAEmitterLayerOldestFirst = "oldestFirst";
const char* const kCAEmitterLayerOldestLast = "oldestLast";
const char* const kCAEmitterLayerBackToFront = "backToFront";
const char* const kCAEmitterLayerAdditive = "additive";

namespace {
// A jump of the media clock larger than this is skipped, not simulated.
constexpr long long kMaxCatchUpSteps = 600;

float clamp01(double v) { return static_cast<float>(v < 0 ? 0 : (v > 1 ? 1 : v)); }

// The cell's emitting window [begin, end) in its emitter's time.
void window(const CAEmitterCell* c, double limit, double* begin, double* end) {
    *begin = c->beginTime();
    *end = c->duration() > 0 ? std::min(limit, c->beginTime() + c->duration()) : limit;
}
}  // namespace

CAEmitterLayer::~CAEmitterLayer() {
    for (CAEmitterCell* c : m_emitterCells) c->release();
    for (CAEmitterCell* c : m_heldCells) c->release();
}

void CAEmitterLayer::setEmitterCells(const std::vector<CAEmitterCell*>& cells) {
    std::vector<CAEmitterCell*> kept;
    for (CAEmitterCell* c : cells)
        if (c) kept.push_back(static_cast<CAEmitterCell*>(c->retain()));
    // Particles of the old cells stay valid: the held list retains them.
    for (CAEmitterCell* c : m_emitterCells) c->release();
    m_emitterCells = std::move(kept);
    m_owed.assign(m_emitterCells.size(), 0.0);
}

void CAEmitterLayer::setSeed(unsigned s) {
    m_uSeed = s;
    m_ullRandom = s;
}

double CAEmitterLayer::random01() {
    // splitmix64: small, fast, and the same sequence everywhere.
    uint64_t z = (m_ullRandom += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

void CAEmitterLayer::advanceToTime(double t) {
    if (!std::isfinite(t)) return;
    if (!m_bStarted) {
        m_bStarted = true;
        m_dStartTime = t;
        return;
    }
    const long long target = static_cast<long long>(std::floor((t - m_dStartTime) / kStep + 1e-6));
    if (target - m_llSteps > kMaxCatchUpSteps) m_llSteps = target - 1;
    while (m_llSteps < target) {
        simulateStep(kStep);
        ++m_llSteps;
    }
}

long CAEmitterLayer::takeBirths(double* owed, double rate, double span) {
    if (!(rate > 0) || !std::isfinite(rate) || !(span > 0)) return 0;
    *owed += rate * span;
    const double whole = std::floor(*owed);
    *owed -= whole;
    const double room = static_cast<double>(kMaxParticles - std::min(kMaxParticles, m_particles.size()));
    if (whole > room) {
        if (!m_bCapLogged) {
            m_bCapLogged = true;
            NSLog("CAEmitterLayer: %zu particles alive, the most a layer keeps; further births are dropped",
                  kMaxParticles);
        }
        *owed = 0;
        return static_cast<long>(room);
    }
    return static_cast<long>(whole);
}

void CAEmitterLayer::advance(sdk::EmitterParticle& p, float h) const {
    const CAEmitterCell* c = p.cell;
    p.vx += static_cast<float>(c->xAcceleration()) * h;
    p.vy += static_cast<float>(c->yAcceleration()) * h;
    p.x += p.vx * h;
    p.y += p.vy * h;
    p.age += h;
    p.scale = std::max(0.0f, p.scale + p.scaleSpeed * h);
    p.rotation += p.spin * h;
    p.r = clamp01(p.r + p.dr * h);
    p.g = clamp01(p.g + p.dg * h);
    p.b = clamp01(p.b + p.db * h);
    p.a = clamp01(p.a + p.da * h);
}

namespace {
// The in-plane part of a direction drawn from the cell's emission cone:
// half the emission range around the emission longitude (in the plane)
// and latitude (out of it), every direction of the cone equally likely
// by solid angle. Drawing the two angles each within the range instead
// would crowd directions near the poles, where they barely move in the
// picture: a third of a whole-sphere burst would then sit on its centre.
void coneDirection(const CAEmitterCell* cell, double u, double v, double* dx, double* dy) {
    const double half = std::min(std::fabs(static_cast<double>(cell->emissionRange())) / 2, M_PI);
    const double cosTheta = 1 - u * (1 - std::cos(half));
    const double sinTheta = std::sqrt(std::max(0.0, 1 - cosTheta * cosTheta));
    const double phi = 2 * M_PI * v;
    const double lon = cell->emissionLongitude(), lat = cell->emissionLatitude();
    // The cone's axis, and two directions across it: one in the plane, one
    // toward the viewer as far as the latitude allows.
    const double ax = std::cos(lat) * std::cos(lon), ay = std::cos(lat) * std::sin(lon);
    const double px = -std::sin(lon), py = std::cos(lon);
    const double qx = -std::sin(lat) * std::cos(lon), qy = -std::sin(lat) * std::sin(lon);
    const double a = sinTheta * std::cos(phi), b = sinTheta * std::sin(phi);
    *dx = cosTheta * ax + a * px + b * qx;
    *dy = cosTheta * ay + a * py + b * qy;
}
}  // namespace

// Births spread evenly between the two spots; each newborn then lives
// out the rest of the step.
void CAEmitterLayer::emit(CAEmitterCell* cell, long count, Spot from, Spot to, const sdk::EmitterParticle* parent) {
    for (long k = 0; k < count; ++k) {
        const double f = (static_cast<double>(k) + 0.5) / static_cast<double>(count);
        sdk::EmitterParticle p;
        p.cell = cell;
        p.lifetime = static_cast<float>((cell->lifetime() + cell->lifetimeRange() * randomSigned()) * m_fLifetime);
        const double speed = (cell->velocity() + cell->velocityRange() * randomSigned()) * m_fVelocity;
        double dx = 0, dy = 0;
        coneDirection(cell, random01(), random01(), &dx, &dy);
        p.vx = static_cast<float>(speed * dx);
        p.vy = static_cast<float>(speed * dy);
        p.scale = static_cast<float>(std::max(0.0, (cell->scale() + cell->scaleRange() * randomSigned()) * m_fScale));
        p.scaleSpeed = static_cast<float>(cell->scaleSpeed() * m_fScale);
        p.spin = static_cast<float>((cell->spin() + cell->spinRange() * randomSigned()) * m_fSpin);
        const CGColor& c = cell->color();
        p.r = clamp01(c.red + cell->redRange() * randomSigned());
        p.g = clamp01(c.green + cell->greenRange() * randomSigned());
        p.b = clamp01(c.blue + cell->blueRange() * randomSigned());
        p.a = clamp01(c.alpha + cell->alphaRange() * randomSigned());
        if (parent) {
            p.r *= parent->r;
            p.g *= parent->g;
            p.b *= parent->b;
            p.a *= parent->a;
        }
        p.dr = cell->redSpeed();
        p.dg = cell->greenSpeed();
        p.db = cell->blueSpeed();
        p.da = cell->alphaSpeed();
        p.x = static_cast<float>(from.x + (to.x - from.x) * f);
        p.y = static_cast<float>(from.y + (to.y - from.y) * f);
        const double lived = from.before + (to.before - from.before) * f;
        if (!(p.lifetime > lived)) continue;  // born dead (or a lifetime that is not a number)
        p.owed.assign(cell->emitterCells().size(), 0.0);
        advance(p, static_cast<float>(lived));
        m_particles.push_back(std::move(p));
    }
}

void CAEmitterLayer::simulateStep(double dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    // Births never grow the array past the cap, so references into it
    // stay valid while particles emit.
    if (m_particles.capacity() < kMaxParticles) m_particles.reserve(kMaxParticles);
    const float h = static_cast<float>(dt);
    const size_t alive = m_particles.size();
    for (size_t i = 0; i < alive; ++i) {
        sdk::EmitterParticle& p = m_particles[i];
        const double age0 = p.age;
        const Spot start{p.x, p.y, dt};
        advance(p, h);
        const std::vector<CAEmitterCell*>& subCells = p.cell->emitterCells();
        if (subCells.empty() || !(m_fBirthRate > 0)) continue;
        if (p.owed.size() != subCells.size()) p.owed.resize(subCells.size(), 0.0);
        const double age1 = age0 + dt;
        for (size_t j = 0; j < subCells.size(); ++j) {
            CAEmitterCell* sub = subCells[j];
            if (!sub->isEnabled()) continue;
            double begin, end;
            window(sub, std::min<double>(age1, p.lifetime), &begin, &end);
            const double s = std::max(age0, begin), e = end;
            if (!(e > s)) continue;
            const long n = takeBirths(&p.owed[j], static_cast<double>(sub->birthRate()) * m_fBirthRate, e - s);
            if (n <= 0) continue;
            // The parent's path over the step, from start to where it is now.
            const double fs = (s - age0) / dt, fe = (e - age0) / dt;
            const Spot from{static_cast<float>(start.x + (p.x - start.x) * fs),
                            static_cast<float>(start.y + (p.y - start.y) * fs), age1 - s};
            const Spot to{static_cast<float>(start.x + (p.x - start.x) * fe),
                          static_cast<float>(start.y + (p.y - start.y) * fe), age1 - e};
            const sdk::EmitterParticle parent = p;  // p may move if emit grows the array
            emit(sub, n, from, to, &parent);
        }
    }
    const double t0 = m_dLayerTime, t1 = m_dLayerTime + dt;
    if (m_owed.size() != m_emitterCells.size()) m_owed.assign(m_emitterCells.size(), 0.0);
    const float ex = static_cast<float>(m_tEmitterPosition.x), ey = static_cast<float>(m_tEmitterPosition.y);
    for (size_t j = 0; j < m_emitterCells.size(); ++j) {
        CAEmitterCell* cell = m_emitterCells[j];
        if (!cell->isEnabled()) continue;
        double begin, end;
        window(cell, t1, &begin, &end);
        const double s = std::max(t0, begin), e = end;
        if (!(e > s)) continue;
        const long n = takeBirths(&m_owed[j], static_cast<double>(cell->birthRate()) * m_fBirthRate, e - s);
        if (n > 0) emit(cell, n, Spot{ex, ey, t1 - s}, Spot{ex, ey, t1 - e}, nullptr);
    }
    m_dLayerTime = t1;
    // The dead go; the order of the living (oldest first) is kept.
    m_particles.erase(std::remove_if(m_particles.begin() + 0, m_particles.begin() + static_cast<long>(alive),
                                     [](const sdk::EmitterParticle& p) { return !(p.age < p.lifetime); }),
                      m_particles.begin() + static_cast<long>(alive));
    holdLiveCells();
}

// Every cell that a live particle or the tree names is retained by the
// layer, so that a caller changing the cells never frees one that
// particles still use.
void CAEmitterLayer::holdLiveCells() {
    std::vector<CAEmitterCell*> needed;
    auto need = [&needed](CAEmitterCell* c) {
        if (std::find(needed.begin(), needed.end(), c) != needed.end()) return false;
        needed.push_back(c);
        return true;
    };
    std::vector<CAEmitterCell*> stack(m_emitterCells.begin(), m_emitterCells.end());
    while (!stack.empty()) {
        CAEmitterCell* c = stack.back();
        stack.pop_back();
        if (need(c)) stack.insert(stack.end(), c->emitterCells().begin(), c->emitterCells().end());
    }
    const CAEmitterCell* last = nullptr;
    for (const sdk::EmitterParticle& p : m_particles) {
        if (p.cell == last) continue;
        last = p.cell;
        need(p.cell);
    }
    for (CAEmitterCell* c : needed) c->retain();
    for (CAEmitterCell* c : m_heldCells) c->release();
    m_heldCells = std::move(needed);
}
