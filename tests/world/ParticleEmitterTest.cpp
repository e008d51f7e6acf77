// Emitters and break-ups: what each emitter makes, which generator it draws from (a bash
// with a visual emitter leaves SimRandom alone), images and files broken into particles,
// bad names and steps refused, and the universes of the Multiverse match.
#include "../support/GameFiles.h"
#include "../support/ParticleFixture.h"

#include "game/GameController.h"
#include "modes/ModeServices.h"
#include "world/BeamUpEffect.h"
#include "world/ParticleEmitters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every live particle of a pool, active and current blocks.
std::vector<Particle> LiveOf(const ParticlePool& pool)
{
    // The particles are returned as copies, so a list taken before ResetPool can still be read and
    // compared after the pool has been filled again.
    std::vector<Particle> live;
    pool.ForEachLiveIncludingCurrent([&](const Particle& p) { live.push_back(p); });
    return live;
}

} // namespace

using ParticleEmitter = ParticleFixture;

TEST_F(ParticleEmitter, EachEmitterMakesItsParticle)
{
    UseMap(AsciiMap(64, std::string(64, '.')));
    ScopedConsoleInt full("enableparticles", 1);
    struct Check {
        const char* what;
        // dx and dy are the pixel minus the record's point. With the point (20, 30) and the pixel
        // (26, 22) that is (6, -8), whose length of exactly 10 keeps the expected directions
        // simple: 0.6 across and -0.8 down.
        BashEmitter::Callback emitter;
        bool persistent;
        std::function<void(const Particle&, float dx, float dy)> check;
    };
    // The record's point (20, 30) and velocity (2, -4); the pixel at (26, 22).
    const Check checks[] = {
        {"spray", EmitSpray, false,
         [](const Particle& p, float, float) {
             EXPECT_LE(std::fabs(p.vx - 2.0f), 5.0f);
             EXPECT_LE(std::fabs(p.vy + 4.0f), 5.0f);
             EXPECT_EQ(p.flags & kParticleKept, 0);
             EXPECT_TRUE(p.flags2 & kParticle2LightGravity);
             EXPECT_GE(p.bounces, 3);
             EXPECT_LE(p.bounces, 5);
             EXPECT_EQ(p.life, 500);
             EXPECT_GE(p.elasticity, 25);
             EXPECT_LE(p.elasticity, 35);
             EXPECT_EQ(p.delay, 7); // the record's
         }},
        {"spray, persistent", EmitSpray, true,
         [](const Particle& p, float, float) {
             EXPECT_TRUE(p.flags & kParticleKept);
             EXPECT_FALSE(p.flags2 & kParticle2LightGravity);
         }},
        {"towards", EmitTowards, false,
         [](const Particle& p, float dx, float dy) {
             // The pixel's offset sets the direction and the record's velocity plays no part: 6 /
             // 10 * 8 gives vx 4.8 and -8 / 10 * 8 gives -6.4. Only vy is allowed a random part,
             // of up to 1 either way.
             const float length = std::sqrt(dx * dx + dy * dy);
             EXPECT_NEAR(p.vx, dx / length * 8.0f, 1e-4f);
             EXPECT_LE(std::fabs(p.vy - dy / length * 8.0f), 1.0001f);
             EXPECT_EQ(p.bounces, 5);
             EXPECT_GE(p.elasticity, 10);
             EXPECT_LE(p.elasticity, 14);
             EXPECT_EQ(p.delay, 0);
             EXPECT_TRUE(p.flags2 & kParticle2LightGravity);
         }},
        {"scatter", EmitScatter, false,
         [](const Particle& p, float dx, float dy) {
             // Half the sum of velocity and offset is the centre of the range: (2 + 6) / 2 = 4
             // across and (-4 - 8) / 2 = -6 down, each with up to 3 either way.
             EXPECT_LE(std::fabs(p.vx - (2.0f + dx) * 0.5f), 3.0f);
             EXPECT_LE(std::fabs(p.vy - (-4.0f + dy) * 0.5f), 3.0f);
             EXPECT_TRUE(p.flags & kParticleSlowBounce);
             EXPECT_EQ(p.bounces, 99);
             EXPECT_GE(p.life, 30);
             EXPECT_LE(p.life, 39);
             EXPECT_GE(p.elasticity, 50);
             EXPECT_LE(p.elasticity, 69);
         }},
        {"shard", EmitShard, false,
         [](const Particle& p, float dx, float dy) {
             // The whole offset is added to the record's velocity, giving 8 and -12. The random
             // part is lopsided, from -2 to +1, so vx lies in 6 to 9 and vy in -14 to -11.
             EXPECT_GE(p.vx, 2.0f + dx - 2.0f);
             EXPECT_LE(p.vx, 2.0f + dx + 1.0f);
             EXPECT_GE(p.vy, -4.0f + dy - 2.0f);
             EXPECT_LE(p.vy, -4.0f + dy + 1.0f);
             EXPECT_EQ(p.bounces, 5);
             EXPECT_FALSE(p.flags2 & kParticle2LightGravity);
         }},
        {"receptacle", EmitReceptacle, false,
         [](const Particle& p, float dx, float dy) {
             // There is no random part in the velocity: offset (6, -8) at speed 12 is (7.2, -9.6),
             // whatever the seed.
             const float length = std::sqrt(dx * dx + dy * dy);
             EXPECT_NEAR(p.vx, dx / length * 12.0f, 1e-4f);
             EXPECT_NEAR(p.vy, dy / length * 12.0f, 1e-4f);
             EXPECT_FALSE(p.flags & kParticleFalls);
             EXPECT_EQ(p.alpha, 64);
             EXPECT_EQ(p.fade, -3);
             EXPECT_EQ(p.bounces, 10);
         }},
        {"qdot", EmitQdot, false,
         [](const Particle& p, float dx, float dy) {
             const float length = std::sqrt(dx * dx + dy * dy);
             EXPECT_NEAR(p.vx, dx / length * 12.0f, 1e-4f);
             EXPECT_NEAR(p.vy, dy / length * 12.0f, 1e-4f);
             EXPECT_EQ(p.life, 10);
             EXPECT_EQ(p.fade, 0);
         }},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.what);
        // Most of the checks are ranges over random draws, so one call would prove little. Forty
        // seeds, each a multiple of 7919, widen the sample and still give the same run each time.
        for (int round = 0; round < 40; ++round) {
            // The pool is emptied and switched on again before each call, so the single live
            // particle found below can only come from that call.
            manager.ResetPool();
            manager.SetEnabled(true);
            // The arguments that matter below are the point, the velocity, gravity 3, the two
            // steps of 1 and the persistent flag. That flag also decides which pool and which
            // generator are looked at.
            AreaEffectParams record(c.emitter, 20.0f, 30.0f, 2.0f, -4.0f, 0.0f, 3, 1, 1, c.persistent);
            record.delay = 7;
            // The record's role picks the generator, so the record has to exist before the
            // seeding. Seeding a fixed generator instead would leave the persistent or the visual
            // rows unseeded.
            ParticleRandom(record.Role()).Seed(uint32_t(round * 7919));
            c.emitter(record, 26, 22, 0xFF336699u);
            const ParticlePool& pool = c.persistent ? manager.SimulationPool() : manager.VisualPool();
            const std::vector<Particle> live = LiveOf(pool);
            ASSERT_EQ(live.size(), 1u);
            const Particle& p = live[0];
            EXPECT_EQ(p.kind, kParticleDot);
            EXPECT_EQ(p.x, 26.0f);
            EXPECT_EQ(p.y, 22.0f);
            EXPECT_EQ(p.z, 1.0f);
            EXPECT_EQ(p.gravity, 3);
            // The pixel was passed as 0xFF336699. Its top byte does not reach the particle's
            // colour.
            EXPECT_EQ(p.colour, 0x336699u);
            EXPECT_TRUE(p.flags & kParticlePhysical);
            // Of the emitters in this table only the receptacle makes a particle that does not
            // fall. It also has a fixed alpha of 64, below the range checked next, so it is left
            // out of that check.
            EXPECT_EQ((p.flags & kParticleFalls) != 0, c.emitter != EmitReceptacle);
            if (c.emitter != EmitReceptacle) {
                EXPECT_LT(p.spin, 30.0f);
                EXPECT_GE(p.alpha, 127);
                EXPECT_LE(p.alpha, 254);
            }
            c.check(p, 6.0f, -8.0f);
        }
    }
    // A qdot pixel at the record's point flies a random way, still at 12 pixels a update.
    manager.ResetPool();
    manager.SetEnabled(true);
    AreaEffectParams record(EmitQdot, 26.0f, 22.0f, 0.0f, 0.0f, 0.0f, 0, 2, 2);
    EmitQdot(record, 26, 22, 0xFFFFFFFFu);
    const std::vector<Particle> live = LiveOf(manager.VisualPool());
    ASSERT_EQ(live.size(), 1u);
    const float speed = std::sqrt(live[0].vx * live[0].vx + live[0].vy * live[0].vy);
    // With the pixel on the point the offset is (0, 0), and dividing by its length would give no
    // direction. The check takes either a speed of 12 or one of at most about 1.414, the longest a
    // vector can be when both parts lie between -1 and 1.
    EXPECT_TRUE(std::fabs(speed - 12.0f) < 1e-3f || speed <= std::sqrt(2.0f)) << speed;
}

