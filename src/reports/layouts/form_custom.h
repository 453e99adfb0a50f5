#pragma once

// TfrmFormCustom ("Customize Form"): the modal editor of the stored layouts
// of the customisable document forms. The user picks one of the kind's
// layouts, edits the header and footer heights in inches and, in the grid,
// whether each field prints and its row, column and width; previews or
// test-prints the form with the edited layout; writes the form's design as
// its layout (Default); keeps (OK) or throws away (Cancel) the changes.
//
// The edits stay in the editor until they are saved; a save writes them all
// in one transaction, so a failure writes nothing and leaves them pending,
// and two workstations saving the same layout never mix their rows.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "reporting/forms/layout_store.h"

namespace norvik {

class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TLayoutRowsGrid;
class TStringGrid;

class TfrmFormCustom : public TForm {
 public:
  explicit TfrmFormCustom(TComponent* AOwner);
  ~TfrmFormCustom() override;

  // Keeps the kind ("IV", "PQ", "PO", "SO", "VO"), captions the editor,
  // fills the form-name combo from the kind's list, loads its first layout
  // and shows the editor modally.
  void upSetFormKind(const std::string& Kind);

  TComboBox* cboFormName = nullptr;
  TEdit* edtHeader = nullptr;
  TEdit* edtFooter = nullptr;
  TStringGrid* grdLayout = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TButton* btnDefault = nullptr;
  TButton* btnPreview = nullptr;
  TButton* btnTestPrint = nullptr;

  void cboFormNameChange(TComponent* Sender);
  void edtHeaderExit(TComponent* Sender);
  void edtFooterExit(TComponent* Sender);
  void btnOKClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnDefaultClick(TComponent* Sender);
  void btnPreviewClick(TComponent* Sender);
  void btnTestPrintClick(TComponent* Sender);

  // What saves and Default pass to the layout store (tests make a write
  // fail part-way with it).
  TLayoutSaveOptions SaveOptions;

  // The layout form name being edited and the rows as edited (not yet saved).
  const std::string& FormName() const;
  double HeaderHeight() const { return header_; }
  double FooterHeight() const { return footer_; }

 private:
  void upLoad(const std::string& FormName);
  void upSaveLayout();
  void upPrintForm(bool Preview);
  std::vector<std::string> KindList(const char* Prefix) const;

  std::string kind_;
  std::unique_ptr<TLayoutRowsGrid> layout_;  // the rows as edited, listed in grdLayout
  double header_ = 0;
  double footer_ = 0;
};

// Registers the editor behind the company setup's "Customize..." buttons.
void upRegisterFormCustomHook();

}  // namespace norvik
