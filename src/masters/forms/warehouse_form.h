#pragma once

// TfrmWarehouse: the warehouse card over the warehouse service; the General
// page only.

#include "common/forms/address_form.h"
#include "common/forms/name_form.h"
#include "masters/forms/master_file_form.h"
#include "masters/warehouse_service.h"

namespace norvik {

class TfrmWarehouse : public TfrmMasterFile {
  Q_OBJECT
 public:
  explicit TfrmWarehouse(TComponent* AOwner);

  TDBEdit* uebedtNo;
  TDBEdit* dbedtWH_DESC;
  TDBEdit* dbedtWH_ADD1;
  TDBEdit* dbedtWH_ADD2;
  TDBEdit* dbedtWH_ADD3;
  TDBEdit* dbedtWH_ADD4;
  TDBEdit* dbedtWH_CONT;
  TDBEdit* dbedtWH_PHONE;
  // The person-name composer of the contact and the address composer of the
  // first address line, shown by the company's country.
  TNameButton* nbtnWH_CONT;
  TAddressButton* abtnWH_ADD1;

 private:
  void FormCreateWarehouse(TComponent* Sender);
};

}  // namespace norvik