TEST_F(ParticleEmitter, EachEmitterDrawsItsNumbersInItsOwnOrder)
{
    // Every field an emitter sets, and the generator's next number (how many it drew), from
    // one seed: a recipe that draws in another order or once more changes the line.
    UseMap(AsciiMap(64, std::string(64, '.')));
    ScopedConsoleInt full("enableparticles", 1);
    // Rows that share a "next" number stopped at the same place in the generator. Both sprays end
    // at 29072, so keeping a spray costs no extra draw. The qdot ends at 5828 away from the point
    // but at 27477 on it, where a direction has to be drawn.
    const struct {
        const char* what;
        BashEmitter::Callback emitter;
        bool persistent;
        // Only the burst rows vary this: 0 for the cloud, 1 for the ring, 2 for the star. From the
        // same seed they differ in speed alone: the ring flies at 9, so (0.6, -0.8) gives 5.4 and
        // -7.2, while the cloud flies at 7.5.
        uint8_t burstPattern;
        // Two rows put the pixel on the point itself to reach the drawn direction. The speed holds
        // there too: the ring's 8.22191 and 3.66063 still make a length of 9, and the qdot's 0 and
        // -12 a length of 12.
        int x, y; // the pixel; the record's point is (20, 30)
        // Two labels carry two numbers: "flags" is followed by flags and flags2, "bounces" by
        // bounces and elasticity. The two spray rows differ by one bit in each flag word: 128 is
        // added for the kept one (70 to 198) and 4 is dropped (69 to 65), the loss of light
        // gravity.
        const char* expected;
    } cases[] = {
        {"spray", EmitSpray, false, 0, 26, 22,
         "v 2 -7 spin 25 alpha 236 flags 70 69 bounces 3 26 life 500 delay 7 fade 0 next 29072"},
        {"spray, persistent", EmitSpray, true, 0, 26, 22,
         "v 2 -7 spin 25 alpha 236 flags 198 65 bounces 3 26 life 500 delay 7 fade 0 next 29072"},
        {"towards", EmitTowards, false, 0, 26, 22,
         "v 4.8 -7.4 spin 24 alpha 194 flags 6 69 bounces 5 10 life 0 delay 0 fade 0 next 5828"},
        {"scatter", EmitScatter, false, 0, 26, 22,
         "v 4 -4 spin 25 alpha 236 flags 22 69 bounces 99 55 life 38 delay 1 fade 0 next 27477"},
        {"shard", EmitShard, false, 0, 26, 22,
         "v 6 -14 spin 25 alpha 236 flags 6 65 bounces 5 13 life 0 delay 1 fade 0 next 23405"},
        {"burst, cloud", EmitBurst, false, 0, 26, 22,
         "v 4.5 -6 spin 24 alpha 219 flags 4 65 bounces 10 70 life 10 delay 1 fade 0 next 5828"},
        {"burst, ring", EmitBurst, false, 1, 26, 22,
         "v 5.4 -7.2 spin 24 alpha 219 flags 4 65 bounces 10 70 life 10 delay 1 fade 0 next 5828"},
        {"burst, star", EmitBurst, false, 2, 26, 22,
         "v 1.18494 -1.57993 spin 24 alpha 219 flags 4 65 bounces 10 70 life 10 delay 1 fade 0 next 5828"},
        {"burst, ring at the point", EmitBurst, false, 1, 20, 30,
         "v 8.22191 3.66063 spin 24 alpha 194 flags 4 65 bounces 10 60 life 13 delay 1 fade 0 next 23405"},
        {"receptacle", EmitReceptacle, false, 0, 26, 22,
         "v 7.2 -9.6 spin 24 alpha 64 flags 68 69 bounces 10 60 life 0 delay 1 fade -3 next 5828"},
        {"qdot", EmitQdot, false, 0, 26, 22,
         "v 7.2 -9.6 spin 24 alpha 219 flags 102 65 bounces 0 85 life 10 delay 1 fade 0 next 5828"},
        {"qdot at the point", EmitQdot, false, 0, 20, 30,
         "v 0 -12 spin 25 alpha 236 flags 70 65 bounces 0 85 life 10 delay 1 fade 0 next 27477"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manager.ResetPool();
        manager.SetEnabled(true);
        AreaEffectParams record(c.emitter, 20.0f, 30.0f, 2.0f, -4.0f, 0.0f, 3, 1, 1, c.persistent);
        record.delay = 7;
        record.burstPattern = c.burstPattern;
        // Held by reference, because the same generator is asked for one more number after the
        // emitter has run. A copy would not have moved with the emitter, and "next" would say
        // nothing about its draws.
        RandomGenerator& random = ParticleRandom(record.Role());
        random.Seed(12345);
        c.emitter(record, c.x, c.y, 0xFF336699u);
        const std::vector<Particle> live = LiveOf(c.persistent ? manager.SimulationPool() : manager.VisualPool());
        ASSERT_EQ(live.size(), 1u);
        const Particle& p = live[0];
        char line[256];
        // Six significant digits hide differences in the last bits of a float, but not a changed
        // draw. A new field in the format needs every expected line in the table to be extended as
        // well.
        std::snprintf(line, sizeof line,
                      "v %.6g %.6g spin %g alpha %d flags %d %d bounces %d %d life %d delay %d fade %d next %u",
                      double(p.vx), double(p.vy), double(p.spin), p.alpha, p.flags, p.flags2, p.bounces, p.elasticity,
                      p.life, p.delay, p.fade, unsigned(random.Next()));
        EXPECT_EQ(std::string(line), c.expected);
    }
}

TEST_F(ParticleEmitter, AKeptSprayLandsAsItsRecordSays)
{
    UseMap(AsciiMap(64, std::string(64, '.')));
    ScopedConsoleInt full("enableparticles", 1);
    // Kept spray stamps material 7, or bridge material 17 for a bridge record; a spray that
    // is not kept stamps nothing.
    struct Case {
        bool persistent;
        uint8_t bridge;
        int material;
    };
    // The last case sets the bridge flag on a spray that is not kept and still expects -1, so
    // being kept is tested before the bridge flag can choose between 7 and 17.
    for (const Case c : {Case{true, 0, 7}, Case{true, 1, 17}, Case{false, 1, -1}}) {
        // The cast makes the trace print a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(int(c.bridge));
        manager.ResetPool();
        manager.SetEnabled(true);
        AreaEffectParams record(EmitSpray, 20.0f, 30.0f, 0.0f, 0.0f, 0.0f, 0, 1, 1, c.persistent);
        record.bridge = c.bridge;
        EmitSpray(record, 26, 22, 0xFF336699u);
        const std::vector<Particle> live = LiveOf(c.persistent ? manager.SimulationPool() : manager.VisualPool());
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(live[0].StampMaterial(), c.material);
    }
}

TEST_F(ParticleEmitter, ABashReseedsOnlyTheGeneratorOfItsEmitter)
{
    ScopedConsoleInt full("enableparticles", 1);
    AsciiMap map(32, std::string(32, '1'));
    struct Case {
        const char* what;
        BashEmitter::Callback emitter;
        bool persistent;
        bool movesSimulation;
    };
    const Case cases[] = {
        {"no emitter", nullptr, false, false},
        {"a visual emitter", EmitScatter, false, false},
        {"a simulation emitter (kept spray)", EmitSpray, true, true},
    };
    std::vector<int32_t> checksums;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bash cuts into the terrain, so each case starts from a fresh copy of the same map.
        // Without this the checksums compared after the loop would include the holes of earlier
        // cases.
        UseMap(map);
        manager.ResetPool();
        manager.SetEnabled(true);
        // Both generators are seeded after the map and pool are set up, so any draw made during
        // the set-up cannot be mistaken for one made by the bash.
        SimRandom().Seed(4242);
        DrawRandom().Seed(99);
        AreaEffectParams record(c.emitter, 16.0f, 16.0f, 0.0f, 0.0f, 0.0f, 0, 3, 3, c.persistent);
        BashMaskPtr mask = AllocateBashMask(9, 9);
        std::fill(mask->pixels, mask->pixels + 81, 0xFFFFFFFFu);
        // The rectangle runs from 10 up to but not including 19, which matches the 9 x 9 mask.
        // With steps of 3 each way an emitter is called for 3 x 3 = 9 pixels. The case without an
        // emitter passes no record at all.
        land->Bash(BashRect{10, 10, 19, 19}, mask.get(), 0, false, kAllMaterials, BashOptions{}, MaskReader{}, 0xFF808080u,
                   c.emitter ? &record : nullptr, false, false, nullptr, false, false);
        checksums.push_back(land->ComputeChecksum());
        // A new generator with the same seed stands for the untouched state, so any difference
        // means that the bash drew from or reseeded this one.
        EXPECT_EQ(SimRandom().State() != RandomGenerator(4242).State(), c.movesSimulation);
        EXPECT_EQ(DrawRandom().State() != RandomGenerator(99).State(), c.emitter && !c.persistent);
        // Cleared pixels on the 3 x 3 grid each made one particle, in the emitter's pool.
        const size_t made = c.emitter ? 9u : 0u;
        EXPECT_EQ(LiveOf(manager.SimulationPool()).size(), c.persistent ? made : 0u);
        EXPECT_EQ(LiveOf(manager.VisualPool()).size(), c.persistent ? 0u : made);
    }
    // The terrain is the same whatever rode on the bash.
    EXPECT_EQ(checksums[0], checksums[1]);
    // Case 0, the bash without an emitter, is the baseline. The kept spray must match it too,
    // although it moves the simulation generator.
    EXPECT_EQ(checksums[0], checksums[2]);
}

