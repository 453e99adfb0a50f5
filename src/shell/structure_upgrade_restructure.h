#pragma once

// The engine side of the structure upgrade: a company table takes the
// structure of a model table through the engine's restructure. Kept apart
// from the dataset layer, whose index definitions share a name with the
// engine's.

#include <string>

namespace norvik {

class TDataDirectory;

// Gives Folder's table TableName (its files' spelling) the structure of the
// table ModelName in Model. Each model field takes the number of the old
// field of the same name (without regard to case), so the restructure
// carries its values across; old fields the model lacks are dropped, new
// ones stay empty. Any failure leaves the table as it was and is raised.
void upRestructureLike(TDataDirectory* Folder, const std::string& TableName, TDataDirectory* Model,
                       const std::string& ModelName);

}  // namespace norvik
