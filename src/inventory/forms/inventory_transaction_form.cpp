/*
 * Enters stock transactions in a grid that holds lines of a single type at a time. The member
 * type_ decides which columns show, which defaults a part number brings in and how the service
 * saves the lines, so it changes only after the old lines are saved or dropped. Choosing a part
 * fills its row through the service, and SaveLines copies the work table into line records and
 * hands them over in one call.
 */
#include "inventory/forms/inventory_transaction_form.h"

#include <algorithm>

#include "common/forms/dictionary.h"
#include "platform/core/conversions.h"
#include "common/forms/message_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"

namespace norvik {

TfrmInvTran::TfrmInvTran(TComponent* AOwner)
    : TfrmStockBatch(AOwner, "frmInvTran", "Inventory Transactions", 1320,
                     {{"INVENT_ID", ftString, 16},
                      {"PART_NO", ftString, 16},
                      {"PART_DESC", ftMemo, 0},
                      {"WH_NO", ftString, 10},
                      {"TO_WH_NO", ftString, 10},
                      {"ADJ_DATE", ftDate, 0},
                      {"QTY_ADJ", ftFloat, 0},
                      {"UNIT_PRICE", ftFloat, 0},
                      {"PART_COST", ftFloat, 0}}),
      service_(ufInventoryFormEnv()) {
  lblTransactionType = MakeControl<TLabel>(this, pnlTop, "lblTransactionType", 8, 12, 120, 20);
  lblTransactionType->SetCaption("Transaction Type");
  cboTransactionType = MakeControl<TComboBox>(this, pnlTop, "cboTransactionType", 136, 8, 180, 24);
  cboTransactionType->SetStyle(csDropDownList);
  // The list order must match TInvTranType, because the chosen index is cast to that type and
  // type_ is cast back to an index.
  for (const char* type : {"Receipt", "Issue", "Adjust", "Transfer"}) cboTransactionType->Items().Add(type);
  cboTransactionType->SetItemIndex(0);
  cboTransactionType->OnChange = Handler(this, &TfrmInvTran::cboTransactionTypeChange);
  tblWork->FieldByName("PART_NO")->OnChange = [this](TField* Sender) { PartNoChange(Sender); };
}

// Field names and captions are two comma lists paired by position, so an addition must go into
// both at the same place. A transfer gets six pairs, with TO_WH_NO under To Warehouse, and neither
// price nor cost.
void TfrmInvTran::SetupColumns() {
  const bool transfer = type_ == TInvTranType::Transfer;
  std::string fields = "PART_NO, PART_DESC, WH_NO, ";
  std::string captions = "Part No, Description, ";
  captions += transfer ? "From Warehouse, To Warehouse, " : "Warehouse, ";
  if (transfer) fields += "TO_WH_NO, ";
  fields += "ADJ_DATE, QTY_ADJ";
  captions += "Date, Quantity";
  if (type_ == TInvTranType::Receipt || type_ == TInvTranType::Issue) {
    fields += ", UNIT_PRICE";
    captions += ", Unit Price";
  } else if (type_ == TInvTranType::Adjust) {
    fields += ", PART_COST";
    captions += ", Unit Cost";
  }
  grdLines->r_Fields = fields;
  grdLines->r_Displays = captions;
  grdLines->rStretch = true;
  grdLines->rStretchField = "PART_DESC";
}

void TfrmInvTran::cboTransactionTypeChange(TComponent*) {
  const auto wanted = static_cast<TInvTranType>(std::max(0, cboTransactionType->ItemIndex()));
  if (wanted == type_) return;
  // Settles a row still being edited, so that HasLines and SaveLines see it.
  tblWork->CheckBrowseMode();
  if (HasLines()) {
    if (ufConfirm(ufTranslateText("Do you want to save all updates ?"))) {
      const TInventoryResult result = SaveLines();
      if (!result) {
        // The lines stay under their own type.
        cboTransactionType->SetItemIndex(static_cast<int>(type_));
        ShowRefusal(result);
        return;
      }
    }
    upEmptyLines();
  }
  // The new type is set after the save, which still needs the old one, and before the grid is set
  // up for it.
  type_ = wanted;
  upSetupGrid();
  tblWork->Append();
}

void TfrmInvTran::PartNoChange(TField* Sender) {
  // Setting PART_NO below fires this same handler again; the flag stops the recursion.
  if (filling_) return;
  TInvTranLine line;
  line.PartNo = Sender->AsString();
  line.WhNo = tblWork->FieldByName("WH_NO")->AsString();
  if (Trim(line.PartNo).empty()) return;
  const TInventoryResult result = service_.upLineDefaults(type_, line);
  if (!result) {
    ufInform(result.Message);
    return;
  }
  filling_ = true;
  TCTable& work = *tblWork;
  work.FieldByName("PART_NO")->SetAsString(line.PartNo);
  work.FieldByName("PART_DESC")->SetAsString(line.PartDesc);
  work.FieldByName("INVENT_ID")->SetAsString(line.InventId);
  work.FieldByName("ADJ_DATE")->SetAsDateTime(line.AdjDate);
  // A warehouse already typed wins over the default one.
  if (Trim(work.FieldByName("WH_NO")->AsString()).empty()) work.FieldByName("WH_NO")->SetAsString(line.WhNo);
  // A price or cost the service did not supply leaves the field as it is.
  if (line.UnitPrice) work.FieldByName("UNIT_PRICE")->SetAsFloat(*line.UnitPrice);
  if (line.PartCost) work.FieldByName("PART_COST")->SetAsFloat(*line.PartCost);
  filling_ = false;
}

TInventoryResult TfrmInvTran::SaveLines() {
  std::vector<TInvTranLine> lines;
  ForEachLine([&](TCTable& Work, int) {
    TInvTranLine line;
    line.PartNo = Work.FieldByName("PART_NO")->AsString();
    line.PartDesc = Work.FieldByName("PART_DESC")->AsString();
    line.InventId = Work.FieldByName("INVENT_ID")->AsString();
    line.WhNo = Work.FieldByName("WH_NO")->AsString();
    line.ToWhNo = Work.FieldByName("TO_WH_NO")->AsString();
    line.AdjDate = Work.FieldByName("ADJ_DATE")->IsNull() ? 0 : Work.FieldByName("ADJ_DATE")->AsDateTime();
    line.QtyAdj = OptionalNumber("QTY_ADJ");
    line.UnitPrice = OptionalNumber("UNIT_PRICE");
    line.PartCost = OptionalNumber("PART_COST");
    lines.push_back(line);
  });
  // Counts the lines that are not blank for SavedMessage; blank ones still go to Save. With 5 rows
  // of which 2 are blank, the message says 3.
  savedLines_ = static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                               [](const TInvTranLine& Line) { return !ufInvTranLineBlank(Line); }));
  return service_.Save(type_, lines);
}

std::string TfrmInvTran::SavedMessage() const {
  return ufTranslateText("Inventory transactions saved:") + " " + std::to_string(savedLines_);
}

}  // namespace norvik
