#pragma once
// Assemblies: the selected objects saved as "User\Assemblies\<name>.flevel" (root
// "flimbs-assembly", coordinates from the selection's top left) and inserted into the level
// being edited as a whole, their trap links pointing at their own copy.
#include <string>
#include <vector>

class MapObject;
class Primitive;

constexpr const char* kAssemblyRoot = "flimbs-assembly";

std::string AssemblyPath(const std::string& name);
// The selection panel's "Save" (two or more objects selected): it prompts for a name.
void AddAssemblySaveButton(Primitive* panel);
// The "Name Assembly" dialog, added to the editor.
void PromptAssemblyName(Primitive* button);
// The dialog's accept: saves under the typed name and closes the dialog.
void OnAssemblyNameEntered(Primitive* control);
// Writes the selection; false (with a message) for a read-only level, a refused name or a
// failed write.
bool SaveAssembly(const std::string& name);
// Reads the assembly into the level with its top left at the view position, 256 higher;
// the inserted objects become the selection, one undo step. False (nothing inserted) when
// the file does not read as an assembly.
bool InsertAssembly(const std::string& path);
// Every trap of the list re-points its links from the objects' ids in their file to their
// new ids; then the remembered file ids are cleared.
void RemapTrapLinks(const std::vector<MapObject*>& objects);
