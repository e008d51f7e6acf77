// The avatar: its file (writer and reader), its save with the JPEG snapshot, the editor's
// keys, parts and colours, and the options menu's picture browser.
#include "FrontEndFixture.h"

#include "../support/LevelFixture.h"
#include "../support/LogCapture.h"
#include "app/AtomicFile.h"
#include "app/ResourceFileManager.h"
#include "app/StandardFileManager.h"
#include "app/XmlUtil.h"
#include "editor/FlimbGroupPicker.h"
#include "editor/ThumbnailViewer.h"
#include "frontend/avatar/AvatarEditor.h"
#include "frontend/avatar/AvatarFile.h"
#include "frontend/avatar/AvatarSave.h"
#include "frontend/options/AvatarBrowser.h"
#include "frontend/options/OptionsMenu.h"
#include "gui/UiScale.h"
#include "media/AnimSurface.h"
#include "world/AnimationSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace {

constexpr const char* kEyes = "Graphics\\Avatar\\Eyes\\eyes_round_blue.png";     // 100 x 60
constexpr const char* kBody = "Graphics\\Avatar\\Body\\body_chubby_blue.png";    // 80 x 120
constexpr const char* kHair = "Graphics\\Avatar\\Hair\\hair_bushy_blue.png";     // 60 x 50

// The fixture's parts are held in memory before the resource archive: where a name is also
// shipped art, the fixture's image (its size and colour) is the one read.
class AvatarFixture : public FrontEndFixture {
protected:
    // Set in the constructor so that the flag already holds when FrontEndFixture::SetUp runs.
    AvatarFixture() { memoryFilesFirst_ = true; }
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        auto user = std::make_unique<StandardFileManager>();
        user->AddRootFolder("User");
        user->AddRootFolder("Cache\\Thumbnails"); // the part list's pictures, as the game has it
        // The root folders are added before this line because the pointer is empty once it has
        // been moved into the manager.
        manager_->AddMember(std::move(user));
        std::error_code ignored;
        // The folder on disk outlives a test, and avatars left in it would change which number is
        // the next free one. The error is ignored since the folder may not exist yet.
        std::filesystem::remove_all(GetUserPath("User"), ignored);
        std::filesystem::create_directories(GetUserPath("User\\Avatars"), ignored);
        std::filesystem::create_directories(GetUserPath("User\\AvatarsData"), ignored);
        // The tests for failed saves and for the empty picture folder compare against this value
        // to show that nothing changed it.
        SetVariable("avatar", "avatar-00.jpg");
        InstallLevelServices(); // the snapshot goes through the level loader
        // The start parts and a few more, each a filled shape on transparency.
        const std::string root = "Graphics\\Avatar\\";
        // The index into AvatarStartParts is the layer number, drawn from 0 upwards. Only the
        // background fills its whole square, so the corners of a snapshot show its grey and
        // nothing else.
        AddShape(root + AvatarStartParts()[0], 128, 128, 0xFF8A8A8A, false);
        AddShape(root + AvatarStartParts()[1], 120, 110, 0xFF3050E0, true);
        AddShape(root + AvatarStartParts()[2], 80, 120, 0xFF2040D0, true);
        AddShape(root + AvatarStartParts()[3], 60, 50, 0xFF102080, true);
        AddShape(root + AvatarStartParts()[4], 100, 60, 0xFFFFFFFF, true);
        AddShape(root + AvatarStartParts()[5], 60, 30, 0xFFD02020, true);
        AddShape(kEyes, 100, 60, 0xFFF0F0F0, true);
        AddShape(kNoHairImage, 16, 16, 0xFF000000, true);
        // The names are indexed again after the last AddShape, so that lookups by name find the
        // parts just added.
        manager_->IndexNames(nullptr, 0, nullptr);
    }
    void TearDown() override
    {
        // A test that stops early at a failed assertion may leave an injected failure waiting, and
        // it would then hit the first save of the next test.
        InjectAtomicSaveFailures(0);
        // The level services go before the base fixture they were installed on, the reverse of the
        // order in SetUp.
        ReleaseLevelServices();
        FrontEndFixture::TearDown();
    }
    void AddShape(const std::string& name, int w, int h, uint32_t colour, bool ellipse)
    {
        AddImage(name, w, h, [=](int x, int y) {
            // The pixel's centre is mapped to -0.5..0.5 on both axes, and the ellipse is where the
            // squared distance is at most 0.25. In a 100 x 60 shape the pixel (0, 0) gives about
            // 0.245 + 0.242 = 0.487, so it stays transparent.
            const float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
            return !ellipse || dx * dx + dy * dy <= 0.25f ? colour : 0u;
        });
    }
    // The first prim's element texts of the layers' document, and the names in order.
    static std::map<std::string, std::string> FirstPrim(const AvatarLayers& layers, std::vector<std::string>* order = nullptr)
    {
        XmlDocument doc = BuildAvatarDocument(layers);
        std::map<std::string, std::string> values;
        xmlNode* prim = XmlFindNode(XmlRoot(doc.get()), "prim");
        // A document without a prim gives an empty map. An element that occurs twice keeps its
        // last text in the map, but appears twice in the order list, so the order check would
        // notice it.
        for (xmlNode* child = prim ? XmlChildren(prim) : nullptr; child; child = XmlNext(child)) {
            values[XmlName(child)] = XmlNodeText(child);
            if (order)
                order->push_back(XmlName(child));
        }
        return values;
    }
    static std::vector<std::string> PrimIds(const std::string& path)
    {
        // The ids come in file order, one for each child of the primitives element. A file that
        // can't be loaded gives an empty list, which fails the comparison in the test instead of
        // crashing it.
        std::vector<std::string> ids;
        XmlDocument doc = XmlLoadUserFile(path);
        xmlNode* primitives = doc ? XmlFindNode(XmlRoot(doc.get()), "primitives") : nullptr;
        for (xmlNode* prim = primitives ? XmlChildren(primitives) : nullptr; prim; prim = XmlNext(prim))
            ids.push_back(XmlNodeText(XmlGetChild(XmlChildren(prim), "objectID")));
        return ids;
    }
    static void WriteUserText(const std::string& path, const std::string& text)
    {
        WriteText(GetUserPath(path), text);
        // The file was written straight to disk, behind the file manager's back, so its path has
        // to be indexed before the game code can find it by name.
        fileManager->IndexNames(nullptr, 0, path.c_str());
    }
    // The shipped avatar art under the folder for that colour label, as file names.
    static std::vector<std::string> ShippedParts(const std::string& folder, const std::string& label)
    {
        NameIndex index;
        // Only the archive members are indexed. The fixture's parts in memory and the files on
        // disk are left out, so the result is independent of what a test has added.
        for (size_t i = 0; i < fileManager->MemberCount(); ++i)
            if (auto* archive = dynamic_cast<ResourceFileManager*>(fileManager->Member(i)))
                archive->IndexNames(&index, 0, nullptr);
        const std::string prefix = ToLower(folder), suffix = "_" + ToLower(label) + ".png";
        std::vector<std::string> files;
        for (const std::string& name : index.Names()) {
            // A name outside the folder becomes an empty string and fails the suffix check below.
            // A backslash left after the prefix is cut off means a subfolder, which is not listed
            // either.
            const std::string file = name.starts_with(prefix) ? name.substr(prefix.size()) : std::string();
            if (file.find('\\') == std::string::npos && file.ends_with(suffix))
                files.push_back(file);
        }
        return files;
    }
    static std::string ToLower(std::string text)
    {
        // The cast matters: std::tolower is undefined for negative values, which a plain char
        // above 127 can have.
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    // Drops the fixture's parts: the start avatar and the part lists are the shipped art.
    void UseShippedArt()
    {
        // This has to run before the editor is created, since the editor would otherwise take its
        // start layers from the fixture's shapes.
        for (int layer = 0; layer < kAvatarLayerCount; ++layer)
            memory_->RemoveFile(std::string("Graphics\\Avatar\\") + AvatarStartParts()[layer]);
        for (const char* part : {kEyes, kNoHairImage})
            memory_->RemoveFile(part);
        // Without a new index the removed names could still lead to the parts in memory.
        manager_->IndexNames(nullptr, 0, nullptr);
    }
    static std::string Prim(const std::string& inner) { return "<flimbs-avatar><primitives>" + inner + "</primitives></flimbs-avatar>"; }
};

