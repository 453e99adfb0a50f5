/*
 * Builds the inventory item card on the shared master-file form and keeps the controls that are
 * not bound to a field in step with the current record. The constructor creates the item service,
 * lays out the pages and wires the handlers; FormCreateItems then fills the pick lists and applies
 * the program settings. After that, dbedtIDChange is the central refresh: it sets the part type,
 * assembly page, on-hand quantity, buttons and picture from the record. Edits to the part type,
 * components and picture go through the service held in items_, and several handlers call the
 * refresh again afterwards.
 */
#include "masters/forms/inventory_form.h"

#include <QFileDialog>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {


// Reads one comma-separated resource memo into a list of trimmed items. A missing table gives an
// empty list, so the form still opens with nothing to pick.
std::vector<std::string> RscList(const std::string& RscName) {
  TCTable rsc(nullptr);
  rsc.SetDatabaseName("Norvikdbase");
  rsc.SetTableName("SYSRSC.DB");
  if (!rsc.Exists()) return {};
  std::vector<std::string> items;
  for (const std::string& item : CommaListItems(ufGetRsc(rsc, RscName, "RscMemo"))) {
    const std::string trimmed = Trim(item);
    // Blank entries are dropped, so the items after one move up a place. This matters to a caller
    // that uses the list by position, as the price level captions do.
    if (!trimmed.empty()) items.push_back(trimmed);
  }
  rsc.Close();
  return items;
}

// Lists the GL categories in the order of the byGLCAT index. A missing table gives an empty list,
// for which FormCreateItems disables the box.
std::vector<std::string> GlCategories() {
  TCTable glcat(nullptr);
  glcat.SetDatabaseName("Norvikdbase");
  glcat.SetTableName("GLCAT.DB");
  if (!glcat.Exists()) return {};
  glcat.SetIndexName("byGLCAT");
  glcat.Open();
  std::vector<std::string> items;
  for (glcat.First(); !glcat.Eof(); glcat.Next()) items.push_back(glcat.FieldByName("GLCAT")->AsString());
  glcat.Close();
  return items;
}

}  // namespace

