#pragma once

// TfrmCurrency: the currency table in one grid, shown modally; OK saves
// every change, Cancel drops them after a question.

#include <memory>

#include "masters/currency_service.h"
#include "platform/data/data_link.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TfrmCurrency : public TForm {
  Q_OBJECT
 public:
  explicit TfrmCurrency(TComponent* AOwner);
  ~TfrmCurrency() override;

  TCurrencyService& Currencies() { return *service_; }

  void FormCreate(TComponent* Sender);
  void btnOKClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnNewClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);

  TLabel* lblHome;
  TLabel* lblHomeName;
  TDataSource* srcCur;
  TDBGrid* grdCur;
  TButton* btnNew;
  TButton* btnDelete;
  TButton* btnOK;
  TButton* btnCancel;
  TButton* btnHelp;

 private:
  std::unique_ptr<TCurrencyService> service_;
};

}  // namespace norvik