TEST_F(ParticleEmitter, ImagesBreakIntoPixelsEveryStepAndThroughACallback)
{
    UseMap(AsciiMap(64, std::string(64, '.')));
    ScopedConsoleInt full("enableparticles", 1);
    // 4 x 2: alpha 255 but for one pixel of 128 (not above it) and one transparent.
    std::vector<uint32_t> pixels = {0xFF102030u, 0x80FFFFFFu, 0xFF405060u, 0x00000000u,
                                    0xFF708090u, 0xFFA0B0C0u, 0xFFD0E0F0u, 0xFF000000u};
    BashMask image;
    // The pitch is in bytes: 4 pixels of 4 bytes are 16. The image only points into the vector, so
    // the vector must outlive it and must not be resized.
    image.width = 4, image.height = 2, image.pitch = 16, image.pixels = pixels.data();
    ImageBreakUp breakUp;
    breakUp.image = &image;
    breakUp.hotX = 1, breakUp.hotY = 1;
    breakUp.x = 30, breakUp.y = 40;
    breakUp.delay = 4;
    // Each channel of the tint counts as an offset from 0x7F. Red is 0x8F here, which adds 0x10
    // and turns 0x102030 into 0x202030; green and blue stay as they are.
    breakUp.tint = 0x7F7F7F + 0x100000; // red + 16
    SpawnFromImage(breakUp, nullptr);
    const std::vector<Particle> made = LiveOf(manager.VisualPool());
    ASSERT_EQ(made.size(), 6u);
    EXPECT_EQ(made[0].kind, kParticlePixel);
    EXPECT_EQ(made[0].x, 29.0f); // pixel (0, 0) with the hot spot (1, 1) on (30, 40)
    EXPECT_EQ(made[0].y, 39.0f);
    EXPECT_EQ(made[0].colour, 0x202030u);
    // The last particle comes from the black pixel (3, 1). It shows that the tint is added, as
    // multiplying would have left it black.
    EXPECT_EQ(made[5].colour, 0x100000u);
    EXPECT_EQ(made[0].delay, 4);
    for (const Particle& p : made) {
        EXPECT_TRUE(p.flags & kParticleFalls);
        EXPECT_GE(p.bounces, 1);
        EXPECT_LE(p.bounces, 3);
        EXPECT_LE(std::fabs(p.vx), 5.0f);
    }

    // Through a callback, every second pixel of every row.
    std::vector<std::pair<int, int>> calls;
    // The callback is a plain function pointer and cannot capture, so the list travels inside a
    // type derived from the record. The cast back in the callback holds only because the record
    // passed in really is a Recorder.
    struct Recorder : AreaEffectParams {
        std::vector<std::pair<int, int>>* calls = nullptr;
    } record;
    record.callback = [](BashEmitter& e, int x, int y, uint32_t) {
        static_cast<Recorder&>(e).calls->push_back({x, y});
    };
    record.calls = &calls;
    record.stepX = 2;
    record.stepY = 1;
    SpawnFromImage(breakUp, &record);
    // Columns 0 and 2 of both rows are visited. The hot spot moves them to x 29 and 31 and y 39
    // and 40, row by row.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{29, 39}, {31, 39}, {29, 40}, {31, 40}}));

    // A step of 0 is refused, not looped on.
    LogCapture log;
    record.stepX = 0;
    // The four calls of the run before have to go first, or the list could not show that the
    // refused run made none.
    calls.clear();
    SpawnFromImage(breakUp, &record);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.Contains("Image break-up refused: step 0 x 1"));
    // A persistent record without a callback: every other pixel in the persistent column.
    manager.ResetPool();
    manager.SetEnabled(true);
    AreaEffectParams persistent(nullptr, 0, 0, 0, 0, 0, 0, 1, 1, true);
    SpawnFromImage(breakUp, &persistent);
    // The persistent share is a checkerboard, the pixels where x + y is even, and all four of
    // those are opaque. Pixels (0, 1) and (2, 1) make up the six live particles, and all six stay
    // in the visual pool although the record is persistent.
    EXPECT_EQ(manager.VisualPool().PersistentAllocations(), 4u); // (0,0) (2,0) (1,1) (3,1)
    EXPECT_EQ(LiveOf(manager.VisualPool()).size(), 6u);
    // Without full detail nothing is made.
    manager.ResetPool();
    manager.SetEnabled(true);
    ScopedConsoleInt none("enableparticles", 0);
    SpawnFromImage(breakUp, nullptr);
    EXPECT_TRUE(LiveOf(manager.VisualPool()).empty());
}