TfrmInventory::TfrmInventory(TComponent* AOwner) : TfrmMasterFile(AOwner, "frmInventory", "Inventory") {
  SetHelpContext(1301);
  auto service = std::make_unique<TItemService>(FormEnv(), ProgramSettings().gCompanyDir);
  // The plain pointer is taken before the move hands ownership to the base form. items_ therefore
  // owns nothing and is valid only while that service stays attached.
  items_ = service.get();
  AttachService(std::move(service));
  SetMemoField("NOTE");
  AskBeforeCancel = true;
  DrillDownField = "PART_NO";

  TTabSheet* gen = tshCustGen;
  dbedtPART_NO = AddField<TDBEdit>(gen, "dbedtPART_NO", "Part No", 0, 0, "PART_NO");
  dbedtPART_NO->SetCharCase(ecUpperCase);
  dbedtPART_NO->SetMaxLength(16);
  NumberControl = dbedtPART_NO;
  cboPartType = AddField<TComboBox>(gen, "cboPartType", "Part Type", 0, 1);
  cboPartType->SetStyle(csDropDownList);
  cboPartType->OnChange = Handler(this, &TfrmInventory::cboPartTypeChange);
  dbmmoPART_DESC = AddField<TDBMemo>(gen, "dbmmoPART_DESC", "Description", 1, 0, "PART_DESC",
                                     kColumnWidth + kControlWidth, kRowHeight + 22);
  dbedtPART_SPEC = AddField<TDBEdit>(gen, "dbedtPART_SPEC", "Short Description", 3, 0, "PART_SPEC");
  cboCategory = AddField<TDBComboBox>(gen, "cboCategory", "Category", 3, 1, "CATAGORY");
  cboUnit_Meas = AddField<TDBComboBox>(gen, "cboUnit_Meas", "Unit of Measure", 4, 0, "UNIT_MEAS");
  // No length cut in the boxes: a longer unit or category is refused with
  // the size it may have (the item rules), never shortened silently.
  cboUnit_Meas->setCompleter(nullptr);
  // Qt's default completer finishes typed text with a matching list entry, which could turn a new
  // unit or category into an existing one.
  cboCategory->setCompleter(nullptr);
  cboUnit_Meas->OnDropDown = Handler(this, &TfrmInventory::cboUnit_MeasDropDown);
  cboUnit_Meas->OnChange = Handler(this, &TfrmInventory::cboUnit_MeasChange);
  cboUnit_Meas->OnExit = Handler(this, &TfrmInventory::cboUnit_MeasExit);
  cboCategory->OnDropDown = Handler(this, &TfrmInventory::cboCategoryDropDown);
  cboCategory->OnChange = Handler(this, &TfrmInventory::cboCategoryChange);
  cboCategory->OnExit = Handler(this, &TfrmInventory::cboCategoryExit);
  cboGLCat = AddField<TDBComboBox>(gen, "cboGLCat", "GL Category", 4, 1, "GLCAT");
  cboGLCat->SetStyle(csDropDownList);
  dbedtUNIT_PRICE = AddField<TDBEdit>(gen, "dbedtUNIT_PRICE", "Unit Price", 5, 0, "UNIT_PRICE");
  dbedtPURC_COST = AddField<TDBEdit>(gen, "dbedtPURC_COST", "Purchase Cost", 5, 1, "PURC_COST");
  dbedtSTANDARD_COST = AddField<TDBEdit>(gen, "dbedtSTANDARD_COST", "Standard Cost", 6, 0, "STANDARD_COST");
  dbedtUNIT_COST = AddField<TDBEdit>(gen, "dbedtUNIT_COST", "Average Cost", 6, 1, "UNIT_COST");
  dbedtUNIT_COST->SetReadOnly(true);
  dbedtUNIT_COST->SetTabStop(false);
  dbedtVEND_PART = AddField<TDBEdit>(gen, "dbedtVEND_PART", "Vendor Item", 7, 0, "VEND_PART");
  dbedtTAX_CODE = AddField<TDBEdit>(gen, "dbedtTAX_CODE", "Tax Code", 7, 1, "TAX_CODE");
  dbedtQTY_MIN = AddField<TDBEdit>(gen, "dbedtQTY_MIN", "Minimum Qty", 8, 0, "QTY_MIN");
  dbedtQTY_MAX = AddField<TDBEdit>(gen, "dbedtQTY_MAX", "Maximum Qty", 8, 1, "QTY_MAX");
  dbedtQTY_REORD = AddField<TDBEdit>(gen, "dbedtQTY_REORD", "Reorder Qty", 9, 0, "QTY_REORD");
  // On-hand quantity is a plain edit, not bound to a field: dbedtIDChange writes its text from the
  // service.
  edtQtyOnHand = AddField<TEdit>(gen, "edtQtyOnHand", "On Hand Qty", 9, 1);
  edtQtyOnHand->SetReadOnly(true);
  edtQtyOnHand->SetTabStop(false);
  dbchkAssembly = AddField<TDBCheckBox>(gen, "dbchkAssembly", "", 10, 0, "ASSEMBLY");
  dbchkAssembly->SetCaption("Assembly");
  // These values must match the "Y" that dbedtIDChange tests to decide whether the item is an
  // assembly.
  dbchkAssembly->SetValueChecked("Y");
  dbchkAssembly->SetValueUnchecked("N");
  dbchkAssembly->OnClick = Handler(this, &TfrmInventory::dbchkAssemblyClick);

  // The form owns each page it makes here, and the page control shows it as a tab.
  auto page = [this](const char* Name, const char* Caption) {
    auto* sheet = new TTabSheet(this);
    sheet->SetName(Name);
    sheet->SetCaption(Caption);
    sheet->SetPageControl(pctCust);
    return sheet;
  };
  tshPricing = page("tshPricing", "Pricing");
  TDBEdit** levels[] = {&dbedtUNIT_PRICE_A, &dbedtUNIT_PRICE_B, &dbedtUNIT_PRICE_C, &dbedtUNIT_PRICE_D,
                        &dbedtUNIT_PRICE_E};
  // Control name, caption and field all derive from the letter: i = 2 gives "C", hence
  // dbedtUNIT_PRICE_C, "Level C" and field UNIT_PRICE_C on row 2. The order of the pointers in
  // levels has to follow the letters.
  for (int i = 0; i < 5; ++i) {
    const std::string letter(1, static_cast<char>('A' + i));
    *levels[i] = AddField<TDBEdit>(tshPricing, "dbedtUNIT_PRICE_" + letter, "Level " + letter, i, 0,
                                   "UNIT_PRICE_" + letter);
  }
  tshBillOfMaterial = page("tshBillOfMaterial", "Bill of Material");
  edtComponent = AddField<TEdit>(tshBillOfMaterial, "edtComponent", "Component Part No", 0, 0, {}, 150);
  edtComponentQty = MakeControl<TEdit>(this, tshBillOfMaterial, "edtComponentQty",
                                       8 + kCaptionWidth + 160, 10, 70, 22);
  edtComponentQty->SetText("1");
  btnAddComponent = MakeControl<TButton>(this, tshBillOfMaterial, "btnAddComponent", 8 + kCaptionWidth + 240, 8, 90,
                                         27, Handler(this, &TfrmInventory::btnAddComponentClick));
  btnAddComponent->SetCaption("&Add");
  srcAsmdt = new TDataSource(this);
  srcAsmdt->SetName("srcAsmdt");
  // The grid shows the service's own bill of material dataset, so the form keeps no second copy of
  // the components.
  srcAsmdt->SetDataSet(&items_->BillOfMaterial());
  grdBillOfMaterial = MakeDBControl<TDBGrid>(this, tshBillOfMaterial, "grdBillOfMaterial", 8, 44,
                                             kColumnWidth + kControlWidth, 300, srcAsmdt);
  for (const auto& [field, caption, width] : {std::tuple{"PART_NO", "Part No", 200}, std::tuple{"QTY", "Qty", 100}}) {
    TColumn* column = grdBillOfMaterial->Columns().Add();
    column->SetFieldName(field);
    column->SetTitleCaption(caption);
    column->SetWidth(width);
  }
  tshImage = page("tshImage", "Image");
  btnImageLoad = MakeControl<TButton>(this, tshImage, "btnImageLoad", 8, 8, 90, 27,
                                      Handler(this, &TfrmInventory::btnImageLoadClick));
  btnImageLoad->SetCaption("&Load");
  btnImageDelete = MakeControl<TButton>(this, tshImage, "btnImageDelete", 106, 8, 90, 27,
                                        Handler(this, &TfrmInventory::btnImageDeleteClick));
  btnImageDelete->SetCaption("&Delete");
  ckbStretch = MakeControl<TCheckBox>(this, tshImage, "ckbStretch", 212, 12, 160, 20,
                                      Handler(this, &TfrmInventory::ckbStretchClick));
  ckbStretch->SetCaption("Stretch To Fit");
  imgItem = MakeControl<TImage>(this, tshImage, "imgItem", 8, 44, 400, 300);
  imgItem->SetCenter(true);

  pctCust->OnChange = Handler(this, &TfrmInventory::pctCustChange);
  // FormCreateItems calls the base FormCreate itself, partway through its own work.
  OnCreate = Handler(this, &TfrmInventory::FormCreateItems);
}

