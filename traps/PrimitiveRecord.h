#pragma once
// A terrain primitive's values (the level model's placed primitive holds them too), and the
// record of them that the modify-land traps keep and move. The level model reads and writes
// a record's level-file element ("modify_prim") through the hooks it installs when its
// library loads.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

typedef struct _xmlNode xmlNode;

struct PrimitiveValues {
    float posX = 0.0f;
    float posY = 0.0f;
    uint32_t tint = 0x808080;
    int32_t alpha = 255;
    uint32_t bashType = 1;
    uint32_t crc = 0;
    uint32_t landToBash = 0xFFFFFFFFu;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int32_t mapOrder = 0;
    uint8_t bashOnLoad = 1;
    int32_t alphaThreshold = 0;
    uint8_t alphaOpaque = 0;
    uint8_t shadowMode = 0;
    int32_t shadowVal = 112;
    uint8_t noCache = 0;
    uint8_t highQuality = 0;
    // A ModifyLand trap refers to this primitive.
    uint8_t modifyLandRef = 0;
    int32_t blendMode = 0;
    std::string fileName;
};

struct PrimitiveRecord : PrimitiveValues {
    uint32_t id = 0; // "objectID"
};

struct PrimitiveRecordHooks {
    // The record of an element, read over the defaults element.
    std::function<std::unique_ptr<PrimitiveRecord>(xmlNode* element, xmlNode* defaults)> read;
    // Appends the record's children to the element; the file name is the image's when it
    // has one. A pure white tint is kept as 0xFFFFFE, in the record too.
    std::function<void(PrimitiveRecord& record, const std::string& imageName, xmlNode* element)> write;
    // A copy, made as the level model copies a placed primitive (so that the model's count
    // of object ids moves on as it did).
    std::function<std::unique_ptr<PrimitiveRecord>(const PrimitiveRecord& record)> copy;
    // Appends a "modify_prim" child holding the editor's placed primitive of that object id;
    // false, and nothing appended, when the editor's model has none.
    std::function<bool(int64_t objectId, xmlNode* parent)> writeEditorPrimitive;
};

void SetPrimitiveRecordHooks(PrimitiveRecordHooks hooks);
// Null without the hooks.
std::unique_ptr<PrimitiveRecord> ReadPrimitiveRecord(xmlNode* element, xmlNode* defaults);
void WritePrimitiveRecord(PrimitiveRecord& record, const std::string& imageName, xmlNode* element);
bool WriteEditorPrimitive(int64_t objectId, xmlNode* parent);
// A plain copy without the hooks.
std::unique_ptr<PrimitiveRecord> CopyPrimitiveRecord(const PrimitiveRecord& record);
