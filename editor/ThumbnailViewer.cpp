/*
 * Shows image and level files as a scrolling grid of small pictures that are loaded when first
 * drawn and kept on the disk. The viewer holds the cells in order, lays them out in rows and moves
 * the selection; a cell finds or makes its own picture. For that, LoadPicture looks for a cache
 * file named after the path, the sizes and the file's time, and makes it if absent. An empty cache
 * file is a marker that the source itself is shown. Callers add cells and then call Layout, since
 * new cells are hidden.
 */
#include "editor/ThumbnailViewer.h"

#include "app/FileManager.h"
#include "app/Log.h"
#include "app/Md5.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "game/LevelNames.h"
#include "game/LevelPreview.h"
#include "gui/GuiClock.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "media/SpriteSheet.h"
#include "platform/image/ImageScale.h"
#include "platform/input/ScanCodes.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr uint32_t kThumbDoubleClickMs = 400;
constexpr uint32_t kThumbHighlight = 0x6688CCFF;
constexpr uint32_t kThumbFrame = 0xFFFFFFFF;
constexpr int kThumbPageRows = 4;
constexpr const char* kThumbFallbackImage = "Graphics\\default.png";

// "Graphics\rock.png" gives "Graphics\rock.xml". A dot before the last backslash belongs to a
// folder, as in "Graphics\a.b\rock", and the answer is then empty.
std::string SpriteSheetDescriptionOf(const std::string& imagePath)
{
    const size_t dot = imagePath.find_last_of('.');
    const size_t slash = imagePath.find_last_of('\\');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return imagePath.substr(0, dot) + ".xml";
}

// Copies the contents, so they outlive the handle. A file that opens but gives no data counts as
// read, with no bytes; the decoding that follows has to deal with it.
bool ReadGameFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FileHandle file = FileHandle::FromString(path);
    if (!file.IsOpen())
        return false;
    const uint8_t* data = file.ReadAll();
    bytes.assign(data, data + (data ? file.Size() : 0));
    return true;
}

// Part of the cache key, so a changed file gets a new cache name. Without a file manager or an
// opened file the time is 0.
FileTime LastWriteTimeOf(const std::string& path)
{
    if (!fileManager)
        return 0;
    const int handle = fileManager->Open(path);
    if (handle == 0)
        return 0;
    FileTime time = 0;
    fileManager->GetFileTime(&time, handle);
    fileManager->Close(handle);
    return time;
}

// Empty bytes are valid input: they write the marker file that LoadPicture recognises by its size
// of 0.
bool WriteCacheFile(const std::string& cacheName, const std::vector<uint8_t>& bytes)
{
    if (!platform::image::WriteFileBytes(GetUserPath(cacheName), bytes)) {
        WriteLog("WARNING: Thumbnail cache file [%s] could not be written\n", cacheName.c_str());
        return false;
    }
    if (fileManager)
        fileManager->IndexNames(nullptr, 0, cacheName.c_str()); // the file itself: a member rooted at the folder
                                                                // indexes nothing for the folder's own name
    return true;
}

// The picture shrunk to fit the edge (kept as it is when it fits) and stored as PNG; an
// image that fits already gets the empty marker. `fits` tells which.
bool StoreThumbnail(const platform::image::Image& image, float edge, const std::string& cacheName, bool& fits)
{
    // The smaller ratio makes both sides fit: 256 x 128 with an edge of 64 gives min(0.25, 0.5) =
    // 0.25, so 64 x 32. At 1 or more the picture fits already.
    const float scale = std::min(edge / static_cast<float>(image.width), edge / static_cast<float>(image.height));
    fits = scale >= 1.0f;
    if (fits)
        return WriteCacheFile(cacheName, {});
    platform::image::Image small;
    // At least one pixel on each side: 1024 x 8 with an edge of 64 has a scale of 1/16, and the
    // height 0.5 would be cut to 0.
    const int width = std::max(1, static_cast<int>(static_cast<float>(image.width) * scale));
    const int height = std::max(1, static_cast<int>(static_cast<float>(image.height) * scale));
    std::vector<uint8_t> png;
    if (!platform::image::ShrinkAreaAverage(image, width, height, small) ||
        !platform::image::EncodePng(small.argb.data(), width, height, width * 4, true, png))
        return false;
    return WriteCacheFile(cacheName, png);
}

} // namespace

