/*
 * Feeds one party's rows to a caller's function, using a cursor that lives for the call only.
 */
#include "masters/party_tables.h"

namespace norvik {

void upForPartyRows(std::string_view TableName, std::string_view Index, const std::string& Id,
                    const std::function<bool(TCTable& Row)>& Body) {
  TCTable table(nullptr);
  table.SetDatabaseName("Norvikdbase");
  table.SetTableName(TableName);
  if (Id.empty() || !table.Exists()) return;
  table.SetIndexName(Index);
  table.Open();
  // Both ends hold the id alone, so rows of every date fall inside.
  table.SetRange({Variant(Id)}, {Variant(Id)});
  for (table.First(); !table.Eof(); table.Next()) {
    if (!Body(table)) break;
  }
  table.Close();
}

}  // namespace norvik
