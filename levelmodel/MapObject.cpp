/*
 * Gives placed objects their identity and turns them into text and back. CaptureState runs the
 * virtual WriteProps into a scratch document, and LoadState parses such a text, calls
 * BeforeStateRead and then ReadProps. A kind therefore gets snapshots from the same two methods
 * that write and read its properties.
 */
#include "levelmodel/MapObject.h"

#include "app/GameException.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "game/LevelObjectReads.h"
#include "world/WorldClock.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>

std::atomic<uint32_t>& MapObject::nextId = LevelObjectSerials();
MapObject* MapObject::panelObject = nullptr;

MapObject::MapObject() : id(TakeLevelObjectSerial()), creationTime(CurrentGameTime()) {}

MapObject::MapObject(uint32_t givenId) : id(givenId), creationTime(CurrentGameTime()) {}

MapObject::~MapObject()
{
    // A later object at the same address could otherwise be taken for the one on the panel.
    if (panelObject == this)
        panelObject = nullptr;
}

int NearestInt(float v)
{
    // The negated test also catches NaN, for which every comparison is false; it gives 0. Values
    // out of range are pinned, so 3e9 gives 2000000000, while 2.5 gives 2 and 3.5 gives 4.
    if (!(v > -2.0e9f && v < 2.0e9f))
        return std::isnan(v) ? 0 : (v < 0 ? -2000000000 : 2000000000);
    return static_cast<int>(std::lrint(v)); // halves to even, as the processor rounds
}

void MapObject::SetPositionF(float x, float y)
{
    SetPosition(NearestInt(x), NearestInt(y));
}

void MapObject::GetPositionF(float& x, float& y) const
{
    int ix = 0, iy = 0;
    GetPosition(ix, iy);
    x = static_cast<float>(ix);
    y = static_cast<float>(iy);
}

void MapObject::WriteProps(xmlNode* element) const
{
    if (element)
        xmlNewTextChild(element, nullptr, reinterpret_cast<const xmlChar*>("objectID"),
                        reinterpret_cast<const xmlChar*>(StringPrintf("%u", id).c_str()));
}

void MapObject::ReadProps(xmlNode* element, xmlNode* /*defaults*/)
{
    id = ReadLevelObjectId(element, id);
}

std::string MapObject::CaptureState() const
{
    XmlDocument doc = XmlNewDocument("object-state");
    xmlNode* root = XmlRoot(doc.get());
    WriteProps(root);
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, doc.get(), root, 0, 1);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                     static_cast<size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return text;
}

void MapObject::LoadState(const std::string& xml)
{
    XmlDocument doc = XmlParseBuffer(xml.data(), xml.size(), "object-state");
    xmlNode* root = XmlRoot(doc.get());
    if (!root) {
        WriteLog("WARNING: the state text of object %u does not parse; the object stays as it was\n", id);
        return;
    }
    // Stored only once the text has parsed, so a broken text leaves the earlier saved state in
    // place.
    savedState = xml;
    BeforeStateRead();
    try {
        ReadProps(root, nullptr);
    } catch (const GameException& error) {
        // The exception ends here: properties read before the missing value keep their new values,
        // and the caller is not told.
        WriteLog("WARNING: the state text of object %u lacks a value: %s\n", id, error.what());
    }
}

void MapObject::CopyFrom(const MapObject& other)
{
    // The name, creation time and flags stay those of this object.
    loadedId = other.loadedId;
    id = other.id;
    savedState = other.savedState;
    linkedTrapIds = other.linkedTrapIds;
}

bool IdListContains(const std::vector<uint32_t>& ids, uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<uint32_t> IdListWithout(const std::vector<uint32_t>& ids, uint32_t id)
{
    // Every occurrence of the id is dropped and the others keep their order.
    std::vector<uint32_t> result;
    for (uint32_t each : ids)
        if (each != id)
            result.push_back(each);
    return result;
}

int NormaliseRotation(int degrees)
{
    // The remainder takes the sign of the dividend: -90 stays -90 and becomes 270 by the addition,
    // while -720 gives 0.
    int r = degrees % 360;
    if (r < 0)
        r += 360;
    return r;
}
