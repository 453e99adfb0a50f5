#include "masters/forms/warehouse_form.h"


namespace norvik {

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
  TDBEdit** edits[] = {&dbedtWH_ADD1, &dbedtWH_ADD2, &dbedtWH_ADD3, &dbedtWH_ADD4};
  for (int i = 0; i < 4; ++i) {
    *edits[i] = AddField<TDBEdit>(gen, std::string("dbedt") + lines[i], i == 0 ? "Address" : "", 2 + i, 0, lines[i],
                                  kColumnWidth + kControlWidth);
  }
  dbedtWH_CONT = AddField<TDBEdit>(gen, "dbedtWH_CONT", "Contact", 6, 0, "WH_CONT");
  dbedtWH_PHONE = AddField<TDBEdit>(gen, "dbedtWH_PHONE", "Phone", 6, 1, "WH_PHONE");
}

}  // namespace norvik
