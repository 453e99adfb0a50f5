#pragma once

// TfrmWarehouse: the warehouse card over the warehouse service; the General
// page only.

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
};

}  // namespace norvik
