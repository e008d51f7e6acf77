/*
 * Keeps two particle pools and runs them through one pass that can advance the particles and
 * writes their quads into a shared vertex buffer. The pass records where each column starts and
 * how many quads it got, and the two draw calls work from those records. Init allocates everything
 * but leaves the switch off, so nothing is kept until SetEnabled turns it on. An emitter takes a
 * slot with AllocParticle, fills it and books it with CountParticle. The free functions at the end
 * track the current manager and choose the generator, landscape and universe width.
 */
#include "world/ParticleManager.h"

#include "app/ConsoleParam.h"
#include "app/GameException.h"
#include "app/Log.h"
#include "app/Random.h"
#include "world/SimulationState.h"
#include "media/DXManager.h"
#include "media/PngFile.h"
#include "media/Surface.h"
#include "world/ModePort.h"
#include "platform/gfx/Device.h"
#include "world/Flimb.h"
#include "world/FlimbTable.h"
#include "world/Landscape.h"
#include "world/ParticleQuads.h"
#include "world/StateHash.h"
#include "world/ViewServices.h"
#include "world/WorldClock.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace {

// Must match ParticleVertex: 12 bytes of position, 4 of colour and 8 of texture coordinates make
// the 24-byte stride.
constexpr gfx::DWORD kParticleFvf = gfx::D3DFVF_XYZ | gfx::D3DFVF_DIFFUSE | gfx::D3DFVF_TEX1;
constexpr int kParticleMultiverseMode = 4;

ConsoleParam g_enableParticles("enableparticles", ConsoleParamType::Int, "1", "Turns on/off non-interactive particles");

// Not owned. The destructor clears it when it points at the manager being destroyed.
ParticleManager* g_current = nullptr;

} // namespace

// Registered with the graphics device: gives the vertex buffer up before a reset and makes
// it again afterwards.
class ParticleManager::DeviceLink : public IDeviceObject {
public:
    // Registered for exactly the life of the link, so the device cannot call back into a manager
    // that has shut down.
    explicit DeviceLink(ParticleManager& owner) : owner_(owner) { DXManager::RegisterDeviceObject(this); }
    ~DeviceLink() override { DXManager::UnregisterDeviceObject(this); }
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    gfx::HRESULT OnDeviceLost() override
    {
        owner_.OnDeviceLost();
        return gfx::D3D_OK;
    }
    void OnDeviceRestored() override { owner_.OnDeviceRestored(); }

private:
    ParticleManager& owner_;
};

// The quads of one pass: each column's first vertex (from the counters) and what was written.
struct ParticleManager::QuadPass {
    ParticleVertex* vertices = nullptr;
    std::array<uint32_t, kColumns> first{};
    // Quads a column may take before it would run into the next column's vertices.
    std::array<int32_t, kColumns> room{};
    std::array<int32_t, kColumns> written{};
    std::array<ParticleQuadShape, kParticleKindCount> shapes{};
    float left = 0, top = 0, right = 0, bottom = 0;

    void Add(const Particle& p, float wx, float wy)
    {
        // Without vertices nothing is written, but the caller's pass still advances its particles.
        if (!vertices || wx < left || wx > right || wy < top || wy > bottom)
            return;
        const int column = ParticlePool::ColumnOf(p);
        if (written[size_t(column)] >= room[size_t(column)])
            return;
        // A column that starts at vertex 600 and holds 3 quads gets its next one at 600 + 3 * 6 =
        // 618.
        const uint32_t at = first[size_t(column)] + uint32_t(written[size_t(column)]) * kVerticesPerParticle;
        // Two columns share a kind, so column 25 uses shape 12.
        WriteParticleQuad(p, wx, wy, shapes[size_t(column / 2)], vertices + at);
        ++written[size_t(column)];
    }
};

ParticleManager::ParticleManager() = default;

ParticleManager::~ParticleManager()
{
    Shutdown();
    if (g_current == this)
        g_current = nullptr;
}

void ParticleManager::Init()
{
    // When either pool fails both are released, so a throw leaves no half-allocated pair behind.
    if (!simulation_.Allocate() || !visual_.Allocate()) {
        simulation_.Release();
        visual_.Release();
        throw GameException("Couldn't allocate enough memory for the particle buffer");
    }
    ResetPool();
    if (DXManager::GetDevice()) {
        LoadSprites();
        // A repeated Init keeps the existing registration instead of adding a second one.
        if (!deviceLink_)
            deviceLink_ = std::make_unique<DeviceLink>(*this);
    }
    CreateVertexBuffer();
}

