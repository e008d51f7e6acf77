/*
 * Passes the reading, writing and copying of records to one shared set of replaceable callbacks.
 * An absent callback makes a write do nothing, or report false for the editor's primitive.
 */
#include "traps/PrimitiveRecord.h"

#include <utility>

namespace {

PrimitiveRecordHooks& RecordHooks()
{
    // A local static is built on first use, so hooks can be installed even from another file's
    // static initialiser.
    static PrimitiveRecordHooks hooks;
    return hooks;
}

} // namespace

void SetPrimitiveRecordHooks(PrimitiveRecordHooks hooks)
{
    RecordHooks() = std::move(hooks);
}

std::unique_ptr<PrimitiveRecord> ReadPrimitiveRecord(xmlNode* element, xmlNode* defaults)
{
    return RecordHooks().read ? RecordHooks().read(element, defaults) : nullptr;
}

void WritePrimitiveRecord(PrimitiveRecord& record, const std::string& imageName, xmlNode* element)
{
    if (RecordHooks().write)
        RecordHooks().write(record, imageName, element);
}

std::unique_ptr<PrimitiveRecord> CopyPrimitiveRecord(const PrimitiveRecord& record)
{
    return RecordHooks().copy ? RecordHooks().copy(record) : std::make_unique<PrimitiveRecord>(record);
}

bool WriteEditorPrimitive(int64_t objectId, xmlNode* parent)
{
    return RecordHooks().writeEditorPrimitive && RecordHooks().writeEditorPrimitive(objectId, parent);
}