TfrmInventory::~TfrmInventory() {
  // The controls go with the base form, after this part: no handler of it may run then.
  pctCust->OnChange = nullptr;
  cboPartType->OnChange = nullptr;
  dbchkAssembly->OnClick = nullptr;
  // These are the two boxes that got all three handlers in the constructor; cboGLCat has none to
  // clear.
  for (TDBComboBox* combo : {cboUnit_Meas, cboCategory}) {
    combo->OnDropDown = nullptr;
    combo->OnChange = nullptr;
    combo->OnExit = nullptr;
  }
  // The base form still holds the service after this destructor, so its notification is cut as
  // well.
  Service().OnRecordChanged = nullptr;
}

void TfrmInventory::FormCreateItems(TComponent* Sender) {
  const TProgramSettings& settings = ProgramSettings();
  dbedtTAX_CODE->SetVisible(settings.gCountry == kCountryUSA);
  if (auto* label = dynamic_cast<TControl*>(FindComponent("lblTAX_CODE"))) label->SetVisible(settings.gCountry == kCountryUSA);
  tshPricing->SetTabVisible(settings.gMultiplePriceLevel);
  const std::vector<std::string> levels = RscList("Price_Desc");
  // Captions are replaced by position, and levels without a name keep their default: with two
  // names, A and B are renamed while C to E still read "Level C" to "Level E".
  for (std::size_t i = 0; i < 5 && i < levels.size(); ++i) {
    if (auto* label = dynamic_cast<TLabel*>(FindComponent("lblUNIT_PRICE_" + std::string(1, char('A' + i))))) {
      label->SetCaption(levels[i]);
    }
  }
  cboCategory->Items().Assign(RscList("InvtCategory"));
  cboUnit_Meas->Items().Assign(RscList("InvtUnit_Meas"));
  const std::vector<std::string> categories = GlCategories();
  cboGLCat->Items().Assign(categories);
  // The box is a pure drop-down list, so without categories there would be nothing to choose.
  cboGLCat->SetEnabled(!categories.empty());
  TfrmMasterFile::FormCreate(Sender);
  // While this flag is set, cboPartTypeChange returns at once, so filling the list cannot write a
  // part type to the record.
  loadingType_ = true;
  cboPartType->Items().Clear();
  // Entries must keep the order of PartTypes(), because selection works by index: picking the
  // third entry stores PartTypes()[2].Code.
  for (const TPartType& type : items_->PartTypes()) cboPartType->Items().Add(type.Code + "  " + type.Description);
  loadingType_ = false;
  // The part type can be selected only once the list is filled, so the refresh runs after it.
  dbedtIDChange();
}