// Takes the frame size from the XML file of the same name beside the picture: first the sheet's
// own values, then those of its first animation where they are above 0. False when there is no
// readable description or a side is not above 0; in the latter case `info` has been written all
// the same.
bool ReadSpriteSheetInfo(const std::string& imagePath, SpriteSheetInfo& info)
{
    const std::string description = SpriteSheetDescriptionOf(imagePath);
    if (description.empty() || !fileManager || !fileManager->Exists(description, -1))
        return false;
    XmlDocument document = XmlLoadFile(description);
    xmlNode* root = XmlRoot(document.get());
    if (!root) {
        WriteLog("WARNING: Sprite sheet description [%s] does not read\n", description.c_str());
        return false;
    }
    SpriteSheet sheet;
    SpriteSheet::Load(sheet, document.get(), std::string());
    SpriteSet set;
    SpriteSheet::LoadAnimationsFrom(root, sheet, set);
    info.frameWidth = sheet.frameWidth;
    info.frameHeight = sheet.frameHeight;
    info.frameRate = 0;
    if (!set.animations.empty()) {
        const SpriteAnimation& first = set.animations.front();
        if (first.frameWidth > 0)
            info.frameWidth = first.frameWidth;
        if (first.frameHeight > 0)
            info.frameHeight = first.frameHeight;
        // A rate given as fps wins; otherwise it comes from the delay, so a delay of 40 gives 1000
        // / 40 = 25. With neither it is 0.
        info.frameRate = first.fps > 0 ? first.fps : first.frameDelay > 0 ? 1000 / first.frameDelay : 0;
    }
    return info.frameWidth > 0 && info.frameHeight > 0;
}

// ---- ThumbControl

ThumbControl::ThumbControl(ThumbnailViewer* viewer, const std::string& path_, float size_, float pixels_,
                           bool spriteSheet_)
    : path(path_), size(size_), pixels(pixels_),
      isLevel(ToLowerAscii(path_).find(".flevel") != std::string::npos ? 1 : 0), spriteSheet(spriteSheet_ ? 1 : 0),
      viewer_(viewer)
{
    SetName(path_.c_str());
    SetSize(size_, size_);
}

// Gives back the image that LoadPicture got from the cache.
ThumbControl::~ThumbControl() { ImageCache::ReleaseImage(surface_); }

// The key is the plain text of its parts: "a.png" with both sizes 64 and the time 7 gives
// "a.png64.00000064.0000007", whose MD5 is the file name. A new size or a changed file thus misses
// the old entry. Reading the time opens the file, so this is not a free call.
std::string ThumbControl::CacheName() const
{
    const std::string key = path + StringPrintf("%f%f%llu", static_cast<double>(size), static_cast<double>(pixels),
                                                static_cast<unsigned long long>(LastWriteTimeOf(path)));
    return std::string(ThumbnailViewer::kCacheFolder) + "\\" + Md5String(key, "%02X") + ".png";
}

// Makes the thumbnail from the level's preview picture, which RefreshLevelPreview has to provide
// first. On false LoadPicture shows the fallback image.
bool ThumbControl::MakeLevelThumbnail(const std::string& cacheName)
{
    if (!RefreshLevelPreview(path, true))
        return false;
    const std::string preview = LevelPreviewPath(path);
    if (fileManager) // a preview made just now is not in the file index yet
        fileManager->IndexNames(nullptr, 0, preview.c_str());
    std::vector<uint8_t> bytes;
    platform::image::Image image;
    if (!ReadGameFile(preview, bytes) || !platform::image::DecodeImage(bytes.data(), bytes.size(), image)) {
        WriteLog("WARNING: the preview of %s cannot be read; the no-preview picture stands in\n", path.c_str());
        return false;
    }
    bool fits = false;
    if (!StoreThumbnail(image, pixels, cacheName, fits))
        return false;
    // For a preview that fits, StoreThumbnail has just written the empty marker. Left there, it
    // would make LoadPicture take the level file itself for a picture, so the preview's bytes
    // replace it.
    showsSource_ = false;
    if (fits) // a level's picture is never its source: keep a real copy
        return WriteCacheFile(cacheName, bytes);
    return true;
}

