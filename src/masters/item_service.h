#pragma once

// The item master's rules: items of INVENTOR.DB (stocked "I", service "S"
// and assemblies), their warehouse rows (WHDT.DB) and bills of material
// (ASMDT.DB), saved with the item in one transaction; part numbers in upper
// case and unique; the delete guards (stock, document lines, open
// adjustments, use as a component) and what goes with an item (its bill of
// material, its warehouse rows, its picture). The internal beginning-balance
// item ("B") is never shown.

#include <string>
#include <utility>
#include <vector>

#include "masters/item_picture.h"
#include "masters/master_service.h"

namespace norvik {

// A part type of the part-type box: its code and description.
struct TPartType {
  std::string Code;
  std::string Description;
};
// The pairs of the settings row "PartType" (code, description, ...); the
// stocked item and the service when the company has no such row.
std::vector<TPartType> ufLoadPartTypes(TTesselTable& SysRsc);

class TItemService : public TMasterService {
 public:
  // PictureFolder: the company folder the picture files live in.
  TItemService(TMasterEnv Env, std::string PictureFolder);

  TCTable& Warehouses() { return *whdt_; }
  TCTable& BillOfMaterial() { return *asmdt_; }
  TItemPicture& Picture() { return picture_; }
  const std::vector<TPartType>& PartTypes() const { return partTypes_; }

  void Open() override;
  void Cancel() override;

  // The computed on-hand quantity of the item shown.
  double QtyOnHand();

  // Sets the part type; while a new item is entered, the tax code follows
  // ("Y" for a stocked item, "N" otherwise).
  void SetPartType(const std::string& Code);

  // Adds a component to the bill of material of the item shown (an
  // assembly); false with a message for an unknown, service or assembly part.
  bool AddComponent(const std::string& PartNo, double Qty);

  // Loads a picture file for the item shown (puts it in edit); false with
  // a message when it is no picture or cannot be copied.
  bool LoadPicture(const std::string& Source);
  void DeletePicture();
  // The file the picture area shows; empty for none.
  std::string PictureFile();

  // The item's delete guard, also for other callers: the message, or empty.
  std::string ufCanDeleteItem(const std::string& InventId);

 protected:
  void InitNewRecord() override;
  bool ufRecordValid() override;
  std::string ufDeleteRefusal() override;
  void upDeleteDependants() override;
  void upAfterDelete() override;
  void upBeforePost() override;
  std::vector<TCTable*> DetailTables() override { return {whdt_, asmdt_}; }
  void upAfterSave() override;
  void upRecordShown() override;

 private:

  TCTable* whdt_;
  TCTable* asmdt_;
  TItemPicture picture_;
  std::vector<TPartType> partTypes_;
  std::string shownId_;
  std::string deletedPicture_;
};

}  // namespace norvik