TEST_F(ParticleEmitter, FilesBelowGraphicsOnly)
{
    UseMap(AsciiMap(64, std::string(64, '.')));
    ScopedConsoleInt full("enableparticles", 1);
    ScopedGameFiles files(false);
    files.AddPng("Graphics\\Particles\\two.png", 2, 1, {0xFFFFFFFFu, 0xFF00FF00u});
    // This file exists but cannot be decoded. It must end like a missing one: the same message, a
    // false result and no particles.
    files.AddFile("Graphics\\Particles\\broken.png", "not a png");
    struct Case {
        const char* path;
        bool broken;
        const char* logged;
    };
    // Paths are relative to Graphics, which the loader puts in front, as the logged names show.
    // Paths that climb out with .. or name a drive get a different message, which tells a refusal
    // from a failed load. The text is matched literally, so its spelling must follow what is
    // logged.
    const Case cases[] = {
        {"Particles\\two.png", false, nullptr},
        {"Particles\\none.png", true, "Failed to load Liqufiy image [Graphics\\Particles\\none.png]"},
        {"Particles\\broken.png", true, "Failed to load Liqufiy image [Graphics\\Particles\\broken.png]"},
        {"..\\..\\etc\\passwd", true, "Liqufiy image refused"},
        {"C:\\evil.png", true, "Liqufiy image refused"},
        {"", true, "Liqufiy image refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        manager.ResetPool();
        manager.SetEnabled(true);
        LogCapture log;
        EXPECT_EQ(SpawnFromFile(c.path, 10, 10, nullptr), !c.broken);
        EXPECT_EQ(LiveOf(manager.VisualPool()).size(), c.broken ? 0u : 2u);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Copy();
        }
    }
}

