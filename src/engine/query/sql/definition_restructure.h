#pragma once

// The new structure ALTER TABLE hands to the table restructure: the complete
// definition (fields in their new order, each keeping its field number so
// that its values follow it; the primary slot first, then the secondary
// indexes) and how the old table is replaced.

#include <cstdint>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_table.h"

namespace norvik {

// What the table restructure is given.
using TRestructureRequest = TRestructureOptions;

class TDataQuery;

// The new structure of an ALTER TABLE statement from the table open on
// Cursor: the items applied in the order written, every option the statement
// does not write taken from the table. Raises the statement's errors before
// anything is changed.
TRestructureRequest BuildAlteredStructure(TDataQuery& Query, TDataCursor& Cursor);

// Gives the closed, exclusive cursor's table the requested structure with its
// records kept.
void RestructureForAlter(TDataCursor& Cursor, const TRestructureRequest& Request);

}  // namespace norvik
