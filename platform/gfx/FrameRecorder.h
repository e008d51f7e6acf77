#pragma once
// A frame's draws recorded and made later on horizontal slices of the render target by
// several threads at once (N bands: N threads, a few slices each). Internal to the device.
//
// The device records what it would hand the rasteriser: pipeline set-ups (by value, texel
// views included) and screen-space primitives, plus clears. Making a record replays it once
// per slice, each slice's rasteriser clipped to its rows; since every pixel depends only on
// its own row's arithmetic and on the writes before it in the record, the pictures are the
// same for any number of bands and wherever the borders lie. The threads take the slices
// one by one, so one that starts late (the caller, busy recording the next frame) finds
// the last ones left to it. The borders follow the cost: each record moves them towards
// giving every slice the same CPU time. The surfaces the record draws into or samples are
// marked pending (Surface::MarkPending), so that any access to their pixels waits for the
// draws it depends on.
//
// Two records live at once: the one being recorded and, after Submit, one being made by the
// band threads while the caller goes on recording the next. Submit waits for the record
// before (the device shows it then, through the hook), so at most one is in flight. The
// hook may instead hand Submit a copy of the finished frame to make (into the window's
// buffer): Submit then starts the next record at once and copies the rows top to bottom
// while the threads draw, each slice waiting until the rows it draws on are copied.
//
// Rows kept (KeepRows ... EndKeptRows, as KeptRows does on one band): the draws into the
// target that reach rows outside the band are keyed by strips of KeptRows::kStripRows rows.
// A strip wholly outside the band whose key equals that of the record made just before, with
// nothing else written into the target since, still holds what its draws would make: each
// slice leaves the target's pixels of such strips as they stand (it still makes the other
// surfaces' writes there). Draws into the target after EndKeptRows make the strips they
// reach drawn, in this record and the next.

#include "platform/gfx/Rasterizer.h"

#include <atomic>
#include <utility>
#include <memory>
#include <vector>

namespace gfx::detail {

class BandThreads;

// Rows of a finished frame to copy out.
struct FrameCopy {
    const uint8_t* from = nullptr;
    int fromPitch = 0;
    uint8_t* to = nullptr;
    int toPitch = 0;
    int rowBytes = 0;
    int rows = 0;
};

class FrameRecorder final : public PendingDraws {
public:
    explicit FrameRecorder(int bands); // 2 or more
    ~FrameRecorder();
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    int Bands() const { return bands_; }
    uint64_t FlushCount() const { return flushes_; }
    // CPU milliseconds the rows of band `band` have taken on all records.
    double BandMilliseconds(int band) const;

    // The set-up of the following primitives; textures[stage] are the textures it samples.
    void Begin(const RasterSetup& setup, Texture* const textures[2]);
    void Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    void TrianglePair(const RasterVertex* first[3], const RasterVertex* second[3]);
    void Line(const RasterVertex& a, const RasterVertex& b);
    void Point(const RasterVertex& a);
    // Sets the rectangle's pixels of a 32-bit surface to (pixel & keep) | value.
    void Fill(Surface* surface, const RECT& rect, uint32_t keep, uint32_t value);

    // Keys the record's draws into target (just cleared whole with clearColour, nothing drawn
    // into it since) outside rows [top, bottom) until EndKeptRows.
    void KeepRows(Surface* target, int top, int bottom, uint32_t clearColour);
    void EndKeptRows();
    // Forgets the kept strips (the target is gone or resized).
    void DropKeptRows();
    // Checking: the strips left as they stood are drawn as well and compared.
    void SetKeptRowsVerifying(bool on) { verifying_ = on; }
    uint64_t KeptRecords() const { return keptRecords_; }   // records that left strips as they stood
    uint64_t KeptStrips() const { return keptStrips_; }     // strips left
    uint64_t KeptMismatches() const { return mismatches_.load(); }

    // Makes every recorded draw and forgets them.
    void Flush() override;
    void Settle(const Surface& surface, bool change) override;
    // Hands the record to the band threads and starts a new one; the record handed over
    // before is made first. When a submitted record has been made, hook(context) is called
    // on the calling thread before anything else touches its pixels.
    void Submit();

    // A submitted record has been made: the hook shows the frame, or, when `overlap` is
    // true (inside Submit), may fill `copy` and return true to have Submit copy it.
    using MadeHook = bool (*)(void* context, bool overlap, FrameCopy& copy);
    void SetSubmittedHook(MadeHook hook, void* context)
    {
        hook_ = hook;
        hookContext_ = context;
    }

private:
    enum class Op : uint8_t { Setup, Triangle, Pair, Line, Point, Fill };
    struct Command {
        Op op;
        int top, bottom; // rows that may be touched (setups: all)
        uint32_t index;  // into setups_, vertices_ or fills_
    };
    struct FillCommand {
        Surface* surface;
        RECT rect;
        uint32_t keep, value;
    };