// Decodes the source and stores it shrunk; of a sprite sheet just the top left frame is used. A
// frame larger than the picture is ignored and the whole picture is taken.
bool ThumbControl::MakeImageThumbnail(const std::string& cacheName)
{
    std::vector<uint8_t> bytes;
    platform::image::Image image;
    std::string error;
    if (!ReadGameFile(path, bytes) || !platform::image::DecodeImage(bytes.data(), bytes.size(), image, &error)) {
        WriteLog("WARNING: Thumbnail of [%s]: the image does not decode (%s)\n", path.c_str(), error.c_str());
        return false;
    }
    if (spriteSheet && frameWidth_ > 0 && frameHeight_ > 0 && frameWidth_ <= image.width &&
        frameHeight_ <= image.height) {
        platform::image::Image frame;
        frame.width = frameWidth_;
        frame.height = frameHeight_;
        frame.argb.resize(static_cast<size_t>(frameWidth_) * frameHeight_);
        // The two pictures have different row lengths: in a sheet 256 wide with frames 64 wide,
        // row 2 starts at pixel 512 in the sheet and at 128 in the frame.
        for (int y = 0; y < frameHeight_; ++y)
            std::copy_n(image.argb.begin() + static_cast<ptrdiff_t>(y) * image.width, frameWidth_,
                        frame.argb.begin() + static_cast<ptrdiff_t>(y) * frameWidth_);
        image = std::move(frame);
        bool fits = false;
        if (!StoreThumbnail(image, pixels, cacheName, fits))
            return false;
        // StoreThumbnail wrote the marker for a frame that fits, and the marker would bring up the
        // source sheet. The frame is encoded in its own size and written over it.
        if (fits) { // the frame alone, not the whole sheet
            std::vector<uint8_t> png;
            return platform::image::EncodePng(image.argb.data(), image.width, image.height, image.width * 4, true,
                                              png) &&
                   WriteCacheFile(cacheName, png);
        }
        return true;
    }
    bool fits = false;
    if (!StoreThumbnail(image, pixels, cacheName, fits))
        return false;
    showsSource_ = fits;
    return true;
}

// Answers whether a thumbnail had to be made, not whether that worked; Draw reports it to the
// viewer. The description is read first, since MakeImageThumbnail needs the frame size, and
// finding one turns the cell into a sprite sheet even when the viewer did not ask for sheets.
bool ThumbControl::LoadPicture()
{
    if (loaded_)
        return false;
    SpriteSheetInfo info;
    if (!isLevel && ReadSpriteSheetInfo(path, info)) {
        spriteSheet = 1;
        frameWidth_ = info.frameWidth;
        frameHeight_ = info.frameHeight;
    }
    const std::string cacheName = CacheName();
    bool made = false;
    std::string picture;
    std::error_code error;
    const std::string host = GetUserPath(cacheName);
    if (std::filesystem::exists(host, error)) {
        // A size of 0 is the marker: the picture is then loaded from the source path, not from the
        // cache file.
        const bool marker = std::filesystem::file_size(host, error) == 0;
        picture = marker ? path : cacheName;
        showsSource_ = marker;
    } else {
        made = true;
        std::filesystem::create_directories(GetUserPath(ThumbnailViewer::kCacheFolder), error);
        const bool ok = isLevel ? MakeLevelThumbnail(cacheName) : MakeImageThumbnail(cacheName);
        picture = !ok ? kThumbFallbackImage : showsSource_ ? path : cacheName;
    }
    ImageCache::ReleaseImage(surface_);
    surface_ = ImageCache::GetImage(picture);
    // Set after a failure too, so this cell keeps the fallback image and does not decode a broken
    // file again on each frame.
    loaded_ = true;
    return made;
}

