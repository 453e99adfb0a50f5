#include "common/settings_rows.h"

#include "common/notices.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr std::string_view kRscIndex = "byRscName";

// Puts Table on the row RscName; false when there is none. A key longer than
// the field is cut by the index, so the stored name is compared as well.
bool FindRscRow(TTesselTable& Table, std::string_view RscName) {
  if (!Table.Active()) Table.Open();
  if (!SameText(Table.IndexName(), kRscIndex)) Table.SetIndexName(kRscIndex);
  if (!Table.FindKey({Variant(RscName)})) return false;
  return SameText(Table.FieldByName("RscName")->AsString(), RscName);
}

}  // namespace

std::string ufGetRsc(TTesselTable& Table, std::string_view RscName, std::string_view FieldName) {
  if (!FindRscRow(Table, RscName)) return {};
  return Table.FieldByName(FieldName)->AsString();
}

void upSetRsc(TTesselTable& Table, std::string_view RscName, std::string_view FieldName,
              std::string_view Value) {
  // The field is checked before the row is touched, so an unknown name adds no row.
  Table.Open();
  TField* field = Table.FieldByName(FieldName);
  if (FindRscRow(Table, RscName)) {
    Table.Edit();
  } else {
    Table.Append();
    Table.FieldByName("RscType")->SetAsString("Auto");
    Table.FieldByName("RscName")->SetAsString(std::string(RscName));
  }
  try {
    field->SetAsString(std::string(Value));
    Table.Post();
  } catch (...) {
    Table.Cancel();
    throw;
  }
}

std::vector<std::string> CommaListItems(std::string_view Text) {
  std::vector<std::string> items;
  std::string rest(Text);
  while (!rest.empty()) {
    std::string item = ufGetNextItem(rest, ",");
    if (!item.empty()) items.push_back(std::move(item));
  }
  return items;
}

std::string ufListToCommaText(const TStringList* Strings) {
  if (Strings == nullptr || Strings->Count() == 0) {
    ShowNotice(TNoticeKind::Message, "String list error...");
    return {};
  }
  std::string text;
  for (int i = 0; i < Strings->Count(); ++i) {
    if (i > 0) text += ", ";
    text += Strings->Strings(i);
  }
  return text;
}

std::unique_ptr<TStringList> ufCommaTextToList(std::string_view Text) {
  auto list = std::make_unique<TStringList>();
  upFillStringList(Text, *list);
  return list;
}

void upFillStringList(std::string_view Text, TStringList& List) {
  for (std::string& item : CommaListItems(Text)) List.Add(std::move(item));
}

void upFillStrings(std::string_view Text, TStringList& List) {
  upFillStringList(Text, List);
}

}  // namespace norvik