// The empty subclass only gives these tests a suite name of their own; the set-up is that of
// AvatarFixture.
class AvatarFile : public AvatarFixture {};
class AvatarBrowser : public AvatarFixture {};

TEST_F(AvatarFile, WriterPlacesEachLayerAboutTheCanvasCentre)
{
    struct Case {
        const char* what;
        int layer;
        const char* image;
        float x, y, scale, rotation;
        const char* posX;
        const char* posY;
        const char* degrees;
    };
    // The position is the layer's centre: 64 plus the offset for the eyes. The body hangs from its
    // bottom centre, so with the height 120 at scale 0.7 its centre lies 42 higher: 64 + 64 - 42 =
    // 86. Rotations lose their fraction towards zero and are then brought into 0..359: 370.4 gives
    // 370 and then 10, -0.5 gives 0, -30.7 gives -30 and then 330.
    const Case cases[] = {
        {"centre anchor", kAvatarEyes, kEyes, 0, 0, 1.0f, 0, "64.0000", "64.0000", "0.0000"},
        {"body bottom centre", kAvatarBody, kBody, 0, 64, 0.7f, 0, "64.0000", "86.0000", "0.0000"},
        {"370.4 degrees", kAvatarEyes, kEyes, 0, 0, 1.0f, 370.4f, "64.0000", "64.0000", "10.0000"},
        {"-0.5 degrees", kAvatarEyes, kEyes, 0, 0, 1.0f, -0.5f, "64.0000", "64.0000", "0.0000"},
        {"-30.7 degrees", kAvatarEyes, kEyes, 0, 0, 1.0f, -30.7f, "64.0000", "64.0000", "330.0000"},
    };
    for (const Case& c : cases) {
        AvatarLayers layers;
        layers.SetImage(c.layer, c.image);
        layers[c.layer].offsetX = c.x;
        layers[c.layer].offsetY = c.y;
        layers[c.layer].scale = c.scale;
        layers[c.layer].rotation = c.rotation;
        auto prim = FirstPrim(layers);
        EXPECT_EQ(prim["objectID"], std::to_string(c.layer)) << c.what;
        // Numbers are compared as text because the four decimals are part of the format under
        // test.
        EXPECT_EQ(prim["posX"], c.posX) << c.what;
        EXPECT_EQ(prim["posY"], c.posY) << c.what;
        EXPECT_EQ(prim["rotation"], c.degrees) << c.what;
    }
}

