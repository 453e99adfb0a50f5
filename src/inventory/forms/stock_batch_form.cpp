/*
 * Runs a batch entry form over a private work table that lives as long as the form. The
 * constructor builds the table, grid and buttons, and showing the form sets up the columns. The
 * buttons add, delete or drop rows, or call the derived form's SaveLines, whose result decides
 * whether the grid is emptied or the cursor goes to the refused line. Closing frees the form, and
 * its destructor deletes the work table. Helpers shared with other inventory forms supply the
 * environment and fit the window.
 */
#include "inventory/forms/stock_batch_form.h"

#include <QMdiArea>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "shell/data_module.h"
#include "shell/main_window.h"

namespace norvik {

namespace {
constexpr int kButtonPanelWidth = 110;
}  // namespace

// The main form is looked up at each audit call, not when the environment is built. If it is not a
// TfrmMain, the audit row is silently skipped.
TInventoryEnv ufInventoryFormEnv() {
  TInventoryEnv env;
  env.Translate = [](const std::string& Text) { return ufTranslateText(Text); };
  env.Audit = [](const std::string& Form, const std::string& Type, const std::string& Table, const std::string& Id,
                 const std::string& DocNo, const std::string& Note) {
    if (auto* main = dynamic_cast<TfrmMain*>(Application->MainForm())) {
      main->DataModule().LogAuditEntry(Form, Type, Table, Id, DocNo, Note);
    }
  };
  return env;
}

TfrmStockBatch::TfrmStockBatch(TComponent* AOwner, const std::string& Name, const std::string& Caption,
                               int HelpContext, const std::vector<TWorkField>& Fields)
    : TForm(AOwner, fsMDIChild) {
  SetName(Name);
  SetCaption(Caption);
  SetHelpContext(HelpContext);
  SetClientWidth(780);
  SetClientHeight(420);

  // The private work table the grid edits; nothing reaches the company
  // tables before Save.
  workName_ = ufGetTempTableName();
  tblWork = new TCTable(this);
  tblWork->SetName("tblWork");
  tblWork->SetDatabaseName(kIdDatabaseName);
  tblWork->SetTableName(workName_);
  // The auto-increment key keeps rows in the order they were entered, which ForEachLine and
  // ShowRefusal both rely on.
  tblWork->FieldDefs().Add("IND", ftAutoInc);
  for (const auto& [name, type, size] : Fields) tblWork->FieldDefs().Add(name, type, size);
  tblWork->IndexDefs().Add("PrimaryIndex", "IND", {ixPrimary, ixUnique});
  tblWork->CreateTable();
  tblWork->Open();
  srcWork = new TDataSource(this);
  srcWork->SetName("srcWork");
  srcWork->SetDataSet(tblWork);

  pnlTop = MakeControl<TPanel>(this, this, "pnlTop", 0, 0, 780, 44);
  pnlTop->SetAlign(alTop);
  pnlTop->SetCaption("");
  pnlRight = MakeControl<TPanel>(this, this, "pnlRight", 670, 44, kButtonPanelWidth, 376);
  pnlRight->SetAlign(alRight);
  pnlRight->SetCaption("");
  grdLines = MakeDBControl<TDBGridCell>(this, this, "grdLines", 0, 44, 670, 376, srcWork);
  grdLines->SetAlign(alClient);
  grdLines->rUseColumns = false;
  grdLines->SetrUseModifiedGrids(true);
  grdLines->SetrUseExtendLines(true);
  grdLines->SetrAllowInsert(true);
  grdLines->rAutoNextColumn = false;
  grdLines->SetFixedColor(clTeal);
  grdLines->rColorHeaderFont = clWhite;

  // Each call places one button and moves down 36 pixels, so the tops run 8, 44, 80 and on to 188
  // for Close.
  int top = 8;
  auto button = [&](TButton*& Button, const char* ButtonName, const char* Text,
                    void (TfrmStockBatch::*Click)(TComponent*)) {
    Button = MakeControl<TButton>(this, pnlRight, ButtonName, 10, top, 90, 28, Handler(this, Click));
    Button->SetCaption(Text);
    top += 36;
  };
  button(btnNew, "btnNew", "&New", &TfrmStockBatch::btnNewClick);
  button(btnSave, "btnSave", "&Save", &TfrmStockBatch::btnSaveClick);
  button(btnCancel, "btnCancel", "&Cancel", &TfrmStockBatch::btnCancelClick);
  button(btnDelete, "btnDelete", "&Delete", &TfrmStockBatch::btnDeleteClick);
  button(btnHelp, "btnHelp", "&Help", &TfrmStockBatch::btnHelpClick);
  button(btnClose, "btnClose", "C&lose", &TfrmStockBatch::btnCloseClick);

  // The columns wait for OnShow because SetupColumns is pure virtual here and the derived part
  // does not exist yet during this constructor.
  OnShow = Handler(this, &TfrmStockBatch::FormShow);
  OnClose = Handler(this, &TfrmStockBatch::FormClose);
}

TfrmStockBatch::~TfrmStockBatch() {
  try {
    // The grid is detached first, then the table is closed, so that nothing holds it when it is
    // deleted.
    srcWork->SetDataSet(nullptr);
    if (tblWork->Active()) tblWork->Close();
    tblWork->DeleteTable();
  } catch (...) {
    // The work table goes with the temp folder at the latest.
  }
}

void upFitToWorkArea(TForm& Form) {
  if (auto* main = dynamic_cast<TfrmMain*>(Application->MainForm())) {
    if (main->MDIArea() != nullptr && Form.FormStyle() == fsMDIChild) {
      const QSize area = main->MDIArea()->size();
      // Very small sizes are ignored, as when the area has not been laid out; the form then keeps
      // its own bounds.
      if (area.width() > 200 && area.height() > 200) Form.SetBounds(0, 0, area.width() - 4, area.height() - 4);
    }
  }
}

void upInventoryChildClose(TForm& Form, TCloseAction& Action) {
  if (auto* main = dynamic_cast<TfrmMain*>(Application->MainForm())) main->upChildFormClose(Form.Name());
  // caFree destroys the form after closing, which is also what gets the work table deleted.
  Action = caFree;
}

void TfrmStockBatch::FormShow(TComponent*) {
  upFitToWorkArea(*this);
  upSetupGrid();
}

void TfrmStockBatch::upSetupGrid() {
  grdLines->SetrSetupGrid(false);
  SetupColumns();
  grdLines->upSetupGrid();
}

int TfrmStockBatch::LineCount() {
  tblWork->CheckBrowseMode();
  return tblWork->RecordCount();
}

// Unlike LineCount this posts nothing, so it can be asked in the middle of an edit; a new line not
// yet posted counts as a line.
bool TfrmStockBatch::HasLines() {
  return tblWork->State() == dsInsert || tblWork->State() == dsEdit || tblWork->RecordCount() > 0;
}

void TfrmStockBatch::upEmptyLines() {
  // An open edit is cancelled first so that moving to the first row does not post it.
  if (tblWork->State() == dsInsert || tblWork->State() == dsEdit) tblWork->Cancel();
  // Row by row: the fields (and the handlers on them) stay as they are.
  tblWork->First();
  while (!tblWork->IsEmpty()) tblWork->Delete();
}

// The open line is settled first so that it is read too. Index counts from 0 by position, not by
// IND, so deleted rows leave no gaps in it.
void TfrmStockBatch::ForEachLine(const std::function<void(TCTable& Work, int Index)>& Read) {
  tblWork->CheckBrowseMode();
  int index = 0;
  for (tblWork->First(); !tblWork->Eof(); tblWork->Next()) Read(*tblWork, index++);
}

// Keeps an empty field apart from a typed 0, which AsFloat alone would not.
TOptionalNumber TfrmStockBatch::OptionalNumber(const char* Field) {
  TField* field = tblWork->FieldByName(Field);
  if (field->IsNull()) return std::nullopt;
  return field->AsFloat();
}

void TfrmStockBatch::ShowRefusal(const TInventoryResult& Result) {
  // Row is the index ForEachLine gave: 2 goes to the first row, moves two on and lands on the
  // third line. A negative row means no particular line, and the cursor stays.
  if (Result.Row >= 0) {
    tblWork->First();
    tblWork->MoveBy(Result.Row);
  }
  // A field name that is not in the work table leaves the selected column alone.
  if (TField* field = tblWork->FindField(Result.Field)) grdLines->SetSelectedField(field);
  ufInform(Result.Message);
  if (grdLines->CanFocus()) grdLines->SetFocus();
}

void TfrmStockBatch::btnNewClick(TComponent*) {
  tblWork->CheckBrowseMode();
  tblWork->Append();
  grdLines->SetSelectedIndex(0);
  if (grdLines->CanFocus()) grdLines->SetFocus();
}

void TfrmStockBatch::btnSaveClick(TComponent*) {
  const TInventoryResult result = SaveLines();
  if (!result) {
    // Every line stays for another try.
    ShowRefusal(result);
    return;
  }
  // Emptied only after a successful save, so a refused batch can be corrected and saved again.
  upEmptyLines();
  if (const std::string done = SavedMessage(); !done.empty()) ufInform(done);
}

void TfrmStockBatch::btnCancelClick(TComponent*) {
  tblWork->CheckBrowseMode();
  if (!HasLines()) return;
  if (ufConfirm(ufTranslateText("Are you sure to cancel all updates ?"))) upEmptyLines();
}

void TfrmStockBatch::btnDeleteClick(TComponent*) {
  if (tblWork->IsEmpty() && tblWork->State() != dsInsert) return;
  if (!ufConfirm(ufTranslateText("Are you sure you want to Delete this Record ?"))) return;
  // A line still being inserted is not in the table yet, so it is cancelled; a posted one is
  // deleted.
  if (tblWork->State() == dsInsert) {
    tblWork->Cancel();
  } else {
    tblWork->Delete();
  }
}

void TfrmStockBatch::btnHelpClick(TComponent*) { Application->HelpContext(HelpContext()); }

void TfrmStockBatch::btnCloseClick(TComponent*) {
  if ((tblWork->State() == dsEdit || tblWork->State() == dsInsert) && tblWork->Modified()) {
    if (ufConfirm(ufTranslateText("Do you want to save this record?"))) {
      const TInventoryResult result = SaveLines();
      if (!result) {
        ShowRefusal(result);
        // A refused save keeps the form open with the cursor on the line at fault.
        return;
      }
      upEmptyLines();
    }
  }
  Close();
}

void TfrmStockBatch::FormClose(TComponent*, TCloseAction& Action) { upInventoryChildClose(*this, Action); }

}  // namespace norvik