    // A record's key of the kept rows: the draws into the target reaching each strip.
    using Parts = std::vector<std::pair<uint32_t, uint32_t>>; // [begin, end) offsets into key
    struct Keep {
        bool on = false; // keyed from KeepRows to EndKeptRows within the record
        bool unkeyable = false;
        Surface* target = nullptr;
        int top = 0, bottom = 0;
        std::vector<uint64_t> key;
        size_t headerSize = 0;
        std::vector<Parts> strips;
        std::vector<uint8_t> drawnAfter; // strips drawn into after EndKeptRows
        std::vector<uint8_t> left;       // strips the slices leave as they stand
        bool anyLeft = false;
        void Clear();
    };

    struct Record {
        uint64_t number = 1; // records are made in the order of their numbers
        std::vector<Command> commands;
        std::vector<RasterSetup> setups;
        std::vector<RasterVertex> vertices;
        std::vector<FillCommand> fills;
        std::vector<Surface*> marked;
        uint32_t height = 0; // rows split between the slices
        bool submitted = false;
        Keep keep;
    };

    // A surface the record writes (written) or samples.
    void Uses(Surface* surface, bool written);
    void Add(Op op, uint32_t index, const RasterVertex* const* vertices, int count);
    // Starts making the record being recorded (a new one begins).
    void StartMaking(bool submitted);
    // Waits until the record in flight is made; true when the hook asked for copy_.
    bool FinishMaking(bool overlap = false);
    // Copies copy_ out, row blocks at a time, opening the rows to the slices' draws.
    void CopyOut();
    void Replay(int slice);
    // Replays the record on rows [rowsTop, rowsEnd) of one slice; with leaveTarget, only
    // the writes into surfaces other than the kept target.
    void ReplayRows(int slice, int rowsTop, int rowsEnd, bool leaveTarget);
    // Keying: the strips a command on rows [top, bottom] reaches.
    void StripsReached(int top, int bottom, int& first, int& last) const;
    bool StripOutside(int strip) const;
    // Notes a command into the kept target on rows [top, bottom] in the key (from `from`).
    void KeyCommand(int top, int bottom, size_t from);
    void DrawnAfter(int top, int bottom);
    // Decides the strips of making_ to leave; forgets the kept key when the record writes
    // the target otherwise.
    void ChooseLeftStrips();
    void KeptRecordMade();
    // Moves the slices' borders towards an even share of the last record's cost.
    void Rebalance();
    static void ReplayJob(void* recorder, int slice);

    int bands_;
    int slices_;
    Record recording_;
    Record making_;           // in flight while inFlight_
    bool inFlight_ = false;
    uint64_t made_ = 0;       // records up to this number are made
    MadeHook hook_ = nullptr;
    void* hookContext_ = nullptr;
    FrameCopy copy_;
    std::atomic<int> copied_{INT32_MAX}; // rows of the copy done: slices wait for theirs
    std::vector<std::unique_ptr<Rasterizer>> rasterizers_;
    std::unique_ptr<BandThreads> threads_;
    std::vector<double> split_; // slice i: rows from split_[i] to split_[i + 1] of the height
    std::vector<double> cost_;  // CPU milliseconds each slice took on the last record
    std::vector<double> spent_; // and on all records
    bool flushing_ = false;
    uint64_t flushes_ = 0;

    // Keying the record being recorded.
    bool keying_ = false;      // between KeepRows and EndKeptRows
    bool keyEnded_ = false;    // after EndKeptRows within the same record
    bool setupKeyed_ = false;  // the current set-up draws into the kept target
    bool setupUnsafe_ = false; // and tests depth or stencil
    std::pair<int, int> setupRows_{0, -1}; // the rows its clip lets it reach
    std::vector<uint64_t> setupKey_;
    uint32_t setupSerial_ = 0;
    std::pair<uint32_t, uint32_t> setupPart_{0, 0};
    bool setupPartAdded_ = false;
    std::vector<uint32_t> stripSetup_;
    // The kept record made last: its key, and the target's count of other writes then.
    Keep kept_;
    bool keptValid_ = false;
    uint64_t keptWrites_ = 0;
    bool verifying_ = false;
    uint64_t keptRecords_ = 0, keptStrips_ = 0;
    std::atomic<uint64_t> mismatches_{0};
};

} // namespace gfx::detail
