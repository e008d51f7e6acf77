// Fills the modify-land traps' primitive record hooks from the level model's placed
// primitives, and makes a moved primitive of a placed one.
#include "levelmodel/PrimitiveRecords.h"

#include "app/StringUtil.h"
#include "levelmodel/MapEditor.h"
#include "media/AnimSurface.h"
#include "traps/PrimitiveRecord.h"
#include "world/EditorOpen.h"

#include <libxml/tree.h>

namespace {

std::unique_ptr<PrimitiveRecord> ReadRecord(xmlNode* element, xmlNode* defaults)
{
    // A temporary placed primitive does the reading, so a record gets its values by the same rules
    // as a primitive of the level. Only the values outlive it.
    MapPrimitive read;
    read.ReadProps(element, defaults);
    return std::make_unique<PrimitiveRecord>(RecordOf(read));
}

void WriteRecord(PrimitiveRecord& record, const std::string& imageName, xmlNode* element)
{
    if (!element)
        return;
    xmlNewTextChild(element, nullptr, reinterpret_cast<const xmlChar*>("objectID"),
                    reinterpret_cast<const xmlChar*>(StringPrintf("%u", record.id).c_str()));
    // The record is the caller's own, so a white tint stays lowered to 0xFFFFFE there after the
    // writing, and not just in the XML.
    if (record.tint == 0xFFFFFFu)
        record.tint = 0xFFFFFEu;
    WritePrimitiveChildren(element, record, imageName.empty() ? record.fileName : imageName);
}

std::unique_ptr<PrimitiveRecord> CopyRecord(const PrimitiveRecord& record)
{
    // A copy is a placed primitive of its own: it takes an object id of the model's count
    // (and keeps the record's).
    MapPrimitive copy;
    AssignRecord(copy, record);
    return std::make_unique<PrimitiveRecord>(RecordOf(copy));
}

bool WriteModelPrimitive(int64_t objectId, xmlNode* parent)
{
    // The range is checked before the id is narrowed to 32 bits; otherwise 4294967301 would find
    // object 5.
    if (objectId < 0 || objectId > UINT32_MAX || !LevelEditorOpen())
        return false;
    const auto* placed = dynamic_cast<MapPrimitive*>(Editor().FindPrimitive(static_cast<uint32_t>(objectId)));
    if (!placed)
        return false;
    // The child is added only once the primitive is found, so a false result leaves the parent
    // untouched.
    xmlNode* child = xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>("modify_prim"), nullptr);
    placed->WriteProps(child);
    return true;
}

// The constant exists for its initialiser, which installs the four hooks during static
// initialisation, without a call from elsewhere.
[[maybe_unused]] const bool kPrimitiveRecordHooksFilled = [] {
    SetPrimitiveRecordHooks({ReadRecord, WriteRecord, CopyRecord, WriteModelPrimitive});
    return true;
}();

} // namespace

ModifiedPrimitivePtr MakeModifiedPrimitive(const MapPrimitive& placed)
{
    // The duplicate lives only in this function. The record and the image's name are copied out of
    // it before it is destroyed along with its reference to the image.
    std::unique_ptr<MapObject> copy = placed.Duplicate(true);
    const auto* copied = dynamic_cast<const MapPrimitive*>(copy.get());
    if (!copied)
        return nullptr;
    const AnimSurface* image = copied->Image();
    return std::make_shared<ModifiedPrimitive>(std::make_unique<PrimitiveRecord>(RecordOf(*copied)),
                                               image && image->GetName() ? image->GetName() : std::string());
}

std::unique_ptr<MapPrimitive> PlacedPrimitiveOf(const PrimitiveRecord& record)
{
    auto placed = std::make_unique<MapPrimitive>();
    AssignRecord(*placed, record);
    return placed;
}
