#pragma once

// A small customer form over the in-memory test dataset, built as the
// program's forms are: components are members with their names, handlers are
// member functions. The tests drive it offscreen.

#include "platform/data/data_link.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "support/memory_dataset.h"

namespace norvik {

class TfrmSample : public TForm {
 public:
  explicit TfrmSample(TComponent* AOwner);

  test::TMemoryDataSet* tblCustomer;
  TDataSource* srcCustomer;
  TPanel* pnlTop;
  TLabel* lblCustNo;
  TDBEdit* dbedtCustNo;
  TLabel* lblName;
  TDBEdit* dbedtName;
  TDBCheckBox* dbchkActive;
  TDBComboBox* dbcboArea;
  TDBText* dbtxtName;
  TDBGrid* grdCustomer;
  TPanel* pnlButtons;
  TButton* btnPrior;
  TButton* btnNext;
  TButton* btnSave;
  TButton* btnClose;

  void FormCreate(TComponent* Sender);
  void FormDestroy(TComponent* Sender);
  void btnPriorClick(TComponent* Sender);
  void btnNextClick(TComponent* Sender);
  void btnSaveClick(TComponent* Sender);
  // Names must not be empty.
  void tblCustomerNAMEValidate(TField* Sender);
};

}  // namespace norvik