void ParticleManager::ResetPool()
{
    simulation_.Reset();
    visual_.Reset();
    first_ = {};
    // With no quads on record, the draw calls issue nothing until the next pass has run.
    written_ = {};
    liveSimulation_ = liveVisual_ = drawn_ = 0;
    enabled_ = false;
}

void ParticleManager::Shutdown()
{
    ResetPool();
    ReleaseSprites();
    simulation_.Release();
    visual_.Release();
    // The link goes before the buffer, so no device restore can create the buffer again after it
    // is released.
    deviceLink_.reset();
    ReleaseVertexBuffer();
    saved_.clear();
}

void ParticleManager::LoadSprites()
{
    for (int kind = 0; kind < kParticleKindCount; ++kind) {
        auto sprite = std::make_unique<BitmapBaseSurface>();
        const std::string name = std::string("Graphics\\") + ParticleKindOf(kind).sprite;
        // A missing sprite is logged and not fatal: DrawColumns binds no texture for an empty
        // slot, and Pass hands QuadShapeOf a size of 0 by 0.
        if (sprite->Load(name, 0, false) != 0 || !sprite->texture) {
            WriteLog("Particle sprite %s not loaded\n", name.c_str());
            continue;
        }
        sprites_[size_t(kind)] = std::move(sprite);
    }
}

void ParticleManager::ReleaseSprites()
{
    for (auto& sprite : sprites_)
        sprite.reset();
    for (auto& pixels : spritePixels_)
        pixels.reset();
}

const BashMask* ParticleManager::SpritePixels(int kind)
{
    if (kind < 0 || kind >= kParticleKindCount)
        return nullptr;
    BashMaskPtr& pixels = spritePixels_[size_t(kind)];
    // Only a success is cached, so a missing file is tried again on each call. The mask stays
    // owned by the manager and is valid until ReleaseSprites.
    if (!pixels) {
        PNGReader reader;
        if (!reader.Init(std::string("Graphics\\") + ParticleKindOf(kind).sprite, 1))
            return nullptr;
        pixels = AllocateBashMask(reader.Width(), reader.Height());
        // The sizes must agree before the copy, or it would run past the mask or leave part of it
        // unfilled.
        if (!pixels || reader.Pixels().size() != size_t(pixels->width) * size_t(pixels->height)) {
            pixels.reset();
            return nullptr;
        }
        std::copy(reader.Pixels().begin(), reader.Pixels().end(), pixels->pixels);
    }
    return pixels.get();
}

void ParticleManager::CreateVertexBuffer()
{
    // Drops any earlier buffer first, so a second Init or a restore does not leak one.
    ReleaseVertexBuffer();
    const uint32_t length = kVertexCapacity * uint32_t(sizeof(ParticleVertex));
    gfx::HRESULT hr = gfx::D3DERR_INVALIDCALL;
    if (gfx::Device* device = DXManager::GetDevice()) {
        // Resources in the default pool do not survive a device reset, which is why the device
        // link releases this buffer and makes it again.
        hr = device->CreateVertexBuffer(length, gfx::D3DUSAGE_DYNAMIC | gfx::D3DUSAGE_WRITEONLY, kParticleFvf,
                                        gfx::D3DPOOL_DEFAULT, &vertexBuffer_, nullptr);
    } else {
        // The software layer makes a buffer without a device: tools, benchmarks and tests.
        vertexBuffer_ = new gfx::VertexBuffer(length, gfx::D3DUSAGE_DYNAMIC | gfx::D3DUSAGE_WRITEONLY, kParticleFvf,
                                              gfx::D3DPOOL_SYSTEMMEM);
        hr = gfx::D3D_OK;
    }
    if (gfx::FAILED(hr) || !vertexBuffer_) {
        // Running without a buffer is allowed: passes still advance the particles and DrawColumns
        // returns early.
        vertexBuffer_ = nullptr;
        WriteLog("Couldn't create the particle vertex buffer\n");
    }
}

void ParticleManager::ReleaseVertexBuffer()
{
    if (vertexBuffer_) {
        vertexBuffer_->Release();
        vertexBuffer_ = nullptr;
    }
}

void ParticleManager::OnDeviceLost()
{
    ReleaseVertexBuffer();
}

void ParticleManager::OnDeviceRestored()
{
    CreateVertexBuffer();
    // The new buffer holds no quads yet; the flag stays up until RebuildVertices or an enabled
    // Update clears it.
    particleRebuild = true;
}

