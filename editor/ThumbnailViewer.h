#pragma once
// A scrolling grid of small pictures, one cell per file: levels and assemblies (their
// preview), plain images, and sprite sheets (a frame of the sheet). Pictures are shrunk once
// and kept as PNG files in Cache\Thumbnails; a cell loads its picture at its first drawing,
// and the viewer lets at most one cell a frame make a new one. The selection follows the
// pointer and the keys; a double click or Enter activates.
#include "gui/PrimContainer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AnimSurface;
class ThumbnailViewer;

// What the sprite-sheet description beside an image says ("name.xml" next to "name.png").
struct SpriteSheetInfo {
    int frameWidth = 0;
    int frameHeight = 0;
    int frameRate = 0;
};
// False when the image has no readable description beside it.
bool ReadSpriteSheetInfo(const std::string& imagePath, SpriteSheetInfo& info);

class ThumbControl : public Primitive {
public:
    using ActivateHandler = std::function<void(int, Primitive* sender)>;

    ThumbControl(ThumbnailViewer* viewer, const std::string& path, float size, float pixels, bool spriteSheet);
    ~ThumbControl() override;

    // A double click activates the cell.
    Primitive* OnLeftButton(int x, int y, int phase) override;
    // The selection follows the pointer.
    Primitive* HitTest(int x, int y) override;
    void Draw() override;

    // "Cache\Thumbnails\<digest>.png": the MD5 of the path, the sizes and the source's
    // last-write time, each byte "%02X".
    std::string CacheName() const;
    // Makes (when needed) and loads the picture; true when it was made anew this call.
    bool LoadPicture();
    bool PictureLoaded() const { return loaded_; }
    // The cache file holds the empty marker: the source is small enough to show itself.
    bool UsesSourceItself() const { return showsSource_; }

    std::string path;
    float size;   // virtual units
    float pixels; // the picture's edge in pixels
    uint8_t isLevel;
    uint8_t spriteSheet;
    uint8_t selected = 0;
    ActivateHandler onActivate;

private:
    // The picture of a level or assembly: its preview, shrunk into the cache. False when
    // the level gives none.
    bool MakeLevelThumbnail(const std::string& cacheName);
    // The picture of an image (or the first frame of a sprite sheet); false when it does
    // not decode.
    bool MakeImageThumbnail(const std::string& cacheName);

    ThumbnailViewer* viewer_;
    AnimSurface* surface_ = nullptr;
    bool loaded_ = false;
    bool showsSource_ = false;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    uint32_t lastClick_ = 0;
};

class ThumbnailViewer : public PrimContainer {
public:
    using ActivateHandler = ThumbControl::ActivateHandler;
    static constexpr float kImagePixels = 64.0f;
    static constexpr float kCellPixels = 128.0f;
    static constexpr const char* kCacheFolder = "Cache\\Thumbnails";

    explicit ThumbnailViewer(bool spriteSheets);
    ~ThumbnailViewer() override;

    ThumbControl* AddThumb(const std::string& path);
    void Clear();
    // Cells into rows of as many columns as fit, the visible rows shown.
    void Layout();
    void SetActivateHandler(ActivateHandler handler);
    // Run on every press on a cell (a pick with one click), before a double click activates.
    std::function<void(ThumbControl* cell)> onPress;
    ThumbControl* GetSelectedThumb() const;
    int GetSelectedIndex() const;
    void ClearSelection();
    // Clamped into the cells; scrolls the cell into view. Nothing on an empty viewer.
    void SelectIndex(int index);
    // The first cell whose path contains the name; -1 when none.
    int IndexOf(const std::string& name) const;
    void SelectByName(const std::string& name);

    Primitive* OnWheel(int delta) override;
    // Arrows, page keys, Home, End move the selection; Enter activates.
    int OnKey(int value, int code, bool shift, IInputDevice& device) override;
    void Draw() override;

    const std::vector<ThumbControl*>& Thumbs() const { return thumbs_; }
    int Columns() const { return columns; }
    int FirstRow() const { return firstRow_; }
    // Whether a cell may make a new picture in this frame (one a frame).
    bool MayMakePicture() const { return !madeThisFrame_; }
    void NotePictureMade() { madeThisFrame_ = true; }

    float imageSize;  // virtual units
    float imagePixels = kImagePixels;
    float cellSize;   // virtual units
    float cellPixels = kCellPixels;
    int32_t columns = 6;
    uint8_t spriteSheets;
    ActivateHandler onActivate;

private:
    int VisibleRows() const;
    void ScrollTo(int row);

    std::vector<ThumbControl*> thumbs_;
    int firstRow_ = 0;
    bool madeThisFrame_ = false;
};