// Gives each page its own help topic; the general page, and any page not named here, uses the
// form's own context 1301.
int TfrmInventory::PageHelpContext() const {
  const TTabSheet* page = pctCust->ActivePage();
  if (page == tshCustMemo) return 1302;
  if (page == tshBillOfMaterial) return 1311;
  if (page == tshPricing) return 1332;
  if (page == tshImage) return 1333;
  return 1301;
}

void TfrmInventory::dbedtIDChange() {
  TfrmMasterFile::dbedtIDChange();
  // Does nothing more until the part type box exists and the table is open, since everything below
  // reads both.
  if (cboPartType == nullptr || !Service().Table().Active()) return;
  TCTable& items = Service().Table();
  // The part number can be typed only while a record is being added; on an existing item it is
  // read-only and skipped by Tab.
  const bool adding = Service().AddMode() || items.State() == dsInsert;
  const bool record = !items.IsEmpty();
  dbedtPART_NO->SetReadOnly(!adding);
  dbedtPART_NO->SetTabStop(adding);
  const std::string type = record ? items.FieldByName("PART_TYPE")->AsString() : "";
  loadingType_ = true;
  // A code that matches no part type, as is usual without a record, leaves -1 and an empty box.
  // The flag keeps this selection from being taken for the user's choice.
  int index = -1;
  for (std::size_t i = 0; i < items_->PartTypes().size(); ++i) {
    if (items_->PartTypes()[i].Code == type) index = static_cast<int>(i);
  }
  cboPartType->SetItemIndex(index);
  loadingType_ = false;
  const bool assembly = record && items.FieldByName("ASSEMBLY")->AsString() == "Y";
  // An existing item does not become an assembly, nor stops being one.
  dbchkAssembly->SetEnabled(adding);
  tshBillOfMaterial->SetTabVisible(assembly);
  char text[32];
  // Shows the number of decimals from the settings: with gDecimal 2, a quantity of 12.5 reads
  // "12.50".
  std::snprintf(text, sizeof text, "%.*f", ProgramSettings().gDecimal, items_->QtyOnHand());
  edtQtyOnHand->SetText(text);
  // Moving from an assembly to an ordinary item may just have hidden the open page, so the general
  // page takes over. This has to follow the visibility change above.
  if (!pctCust->ActivePage()->TabVisible()) pctCust->SetActivePage(tshCustGen);
  // Called directly because add mode can change the buttons without a change of page.
  pctCustChange(nullptr);
  upShowImage();
}