// The cell is selected before the handlers run, because they may ask the viewer for the selected
// cell. Presses alone count; other phases are not taken.
Primitive* ThumbControl::OnLeftButton(int x, int y, int phase)
{
    if (!visible || !PointInRect(x, y) || phase != kPhaseDown)
        return nullptr;
    const uint32_t now = GuiNow();
    // 0 means no earlier press. The unsigned difference stays right when the clock wraps round.
    const bool twice = lastClick_ != 0 && now - lastClick_ <= kThumbDoubleClickMs;
    lastClick_ = now;
    if (viewer_) {
        viewer_->ClearSelection();
        selected = 1;
        if (viewer_->onPress)
            viewer_->onPress(this);
    }
    if (twice && onActivate) {
        // Cleared so that a third quick press starts anew: of presses at 1000, 1300 and 1500 ms
        // the second activates and the third counts as a first. It comes before the handler, which
        // may close the window.
        lastClick_ = 0;
        onActivate(0, this);
    }
    return this;
}

// Finding the cell under a point also selects it, so the selection can move without a click.
Primitive* ThumbControl::HitTest(int x, int y)
{
    if (!visible || !PointInRect(x, y))
        return nullptr;
    if (viewer_ && !selected) {
        viewer_->ClearSelection();
        selected = 1;
    }
    return this;
}

void ThumbControl::Draw()
{
    if (!visible)
        return;
    // A picture already in the cache is loaded at once. One that must be made needs the viewer's
    // leave; when refused, the cell draws nothing and asks again on the next frame.
    if (!loaded_) {
        std::error_code error;
        const bool cached = std::filesystem::exists(GetUserPath(CacheName()), error);
        if (!cached && viewer_ && !viewer_->MayMakePicture())
            return;
        if (LoadPicture() && viewer_)
            viewer_->NotePictureMade();
    }
    if (selected)
        Draw2D::DrawFilledRect(rect.left - 4.0f, rect.top - 4.0f, rect.right + 4.0f, rect.bottom + 4.0f,
                               kThumbHighlight);
    if (surface_ && surface_->bitmap && surface_->bitmap->texture) {
        // When the source sheet itself is shown, the first frame is cut out of it here; a cached
        // thumbnail is used whole.
        const int w = spriteSheet && frameWidth_ > 0 && showsSource_ ? frameWidth_ : surface_->imageWidth;
        const int h = spriteSheet && frameHeight_ > 0 && showsSource_ ? frameHeight_ : surface_->imageHeight;
        const float edge = rect.right - rect.left;
        // Fits the picture into the cell and centres it, enlarging small ones: 32 x 16 in a 64 x
        // 64 cell is scaled by 2 to 64 x 32 and starts 16 below the top. The lower bound of 1
        // avoids a division by zero.
        const float scale = std::min(edge / static_cast<float>(std::max(1, w)), edge / static_cast<float>(std::max(1, h)));
        const float dw = static_cast<float>(w) * scale, dh = static_cast<float>(h) * scale;
        const float left = rect.left + (edge - dw) / 2.0f, top = rect.top + (rect.bottom - rect.top - dh) / 2.0f;
        const gfx::RECT source{0, 0, w, h};
        const gfx::D3DCOLOR colours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        Draw2D::DrawTexturedRect(surface_->bitmap->texture, &source, left, top, left + dw, top + dh, colours);
    }
    if (selected)
        Draw2D::DrawRectOutline(rect.left - 4.0f, rect.top - 4.0f, rect.right + 4.0f, rect.bottom + 4.0f, kThumbFrame);
}

// ---- ThumbnailViewer

ThumbnailViewer::ThumbnailViewer(bool spriteSheets_)
    : imageSize(DesignUnitsX(kImagePixels)), cellSize(DesignUnitsX(kCellPixels)), spriteSheets(spriteSheets_ ? 1 : 0)
{
    std::error_code error;
    std::filesystem::create_directories(GetUserPath(kCacheFolder), error);
    if (error)
        WriteLog("WARNING: The thumbnail cache folder could not be made (%s)\n", error.message().c_str());
}

