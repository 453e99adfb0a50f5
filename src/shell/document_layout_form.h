#pragma once

// TfrmLayout: the user's layout of one document form's sections (which
// fields show, their headings and tab order). Edits are kept in the layout
// table's undo log until Save, which also writes the settings rows the
// document forms read; a tab-order change renumbers the section at once and
// can no longer be cancelled.

#include <array>
#include <string>
#include <string_view>

#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/ui/containers.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

// The header colour of a document form's layout: navy for the sales side,
// teal for the purchase side, black for any other name.
TColor ufLayoutHeaderColor(std::string_view FormName);

class TfrmLayout : public TForm {
  Q_OBJECT
 public:
  explicit TfrmLayout(TComponent* AOwner);

  static constexpr int kPages = 5;
  TPageControl* tbsPageControl;
  // "Address", "Terms", "Footer", "Items Details", "History".
  std::array<TTabSheet*, kPages> Pages{};
  std::array<TDBGrid*, kPages> Grids{};
  // The tab-order edits of the pages (dbedtRscOrder1 ..).
  std::array<TDBEdit*, kPages> OrderEdits{};
  std::array<TPanel*, kPages> Headers{};
  TButton* btnNext;
  TButton* btnPrior;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnClose;
  TCTable* tblLayout;
  TCTable* tblRsc;
  TDataSource* srcLayout;

  const std::string& FormName() const { return formName_; }

  void upShowLayout(std::string_view FormName, std::string_view Caption);

  void FormClose(TComponent* Sender, TCloseAction& Action);
  void tbsPageControlChange(TComponent* Sender);
  void btnNextClick(TComponent* Sender);
  void btnPriorClick(TComponent* Sender);
  void btnSaveClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void srcLayoutStateChange(TDataSource* Sender);
  void dbedtRscOrder1Enter(TComponent* Sender);
  void dbedtRscOrder1Exit(TComponent* Sender);

 private:
  void FilterSection(int Page);
  std::string formName_;
  int enteredOrder_ = 0;
};

}  // namespace norvik