void TfrmInventory::pctCustChange(TComponent*) {
  if (btnNew == nullptr) return;
  const TTabSheet* page = pctCust->ActivePage();
  // The picture's page offers no New or Delete: Delete there is the picture's own.
  btnNew->SetEnabled(page != tshImage);
  // Delete is also off while adding, when there is no stored item to delete.
  btnDelete->SetEnabled(page != tshImage && !Service().AddMode());
}

// ---- Unit and category lists ------------------------------------------------------------------------

void TfrmInventory::cboUnit_MeasDropDown(TComponent*) { upRscListDropDown(cboUnit_Meas, "InvtUnit_Meas"); }
void TfrmInventory::cboUnit_MeasChange(TComponent*) { upRscListChange(cboUnit_Meas); }
// The drop-down and exit handlers must name the same resource that FormCreateItems fills the box
// from; the category handlers follow the same pattern.
void TfrmInventory::cboUnit_MeasExit(TComponent*) { upRscListExit(cboUnit_Meas, "InvtUnit_Meas", 4); }
void TfrmInventory::cboCategoryDropDown(TComponent*) { upRscListDropDown(cboCategory, "InvtCategory"); }
void TfrmInventory::cboCategoryChange(TComponent*) { upRscListChange(cboCategory); }
void TfrmInventory::cboCategoryExit(TComponent*) { upRscListExit(cboCategory, "InvtCategory", 16); }

void TfrmInventory::cboPartTypeChange(TComponent*) {
  if (loadingType_) return;
  const int index = cboPartType->ItemIndex();
  // Index -1 means nothing is selected, and the upper bound protects the lookup in PartTypes().
  if (index < 0 || index >= static_cast<int>(items_->PartTypes().size())) return;
  try {
    items_->SetPartType(items_->PartTypes()[index].Code);
  } catch (const EAbort&) {
    // When the change is aborted, the refresh puts the box back to the type the record holds.
    dbedtIDChange();
  }
}

// Shows or hides the component page as soon as the box is clicked; the next refresh sets it again
// from the ASSEMBLY field.
void TfrmInventory::dbchkAssemblyClick(TComponent*) {
  TCTable& items = Service().Table();
  if (items.Active() && !items.IsEmpty()) {
    tshBillOfMaterial->SetTabVisible(dbchkAssembly->Checked());
  }
}

void TfrmInventory::btnAddComponentClick(TComponent*) {
  // Text that is not a number, including an empty box, counts as a quantity of 1.
  const double qty = StrToFloatDef(edtComponentQty->Text(), 1, ProgramSettings().FormatSettings);
  if (items_->AddComponent(edtComponent->Text(), qty)) {
    // Only the part number is cleared, so the quantity stays for the next component. If the
    // service returns false, both entries remain as typed.
    edtComponent->SetText("");
    dbedtIDChange();
  }
}

void TfrmInventory::btnImageLoadClick(TComponent*) {
  std::string file;
  // An assigned OnPickPicture replaces the file dialog. An empty name from either one means
  // nothing was picked.
  if (OnPickPicture) {
    file = OnPickPicture();
  } else {
    file = FromQString(QFileDialog::getOpenFileName(
        this, ToQString(ufTranslateText("Picture")), QString(),
        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.ico)")));
  }
  if (file.empty()) return;
  try {
    if (items_->LoadPicture(file)) upShowImage();
  } catch (const EAbort&) {
  }
}

void TfrmInventory::btnImageDeleteClick(TComponent*) {
  try {
    items_->DeletePicture();
  } catch (const EAbort&) {
  }
  // Runs after an aborted delete too, so the page shows whatever picture the service still
  // reports.
  upShowImage();
}

void TfrmInventory::ckbStretchClick(TComponent*) {
  imgItem->SetStretch(ckbStretch->Checked());
  upShowImage();
}

void TfrmInventory::upShowImage() {
  const std::string file = items_->PictureFile();
  // Clearing first keeps the previous item's picture from staying on screen when this one has none
  // or its file fails to load. In both cases the stretch box is hidden and Delete is disabled.
  imgItem->clear();
  const bool shown = !file.empty() && imgItem->LoadFromFile(file);
  ckbStretch->SetVisible(shown);
  btnImageDelete->SetEnabled(shown);
}

}  // namespace norvik
