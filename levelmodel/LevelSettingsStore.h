#pragma once
// Where the level's named settings live while the editor's level settings window exists:
// its controls. The model's field calls ask the store first and keep a field the store does
// not hold in their own table.
#include <string>
#include <vector>

class ILevelSettingsStore {
public:
    virtual ~ILevelSettingsStore() = default;
    // Each answers false for a field the store does not hold.
    virtual bool SetFieldText(const std::string& field, const std::string& text) = 0;
    virtual bool FieldText(const std::string& field, std::string& text) const = 0;
    virtual bool AddFieldEntry(const std::string& field, const std::string& entry) = 0;
    // Null for a list the store does not hold.
    virtual const std::vector<std::string>* FieldEntries(const std::string& field) const = 0;
    // Every held control back to its initial value (a new level).
    virtual void ResetFields() = 0;
};