ThumbnailViewer::~ThumbnailViewer() = default;

// The cell becomes a child of the viewer, and thumbs_ keeps a second pointer in the order of
// adding, which is the order of the indices.
ThumbControl* ThumbnailViewer::AddThumb(const std::string& path)
{
    auto* cell = new ThumbControl(this, path, imageSize, imagePixels, spriteSheets != 0);
    if (onActivate)
        cell->onActivate = onActivate;
    cell->visible = 0;
    AddChild(cell);
    thumbs_.push_back(cell);
    return cell;
}

// Also scrolls back to the top. Pointers to cells that a caller holds are not valid afterwards.
void ThumbnailViewer::Clear()
{
    for (ThumbControl* cell : thumbs_) {
        // Comes before the removal, while the pointer is still good, so the GUI does not keep a
        // cell that is gone.
        ForgetPrimitive(cell);
        RemoveChild(cell, true);
    }
    thumbs_.clear();
    firstRow_ = 0;
}

// Counts whole rows between the margins, at least one: an inner height of 370 with a pitch of 120
// gives 3.
int ThumbnailViewer::VisibleRows() const
{
    const float inner = const_cast<ThumbnailViewer*>(this)->GetSizeVirtual().y - 2.0f * DesignUnitsY(10.0f);
    const float pitch = DesignUnitsY(cellPixels);
    return std::max(1, static_cast<int>(inner / std::max(pitch, 1.0f)));
}

// Works out the columns from the width, limits the scroll position and places the cells. Needed
// after adding cells and after each change of firstRow_; SelectIndex and OnWheel rely on the
// columns it leaves.
void ThumbnailViewer::Layout()
{
    const float margin = DesignUnitsX(10.0f), marginY = DesignUnitsY(10.0f);
    const float width = GetSizeVirtual().x;
    columns = std::max(1, static_cast<int>((width - 2.0f * margin) / std::max(cellSize, 1e-3f)));
    const int rows = VisibleRows();
    // Rounds up: 10 cells in 4 columns give (10 + 3) / 4 = 3 rows. With 2 rows in view, firstRow_
    // may then be 0 or 1.
    const int totalRows = (static_cast<int>(thumbs_.size()) + columns - 1) / columns;
    firstRow_ = std::clamp(firstRow_, 0, std::max(0, totalRows - rows));
    const float pitchY = DesignUnitsY(cellPixels);
    const float inset = (cellSize - imageSize) / 2.0f, insetY = (pitchY - DesignUnitsY(imagePixels)) / 2.0f;
    for (size_t i = 0; i < thumbs_.size(); ++i) {
        ThumbControl* cell = thumbs_[i];
        // Rows count from the first one in view: with 4 columns and firstRow_ 1, cell 6 lands in
        // row 0, column 2. Rows above come out negative; their cells are hidden and parked at row
        // 0.
        const int row = static_cast<int>(i) / columns - firstRow_;
        const int column = static_cast<int>(i) % columns;
        cell->visible = row >= 0 && row < rows ? 1 : 0;
        cell->SetSize(imageSize, DesignUnitsY(imagePixels));
        cell->SetPosition(margin + static_cast<float>(column) * cellSize + inset,
                          marginY + static_cast<float>(std::max(row, 0)) * pitchY + insetY);
    }
    UpdateAbsolutePosition();
}

// The row is taken as given, because Layout limits it to the valid range.
void ThumbnailViewer::ScrollTo(int row)
{
    if (row == firstRow_)
        return;
    firstRow_ = row;
    Layout();
}

// Cells hold their own copy of the handler, so those already there are updated; AddThumb gives it
// to later ones.
void ThumbnailViewer::SetActivateHandler(ActivateHandler handler)
{
    onActivate = std::move(handler);
    for (ThumbControl* cell : thumbs_)
        cell->onActivate = onActivate;
}