TEST_F(ParticleEmitter, MultiverseUniversesFromTheEnabledGroups)
{
    UseMap(AsciiMap(10, std::string(300, '.')));
    struct Case {
        int mode;
        int32_t runState;
        int enabledGroups;
        float x;
        int32_t offset;
    };
    // The map is 300 wide, and a universe is that width divided by the number of universes. For x
    // 250 and three groups, 250 / 100 falls in universe 2, so the offset is 200 and the local x is
    // 50. At x 310 the index would be 3 and is held at 2, leaving a local x of 110; -20 is held at
    // universe 0.
    const Case cases[] = {
        {0, kRunRunning, 3, 250, 0},    // not the Multiverse match: one landscape
        {4, kRunRunning, 3, 250, 200},  // three universes of 100
        {4, kRunRunning, 2, 250, 150},  // two of 150
        {4, kRunNone, 5, 250, 150},     // no game running: two
        {4, kRunRunning, 0, 250, 0},    // no enabled group: one universe, not a division by 0
        {4, kRunRunning, 3, 310, 200},  // past the edge: the last universe
        {4, kRunRunning, 3, -20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.enabledGroups << " " << c.x);
        ASSERT_TRUE(CreateCurrentGameMode(c.mode));
        Controller().runState = c.runState;
        // All eight slots are written each time, so groups enabled by an earlier case do not add
        // to the count of this one.
        for (int g = 0; g < 8; ++g)
            Controller().groups[size_t(g)].inUse = g < c.enabledGroups ? 1 : 0;
        Particle p = kTemplateParticle;
        p.SetPosition(c.x, 7, 1.0f);
        EXPECT_EQ(p.offsetX, c.offset);
        EXPECT_EQ(p.x, c.x - float(c.offset));
        // Adding the offset back must give the position that was set, also for points beyond
        // either edge.
        EXPECT_EQ(p.WorldX(), c.x);
        ClearCurrentGameMode();
    }
}