bool ParticleManager::FullDetail()
{
    return g_enableParticles.GetInt() != 0;
}

Landscape* ParticleManager::Land() const
{
    return land_ ? land_ : GameLandscape();
}

ParticlePool* ParticleManager::PoolOf(const Particle* p)
{
    // A negative block index means the particle does not lie in that pool.
    if (simulation_.BlockOf(p) >= 0)
        return &simulation_;
    if (visual_.BlockOf(p) >= 0)
        return &visual_;
    return nullptr;
}

// The slot is not booked yet; CountParticle has to follow once the particle is filled in.
Particle* ParticleManager::AllocParticle(bool persistent, ParticleRole role)
{
    if (!enabled_)
        return nullptr;
    if (role == ParticleRole::Visual)
        return FullDetail() ? visual_.Alloc(persistent) : nullptr;
    return simulation_.Alloc(persistent);
}

// These conditions mirror AllocParticle's; change both together or the answer stops matching what
// an allocation does.
bool ParticleManager::HasRoom(bool persistent, ParticleRole role) const
{
    if (!enabled_)
        return false;
    if (role == ParticleRole::Visual)
        return FullDetail() && visual_.HasRoom(persistent);
    return simulation_.HasRoom(persistent);
}

void ParticleManager::CountParticle(Particle& p)
{
    ParticlePool* pool = PoolOf(&p);
    // The switch and the detail setting are checked again here, and a particle from neither pool
    // is marked dead as well.
    const bool kept = pool && enabled_ && (pool == &simulation_ || FullDetail());
    if (!kept) {
        p.alive = 0;
        return;
    }
    // Only the low 16 bits are kept, so update 65537 is stored as 1.
    p.born = static_cast<uint16_t>(CurrentUpdateCounter());
    pool->Count(p);
}

void ParticleManager::Flush()
{
    simulation_.Flush();
    visual_.Flush();
}

uint32_t ParticleManager::PersistentAllocations() const
{
    return simulation_.PersistentAllocations() + visual_.PersistentAllocations();
}

ParticleStep ParticleManager::StepFor(ParticlePool& pool)
{
    ParticleStep step;
    step.land = Land();
    step.pool = &pool;
    // The pool's address decides the generator. Swapping them would let the detail setting change
    // the game's random sequence.
    step.random = &ParticleRandom(&pool == &simulation_ ? ParticleRole::Simulation : ParticleRole::Visual);
    step.updateCounter = CurrentUpdateCounter();
    step.universeWidth = ParticleUniverseWidth(step.land);
    return step;
}

void ParticleManager::Update()
{
    if (!enabled_)
        return;
    // Puts the partly filled blocks on the active lists before the pass walks the pools.
    Flush();
    Pass(true, false);
    // The pass has just written every column, so a pending rebuild is already done.
    particleRebuild = false;
}

void ParticleManager::RebuildVertices()
{
    particleRebuild = false;
    if (enabled_)
        Pass(false, false);
}

