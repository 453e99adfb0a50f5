#pragma once

// Whether the engine had to make a table's index file anew when the cursor
// opened it. Kept apart from the table builder: asking the engine cursor
// needs the storage layer's headers, whose index definition class clashes
// with the dataset layer's.

namespace norvik {

class TEngineCursor;

// True when the open cursor's table lost its index file and the engine
// created an empty one at this open; false for a closed cursor (nullptr).
bool ufIndexFileRecreated(const TEngineCursor* Cursor);

}  // namespace norvik
