/*
 * Tells whether a table's index file was made anew, reading the engine cursor's flag.
 */
#include "shell/index_file_flag.h"

#include "engine/query/dataset/engine_cursor.h"
#include "engine/storage/data_cursor.h"

namespace norvik {

bool ufIndexFileRecreated(const TEngineCursor* Cursor) {
  return Cursor != nullptr && Cursor->Cursor().IndexRecreated();
}

}  // namespace norvik
