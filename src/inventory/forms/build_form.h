#pragma once

// TfrmBuild: builds an assembly from its components or takes it apart in
// one warehouse. The components with their on-hand and required quantities
// show in the grid; the build itself is checked and recorded by the rules,
// then the pick list (build, print code "2") or bin ticket (unbuild, "1")
// may be printed.

#include <vector>

#include "inventory/assembly_build.h"
#include "inventory/forms/physical_count_form.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

class TfrmBuild : public TForm {
  Q_OBJECT
 public:
  explicit TfrmBuild(TComponent* AOwner);

  TLabel* lblPartNo;
  TComboBox* dblkpcboPlusPartNo;
  TMemo* mmoPartDesc;
  TLabel* lblBuildDate;
  TEdit* edtBuildDate;
  TLabel* lblRefNo;
  TEdit* uedtRefNo;
  TLabel* lblWarehouseNo;
  TComboBox* dblkpcboPlusWarehouseNo;
  TLabel* lblQtyOnHand;
  TLabel* lblQtyOnHandDisplay;
  TLabel* lblQtyToBuild;
  TEdit* uedtQtyToBuild;
  TRadioGroup* rgpBuildUnbuild;
  TStringGrid* grdBuildTemp;
  TButton* btnBuildUnbuild;
  TButton* btnCancel;
  TButton* btnClose;
  TButton* btnHelp;

  TPrintDocumentEvent PrintDocument = upInventoryPrintDocument;
  const std::vector<TBuildComponent>& Components() const { return components_; }

  void dblkpcboPlusPartNoExit(TComponent* Sender);
  void dblkpcboPlusWarehouseNoChange(TComponent* Sender);
  void uedtQtyToBuildExit(TComponent* Sender);
  void rgpBuildUnbuildClick(TComponent* Sender);
  void btnBuildUnbuildClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);

 private:
  TBuildType Type() const;
  void upShowComponents();
  void upReset();
  bool Record(bool FromClose);
  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  TAssemblyBuild service_;
  std::vector<TBuildComponent> components_;
};

}  // namespace norvik
