/*
 * Keeps one XML document in a function-local static that loading, replacing and freeing all act
 * on; lookups return raw pointers into it, so fetch them again after any of those calls.
 */
#include "world/LevelDefaults.h"

#include "app/XmlUtil.h"

namespace {

XmlDocument& LevelDefaults()
{
    static XmlDocument levelDefaults;
    return levelDefaults;
}

} // namespace

void LoadLevelDefaultsDocument()
{
    LevelDefaults() = XmlLoadFileOrThrow("Level\\level_defaults.xml", "Cannot load the level defaults file!");
}

void FreeLevelDefaultsDocument()
{
    LevelDefaults().reset();
}

xmlDoc* LevelDefaultsDocument()
{
    return LevelDefaults().get();
}

void SetLevelDefaultsDocument(const std::string& xmlText)
{
    LevelDefaults() = XmlParseBuffer(xmlText.data(), xmlText.size(), "level_defaults.xml");
}

xmlNode* LevelDefaultsElement(const char* section, const char* element)
{
    xmlNode* found = XmlGetChild(XmlChildren(XmlRoot(LevelDefaultsDocument())), section);
    // The second search runs only when the section was found.
    return element && found ? XmlGetChild(XmlChildren(found), element) : found;
}
