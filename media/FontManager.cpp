/*
 * Hands out shared fonts by numeric id, making each from a fixed table when it is first asked for.
 * Its atlas comes from a cache file for the current language, or else is rasterised and saved
 * there. One manager object holds the slots, the language and the text conversion, and registers
 * with DXManager so that the fonts follow the device through loss, restoration and shutdown.
 * Changing the language empties the slots, and later requests fill them again.
 */
#include "media/FontManager.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/UserFolders.h"
#include "media/DXManager.h"
#include "media/Font.h"
#include "media/TextConversion.h"

#include <array>
#include <cctype>
#include <mutex>

namespace FontManager {

namespace {

// The index is the font id. A row that is not enabled gets no font of its own, so asking for id 1
// or 2 yields the font of slot 0.
constexpr FontRow kTable[kTableRows] = {
    {true, "Default", "Arial", "Arial", 12, 0, 0, 0},
    {false, "Menu Title", "Arial", "Arial", 12, 0, 0, 0},
    {false, "Menu Body", "Arial", "Arial", 12, 0, 0, 0},
    {true, "General", "Arial", "Arial", 12, kFontBold, 0, 0},
    {true, "Flimbs", "Blessed", "Arial", 12, 0, 0, 0},
    {true, "Flimbs Large", "Blessed", "Arial", 20, kFontBold, 0, 0},
    {true, "Game", "Arial", "Arial", 22, kFontBold, 0, 0},
    {true, "Console", "Lucida Console", "Lucida Console", 8, 0, 0, 0},
    {true, "End of Match", "Comic Sans MS", "Comic Sans MS", 36, kFontBold, 0, 0},
    {true, "Flimbs Large Shaded", "Blessed", "Arial", 36, kFontBold, 5.0f, 5.0f},
};

class Manager : public IDeviceObject {
public:
    gfx::HRESULT OnDeviceLost() override
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto& font : slots)
            if (font)
                font->OnDeviceLost();
        return gfx::D3D_OK;
    }
    void OnDeviceRestored() override
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto& font : slots)
            if (font) {
                // Binding comes first because the font creates its texture on the bound device.
                font->Bind(DXManager::GetDevice());
                font->OnDeviceRestored();
            }
    }

    // The fonts are bound to the device: they go with it, and the next GetFont after a new
    // device builds them again (from the atlas cache) bound to that one.
    void OnDeviceShutdown() override
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto& font : slots)
            font.reset();
        registered = false;
    }

    std::mutex lock;
    std::array<std::unique_ptr<Font>, kSlotCount> slots;
    std::string language = "en";
    std::shared_ptr<TextConversion> conversion;
    bool buildFonts = false;
    bool registered = false;
};

Manager& TheManager()
{
    static Manager manager;
    return manager;
}

// Collects what the atlas needs beyond ASCII, which BuildAtlas adds itself: 0xA0 to 0xFF and the
// characters of the language texts.
std::u32string AtlasCodePoints(TextConversion& conversion)
{
    std::u32string points;
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        points.push_back(c);
    points += conversion.ToCodePoints(LanguageDatabase::AllTexts());
    return points;
}

// Needs the manager's mutex held. With buildFonts set, the cached atlas is not read but built anew
// and saved over. If building fails, the font is still returned without an atlas and draws
// nothing; it then occupies its slot until that is released.
std::unique_ptr<Font> MakeFont(Manager& m, const std::string& face, int pointSize, int style, float shadeX,
                               float shadeY)
{
    if (!m.conversion)
        m.conversion = std::make_shared<TextConversion>();
    auto font = std::make_unique<Font>(face, pointSize, style, shadeX, shadeY);
    font->SetConversion(m.conversion);
    font->Bind(DXManager::GetDevice());
    const std::string cache = AtlasCachePath(*font);
    if (!m.buildFonts && font->LoadAtlas(cache))
        return font;
    if (font->BuildAtlas(AtlasCodePoints(*m.conversion), true)) {
        if (!font->SaveAtlas(cache))
            WriteLog("FontManager: could not cache the atlas [%s]\n", cache.c_str());
    }
    return font;
}

// Leaves a filled slot alone, so a font is made once and its pointer stays the same between
// requests.
void CreateSlot(Manager& m, int id)
{
    if (id < 0 || id >= kTableRows || !kTable[id].enabled || m.slots[id])
        return;
    const FontRow& row = kTable[id];
    const char* face = m.language == "en" ? row.face : row.otherFace;
    m.slots[id] = MakeFont(m, face, row.pointSize, row.style, row.shadeX, row.shadeY);
}

