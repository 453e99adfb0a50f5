// Filters of a cursor and the bitmaps that follow each written record.

#include "engine/storage/data_cursor.h"

namespace norvik {

// Until filters are built, a written record rebuilds the cursor's bitmaps.
void TDataCursor::UpdateBitmapsForRecord(std::int32_t, const std::uint8_t*) {
  if (bitmapMode_) RefreshRange();
}

void TDataCursor::RemoveRecordFromBitmaps(std::int32_t) {
  if (bitmapMode_) RefreshRange();
}

}  // namespace norvik