// Has three modes: advance and write, write halfway positions from copies, or write the particles
// as they stand. In each one the column layout is fixed first, then both pools fill it.
void ParticleManager::Pass(bool advance, bool halfway)
{
    QuadPass quads;
    // Each column's room: the particles booked in it, both pools, in counter order.
    uint32_t vertex = 0;
    for (int column = 0; column < kColumns; ++column) {
        const int32_t booked = simulation_.CountOf(column) + visual_.CountOf(column);
        quads.first[size_t(column)] = vertex;
        // Columns are packed back to back: bookings of 10, 0 and 5 start at vertices 0, 60 and 60.
        // The minimum keeps the total within the buffer.
        const uint32_t room = std::min<uint32_t>(uint32_t(booked), (kVertexCapacity - vertex) / kVerticesPerParticle);
        quads.room[size_t(column)] = int32_t(room);
        vertex += room * kVerticesPerParticle;
    }
    for (int kind = 0; kind < kParticleKindCount; ++kind) {
        float width = 0.0f, height = 0.0f;
        if (const auto& sprite = sprites_[size_t(kind)]; sprite && sprite->texture) {
            gfx::D3DSURFACE_DESC desc{};
            if (gfx::SUCCEEDED(sprite->texture->GetLevelDesc(0, &desc))) {
                width = float(desc.Width);
                height = float(desc.Height);
            }
        }
        quads.shapes[size_t(kind)] = QuadShapeOf(kind, width, height);
    }
    // The visible rectangle widened by 5 pixels; the whole landscape without a view.
    const Landscape* land = Land();
    gfx::RECT view = VisibleWorldRect();
    if (view.right <= view.left || view.bottom <= view.top)
        view = gfx::RECT{0, 0, land ? land->Width() : 0, land ? land->Height() : 0};
    // Add tests the particle's point and not its quad, so the margin keeps sprites that overlap
    // the edge from vanishing early.
    quads.left = float(view.left - 5);
    quads.top = float(view.top - 5);
    quads.right = float(view.right + 5);
    quads.bottom = float(view.bottom + 5);
    void* data = nullptr;
    if (vertexBuffer_) {
        // Discard drops the old contents, so each pass has to write all columns again, front and
        // back.
        if (gfx::FAILED(vertexBuffer_->Lock(0, 0, &data, gfx::D3DLOCK_DISCARD)) || !data) {
            WriteLog("Couldn't lock the particle vertex buffer!\n");
            // A failed lock costs only the picture; the particles below still advance, so the
            // game's state does not depend on it.
            data = nullptr;
        }
    }
    quads.vertices = static_cast<ParticleVertex*>(data);

    int32_t live[2] = {0, 0};
    ParticlePool* pools[2] = {&simulation_, &visual_};
    for (int index = 0; index < 2; ++index) {
        ParticlePool& pool = *pools[index];
        if (advance) {
            ParticleStep step = StepFor(pool);
            pool.Walk([&](Particle& p) {
                p.Update(step);
                // Tested after the update, because the step may have ended the particle. Those
                // outside the view still count as live.
                if (!p.alive)
                    return;
                ++live[index];
                quads.Add(p, p.WorldX(), p.WorldY());
            });
        } else if (halfway) {
            ParticleStep step = StepFor(pool);
            // A throwaway generator seeded from the counter leaves SimRandom and DrawRandom
            // untouched, however many in-between frames are drawn.
            RandomGenerator scratchRandom(step.updateCounter);
            step.random = &scratchRandom;
            step.lookAhead = true;
            step.updateCounter += 1;
            const float width = float(step.universeWidth), height = float(land ? land->Height() : 0);
            pool.ForEachLiveIncludingCurrent([&](const Particle& p) {
                Particle ahead = p;
                ahead.Update(step);
                float wx = p.WorldX(), wy = p.WorldY();
                // Halfway, unless it dies or jumps across a wrapping edge on the way.
                if (ahead.alive && std::fabs(ahead.x - p.x) * 2.0f < width && std::fabs(ahead.y - p.y) * 2.0f < height) {
                    wx = (wx + ahead.WorldX()) * 0.5f;
                    wy = (wy + ahead.WorldY()) * 0.5f;
                }
                // The quad is built from the real particle, so only its position is in between.
                quads.Add(p, wx, wy);
            });
        } else {
            pool.ForEachLiveIncludingCurrent([&](const Particle& p) { quads.Add(p, p.WorldX(), p.WorldY()); });
        }
    }
    if (data)
        vertexBuffer_->Unlock();

    first_ = quads.first;
    written_ = quads.written;
    drawn_ = 0;
    for (const int32_t count : written_)
        drawn_ += count;
    // A pass that only writes counts no live particles, so the last update's figures stand; the
    // drawn count above is renewed by every pass.
    if (advance) {
        liveSimulation_ = live[0];
        liveVisual_ = live[1];
    }
}

void ParticleManager::SetDrawStates(gfx::Device* device)
{
    device->SetFVF(kParticleFvf);
    device->SetStreamSource(0, vertexBuffer_, 0, sizeof(ParticleVertex));
    device->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(gfx::D3DRS_SRCBLEND, gfx::D3DBLEND_SRCALPHA);
    device->SetRenderState(gfx::D3DRS_DESTBLEND, gfx::D3DBLEND_INVSRCALPHA);
    // Texture times vertex colour, for colour and alpha alike, so a particle's own tint and fade
    // apply to its sprite.
    device->SetTextureStageState(0, gfx::D3DTSS_COLOROP, gfx::D3DTOP_MODULATE);
    device->SetTextureStageState(0, gfx::D3DTSS_COLORARG1, gfx::D3DTA_TEXTURE);
    device->SetTextureStageState(0, gfx::D3DTSS_COLORARG2, gfx::D3DTA_DIFFUSE);
    device->SetTextureStageState(0, gfx::D3DTSS_ALPHAOP, gfx::D3DTOP_MODULATE);
    device->SetTextureStageState(0, gfx::D3DTSS_ALPHAARG1, gfx::D3DTA_TEXTURE);
    device->SetTextureStageState(0, gfx::D3DTSS_ALPHAARG2, gfx::D3DTA_DIFFUSE);
}