TEST_F(AvatarFile, HoldsNineteenElementsPerLayerAndStartsGzip)
{
    AvatarLayers layers;
    layers.SetImage(kAvatarBody, kBody);
    // ResetPlacement gives the body its start placement, scale 0.7 and vertical offset 64, which
    // the expected texts and the last check of this test depend on.
    layers.ResetPlacement();
    std::vector<std::string> order;
    auto prim = FirstPrim(layers, &order);
    const std::vector<std::string> expected = {"objectID", "posX", "posY", "alpha", "scaleX", "scaleY", "rotation",
                                               "tint", "bashtype", "landtobash", "filename", "bash_on_load",
                                               "alpha_opaque", "crc", "map_order", "shadow_mode", "no_cache",
                                               "shadow_val", "alpha_threshold"};
    // The sequence is compared as a whole, so an element that is added, dropped or moved fails
    // here, even if its value is right.
    EXPECT_EQ(order, expected);
    // These values don't depend on the placement, apart from the two scales. The crc is left out
    // because it is computed from the image's bytes, and is checked against the same file below.
    const std::map<std::string, std::string> fixed = {
        {"alpha", "255"}, {"scaleX", "0.7000"}, {"scaleY", "0.7000"}, {"tint", "8421504"}, {"bashtype", "1"},
        {"landtobash", "4294967295"}, {"filename", kBody}, {"bash_on_load", "1"}, {"alpha_opaque", "0"},
        {"map_order", "0"}, {"shadow_mode", "0"}, {"no_cache", "0"}, {"shadow_val", "112"}, {"alpha_threshold", "0"}};
    for (const auto& [name, value] : fixed)
        EXPECT_EQ(prim[name], value) << name;
    FileHandle image = FileHandle::FromString(kBody);
    EXPECT_EQ(prim["crc"], std::to_string(image.Crc()));

    ASSERT_TRUE(WriteAvatarFile(layers, "User\\AvatarsData\\one.flevel"));
    const std::string bytes = ReadText(GetUserPath("User\\AvatarsData\\one.flevel"));
    ASSERT_GE(bytes.size(), 2u);
    // 0x1F 0x8B are the two bytes every gzip stream begins with, so the file on disk is
    // compressed, while XmlLoadUserFile below still returns the plain document.
    EXPECT_EQ(uint8_t(bytes[0]), 0x1F);
    EXPECT_EQ(uint8_t(bytes[1]), 0x8B);
    XmlDocument doc = XmlLoadUserFile("User\\AvatarsData\\one.flevel");
    xmlNode* root = XmlRoot(doc.get());
    EXPECT_EQ(XmlName(root), "flimbs-avatar");
    EXPECT_EQ(XmlNodeText(XmlFindNode(root, "debug")), "This file was generated by FLIMBS build 124.");
    EXPECT_EQ(XmlNodeText(XmlFindNode(root, "width")), "128");
    EXPECT_TRUE(XmlVerifyHash(root));

    // A plain copy reads the same.
    WriteUserText("User\\AvatarsData\\plain.flevel", XmlDocumentText(doc.get()));
    // The same document is read once compressed and once as plain text, so the reader has to
    // accept both forms.
    AvatarLayers gz, plain;
    ASSERT_TRUE(LoadAvatarFile("User\\AvatarsData\\one.flevel", gz));
    ASSERT_TRUE(LoadAvatarFile("User\\AvatarsData\\plain.flevel", plain));
    EXPECT_TRUE(plain.HasImage(kAvatarBody));
    EXPECT_EQ(plain[kAvatarBody].offsetY, gz[kAvatarBody].offsetY);
    // Reading undoes the writer's sum for the body: the stored centre 86 plus the half height 42
    // gives the bottom edge 128, and taking away the canvas centre 64 leaves 64.
    EXPECT_FLOAT_EQ(plain[kAvatarBody].offsetY, 64.0f);
}