// Language codes name a cache folder: letters, digits, '-' and '_' only.
bool IsSafeLanguageCode(const std::string& code)
{
    if (code.empty() || code.size() > 16)
        return false;
    // With no dots or backslashes the code stays a single folder name: "pt-BR" passes, "..\x" does
    // not. The unsigned char matters because isalnum is undefined for negative values.
    for (unsigned char c : code)
        if (!std::isalnum(c) && c != '-' && c != '_')
            return false;
    return true;
}

void RegisterOnce(Manager& m)
{
    if (!m.registered) {
        DXManager::RegisterDeviceObject(&m);
        m.registered = true;
    }
}

} // namespace

const FontRow& Row(int id)
{
    return kTable[(id >= 0 && id < kTableRows) ? id : 0];
}

// The device lock is taken before the fonts' own: a device reset holds it while it tells the
// fonts, so the other order could deadlock against a font asked for on another thread.
void Start()
{
    const auto deviceLock = DXManager::LockDevice();
    Manager& m = TheManager();
    std::lock_guard<std::mutex> guard(m.lock);
    RegisterOnce(m);
}

// The manager keeps ownership. The pointer is valid until the fonts are released, the language
// changes or the device shuts down, and the console font's also ends with RecreateConsoleFont. Ids
// out of range or without a font fall back to slot 0.
Font* GetFont(int id)
{
    const auto deviceLock = DXManager::LockDevice();
    Manager& m = TheManager();
    std::lock_guard<std::mutex> guard(m.lock);
    RegisterOnce(m);
    if (id >= 0 && id < kSlotCount) {
        CreateSlot(m, id);
        if (m.slots[id])
            return m.slots[id].get();
    }
    CreateSlot(m, 0);
    return m.slots[0].get();
}

int FindFontId(const std::string& name)
{
    for (int id = 0; id < kTableRows; ++id)
        if (name == kTable[id].name)
            return id;
    // An unknown name gets row 4, "Flimbs", not the default row. The comparison is case-sensitive.
    return 4;
}

void SetLanguage(const std::string& language, std::shared_ptr<TextConversion> conversion)
{
    // Has to run before the mutex is taken: it locks the same std::mutex, which one thread cannot
    // lock twice. It also clears the conversion, so the new one is stored afterwards.
    ReleaseFonts();
    const auto deviceLock = DXManager::LockDevice();
    Manager& m = TheManager();
    std::lock_guard<std::mutex> guard(m.lock);
    RegisterOnce(m);
    if (IsSafeLanguageCode(language)) {
        m.language = language;
    } else {
        WriteLog("FontManager: language code [%s] refused, using \"en\"\n", language.c_str());
        m.language = "en";
    }
    m.conversion = std::move(conversion);
}

void ReleaseFonts()
{
    const auto deviceLock = DXManager::LockDevice();
    Manager& m = TheManager();
    std::lock_guard<std::mutex> guard(m.lock);
    // Unregistering under the device lock comes before the fonts go; the next GetFont registers
    // again.
    if (m.registered) {
        DXManager::UnregisterDeviceObject(&m);
        m.registered = false;
    }
    for (auto& font : m.slots)
        font.reset();
    m.conversion.reset();
}

void RecreateConsoleFont()
{
    const auto deviceLock = DXManager::LockDevice();
    Manager& m = TheManager();
    std::lock_guard<std::mutex> guard(m.lock);
    m.slots[kConsoleFontId].reset();
    m.slots[kConsoleFontId] = MakeFont(m, "Lucida Console", 8, 0, 0, 0);
}

const std::string& Language()
{
    return TheManager().language;
}

void SetBuildFonts(bool build)
{
    // Affects only fonts made from now on; filled slots keep their atlas.
    TheManager().buildFonts = build;
}

std::string AtlasCachePath(const Font& font)
{
    // Takes no lock, because MakeFont calls it with the mutex already held.
    return GetUserPath("Cache\\Fonts\\" + TheManager().language + "\\" + font.AtlasName());
}

void OnDeviceLost()
{
    TheManager().OnDeviceLost();
}

void OnDeviceRestored()
{
    TheManager().OnDeviceRestored();
}

} // namespace FontManager