void ParticleManager::DrawColumns(int backBit)
{
    gfx::Device* device = DXManager::GetDevice();
    if (!device || !vertexBuffer_)
        return;
    SetDrawStates(device);
    for (int kind = 0; kind < kParticleKindCount; ++kind) {
        // Kind 13 draws column 27 in the back pass and column 26 in the front pass.
        const int column = kind * 2 + backBit;
        const int32_t quads = written_[size_t(column)];
        if (quads <= 0)
            continue;
        const auto& sprite = sprites_[size_t(kind)];
        device->SetTexture(0, sprite ? sprite->texture : nullptr);
        device->DrawPrimitive(gfx::D3DPT_TRIANGLELIST, first_[size_t(column)], uint32_t(quads) * 2);
    }
    device->SetTexture(0, nullptr);
    // Unbinding drops the device's reference to the buffer, which may be released before the next
    // draw.
    device->SetStreamSource(0, nullptr, 0, 0);
}

void ParticleManager::Draw()
{
    if (!enabled_)
        return;
    // This rewrites the front columns too, so DrawFront has to come after Draw within a frame.
    if (InBetweenFrame())
        Pass(false, true);
    DrawColumns(1);
}

void ParticleManager::DrawFront()
{
    if (enabled_)
        DrawColumns(0);
}

void ParticleManager::Snapshot(bool on)
{
    saved_.clear();
    if (!on)
        return;
    simulation_.ForEachLiveIncludingCurrent([this](const Particle& p) { saved_.push_back(p); });
}

uint64_t ParticleManager::SimulationHash() const
{
    StateHasher h;
    h.Add(uint8_t(enabled_ ? 1 : 0));
    // Fields are added one by one, which keeps padding bytes out. The order of fields and
    // particles affects the value, so games being compared must use the same order.
    simulation_.ForEachLiveIncludingCurrent([&h](const Particle& p) {
        h.Add(p.flags);
        h.Add(p.flags2);
        h.Add(p.fade);
        h.Add(p.kind);
        h.Add(p.alpha);
        h.Add(p.stickCount);
        h.Add(p.bounces);
        h.Add(p.delay);
        h.Add(p.elasticity);
        h.Add(p.gravity);
        h.Add(p.frame);
        h.Add(p.maxY);
        h.Add(p.maxX);
        h.Add(p.life);
        h.Add(p.born);
        h.Add(p.age);
        for (const float value : {p.x, p.y, p.z, p.vx, p.vy, p.vz, p.ax, p.ay, p.az, p.spin, p.angle, p.waveX,
                                  p.waveY, p.waveZ, p.ampX, p.ampY, p.ampZ, p.baseX, p.baseY, p.baseZ})
            h.Add(value);
        h.Add(p.colour);
        // The owner goes in by id, since its address can differ from run to run; -1 stands for no
        // owner.
        h.Add(int32_t(p.owner ? p.owner->id : -1));
        h.Add(p.offsetX);
        h.Add(p.offsetY);
        h.Add(p.behaviour);
    });
    return h.Value();
}

ParticleManager* Particles()
{
    return g_current;
}

void SetCurrentParticles(ParticleManager* manager)
{
    g_current = manager;
}

ScopedParticles::ScopedParticles(ParticleManager& manager) : previous_(g_current)
{
    // Scopes may nest if they end in reverse order; the manager that was current before must still
    // exist when this one ends.
    g_current = &manager;
}

ScopedParticles::~ScopedParticles()
{
    g_current = previous_;
}

RandomGenerator& ParticleRandom(ParticleRole role)
{
    return role == ParticleRole::Simulation ? SimRandom() : DrawRandom();
}

Landscape* ParticleLand()
{
    const ParticleManager* manager = Particles();
    return manager ? manager->Land() : GameLandscape();
}

int32_t ParticleUniverses()
{
    if (CurrentGameModeIndex() != kParticleMultiverseMode)
        return 1;
    if (Simulation().runState == kRunNone)
        return 2;
    // At least 1, because ParticleUniverseWidth divides by the result.
    return std::max<int32_t>(1, CountEnabledGroups(Simulation().groups));
}

int32_t ParticleUniverseWidth(const Landscape* land)
{
    if (!land)
        return 0;
    // Whole division: a width of 2000 over 3 universes gives 666, and the last 2 pixels belong to
    // none.
    return land->Width() / ParticleUniverses();
}
