/*
 * Builds the warehouse card's General page and settles its country-dependent parts when the form
 * is created. The constructor attaches the warehouse service, adds the edits bound to the WH_
 * fields and puts a name composer by the contact and an address composer by the first address
 * line. FormCreateWarehouse, hooked up through OnCreate, then decides which composers show, hands
 * them the main window's address table and passes control to the base class.
 */
#include "masters/forms/warehouse_form.h"

#include "common/program_settings.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "shell/data_module.h"
#include "shell/main_window.h"

namespace norvik {

namespace {
constexpr TCountry kWarehouseCountryChina = 0;
}  // namespace

TfrmWarehouse::TfrmWarehouse(TComponent* AOwner) : TfrmMasterFile(AOwner, "frmWarehouse", "Warehouse") {
  SetHelpContext(2801);
  AttachService(std::make_unique<TWarehouseService>(FormEnv()));
  SetMemoField({});
  AskBeforeCancel = true;
  TTabSheet* gen = tshCustGen;
  uebedtNo = AddField<TDBEdit>(gen, "uebedtNo", "Warehouse No", 0, 0, "WH_NO", 120);
  uebedtNo->SetMaxLength(10);
  NumberControl = uebedtNo;
  dbedtWH_DESC = AddField<TDBEdit>(gen, "dbedtWH_DESC", "Warehouse Description", 1, 0, "WH_DESC",
                                   kColumnWidth + kControlWidth);
  const char* lines[] = {"WH_ADD1", "WH_ADD2", "WH_ADD3", "WH_ADD4"};
  // Pointers to the members, so that the loop can store each new edit in its own field; both
  // arrays must keep the same order.
  TDBEdit** edits[] = {&dbedtWH_ADD1, &dbedtWH_ADD2, &dbedtWH_ADD3, &dbedtWH_ADD4};
  // The four lines fill rows 2 to 5, which is why the contact starts at row 6.
  for (int i = 0; i < 4; ++i) {
    *edits[i] = AddField<TDBEdit>(gen, std::string("dbedt") + lines[i], i == 0 ? "Address" : "", 2 + i, 0, lines[i],
                                  kColumnWidth + kControlWidth);
  }
  // The contact leaves room for its composer button before the phone's caption.
  dbedtWH_CONT = AddField<TDBEdit>(gen, "dbedtWH_CONT", "Contact", 6, 0, "WH_CONT", kControlWidth - 30);
  dbedtWH_PHONE = AddField<TDBEdit>(gen, "dbedtWH_PHONE", "Phone", 6, 1, "WH_PHONE");

  nbtnWH_CONT = PersonNameButton("nbtnWH_CONT", dbedtWH_CONT);
  nbtnWH_CONT->rHelpIndex = 1614;
  abtnWH_ADD1 = BesideComposer<TAddressButton>("abtnWH_ADD1", dbedtWH_ADD1);
  OnCreate = Handler(this, &TfrmWarehouse::FormCreateWarehouse);
}

void TfrmWarehouse::FormCreateWarehouse(TComponent* Sender) {
  // China composes names only; Japan and Taiwan names and addresses, each
  // with its own number of button rows; other countries neither.
  const TCountry country = ProgramSettings().gCountry;
  const bool japan = country == kCountryJapan;
  const bool taiwan = country == kCountryTaiwan;
  nbtnWH_CONT->SetVisible(country == kWarehouseCountryChina || japan || taiwan);
  abtnWH_ADD1->SetVisible(japan || taiwan);
  // Countries other than Japan and Taiwan also get 8, without effect on the screen, as their
  // address button is hidden.
  const int rows = japan ? 6 : 8;
  abtnWH_ADD1->rButtonsTop = rows;
  abtnWH_ADD1->rButtonsBottom = rows;
  if (auto* main = dynamic_cast<TfrmMain*>(Application->MainForm())) {
    nbtnWH_CONT->rDataSet = main->DataModule().tblAddress;
    abtnWH_ADD1->rDataSet = main->DataModule().tblAddress;
  }
  TfrmMasterFile::FormCreate(Sender);
}

}  // namespace norvik
