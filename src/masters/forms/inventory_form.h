#pragma once

// TfrmInventory: the item card over the item service: the General page
// (number, type, description, prices, costs, quantities, assembly), the
// price levels, the bill of material of an assembly and the picture.

#include <functional>
#include <string>

#include "masters/forms/master_file_form.h"
#include "masters/item_service.h"

namespace norvik {

class TfrmInventory : public TfrmMasterFile {
  Q_OBJECT
 public:
  explicit TfrmInventory(TComponent* AOwner);
  ~TfrmInventory() override;

  TItemService& Items() { return *items_; }

  void dbedtIDChange() override;
  void cboPartTypeChange(TComponent* Sender);
  void dbchkAssemblyClick(TComponent* Sender);
  void btnImageLoadClick(TComponent* Sender);
  void btnImageDeleteClick(TComponent* Sender);
  void ckbStretchClick(TComponent* Sender);
  void btnAddComponentClick(TComponent* Sender);
  void pctCustChange(TComponent* Sender);
  // The unit and category lists: reloaded from their settings rows on
  // drop-down, typed text completed from the list, a new text offered for
  // the list on exit.
  void cboUnit_MeasDropDown(TComponent* Sender);
  void cboUnit_MeasChange(TComponent* Sender);
  void cboUnit_MeasExit(TComponent* Sender);
  void cboCategoryDropDown(TComponent* Sender);
  void cboCategoryChange(TComponent* Sender);
  void cboCategoryExit(TComponent* Sender);

  // Asks for a picture file; a file dialog unless a test sets it.
  std::function<std::string()> OnPickPicture;

  TDBEdit* dbedtPART_NO;
  TComboBox* cboPartType;
  TDBMemo* dbmmoPART_DESC;
  TDBEdit* dbedtPART_SPEC;
  TDBComboBox* cboCategory;
  TDBComboBox* cboUnit_Meas;
  TDBComboBox* cboGLCat;
  TDBEdit* dbedtUNIT_PRICE;
  TDBEdit* dbedtPURC_COST;
  TDBEdit* dbedtSTANDARD_COST;
  TDBEdit* dbedtUNIT_COST;
  TDBEdit* dbedtVEND_PART;
  TDBEdit* dbedtTAX_CODE;
  TDBEdit* dbedtQTY_MIN;
  TDBEdit* dbedtQTY_MAX;
  TDBEdit* dbedtQTY_REORD;
  TEdit* edtQtyOnHand;
  TDBCheckBox* dbchkAssembly;
  TTabSheet* tshPricing;
  TDBEdit* dbedtUNIT_PRICE_A;
  TDBEdit* dbedtUNIT_PRICE_B;
  TDBEdit* dbedtUNIT_PRICE_C;
  TDBEdit* dbedtUNIT_PRICE_D;
  TDBEdit* dbedtUNIT_PRICE_E;
  TTabSheet* tshBillOfMaterial;
  TDataSource* srcAsmdt;
  TDBGrid* grdBillOfMaterial;
  TEdit* edtComponent;
  TEdit* edtComponentQty;
  TButton* btnAddComponent;
  TTabSheet* tshImage;
  TImage* imgItem;
  TButton* btnImageLoad;
  TButton* btnImageDelete;
  TCheckBox* ckbStretch;

 protected:
  int PageHelpContext() const override;

 private:
  void FormCreateItems(TComponent* Sender);
  void upShowImage();
  TItemService* items_;
  bool loadingType_ = false;
};

}  // namespace norvik
