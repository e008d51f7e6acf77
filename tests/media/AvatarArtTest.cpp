// The avatar art as the game loads it: every category's parts in the eight group colours
// (backgrounds in none), the anchored styles with their anchor on the drawing, the editor's
// start parts, the no-hair choice and the editor's controls. The test also writes
// "avatar-art.png" to the build folder: the start avatar composed as the editor places it,
// at four times its size.
#include "SurfaceFixture.h"

#include "app/XmlUtil.h"
#include "media/AvatarPicture.h"
#include "platform/gfx/Device.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace {

// Checks the avatar images that ImageCache delivers against their rows in images.xml. SetUp reads
// the colour labels and the avatar rows from disk and then starts the device that image loading
// needs. The tests turn a row into file names by putting a label in its placeholder, fetch each
// image, compare name and size, and release it. Where the drawing itself matters, ReadSurface
// copies the texture into Pixels, and Compose blends such copies onto a canvas that is saved as a
// PNG. The last test covers which picture is shown for an avatar path that is missing, broken or
// empty.
constexpr const char* kAvatar = "Graphics\\Avatar\\";

struct Anchor {
    // The file name up to its last underscore: "antenna_down" for "antenna_down_blue.png".
    const char* style;
    int x, y;
};
// Where antennas and hair meet the head, in image pixels.
constexpr Anchor kAnchors[] = {{"antenna_down", 90, 49},  {"antenna_natural", 59, 67}, {"antenna_straight", 67, 100},
                               {"antenna_up", 71, 92},    {"hair_wave", 26, 38},       {"hair_upright", 28, 51},
                               {"hair_spiky", 31, 44},    {"hair_natural", 6, 36},     {"hair_mushroom", 28, 28},
                               {"hair_mohawk", 10, 51},   {"hair_bushy", 31, 35}};

struct AvatarRow {
    std::string name; // may hold "{group-label}"
    // A hotspot of -1 means that the row has none.
    int width = 0, height = 0, hotspotX = -1, hotspotY = -1;
};

// Two files hold the same list in different forms: with an attribute name the label is read from
// that attribute, with null from the element's text. File order is kept, so comparing two results
// compares the order too.
std::vector<std::string> Labels(xmlNode* parent, const char* attribute)
{
    std::vector<std::string> labels;
    for (xmlNode* n = XmlChildren(parent); n; n = XmlNext(n))
        if (XmlName(n) == "group-labels")
            for (xmlNode* g = XmlChildren(n); g; g = XmlNext(g))
                if (XmlName(g) == "group")
                    labels.push_back(attribute ? XmlGetAttrValue(g, attribute) : XmlNodeText(g));
    return labels;
}

// An image's ARGB pixels.
struct Pixels {
    int width = 0, height = 0;
    // Rows from the top down, without padding, so pixel (x, y) is at y * width + x.
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const
    {
        // Outside the image everything is transparent. Compose and the anchor search rely on this
        // to read past the edges without checks of their own.
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : argb[size_t(y) * width + x];
    }
    int Alpha(int x, int y) const { return int(At(x, y) >> 24); }
};

Pixels ReadSurface(const AnimSurface* image)
{
    Pixels pixels{image->imageWidth, image->imageHeight, {}};
    pixels.argb.resize(size_t(pixels.width) * pixels.height);
    gfx::D3DLOCKED_RECT locked;
    // If the lock fails, the result has its full size but stays transparent, so later reads remain
    // in bounds and a check for drawn pixels fails.
    if (image->bitmap->texture->LockRect(0, &locked, nullptr, gfx::D3DLOCK_READONLY) != gfx::D3D_OK)
        return pixels;
    // Copied row by row because Pitch, the distance in bytes between texture rows, may be more
    // than width * 4.
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch),
                    pixels.width, &pixels.argb[size_t(y) * pixels.width]);
    image->bitmap->texture->UnlockRect(0);
    return pixels;
}

