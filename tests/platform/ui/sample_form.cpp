#include "sample_form.h"

#include "platform/core/conversions.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

template <class T>
T* Make(TComponent* owner, TControl* parent, const char* name, int left, int top, int width,
        int height) {
  auto* control = new T(owner);
  control->SetName(name);
  control->SetBounds(left, top, width, height);
  control->SetParent(parent);
  return control;
}

}  // namespace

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

  pnlTop = Make<TPanel>(this, this, "pnlTop", 0, 0, 480, 112);
  pnlTop->SetAlign(alTop);
  pnlTop->SetBevelOuter(bvNone);
  lblCustNo = Make<TLabel>(this, pnlTop, "lblCustNo", 8, 12, 80, 16);
  lblCustNo->SetCaption("Customer &No");
  dbedtCustNo = Make<TDBEdit>(this, pnlTop, "dbedtCustNo", 96, 8, 96, 22);
  dbedtCustNo->SetDataSource(srcCustomer);
  dbedtCustNo->SetDataField("CUST_NO");
  lblName = Make<TLabel>(this, pnlTop, "lblName", 8, 40, 80, 16);
  lblName->SetCaption("&Name");
  dbedtName = Make<TDBEdit>(this, pnlTop, "dbedtName", 96, 36, 220, 22);
  dbedtName->SetDataSource(srcCustomer);
  dbedtName->SetDataField("NAME");
  dbchkActive = Make<TDBCheckBox>(this, pnlTop, "dbchkActive", 330, 8, 120, 22);
  dbchkActive->SetCaption("Active");
  dbchkActive->SetDataSource(srcCustomer);
  dbchkActive->SetDataField("ACTIVE");
  dbchkActive->SetValueChecked("Y");
  dbchkActive->SetValueUnchecked("N");
  dbcboArea = Make<TDBComboBox>(this, pnlTop, "dbcboArea", 96, 64, 140, 22);
  dbcboArea->Items().Assign({"North", "South", "East", "West"});
  dbcboArea->SetDataSource(srcCustomer);
  dbcboArea->SetDataField("AREA");
  dbtxtName = Make<TDBText>(this, pnlTop, "dbtxtName", 250, 68, 200, 16);
  dbtxtName->SetDataSource(srcCustomer);
  dbtxtName->SetDataField("NAME");

  pnlButtons = Make<TPanel>(this, this, "pnlButtons", 0, 280, 480, 40);
  pnlButtons->SetAlign(alBottom);
  btnPrior = Make<TButton>(this, pnlButtons, "btnPrior", 8, 8, 75, 25);
  btnPrior->SetCaption("&Prior");
  btnNext = Make<TButton>(this, pnlButtons, "btnNext", 88, 8, 75, 25);
  btnNext->SetCaption("&Next");
  btnSave = Make<TButton>(this, pnlButtons, "btnSave", 312, 8, 75, 25);
  btnSave->SetCaption("&Save");
  btnClose = Make<TButton>(this, pnlButtons, "btnClose", 396, 8, 75, 25);
  btnClose->SetCaption("Close");
  btnClose->SetModalResult(mrCancel);

  grdCustomer = Make<TDBGrid>(this, this, "grdCustomer", 0, 112, 480, 168);
  grdCustomer->SetAlign(alClient);
  grdCustomer->SetDataSource(srcCustomer);

  OnCreate = [this](TComponent* s) { FormCreate(s); };
  OnDestroy = [this](TComponent* s) { FormDestroy(s); };
  btnPrior->OnClick = [this](TComponent* s) { btnPriorClick(s); };
  btnNext->OnClick = [this](TComponent* s) { btnNextClick(s); };
  btnSave->OnClick = [this](TComponent* s) { btnSaveClick(s); };
}

void TfrmSample::FormCreate(TComponent*) {
  tblCustomer->Open();
  tblCustomer->FieldByName("NAME")->OnValidate = [this](TField* f) { tblCustomerNAMEValidate(f); };
  const char* rows[][4] = {{"C001", "Acme Trading", "Y", "North"},
                           {"C002", "Birch & Sons", "N", "South"},
                           {"C003", "Cobalt Works", "Y", "East"}};
  for (auto& row : rows) {
    tblCustomer->AppendRecord({Variant(row[0]), Variant(row[1]), Variant(row[2]), Variant(row[3])});
  }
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
  if (tblCustomer->State() == dsEdit || tblCustomer->State() == dsInsert) tblCustomer->Post();
}

void TfrmSample::tblCustomerNAMEValidate(TField* Sender) {
  if (Trim(Sender->AsString()).empty()) throw Exception("Customer name is required");
}

}  // namespace norvik
