#pragma once

// What the tests of a catalog and the windows it opens (the report catalog
// with its selection forms, the graph catalog with its setup windows) do
// alike: the catalog, shown, made when first used; an entry chosen in its
// category and opened; the open window of a key; closing and freeing.

#include <QPointer>
#include <functional>
#include <string>

#include "platform/core/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "reporting/forms/catalog_form.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

// SlotKey is the window's accessor of its entry key.
template <class TCatalog, class TSlot, const std::string& (TSlot::*SlotKey)() const>
class TCatalogFixture {
 public:
  // The catalog, shown, made when first used.
  TCatalog& Catalog() {
    if (catalog_.isNull()) {
      catalog_ = new TCatalog(Application);
      ShowFormForTest(catalog_);
    }
    return *catalog_;
  }
  // Chooses the entry of the key in the first category that lists it and
  // opens it through Press; the window of the key afterwards (nullptr when
  // none is open).
  TSlot* OpenEntry(const std::string& Key, const std::function<void(TCatalog&)>& Press) {
    TCatalog& catalog = Catalog();
    for (int i = 0; i < catalog.lbxCategory->Items().Count(); ++i) {
      catalog.lbxCategory->SetItemIndex(i);
      catalog.lbxCategoryClick(catalog.lbxCategory);
      if (catalog.tblCategory->Locate("ProgramName", Variant(Key), {})) break;
    }
    Press(catalog);
    ProcessEvents();
    return FormOf(Key);
  }
  TSlot* FormOf(const std::string& Key) {
    for (int slot = 0; slot < kCatalogSlotCount; ++slot) {
      TSlot* form = Catalog().SlotForm(slot);
      if (form != nullptr && SameText((form->*SlotKey)(), Key)) return form;
    }
    return nullptr;
  }
  void CloseCatalog() {
    if (!catalog_.isNull()) catalog_->CloseNow();
    ProcessEvents();
  }
  // The fixture's destructor calls it while the company is still there.
  void FreeCatalog() {
    SetModalHook({});
    if (!catalog_.isNull()) catalog_->Free();
    ProcessEvents();
  }

  QPointer<TCatalog> catalog_;
};

}  // namespace norvik::test
