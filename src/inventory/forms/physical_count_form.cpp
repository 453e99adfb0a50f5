/*
 * Lets the user key in counted quantities on a grid and passes them to the count service. Typing a
 * part number or warehouse fires a change handler, which asks the service for defaults and writes
 * them into the same work row. Saving posts the open line, offers the reconciliation sheet, copies
 * the rows into count lines and returns the service's result to the base form. Both handlers share
 * the filling_ flag, which keeps their own writes from firing them again.
 */
#include "inventory/forms/physical_count_form.h"

#include "common/forms/dictionary.h"
#include "platform/core/conversions.h"
#include "common/forms/message_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "reporting/forms/print_launcher.h"

namespace norvik {

void upInventoryPrintDocument(char Code, const std::string& Key) { upPrintDocument(Code, Key); }

TfrmPhyCont::TfrmPhyCont(TComponent* AOwner)
    : TfrmStockBatch(AOwner, "frmPhyCont", "Physical Count", 1310,
                     {{"INVENT_ID", ftString, 6},
                      {"PART_NO", ftString, 16},
                      {"PART_SPEC", ftString, 40},
                      {"WH_NO", ftString, 10},
                      {"QTY", ftFloat, 0},
                      {"COUNT_DATE", ftDate, 0},
                      {"COST", ftFloat, 0}}),
      service_(ufInventoryFormEnv()) {
  pnlTop->SetHeight(8);
  tblWork->FieldByName("PART_NO")->OnChange = [this](TField* Sender) { PartNoChange(Sender); };
  tblWork->FieldByName("WH_NO")->OnChange = [this](TField* Sender) { WhNoChange(Sender); };
}

std::string TfrmPhyCont::CountTableName() const { return tblWork->TableName(); }

// The three lists are matched by position: the third entries make WH_NO a "Warehouse" column with
// default behaviour. INVENT_ID is left out because PartNoChange fills it.
void TfrmPhyCont::SetupColumns() {
  grdLines->r_Fields = "PART_NO,PART_SPEC,WH_NO,QTY,COUNT_DATE,COST";
  grdLines->r_Displays = "Part No,Short Description,Warehouse,Quantity,Count Date,Unit Cost";
  grdLines->r_Attrs = "Default,ReadOnly,Default,Default,Default,Default";
  grdLines->rStretch = true;
  grdLines->rStretchField = "PART_SPEC";
}

void TfrmPhyCont::PartNoChange(TField* Sender) {
  if (filling_) return;
  TCountLine line;
  line.PartNo = Sender->AsString();
  if (Trim(line.PartNo).empty()) return;
  const TInventoryResult result = service_.upPartDefaults(line);
  if (!result) {
    ufInform(result.Message);
    return;
  }
  // PART_NO is rewritten below with the service's spelling, which would call this handler again
  // without the flag.
  filling_ = true;
  TCTable& work = *tblWork;
  work.FieldByName("PART_NO")->SetAsString(line.PartNo);
  work.FieldByName("INVENT_ID")->SetAsString(line.InventId);
  work.FieldByName("PART_SPEC")->SetAsString(line.PartSpec);
  work.FieldByName("COUNT_DATE")->SetAsDateTime(line.CountDate);
  work.FieldByName("COST")->SetAsFloat(line.Cost.value_or(0));
  // The warehouse and quantity belonged to the part entered before, so they are blanked and must
  // be entered again.
  work.FieldByName("WH_NO")->Clear();
  work.FieldByName("QTY")->Clear();
  filling_ = false;
}

void TfrmPhyCont::WhNoChange(TField* Sender) {
  if (filling_) return;
  TCountLine line;
  line.PartNo = tblWork->FieldByName("PART_NO")->AsString();
  line.WhNo = Sender->AsString();
  if (Trim(line.PartNo).empty() || Trim(line.WhNo).empty()) return;
  service_.upWarehouseDefaults(line);
  filling_ = true;
  tblWork->FieldByName("QTY")->SetAsFloat(line.Qty.value_or(0));
  filling_ = false;
}

TInventoryResult TfrmPhyCont::SaveLines() {
  // Posts the line still being typed, since the sheet reads the table by name.
  tblWork->CheckBrowseMode();
  // The sheet shows the books before the count is applied.
  if (HasLines() && ufConfirm(ufTranslateText("Do you want to print Reconciliation report?")) && PrintDocument) {
    PrintDocument('Z', CountTableName());
  }
  std::vector<TCountLine> lines;
  ForEachLine([&](TCTable& Work, int) {
    TCountLine line;
    line.PartNo = Work.FieldByName("PART_NO")->AsString();
    line.InventId = Work.FieldByName("INVENT_ID")->AsString();
    line.PartSpec = Work.FieldByName("PART_SPEC")->AsString();
    line.WhNo = Work.FieldByName("WH_NO")->AsString();
    // A blank quantity stays distinct from a counted zero.
    line.Qty = OptionalNumber("QTY");
    line.CountDate = Work.FieldByName("COUNT_DATE")->IsNull() ? 0 : Work.FieldByName("COUNT_DATE")->AsDateTime();
    line.Cost = OptionalNumber("COST");
    lines.push_back(line);
  });
  return service_.Save(lines);
}

}  // namespace norvik
