/*
 * Builds the sales rep card on top of the master form: the constructor hands the rep service to
 * the base, then lays out the bound fields and the History boxes. What depends on the country, the
 * main window or the settings waits for the create handler, which ends in the base's own
 * FormCreate. The base keeps ownership of the service; the form holds a plain pointer for the
 * rep-only calls.
 */
#include "masters/forms/salesrep_form.h"

#include "common/program_settings.h"
#include "platform/core/date_time.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "shell/data_module.h"
#include "shell/main_window.h"

namespace norvik {

TfrmSalesMan::TfrmSalesMan(TComponent* AOwner) : TfrmMasterFile(AOwner, "frmSalesMan", "Sales Rep") {
  SetHelpContext(1401);
  MemoHelpContext = 1402;
  HistoryHelpContext = 1403;
  auto service = std::make_unique<TSalesRepService>(FormEnv());
  // Taken before the move, which leaves the local pointer empty. The service object itself stays
  // where it is, so reps_ is valid as long as the base keeps it.
  reps_ = service.get();
  AttachService(std::move(service));
  SetMemoField("NOTE");
  SetMemoContactFields("SALE_NAME", "SALE_NO", "SALE_PHON", "SALE_PAGER");
  // The rep's own fields above the memo: name and number, phone and pager.
  if (auto* label = dynamic_cast<TLabel*>(FindComponent("lblCustVendorMemoContact1"))) label->SetCaption("Name / ID");
  if (auto* label = dynamic_cast<TLabel*>(FindComponent("lblCustVendorMemoPhone1"))) label->SetCaption("Phone / Pager");
  AskBeforeCancel = true;
  CheckNumberOnExit = true;

  TTabSheet* gen = tshCustGen;
  dbedtSALE_NO = AddField<TDBEdit>(gen, "dbedtSALE_NO", "ID", 0, 0, "SALE_NO", 120);
  dbedtSALE_NO->SetMaxLength(6);
  NumberControl = dbedtSALE_NO;
  cboREGION = AddField<TDBComboBox>(gen, "cboREGION", "Region", 0, 1, "REGION", 120);
  // The name boxes leave room for their composer buttons.
  dbedtSALE_NAME = AddField<TDBEdit>(gen, "dbedtSALE_NAME", " Name", 1, 0, "SALE_NAME",
                                     kColumnWidth + kControlWidth - 30);
  dbedtSALE_PHON = AddField<TDBEdit>(gen, "dbedtSALE_PHON", "Home Phone", 2, 0, "SALE_PHON");
  dbedtSALE_PAGER = AddField<TDBEdit>(gen, "dbedtSALE_PAGER", "Pager", 2, 1, "SALE_PAGER");
  // 380 + 200 - 30 = 550 wide, like the name box: at the designed widths it runs from 164 to 714,
  // and the second column's controls end at 744, which leaves 30 for the button.
  dbedtSUPERVISOR = AddField<TDBEdit>(gen, "dbedtSUPERVISOR", "Supervisor", 3, 0, "SUPERVISOR",
                                      kColumnWidth + kControlWidth - 30);
  dbedtCOMM_RATE = AddField<TDBEdit>(gen, "dbedtCOMM_RATE", "Comm Rate", 4, 0, "COMM_RATE", 120);
  nbtnSALE_NAME = PersonNameButton("nbtnSALE_NAME", dbedtSALE_NAME);
  nbtnSUPERVISOR = PersonNameButton("nbtnSUPERVISOR", dbedtSUPERVISOR);
  BindRscList(cboREGION, "SalesManRegion", 6);

  UseHistoryPage();
  // With an empty caption AddField makes no caption label, so this label itself takes the
  // control's place: 8 + 156 = 164 for MTD, 164 + 380 = 544 for YTD.
  auto* mtd = AddField<TLabel>(tshCustHist, "lblMTD", "", 0, 0);
  mtd->SetCaption("MTD");
  auto* ytd = AddField<TLabel>(tshCustHist, "lblYTD", "", 0, 1);
  ytd->SetCaption("YTD");
  edtMtdSales = AddHistoryField("edtMtdSales", " Sales", 1, 0);
  edtYtdSales = AddHistoryField("edtYtdSales", " Sales", 1, 1);
  edtMtdSalesReturn = AddHistoryField("edtMtdSalesReturn", "Sales Return", 2, 0);
  edtYtdSalesReturn = AddHistoryField("edtYtdSalesReturn", "Sales Return", 2, 1);
  edtMtdPurchase = AddHistoryField("edtMtdPurchase", "Purchase", 3, 0);
  edtYtdPurchase = AddHistoryField("edtYtdPurchase", "Purchase", 3, 1);
  edtMtdPurchaseReturn = AddHistoryField("edtMtdPurchaseReturn", "Purchase Return", 4, 0);
  edtYtdPurchaseReturn = AddHistoryField("edtYtdPurchaseReturn", "Purchase Return", 4, 1);

  OnCreate = Handler(this, &TfrmSalesMan::FormCreateReps);
}

TfrmSalesMan::~TfrmSalesMan() {
  // The service belongs to the base and outlives this body, so its callback is cleared before the
  // rep part of the form is gone.
  Service().OnRecordChanged = nullptr;
}

void TfrmSalesMan::FormCreateReps(TComponent* Sender) {
  // Names are composed in the countries whose names have parts to choose.
  const TCountry country = ProgramSettings().gCountry;
  // Country 6 shows both buttons, country 7 hides them; the name boxes stay either way.
  const bool composers = country == 0 || country == 6 || country == 14;
  nbtnSALE_NAME->SetVisible(composers);
  nbtnSUPERVISOR->SetVisible(composers);
  // The cast gives null when there is no main form or it is of another type; the buttons then get
  // no address table here.
  if (auto* main = dynamic_cast<TfrmMain*>(Application->MainForm())) {
    nbtnSALE_NAME->rDataSet = main->DataModule().tblAddress;
    nbtnSUPERVISOR->rDataSet = main->DataModule().tblAddress;
  }
  // Must name the same settings row as BindRscList in the constructor, or the list loaded here
  // would differ from the one reloaded on drop-down.
  upRscListDropDown(cboREGION, "SalesManRegion");
  TfrmMasterFile::FormCreate(Sender);
}

void TfrmSalesMan::btnNewClick(TComponent* Sender) {
  TfrmMasterFile::btnNewClick(Sender);
  // The base may leave without starting a record, so the focus moves only in add mode. A call from
  // code passes nullptr and leaves the focus alone.
  if (Sender != nullptr && Service().AddMode() && dbedtSALE_NAME->CanFocus()) dbedtSALE_NAME->SetFocus();
}

void TfrmSalesMan::upShowHistory() {
  // One call as of today gives both periods, so the two columns come from the same result.
  const TRepFigures figures = reps_->Figures(Date());
  const std::pair<TEdit*, Currency> shown[] = {
      {edtMtdSales, figures.Mtd.Sales},       {edtMtdSalesReturn, figures.Mtd.SalesReturn},
      {edtMtdPurchase, figures.Mtd.Purchase}, {edtMtdPurchaseReturn, figures.Mtd.PurchaseReturn},
      {edtYtdSales, figures.Ytd.Sales},       {edtYtdSalesReturn, figures.Ytd.SalesReturn},
      {edtYtdPurchase, figures.Ytd.Purchase}, {edtYtdPurchaseReturn, figures.Ytd.PurchaseReturn}};
  for (const auto& [edit, value] : shown) edit->SetText(ufHistoryMoneyText(value));
}

}  // namespace norvik