ThumbControl* ThumbnailViewer::GetSelectedThumb() const
{
    for (ThumbControl* cell : thumbs_)
        if (cell->selected)
            return cell;
    return nullptr;
}

int ThumbnailViewer::GetSelectedIndex() const
{
    for (size_t i = 0; i < thumbs_.size(); ++i)
        if (thumbs_[i]->selected)
            return static_cast<int>(i);
    return -1;
}

void ThumbnailViewer::ClearSelection()
{
    for (ThumbControl* cell : thumbs_)
        cell->selected = 0;
}

// Takes numbers past either end and limits them, which the arrow and page keys rely on. The view
// scrolls no further than needed: with 3 rows in view from row 0, a cell in row 5 makes row 5 - 3
// + 1 = 3 the first.
void ThumbnailViewer::SelectIndex(int index)
{
    if (thumbs_.empty())
        return;
    index = std::clamp(index, 0, static_cast<int>(thumbs_.size()) - 1);
    for (size_t i = 0; i < thumbs_.size(); ++i)
        thumbs_[i]->selected = static_cast<int>(i) == index ? 1 : 0;
    const int row = index / std::max(1, columns);
    const int rows = VisibleRows();
    if (row < firstRow_)
        ScrollTo(row);
    else if (row >= firstRow_ + rows)
        ScrollTo(row - rows + 1);
}

// Finds the first path that contains the name, so a bare file name is enough; case counts.
int ThumbnailViewer::IndexOf(const std::string& name) const
{
    for (size_t i = 0; i < thumbs_.size(); ++i)
        if (thumbs_[i]->path.find(name) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

void ThumbnailViewer::SelectByName(const std::string& name)
{
    const int index = IndexOf(name);
    if (index >= 0)
        SelectIndex(index);
}

// One row per call whatever the size of delta, upwards when it is positive. When the rows fit,
// null is returned and the selection stays.
Primitive* ThumbnailViewer::OnWheel(int delta)
{
    const int totalRows = (static_cast<int>(thumbs_.size()) + columns - 1) / std::max(1, columns);
    if (totalRows <= VisibleRows())
        return nullptr;
    ClearSelection();
    ScrollTo(std::clamp(firstRow_ + (delta > 0 ? -1 : 1), 0, totalRows - VisibleRows()));
    return this;
}

// With nothing selected the keys start from cell 0. Steps past the end stop at the last cell: Down
// from cell 7 of 10 in 4 columns asks for 11 and gets 9.
int ThumbnailViewer::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    if (value == 0 || !visible)
        return PrimContainer::OnKey(value, code, shift, device);
    const int current = std::max(GetSelectedIndex(), 0);
    switch (code) {
    case kKeyRight: SelectIndex(current + 1); return 1;
    case kKeyLeft: SelectIndex(current - 1); return 1;
    case kKeyDown: SelectIndex(current + columns); return 1;
    case kKeyUp: SelectIndex(current - columns); return 1;
    case kKeyPageDown: SelectIndex(current + kThumbPageRows * columns); return 1;
    case kKeyPageUp: SelectIndex(current - kThumbPageRows * columns); return 1;
    case kKeyHome: SelectIndex(0); return 1;
    case kKeyEnd: SelectIndex(9999); return 1;
    case kKeyEnter:
    case kKeyNumpadEnter:
        // Passes the grid as sender, unlike a double-click, which passes the cell. A handler has
        // to ask for the selected cell itself.
        if (onActivate)
            onActivate(0, this);
        return 1;
    default: return PrimContainer::OnKey(value, code, shift, device);
    }
}

void ThumbnailViewer::Draw()
{
    // Reset before the test for visibility, so a new frame starts without a picture made.
    madeThisFrame_ = false;
    if (!visible)
        return;
    // Gives the first cell the selection when there is none, as after Clear and new cells or after
    // the wheel, so Enter has a cell to work on.
    if (!GetSelectedThumb() && !thumbs_.empty())
        thumbs_.front()->selected = 1;
    PrimContainer::Draw();
}