TEST_F(AvatarFile, ReaderTakesPrimsUntilALayerOutOfRange)
{
    struct Case {
        const char* what;
        std::string xml;
        std::function<void(AvatarLayers&)> check;
    };
    const std::string eyes = std::string("<filename>") + kEyes + "</filename>";
    // A prim with a layer number outside 0..5 ends the reading, so in the first case the valid
    // eyes after it are not taken. A missing position counts as 50, and for the eyes 50 - 64 gives
    // the offset -14.
    const Case cases[] = {
        {"objectID 6 first", Prim("<prim><objectID>6</objectID>" + eyes + "</prim><prim><objectID>4</objectID>" + eyes + "</prim>"),
         [](AvatarLayers& l) { for (int i = 0; i < kAvatarLayerCount; ++i) EXPECT_FALSE(l.HasImage(i)) << i; }},
        {"no posX", Prim("<prim><objectID>4</objectID><posY>64</posY>" + eyes + "</prim>"),
         [](AvatarLayers& l) { EXPECT_FLOAT_EQ(l[kAvatarEyes].offsetX, -14.0f); EXPECT_FLOAT_EQ(l[kAvatarEyes].offsetY, 0.0f); }},
        {"numbers that are no placement", Prim("<prim><objectID>4</objectID><posX>nan</posX><posY>1e30</posY><scaleX>inf</scaleX>" + eyes + "</prim>"),
         [](AvatarLayers& l) { EXPECT_FLOAT_EQ(l[kAvatarEyes].offsetX, -14.0f); EXPECT_FLOAT_EQ(l[kAvatarEyes].offsetY, -14.0f);
                               // Text that parses as a number but can't be a placement is treated
                               // like a missing one: nan and 1e30 fall back to 50, and an infinite
                               // scale falls back to 1.
                               EXPECT_FLOAT_EQ(l[kAvatarEyes].scale, 1.0f); }},
        {"a file outside the game", Prim("<prim><objectID>4</objectID><filename>..\\..\\secret.png</filename></prim>"),
         [](AvatarLayers& l) { EXPECT_FALSE(l.HasImage(kAvatarEyes)); }},
        {"case of the first prim", "<flimbs-avatar><x><PRIM><objectID>4</objectID>" + eyes + "</PRIM></x></flimbs-avatar>",
         [](AvatarLayers& l) { EXPECT_TRUE(l.HasImage(kAvatarEyes)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AvatarLayers layers;
        // The body is set beforehand although no case mentions it, so that its absence afterwards
        // shows that the reader cleared the layers first.
        layers.SetImage(kAvatarBody, kBody);
        XmlDocument doc = XmlParseBuffer(c.xml.data(), c.xml.size(), "case");
        // Reading succeeds even when no prim is accepted; only the layers tell how much was taken.
        ASSERT_TRUE(ReadAvatarDocument(doc.get(), layers));
        EXPECT_FALSE(layers.HasImage(kAvatarBody)) << "every layer is released first";
        c.check(layers);
    }
    // Unreadable files leave the layers as they were.
    AvatarLayers kept;
    kept.SetImage(kAvatarBody, kBody);
    // The text starts with the gzip bytes, so it is taken for a compressed file and fails while
    // unpacking. The letter n after \x8b is no hex digit, so the escape ends where it should.
    WriteUserText("User\\AvatarsData\\broken.flevel", "\x1f\x8bnot gzip");
    EXPECT_FALSE(LoadAvatarFile("User\\AvatarsData\\broken.flevel", kept));
    EXPECT_FALSE(LoadAvatarFile("User\\AvatarsData\\missing.flevel", kept));
    EXPECT_TRUE(kept.HasImage(kAvatarBody));
}

TEST_F(AvatarFile, RoundTripKeepsFractionalOffsetsAndBytes)
{
    AvatarLayers layers;
    for (int layer = 0; layer < kAvatarLayerCount; ++layer)
        layers.SetImage(layer, std::string("Graphics\\Avatar\\") + AvatarStartParts()[layer]);
    layers.ResetPlacement();
    // Quarters are exact both in float and in four decimals, so the body must come back without
    // loss: 64 + 12.25 = 76.25 across, and 64 - 7.75 - 42 = 14.25 down.
    layers[kAvatarBody].offsetX = 12.25f;
    layers[kAvatarBody].offsetY = -7.75f;
    layers[kAvatarHair].rotation = 30.0f;
    layers[kAvatarHair].offsetX = 3.5f;
    ASSERT_TRUE(WriteAvatarFile(layers, "User\\AvatarsData\\a.flevel"));
    AvatarLayers read;
    ASSERT_TRUE(LoadAvatarFile("User\\AvatarsData\\a.flevel", read));
    EXPECT_FLOAT_EQ(read[kAvatarBody].offsetX, 12.25f);
    EXPECT_FLOAT_EQ(read[kAvatarBody].offsetY, -7.75f);
    // The turned hair gets a tolerance, because its stored position is rounded to four decimals.
    EXPECT_NEAR(read[kAvatarHair].offsetX, 3.5f, 1e-3f);
    EXPECT_FLOAT_EQ(read[kAvatarHair].rotation, 30.0f);
    // Writing what was just read must give the same bytes. This shows that repeated saves don't
    // let the placement drift, and that nothing in the file, such as a time stamp, changes from
    // one write to the next.
    ASSERT_TRUE(WriteAvatarFile(read, "User\\AvatarsData\\b.flevel"));
    EXPECT_EQ(ReadText(GetUserPath("User\\AvatarsData\\a.flevel")), ReadText(GetUserPath("User\\AvatarsData\\b.flevel")));
}

// Two avatars already exist, each with its source and its picture, so the next free number is 02.
// Their text "old" is no valid avatar or JPEG; it is there to show whether a save has touched
// them.
class AvatarSave : public AvatarFixture {
protected:
    void SetUp() override
    {
        AvatarFixture::SetUp();
        for (const char* name : {"avatar-00", "avatar-01"}) {
            WriteUserText(std::string("User\\AvatarsData\\") + name + ".flevel", "old");
            WriteUserText(std::string("User\\Avatars\\") + name + ".jpg", "old");
        }
    }
};

TEST_F(AvatarSave, NewAvatarTakesTheNextNumberAndKeepsIt)
{
    AvatarEditor editor;
    editor.LoadAvatarFile(kNewAvatarPath);
    ASSERT_TRUE(editor.SaveAvatar());
    EXPECT_EQ(editor.AvatarPath(), "User\\AvatarsData\\avatar-02.flevel");
    // The editor's path names the source in AvatarsData, while the variable holds only the file
    // name of the picture. A save has to bring both to the same number.
    EXPECT_EQ(Variable("avatar"), "avatar-02.jpg");
    const std::string jpeg = ReadText(GetUserPath("User\\Avatars\\avatar-02.jpg"));
    std::filesystem::copy_file(GetUserPath("User\\Avatars\\avatar-02.jpg"), std::string(FLIMBS_GAME_DIR) + "/avatar-saved.jpg",
                               std::filesystem::copy_options::overwrite_existing);
    platform::image::Image picture;
    ASSERT_TRUE(platform::image::DecodeJpeg(jpeg.data(), jpeg.size(), picture));
    EXPECT_EQ(picture.width, 128);
    EXPECT_EQ(picture.height, 128);
    // For review: the snapshot four times enlarged.
    std::vector<uint32_t> enlarged(size_t(512) * 512);
    // The size check keeps the loop inside the decoded picture: the expectations on width and
    // height above don't stop the test when they fail. Each source pixel becomes a block of 4 x 4,
    // so x = 5 reads column 1.
    for (size_t y = 0; y < 512 && picture.argb.size() == size_t(128) * 128; ++y)
        for (size_t x = 0; x < 512; ++x)
            enlarged[y * 512 + x] = 0xFF000000u | picture.argb[(y / 4) * 128 + x / 4];
    EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/avatar-saved-enlarged.png", enlarged.data(), 512, 512));
    // Each layer over the one before: the body's blue below the mouth, over the grey
    // background; the eyes' white over the antenna and the hair.
    const uint32_t body = picture.argb[size_t(120) * 128 + 64];
    const uint32_t eyes = picture.argb[size_t(67) * 128 + 64];
    EXPECT_GT(eyes & 0xFF, 0xE0u) << std::hex << eyes;
    EXPECT_GT((eyes >> 16) & 0xFF, 0xE0u) << std::hex << eyes;
    // JPEG changes colours slightly, so the checks use margins. The body was filled with blue 0xD0
    // over red 0x20, a difference of 176, and more than 60 has to be left.
    EXPECT_GT(body & 0xFF, ((body >> 16) & 0xFF) + 60) << std::hex << body;
    const uint32_t corner = picture.argb[size_t(2) * 128 + 2];
    EXPECT_NEAR(int(corner & 0xFF), 0x8A, 12) << std::hex << corner;

    // A second save keeps the number; without hair there is no prim 3.
    editor.SelectCategory(kAvatarHair);
    // The no-hair image is a marker and not a part to wear: choosing it empties the hair layer
    // instead of placing the picture.
    editor.ApplySelectedPart(kNoHairImage);
    EXPECT_FALSE(editor.Layers().HasImage(kAvatarHair));
    ASSERT_TRUE(editor.SaveAvatar());
    EXPECT_EQ(editor.AvatarPath(), "User\\AvatarsData\\avatar-02.flevel");
    EXPECT_FALSE(std::filesystem::exists(GetUserPath("User\\AvatarsData\\avatar-03.flevel")));
    // The missing layer leaves a gap in the ids. The others are not renumbered, because the reader
    // takes the id as the layer number.
    EXPECT_EQ(PrimIds("User\\AvatarsData\\avatar-02.flevel"), (std::vector<std::string>{"0", "1", "2", "4", "5"}));
}

TEST_F(AvatarSave, FailedWriteShowsErrorAndKeepsFilesAndVariable)
{
    struct Case {
        const char* what;
        std::string path;
        std::function<void()> breakIt;
    };
    // The first case makes the next atomic save fail. The second puts a folder with something in
    // it where the picture should go, so the picture can't be written and the source
    // avatar-02.flevel must not stay behind without it.
    const Case cases[] = {
        {"the avatar file", "User\\AvatarsData\\avatar-01.flevel", [] { InjectAtomicSaveFailures(1); }},
        {"the picture", kNewAvatarPath,
         [] { std::filesystem::create_directories(GetUserPath("User\\Avatars\\avatar-02.jpg\\blocked")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        AvatarEditor editor;
        editor.LoadAvatarFile(c.path);
        // The layers are filled by hand because avatar-01 holds only the text "old", which the
        // reader refuses.
        for (int layer = 0; layer < kAvatarLayerCount; ++layer)
            editor.Layers().SetImage(layer, std::string("Graphics\\Avatar\\") + AvatarStartParts()[layer]);
        LogCapture log;
        EXPECT_FALSE(editor.SaveAvatar());
        // The injection is cleared whether or not the save used it up, so that it can't reach the
        // second half of the case.
        InjectAtomicSaveFailures(0);
        EXPECT_NE(log.Text().find("Error"), std::string::npos);
        // The path must stay as it was. For a new avatar this means that a later save picks its
        // number afresh, instead of taking avatar-02 as its own.
        EXPECT_EQ(editor.AvatarPath(), c.path);
        EXPECT_EQ(Variable("avatar"), "avatar-00.jpg");
        EXPECT_EQ(ReadText(GetUserPath("User\\AvatarsData\\avatar-01.flevel")), "old");
        EXPECT_EQ(ReadText(GetUserPath("User\\Avatars\\avatar-01.jpg")), "old");
        EXPECT_FALSE(std::filesystem::exists(GetUserPath("User\\AvatarsData\\avatar-02.flevel")));
        // "Publish" stops at the failed save.
        bool uploaded = false;
        // The hook takes the place of the upload itself. It runs the save step that the request
        // carries and keeps the result, so nothing is sent anywhere.
        editor.uploadHook = [&](const AvatarUploadRequest& request) {
            std::string snapshot;
            uploaded = request.saveAvatar(snapshot);
            return AvatarUploadStatus{};
        };
        // The obstacle is set up again, since the injected failure was used or cleared above. For
        // the folder this changes nothing, as it is still there.
        c.breakIt();
        editor.Publish();
        InjectAtomicSaveFailures(0);
        EXPECT_FALSE(uploaded);
        // Windows opened during this case are closed, so that the next one starts without them.
        CloseAllWindows();
    }
}

class AvatarEditorWindow : public AvatarFixture {
protected:
    void SetUp() override
    {
        AvatarFixture::SetUp();
        // A failed load is swallowed here, so that tests which don't need the colour labels can
        // still run. The colour test asserts for itself that the labels are there.
        try {
            AnimationSpec::Load();
        } catch (...) {
        }
    }
    void TearDown() override
    {
        // Released before the base fixture takes down the files and services it was loaded with.
        AnimationSpec::Release();
        AvatarFixture::TearDown();
    }
};

TEST_F(AvatarEditorWindow, KeysMoveTurnAndScaleWithinLimits)
{
    auto* editor = new AvatarEditor;
    OpenWindow(editor, true);
    EXPECT_EQ(editor->Category(), kAvatarEyes);
    ASSERT_TRUE(editor->Tab(kAvatarEyes)->IsChecked());
    // Half the preview box in each direction is as far as a layer may be moved from its start, so
    // the limits checked at the end come from the box and not from fixed numbers.
    const float halfWidth = editor->PreviewBox()->GetSizeVirtual().x / 2.0f;
    const float halfHeight = editor->PreviewBox()->GetSizeVirtual().y / 2.0f;

    editor->SelectCategory(kAvatarBackground);
    EXPECT_FALSE(editor->ColourPicker()->visible);
    // The second argument of ApplyKey asks for the large step and the third stands for Shift,
    // which moves all the layers together. Here even large steps must leave the background in
    // place and at full size.
    for (int key : {kAvatarKeyUp, kAvatarKeyLeft, kAvatarKeyComma, kAvatarKeyEquals})
        editor->ApplyKey(key, true, false);
    EXPECT_FLOAT_EQ(editor->Layers()[kAvatarBackground].offsetY, 0.0f);
    EXPECT_FLOAT_EQ(editor->Layers()[kAvatarBackground].scale, 1.0f);
    editor->ApplyKey(kAvatarKeyRight, false, true);
    EXPECT_FLOAT_EQ(editor->Layers()[kAvatarBackground].offsetX, 0.0f) << "Shift never moves the background";
    // The loop starts at 1 to leave out the background, which is layer 0.
    for (int layer = 1; layer < kAvatarLayerCount; ++layer)
        EXPECT_FLOAT_EQ(editor->Layers()[layer].offsetX, 1.0f) << layer;

    editor->SelectCategory(kAvatarBody);
    EXPECT_TRUE(editor->ColourPicker()->visible);
    editor->ApplyKey(kAvatarKeyEquals, true, false);
    EXPECT_FLOAT_EQ(editor->Layers()[kAvatarBody].scale, 1.0f) << "0.7 + 0.5 stops at 1.0";
    // The body stands at 1.0 after the check above, so it goes back to 0.7 first; the large step
    // down would otherwise reach only 0.5 and never meet the lower limit.
    editor->ResetLayers();
    editor->ApplyKey(kAvatarKeyMinus, true, false);
    EXPECT_FLOAT_EQ(editor->Layers()[kAvatarBody].scale, 0.3f) << "0.7 - 0.5 stops at 0.3";
    // Scaling touches the current layer only, so the mouth keeps its start value.
    EXPECT_FLOAT_EQ(editor->Layers()[kAvatarMouth].scale, 0.7f);
    editor->ApplyKey(kAvatarKeyComma, false, false);
    EXPECT_FLOAT_EQ(editor->Layers()[kAvatarBody].rotation, 1.0f);
    // A hundred large steps are meant to run well past the edge, so the exact step size doesn't
    // matter. Up makes the offset negative, because y grows downwards.
    for (int i = 0; i < 100; ++i) {
        editor->ApplyKey(kAvatarKeyRight, true, false);
        editor->ApplyKey(kAvatarKeyUp, true, false);
    }
    EXPECT_FLOAT_EQ(editor->Layers()[kAvatarBody].offsetX, halfWidth);
    EXPECT_FLOAT_EQ(editor->Layers()[kAvatarBody].offsetY, -halfHeight);

    // The keyboard reaches the same: Down on the current layer.
    PressKey(kAvatarKeyDown);
    EXPECT_FLOAT_EQ(editor->Layers()[kAvatarBody].offsetY, -halfHeight + 1.0f);
}

TEST_F(AvatarEditorWindow, ColourRefillsThePartsAndKeepsPlacedLayers)
{
    // Without the labels the file names below would lack their colour and the comparisons would
    // mean nothing, so the test stops here.
    ASSERT_FALSE(AnimationSpec::GroupLabel(0).empty());
    const std::string blue = AnimationSpec::GroupLabel(0), red = AnimationSpec::GroupLabel(2);
    const std::string bodyFolder = "Graphics\\Avatar\\Body\\", hairFolder = "Graphics\\Avatar\\Hair\\";
    AddShape(bodyFolder + "body_thin_" + blue + ".png", 40, 100, 0xFF0000FF, true);
    AddShape(bodyFolder + "body_thin_" + red + ".png", 40, 100, 0xFFFF0000, true);
    AddShape(hairFolder + "hair_wave_" + red + ".png", 50, 40, 0xFFFF0000, true);
    // The parts of one colour: the shipped art's and the fixture's, once each.
    auto expected = [&](const std::string& folder, const std::string& label, const std::vector<std::string>& fixtureFiles) {
        // The fixture lists name files of both colours, and the suffix check keeps those of the
        // one asked for. Everything is put in lower case, so that the same part under two
        // spellings counts once.
        std::vector<std::string> files = ShippedParts(folder, label);
        for (const std::string& file : fixtureFiles)
            if (ToLower(file).ends_with("_" + ToLower(label) + ".png"))
                files.push_back(ToLower(file));
        std::vector<std::string> names;
        for (const std::string& file : files)
            names.push_back(ToLower(folder) + file);
        std::sort(names.begin(), names.end());
        // A fixture part can have the same name as a shipped one, and the part list shows it once.
        // unique removes only neighbours that are equal, so the sort has to come first.
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    };
    const std::vector<std::string> fixtureBodies = {"body_chubby_blue.png", "body_thin_" + blue + ".png", "body_thin_" + red + ".png"};
    auto* editor = new AvatarEditor;
    OpenWindow(editor, true);
    auto paths = [&](bool withoutNoHair = false) {
        std::vector<std::string> names;
        for (const ThumbControl* thumb : editor->PartList()->Thumbs())
            if (!withoutNoHair || thumb->path != kNoHairImage)
                names.push_back(ToLower(thumb->path));
        // Sorted but not made unique, so a part that the list shows twice fails the comparison.
        std::sort(names.begin(), names.end());
        return names;
    };
    editor->SelectCategory(kAvatarBody);
    // The name is kept so that the test can show, after the colour change, that the body already
    // worn stays on until a part is picked.
    const std::string placed = editor->Layers()[kAvatarBody].imageName;
    EXPECT_EQ(paths(), expected(bodyFolder, blue, fixtureBodies));
    editor->ColourPicker()->SetGroup(2);
    EXPECT_EQ(editor->Colour(), 2);
    const std::vector<std::string> reds = paths();
    EXPECT_EQ(reds, expected(bodyFolder, red, fixtureBodies));
    EXPECT_NE(std::find(reds.begin(), reds.end(), ToLower(bodyFolder + "body_thin_" + red + ".png")), reds.end());
    // This repeats part of the comparison above, but names the path of the wrong colour when it
    // fails.
    for (const std::string& path : reds)
        EXPECT_TRUE(path.ends_with("_" + ToLower(red) + ".png")) << path;
    EXPECT_EQ(editor->Layers()[kAvatarBody].imageName, placed);
    const std::string thin = bodyFolder + "body_thin_" + red + ".png";
    editor->ApplySelectedPart(thin);
    EXPECT_EQ(editor->Layers()[kAvatarBody].imageName, thin);

    editor->SelectCategory(kAvatarHair);
    ASSERT_FALSE(editor->PartList()->Thumbs().empty());
    EXPECT_EQ(editor->PartList()->Thumbs().back()->path, kNoHairImage) << "no hair comes last";
    // The colour chosen for the body still holds after the change to hair, so red parts are
    // expected here too.
    EXPECT_EQ(paths(true), expected(hairFolder, red, {"hair_bushy_blue.png", "hair_wave_" + red + ".png"}));
    // paths(true) drops every no-hair cell, so a total just one larger means that there is exactly
    // one.
    EXPECT_EQ(editor->PartList()->Thumbs().size(), paths(true).size() + 1) << "no hair once";
}

// A player's edit: one click on another pair of eyes puts it on, the pad's Scale Up grows
// them, the preview shows both, and "Save and Apply" saves what the preview shows.
TEST_F(AvatarEditorWindow, OneClickPicksAPartThePadScalesItAndSaveKeepsIt)
{
    // The shapes are dropped before the editor exists, so the start avatar and its part list come
    // from the shipped art.
    UseShippedArt();
    auto* editor = new AvatarEditor;
    editor->hAlign = kAlignHCentre;
    editor->vAlign = kAlignVCentre;
    editor->SetPosition(500.0f, 500.0f);
    editor->LoadAvatarFile(kNewAvatarPath);
    OpenWindow(editor, true);
    Steps(3, 16);
    // The list makes at most one new picture a frame, so it gets one frame for each cell and one
    // to spare. Pictures still appearing later would disturb the run.
    for (size_t frame = 0; frame <= editor->PartList()->Thumbs().size(); ++frame) {
        DrawFrameLikeTheGame();
        Step(16);
    }
    // A copy of the box is taken, so the two previews are read from the same pixels on the screen
    // and can be compared one by one.
    const FloatRect box = editor->PreviewBox()->rect;
    const auto preview = [&] {
        DrawFrameLikeTheGame();
        std::vector<uint32_t> pixels;
        for (int y = int(box.top); y < int(box.bottom); ++y)
            for (int x = int(box.left); x < int(box.right); ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> before = preview();
    ASSERT_EQ(editor->Category(), kAvatarEyes);
    const std::string startEyes = editor->Layers()[kAvatarEyes].imageName;
    // The last eyes of the list: not the first cell, not the pair worn now.
    ThumbControl* other = nullptr;
    // There is no break, so the last match stays. Names are compared in lower case because the
    // list and the layer may spell the same file differently.
    for (ThumbControl* thumb : editor->PartList()->Thumbs())
        if (ToLower(thumb->path) != ToLower(startEyes))
            other = thumb;
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, editor->PartList()->Thumbs().front()) << "more than two pairs of eyes";
    Step(600); // no double click
    ClickOn(other);
    EXPECT_EQ(ToLower(editor->Layers()[kAvatarEyes].imageName), ToLower(other->path)) << "one click puts them on";
    Primitive* scaleUp = editor->FindChild("ctrl-sizeup.png");
    ASSERT_NE(scaleUp, nullptr);
    for (int i = 0; i < 3; ++i) {
        // The wait of 600 ms keeps two clicks from being taken as one double click, so each counts
        // as a single press.
        Step(600);
        ClickOn(scaleUp);
    }
    // Three clicks of 0.05 each take the scale from its start value 0.7 to 0.85.
    EXPECT_NEAR(editor->Layers()[kAvatarEyes].scale, 0.85f, 1e-4f);
    const std::vector<uint32_t> after = preview();
    size_t changed = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        changed += before[i] != after[i] ? 1 : 0;
    // The threshold asks for a change the size of a part; a few pixels that differ by chance would
    // not be enough.
    EXPECT_GT(changed, 200u) << "the preview shows the edit";
    WritePicture("avatar-editor-edited.png", 1280, 720);

    ClickOn(editor->FindChild("Save and Apply"));
    const std::string saved = editor->AvatarPath();
    // A path that is no longer the one for new avatars shows that the save went through, and so
    // that there is a file to read back.
    ASSERT_NE(saved, kNewAvatarPath);
    AvatarLayers read;
    // The result is read from the file into fresh layers, so the checks cover what was stored and
    // not what the editor still holds.
    ASSERT_TRUE(LoadAvatarFile(saved, read));
    EXPECT_EQ(ToLower(read[kAvatarEyes].imageName), ToLower(other->path));
    EXPECT_NEAR(read[kAvatarEyes].scale, 0.85f, 1e-3f);
}

TEST_F(AvatarEditorWindow, PictureOfTheStartAvatar)
{
    UseShippedArt();
    auto* editor = new AvatarEditor;
    editor->hAlign = kAlignHCentre;
    editor->vAlign = kAlignVCentre;
    editor->SetPosition(500.0f, 500.0f);
    OpenWindow(editor, true);
    Steps(3, 16);
    // The part list makes one picture a frame.
    for (size_t frame = 0; frame <= editor->PartList()->Thumbs().size(); ++frame) {
        DrawFrameLikeTheGame();
        Step(16);
    }
    for (const ThumbControl* thumb : editor->PartList()->Thumbs())
        EXPECT_TRUE(thumb->PictureLoaded()) << thumb->path;
    // The capture starts after the set-up frames, so only messages from this last frame count.
    LogCapture log;
    DrawFrameLikeTheGame();
    WritePicture("avatar-editor.png", 1280, 720);
    EXPECT_EQ(log.Text().find("Could not load"), std::string::npos) << log.Text();
    // The shipped body's blue between the eyes and the mouth, 20 design pixels under the
    // preview box's centre.
    const FloatRect box = editor->PreviewBox()->rect;
    // The offset of 20 is in design pixels, so it is multiplied by the UI scale to reach the same
    // spot of the avatar at any scale.
    const uint32_t body = Pixel(int((box.left + box.right) / 2), int((box.top + box.bottom) / 2 + 20 * GetUiScale()));
    EXPECT_GT(body & 0xFF, ((body >> 16) & 0xFF) + 60) << std::hex << body;
}

TEST_F(AvatarBrowser, StepsWrapAndStartFromTheFirstForAnUnknownPicture)
{
    const std::vector<std::string> pictures = {"a.jpg", "b.jpg", "c.jpg"};
    struct Case {
        const char* current;
        bool forward;
        const char* expected;
    };
    // Steps wrap at both ends and the current name is matched without regard to case. An unknown
    // name counts as the first picture, so from zz.jpg forward gives b.jpg and back gives c.jpg.
    const Case cases[] = {{"c.jpg", true, "a.jpg"}, {"c.jpg", false, "b.jpg"}, {"C.JPG", true, "a.jpg"},
                          {"zz.jpg", true, "b.jpg"}, {"zz.jpg", false, "c.jpg"}, {"a.jpg", false, "c.jpg"}};
    for (const Case& c : cases)
        EXPECT_EQ(SteppedAvatarPicture(pictures, c.current, c.forward), c.expected) << c.current << c.forward;
    // With no pictures there is nothing to step to, and the empty result must come without a
    // division by the list's size of zero.
    EXPECT_EQ(SteppedAvatarPicture({}, "a.jpg", true), "");
}

TEST_F(AvatarBrowser, ShowsEditOnlyForAPictureWithASource)
{
    // An empty folder: the arrows leave everything and "Edit" is hidden.
    OptionsMenu* menu = ShowOptionsMenu(nullptr, true);
    OpenWindow(menu, true);
    ASSERT_NE(menu->AvatarEditButton(), nullptr);
    EXPECT_FALSE(menu->AvatarEditButton()->visible);
    Press("avatar_right");
    EXPECT_EQ(Variable("avatar"), "avatar-00.jpg");

    // The files appear while the menu is already open, so the arrow has to look in the folder when
    // it is pressed and not rely on a list made on opening.
    WriteUserText("User\\Avatars\\a.jpg", "jpg");
    WriteUserText("User\\Avatars\\b.jpg", "jpg");
    WriteUserText("User\\AvatarsData\\b.flevel", "source");
    std::vector<std::string> listed = ListAvatarPictures();
    ASSERT_EQ(listed.size(), 2u);
    const std::string withSource = "b.jpg";
    // Two steps through two pictures show each of them once, whatever order they are listed in.
    // The current avatar-00.jpg is not among them, so the first step counts from the first
    // picture.
    for (int step = 0; step < 2; ++step) {
        Press("avatar_right");
        const std::string shown = Variable("avatar");
        EXPECT_NE(DisplayedAvatarFileName(menu).find(shown), std::string::npos);
        EXPECT_EQ(menu->AvatarEditButton()->visible != 0, shown == withSource) << shown;
    }
    // "Edit" opens the editor on the source, "Back" shows the menu again.
    if (Variable("avatar") != withSource)
        Press("avatar_left");
    Press("Edit");
    auto* editor = dynamic_cast<AvatarEditor*>(Find(AvatarEditor::kName));
    ASSERT_NE(editor, nullptr);
    // The source path comes from the picture's name: b.jpg leads to b.flevel in AvatarsData.
    EXPECT_EQ(editor->AvatarPath(), "User\\AvatarsData\\b.flevel");
    // The menu is only hidden while the editor is open, so the same object can be shown again and
    // the pointer stays usable below.
    EXPECT_FALSE(menu->visible);
    Press("Back");
    // The step gives the closed editor a frame to go away before the test looks for it.
    Step(16);
    EXPECT_TRUE(menu->visible);
    EXPECT_EQ(Find(AvatarEditor::kName), nullptr);
    // "New" opens the working file; Escape closes as "Back" does.
    Press("New");
    editor = dynamic_cast<AvatarEditor*>(Find(AvatarEditor::kName));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->AvatarPath(), kNewAvatarPath);
    // Scan code 1 is the Escape key.
    PressKey(1);
    Step(16);
    EXPECT_TRUE(menu->visible);
    EXPECT_EQ(Find(AvatarEditor::kName), nullptr);
}

} // namespace