// Draws `part` scaled by `scale` about its anchor, which lands on (x, y) of the canvas.
void Compose(Pixels& canvas, const Pixels& part, int anchorX, int anchorY, double x, double y, double scale)
{
    // Walks the canvas rather than the part, so enlarging leaves no holes: each canvas pixel looks
    // up the one source pixel it falls on.
    for (int cy = 0; cy < canvas.height; ++cy)
        for (int cx = 0; cx < canvas.width; ++cx) {
            // Maps the centre of the canvas pixel back into the part. With x = 256, scale 2.8 and
            // anchor 90, column 256 gives 0.5 / 2.8 + 90 = 90.18, so column 90. floor matters left
            // of the part: -0.3 becomes -1, which is transparent, where a plain cast would give 0
            // and smear the edge column.
            const uint32_t s = part.At(int(std::floor((cx + 0.5 - x) / scale + anchorX)),
                                       int(std::floor((cy + 0.5 - y) / scale + anchorY)));
            const uint32_t a = s >> 24;
            uint32_t& d = canvas.argb[size_t(cy) * canvas.width + cx];
            // The canvas stays opaque whatever the part's alpha.
            uint32_t out = 0xFF000000u;
            // Blends blue, green and red in turn: 200 at alpha 128 over 100 gives (200 * 128 + 100
            // * 127) / 255 = 150. The result is the backdrop for the next part, so the order of
            // the calls is the drawing order.
            for (int shift = 0; shift < 24; shift += 8)
                out |= ((((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a)) / 255) << shift;
            d = out;
        }
}

class AvatarArt : public SurfaceFixture {
protected:
    void SetUp() override
    {
        SurfaceFixture::SetUp();
        XmlDocument doc = XmlLoadHostFile(std::string(FLIMBS_SOURCE_DIR) + "/data/art/images.xml");
        ASSERT_TRUE(doc);
        labels = Labels(XmlRoot(doc.get()), "label");
        for (xmlNode* n = XmlChildren(XmlRoot(doc.get())); n; n = XmlNext(n)) {
            const char* name = XmlName(n) == "image" ? XmlGetAttrValue(n, "name") : nullptr;
            // rfind with position 0 can match only at the start, so this is a prefix test; images
            // outside the avatar folder are left out.
            if (!name || std::string(name).rfind(kAvatar, 0) != 0)
                continue;
            // A missing attribute gives -1, which no real size or hotspot uses.
            auto number = [n](const char* attribute) {
                const char* v = XmlGetAttrValue(n, attribute);
                return v ? std::atoi(v) : -1;
            };
            rows.push_back({name, number("width"), number("height"), number("hotspotX"), number("hotspotY")});
        }
        StartDevice();
    }
    // The rows of a category folder.
    std::vector<AvatarRow> Category(const std::string& folder) const
    {
        std::vector<AvatarRow> found;
        // The closing backslash keeps a folder from matching a longer name that begins the same
        // way.
        for (const AvatarRow& row : rows)
            if (row.name.rfind(kAvatar + folder + "\\", 0) == 0)
                found.push_back(row);
        return found;
    }
    static std::string Expanded(std::string name, const std::string& label)
    {
        // 13 is the length of "{group-label}". A name without the placeholder comes back
        // unchanged, so backgrounds can go through here too.
        const size_t at = name.find("{group-label}");
        return at == std::string::npos ? name : name.replace(at, 13, label);
    }

    std::vector<std::string> labels;
    std::vector<AvatarRow> rows;
};

TEST_F(AvatarArt, TheColoursAreTheGroupLabels)
{
    XmlDocument spec = XmlLoadHostFile(std::string(FLIMBS_GAME_DIR) + "/Graphics/Actions/action-sprite-spec.xml");
    ASSERT_TRUE(spec);
    EXPECT_EQ(labels, Labels(XmlRoot(spec.get()), nullptr)) << "the parts come in the colours of the groups";
    // Pins the number as well, since two lists that were both empty or both cut short would still
    // be equal.
    EXPECT_EQ(labels.size(), 8u);
}

TEST_F(AvatarArt, EveryPartLoadsInEveryColourWithItsAnchorOnTheDrawing)
{
    std::map<std::string, const Anchor*> anchors;
    for (const Anchor& a : kAnchors)
        anchors[a.style] = &a;
    // A set, so a style counts once however many files it has. The final count then shows that no
    // entry of kAnchors is without a row.
    std::set<std::string> anchoredStyles;
    for (const char* folder : {"Backgrounds", "Antennas", "Body", "Hair", "Eyes", "Mouth"}) {
        SCOPED_TRACE(folder);
        const std::vector<AvatarRow> parts = Category(folder);
        EXPECT_GE(parts.size(), 2u) << "a choice of styles";
        for (const AvatarRow& row : parts) {
            const bool coloured = row.name.find("{group-label}") != std::string::npos;
            // Backgrounds and the "_none_all" parts must have no placeholder; everything else must
            // have one.
            EXPECT_EQ(coloured, std::string(folder) != "Backgrounds" && row.name.find("_none_all") == std::string::npos)
                << row.name;
            const std::string file = row.name.substr(row.name.rfind('\\') + 1);
            // "hair_wave_{group-label}.png" gives "hair_wave" and "hair_none_all.png" gives
            // "hair_none". This works before the label is filled in because the placeholder has no
            // underscore.
            const std::string style = file.substr(0, file.rfind('_'));
            const auto anchor = anchors.find(style);
            if (anchor != anchors.end()) {
                anchoredStyles.insert(style);
                EXPECT_EQ(row.hotspotX, anchor->second->x) << style;
                EXPECT_EQ(row.hotspotY, anchor->second->y) << style;
            } else {
                // Every antenna needs an entry in kAnchors, and so does all hair except
                // "hair_none"; the other folders may do without.
                EXPECT_TRUE(std::string(folder) != "Antennas" && (std::string(folder) != "Hair" || style == "hair_none"))
                    << style << " has no anchor: it would hang from its corner";
            }
            // An uncoloured part runs once with an empty label, which Expanded never uses because
            // there is no placeholder.
            for (const std::string& label : coloured ? labels : std::vector<std::string>{""}) {
                const std::string name = Expanded(row.name, label);
                AnimSurface* image = ImageCache::GetImage(name);
                ASSERT_NE(image, nullptr) << name;
                // A non-null image proves little, as a missing file yields the default image; the
                // name tells them apart.
                EXPECT_STRCASEEQ(image->GetName(), name.c_str()) << "fell back to the default image";
                EXPECT_EQ(image->imageWidth, row.width) << name;
                EXPECT_EQ(image->imageHeight, row.height) << name;
                // An image of another size has already failed above, and the anchor would point at
                // the wrong place in it.
                if (anchor != anchors.end() && image->imageWidth == row.width && image->imageHeight == row.height) {
                    // The part is drawn where it meets the head: opaque pixels near the anchor.
                    const Pixels pixels = ReadSurface(image);
                    bool near = false;
                    // One fairly opaque pixel in the 7 x 7 square around the anchor is enough, so
                    // the drawing may miss the exact point by up to 3 pixels each way.
                    for (int dy = -3; dy <= 3; ++dy)
                        for (int dx = -3; dx <= 3; ++dx)
                            near = near || pixels.Alpha(anchor->second->x + dx, anchor->second->y + dy) > 128;
                    EXPECT_TRUE(near) << name << ": nothing drawn at the anchor";
                }
                ImageCache::ReleaseImage(image);
            }
        }
    }
    EXPECT_EQ(anchoredStyles.size(), std::size(kAnchors)) << "every anchored style is drawn";
}

TEST_F(AvatarArt, TheEditorFindsItsStartPartsAndControls)
{
    // Spelled out rather than taken from the rows, so a renamed or dropped image fails here even
    // if images.xml agrees with the change.
    for (const char* name :
         {"Backgrounds\\background_grey.png", "Antennas\\antenna_down_blue.png", "Body\\body_chubby_blue.png",
          "Hair\\hair_bushy_blue.png", "Eyes\\eyes_crossed_blue.png", "Mouth\\mouth_smirk_blue.png",
          "Hair\\hair_none_all.png", "Gui\\tab-tab.png", "Gui\\tab-content.png", "Gui\\tab-background.png",
          "Gui\\tab-antenna.png", "Gui\\tab-body.png", "Gui\\tab-hair.png", "Gui\\tab-eyes.png", "Gui\\tab-mouth.png",
          "Gui\\ctrl-up.png", "Gui\\ctrl-down.png", "Gui\\ctrl-left.png", "Gui\\ctrl-right.png", "Gui\\ctrl-rot-ccw.png",
          "Gui\\ctrl-rot-cw.png", "Gui\\ctrl-sizeup.png", "Gui\\ctrl-sizedown.png"}) {
        const std::string path = kAvatar + std::string(name);
        AnimSurface* image = ImageCache::GetImage(path);
        ASSERT_NE(image, nullptr) << path;
        EXPECT_STRCASEEQ(image->GetName(), path.c_str()) << "fell back to the default image";
        ImageCache::ReleaseImage(image);
    }
    // The tab backing is 7 pixels taller than a tab; the pad's buttons fit the 300 x 140 pad.
    for (const AvatarRow& row : Category("Gui")) {
        if (row.name.find("ctrl-") != std::string::npos) {
            EXPECT_LE(row.width, 60) << row.name;
            EXPECT_LE(row.height, 60) << row.name;
        }
        if (row.name.find("tab-tab") != std::string::npos) {
            // Taking off those 7 pixels must leave a tab with some height.
            EXPECT_GT(row.height, 7);
        }
    }
}

TEST_F(AvatarArt, APlayerWithoutAnAvatarHasTheLoadingPicture)
{
    // The picture the lobby and the player lists show until a player's avatar has come.
    const std::string path = "User\\Avatars\\loading.png";
    AnimSurface* image = ImageCache::GetImage(path);
    ASSERT_NE(image, nullptr);
    EXPECT_STRCASEEQ(image->GetName(), path.c_str()) << "fell back to the default image";
    EXPECT_EQ(image->frameWidth, 128);
    EXPECT_EQ(image->frameHeight, 128);
    ImageCache::ReleaseImage(image);
}

TEST_F(AvatarArt, TheStartAvatarComposes)
{
    struct Layer {
        const char* name;
        // Offsets are in unzoomed canvas pixels from the centre (64, 64), with y downwards.
        double offsetX, offsetY, scale;
        bool anchored; // else the image's centre (a body: its bottom centre)
    };
    // The editor's start parts at their reset offsets and scales, on the 128 x 128 canvas.
    const Layer layers[] = {{"Backgrounds\\background_grey.png", 0, 0, 1.0, false},
                            {"Antennas\\antenna_down_blue.png", 0, -17, 0.7, true},
                            {"Body\\body_chubby_blue.png", 0, 64, 0.7, true},
                            {"Hair\\hair_bushy_blue.png", 0, -14, 0.7, true},
                            {"Eyes\\eyes_crossed_blue.png", 0, 3, 0.7, false},
                            {"Mouth\\mouth_smirk_blue.png", 0, 39, 0.7, false}};
    const int zoom = 4;
    // Starts as opaque black, 512 x 512.
    Pixels canvas{128 * zoom, 128 * zoom, std::vector<uint32_t>(size_t(128 * zoom) * 128 * zoom, 0xFF000000u)};
    for (const Layer& layer : layers) {
        const std::string name = kAvatar + std::string(layer.name);
        AnimSurface* image = ImageCache::GetImage(name);
        ASSERT_NE(image, nullptr) << name;
        const Pixels part = ReadSurface(image);
        ImageCache::ReleaseImage(image);
        // The size and pixels come from the loaded image but the hotspot from its row, so the row
        // is found again by its blue name; the background matches as it stands.
        const AvatarRow* row = nullptr;
        for (const AvatarRow& r : rows)
            if (Expanded(r.name, "blue") == name)
                row = &r;
        ASSERT_NE(row, nullptr) << name;
        const int ax = layer.anchored ? row->hotspotX : part.width / 2;
        const int ay = layer.anchored ? row->hotspotY : part.height / 2;
        // The position and the scale are both multiplied by the zoom. The body's anchor lands at
        // ((64 + 0) * 4, (64 + 64) * 4) = (256, 512), the bottom edge of the canvas, at scale 0.7
        // * 4 = 2.8.
        Compose(canvas, part, ax, ay, (64 + layer.offsetX) * zoom, (64 + layer.offsetY) * zoom, layer.scale * zoom);
    }
    // The body fills the canvas's lower middle; the background its corners.
    EXPECT_NE(canvas.At(64 * zoom, 100 * zoom), canvas.At(2 * zoom, 2 * zoom));
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::image::EncodePng(canvas.argb.data(), canvas.width, canvas.height, canvas.width * 4, false, png));
    // For looking at only; no expectation depends on the file.
    std::ofstream(std::string(FLIMBS_GAME_DIR) + "/avatar-art.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

TEST_F(AvatarArt, AnAvatarThatCannotBeShownGivesTheDefaultAvatar)
{
    // Encoded as a real JPEG, so the first case succeeds by decoding and not just because the file
    // exists.
    std::vector<uint32_t> argb(16 * 16, 0xFF3366CCu);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(platform::image::EncodeJpeg(argb.data(), 16, 16, 16 * 4, 90, jpeg));
    memory_->AddFile("User\\Avatars\\mine.jpg", jpeg.data(), jpeg.size());
    const char broken[] = "not a picture at all";
    memory_->AddFile("User\\Avatars\\broken.jpg", broken, sizeof broken);
    // Indexed after both files are added, so that the index takes in both.
    manager_->IndexNames(nullptr, 0, nullptr);
    const struct {
        const char* path;
        const char* shown;
        // Only a file that exists but cannot be decoded is worth a log line; a path with no file
        // and an empty path fall back silently.
        bool logged;
    } cases[] = {{"User\\Avatars\\mine.jpg", "User\\Avatars\\mine.jpg", false},
                 {"User\\Avatars\\avatar-00.jpg", kDefaultAvatarPicture, false}, // a fresh player's
                 {"User\\Avatars\\broken.jpg", kDefaultAvatarPicture, true},
                 {"", kDefaultAvatarPicture, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShownAvatarPicture(c.path), c.shown) << c.path;
        // The path is part of the text searched for, so a line logged for an earlier case cannot
        // count for a later one.
        EXPECT_EQ(ReadLog().find(std::string("avatar picture [") + c.path + "] cannot be read") != std::string::npos,
                  c.logged)
            << c.path;
    }
    // The default avatar is a picture of its own: drawn, not the stand-in for a missing one.
    AnimSurface* shown = ImageCache::GetImage(kDefaultAvatarPicture);
    ASSERT_NE(shown, nullptr);
    EXPECT_STRCASEEQ(shown->GetName(), kDefaultAvatarPicture);
    const Pixels pixels = ReadSurface(shown);
    ImageCache::ReleaseImage(shown);
    // The fixed points below only make sense at this size; on a smaller picture they could fall
    // outside and read as 0.
    ASSERT_EQ(pixels.width, 128);
    EXPECT_EQ(pixels.Alpha(2, 2), 255) << "a background fills the corners";
    EXPECT_NE(pixels.At(64, 100), pixels.At(2, 2)) << "a flimb stands in the middle";
}

} // namespace