// The beam-up beside an exit: sparks of the drawing's own, rising and fading, the same for the
// same update and point, none without full detail, and the simulation generator untouched.
TEST_F(ParticleEmitter, BeamUpSparksRiseFromThePointAndLeaveTheSimulationAlone)
{
    UseMap(AsciiMap(64, std::string(64, '.')));
    CurrentUpdateCounter() = 40;
    // Taken before the first call, so the comparison below covers both the call that makes nothing
    // and the one that makes sparks.
    const uint32_t simulation = SimRandom().State();
    {
        ScopedConsoleInt none("enableparticles", 0);
        EXPECT_EQ(SpawnBeamUpEffect(30.0f, 50.0f), 0);
    }
    ScopedConsoleInt full("enableparticles", 1);
    ASSERT_EQ(SpawnBeamUpEffect(30.0f, 50.0f), kBeamUpSparks);
    EXPECT_EQ(SimRandom().State(), simulation);
    EXPECT_TRUE(LiveOf(manager.SimulationPool()).empty());
    const std::vector<Particle> first = LiveOf(manager.VisualPool());
    ASSERT_EQ(first.size(), size_t(kBeamUpSparks));
    for (const Particle& p : first) {
        EXPECT_LT(p.vy, 0.0f) << "rises";
        EXPECT_LT(p.fade, 0) << "fades";
        EXPECT_GT(p.life, 0);
        // Sparks start up to 12 pixels to either side of the point, from 18 to 42, and never below
        // it, as y grows downwards.
        EXPECT_NEAR(p.WorldX(), 30.0f, 12.0f);
        EXPECT_LE(p.WorldY(), 50.0f);
    }
    manager.ResetPool();
    manager.SetEnabled(true);
    // No generator is reseeded and the update counter is still 40, so equal sparks show that they
    // follow from the update and the point, not from where an earlier draw left a generator.
    SpawnBeamUpEffect(30.0f, 50.0f);
    const std::vector<Particle> again = LiveOf(manager.VisualPool());
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].WorldX(), first[i].WorldX());
        EXPECT_EQ(again[i].vy, first[i].vy);
    }
    // Full detail is still set here, so the 0 comes from the manager's own switch and not from the
    // console setting tested at the start.
    manager.SetEnabled(false);
    EXPECT_EQ(SpawnBeamUpEffect(30.0f, 50.0f), 0) << "nothing while the particles are off";
}
