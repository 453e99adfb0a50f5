/*
 * Builds a customer form in code: an in-memory dataset, one data source over it, and edits, a
 * check box, a combo box, a text and a grid that all share this source. The constructor only
 * creates and wires the components; the dataset is opened and filled by the OnCreate handler, so
 * the form has no records until that event runs. The button handlers act on the dataset and leave
 * the controls to follow through the source. Name validation hangs on the field itself, so it
 * applies whichever control supplies the value.
 */
#include "sample_form.h"

#include "platform/core/conversions.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"

namespace norvik {

TfrmSample::TfrmSample(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmSample");
  SetCaption("Customers");
  SetClientWidth(480);
  SetClientHeight(320);

  tblCustomer = new test::TMemoryDataSet(this);
  tblCustomer->SetName("tblCustomer");
  tblCustomer->FieldDefs().Add("CUST_NO", ftString, 8, true);
  tblCustomer->FieldDefs().Add("NAME", ftString, 30);
  tblCustomer->FieldDefs().Add("ACTIVE", ftString, 1);
  tblCustomer->FieldDefs().Add("AREA", ftString, 10);
  srcCustomer = new TDataSource(this);
  srcCustomer->SetName("srcCustomer");
  srcCustomer->SetDataSet(tblCustomer);

  pnlTop = MakeControl<TPanel>(this, this, "pnlTop", 0, 0, 480, 112);
  pnlTop->SetAlign(alTop);
  pnlTop->SetBevelOuter(bvNone);
  lblCustNo = MakeControl<TLabel>(this, pnlTop, "lblCustNo", 8, 12, 80, 16);
  lblCustNo->SetCaption("Customer &No");
  dbedtCustNo =
      MakeDBControl<TDBEdit>(this, pnlTop, "dbedtCustNo", 96, 8, 96, 22, srcCustomer, "CUST_NO");
  lblName = MakeControl<TLabel>(this, pnlTop, "lblName", 8, 40, 80, 16);
  lblName->SetCaption("&Name");
  dbedtName =
      MakeDBControl<TDBEdit>(this, pnlTop, "dbedtName", 96, 36, 220, 22, srcCustomer, "NAME");
  dbchkActive = MakeDBControl<TDBCheckBox>(this, pnlTop, "dbchkActive", 330, 8, 120, 22,
                                           srcCustomer, "ACTIVE");
  dbchkActive->SetCaption("Active");
  // The field holds text, so the check box must know which values stand for its two states. The
  // sample rows use the same Y and N.
  dbchkActive->SetValueChecked("Y");
  dbchkActive->SetValueUnchecked("N");
  dbcboArea =
      MakeDBControl<TDBComboBox>(this, pnlTop, "dbcboArea", 96, 64, 140, 22, srcCustomer, "AREA");
  dbcboArea->Items().Assign({"North", "South", "East", "West"});
  dbtxtName =
      MakeDBControl<TDBText>(this, pnlTop, "dbtxtName", 250, 68, 200, 16, srcCustomer, "NAME");

  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 280, 480, 40);
  pnlButtons->SetAlign(alBottom);
  btnPrior = MakeControl<TButton>(this, pnlButtons, "btnPrior", 8, 8, 75, 25,
                                  Handler(this, &TfrmSample::btnPriorClick));
  btnPrior->SetCaption("&Prior");
  btnNext = MakeControl<TButton>(this, pnlButtons, "btnNext", 88, 8, 75, 25,
                                 Handler(this, &TfrmSample::btnNextClick));
  btnNext->SetCaption("&Next");
  btnSave = MakeControl<TButton>(this, pnlButtons, "btnSave", 312, 8, 75, 25,
                                 Handler(this, &TfrmSample::btnSaveClick));
  btnSave->SetCaption("&Save");
  btnClose = MakeControl<TButton>(this, pnlButtons, "btnClose", 396, 8, 75, 25);
  btnClose->SetCaption("Close");
  btnClose->SetModalResult(mrCancel);

  grdCustomer = MakeDBControl<TDBGrid>(this, this, "grdCustomer", 0, 112, 480, 168, srcCustomer);
  // The grid takes what the two aligned panels leave of the client height: 320 - 112 - 40 = 168,
  // the height passed above.
  grdCustomer->SetAlign(alClient);

  OnCreate = Handler(this, &TfrmSample::FormCreate);
  OnDestroy = Handler(this, &TfrmSample::FormDestroy);
}

void TfrmSample::FormCreate(TComponent*) {
  tblCustomer->Open();
  // The lambda captures this, so the handler is usable only while the form exists.
  tblCustomer->FieldByName("NAME")->OnValidate = [this](TField* f) { tblCustomerNAMEValidate(f); };
  const char* rows[][4] = {{"C001", "Acme Trading", "Y", "North"},
                           {"C002", "Birch & Sons", "N", "South"},
                           {"C003", "Cobalt Works", "Y", "East"}};
  for (auto& row : rows) {
    // The values go in the order of the field definitions: CUST_NO, NAME, ACTIVE, AREA.
    tblCustomer->AppendRecord({Variant(row[0]), Variant(row[1]), Variant(row[2]), Variant(row[3])});
  }
  // Puts the form on C001, wherever the last append left the cursor.
  tblCustomer->First();
}

void TfrmSample::FormDestroy(TComponent*) {
  tblCustomer->Close();
}

void TfrmSample::btnPriorClick(TComponent*) {
  tblCustomer->Prior();
}
void TfrmSample::btnNextClick(TComponent*) {
  tblCustomer->Next();
}

void TfrmSample::btnSaveClick(TComponent*) {
  // Outside the edit and insert states there is nothing to post, so Save on an untouched record
  // does nothing.
  if (tblCustomer->State() == dsEdit || tblCustomer->State() == dsInsert) tblCustomer->Post();
}

void TfrmSample::tblCustomerNAMEValidate(TField* Sender) {
  // Trimming makes a name of blanks count as empty. The exception keeps the value out of the field
  // and supplies the message the user sees.
  if (Trim(Sender->AsString()).empty()) throw Exception("Customer name is required");
}

}  // namespace norvik
