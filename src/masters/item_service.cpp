/*
 * Adds the item's own rules to the general master logic: defaults, type and assembly checks,
 * delete guard, bill of material and picture. The base class drives the sequence: upRecordShown
 * when a record is displayed, ufRecordValid and then upBeforePost ahead of posting,
 * upDeleteDependants inside the delete's transaction, and upAfterSave or upAfterDelete once it has
 * committed. A transaction cannot take back a file operation, so stored picture files are replaced
 * or removed here only in those last two steps. The detail tables are ranged to the item shown.
 */
#include "masters/item_service.h"

#include "common/program_settings.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

TMasterDef ItemDef() {
  TMasterDef def;
  def.FormName = "frmInventory";
  def.Caption = "Inventory";
  def.TableName = "INVENTOR.DB";
  def.IdField = "INVENT_ID";
  def.NoField = "PART_NO";
  def.NoteFields = {"PART_DESC"};
  def.CounterKey = "Invent_Id";
  def.SortKeyRscName = "InVentorySortKey";
  def.DefaultSortTitles = "Part No, Category";
  def.DefaultSortFields = "PART_NO, CATAGORY";
  def.EmptyNoMessage = "Part No. can not be empty!";
  def.UpperCaseNo = true;
  // Rows of type "B" stay out of the table shown, but the duplicate check walks the second cursor,
  // which has no filter, so their part numbers count as taken.
  def.Filter = "(PART_TYPE <> 'B')";
  def.DeleteQuestion = "Are you sure you want to delete this Record?";
  def.TextLimits = {{"UNIT_MEAS", 4}, {"CATAGORY", 16}};
  return def;
}

std::string Field(TDataSet& Table, const char* Name) { return Table.FieldByName(Name)->AsString(); }

// Every carriage return and line feed replaced by a blank, trimmed.
std::string OneLine(std::string Text) {
  for (char& c : Text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return Trim(Text);
}

// The detail's rows of one item, read afresh (a range equal to the last one
// would keep the rows read then).
void LimitTo(TCTable& Detail, const std::string& Id) {
  Detail.CancelRange();
  Detail.Refresh();
  Detail.SetRange({Variant(Id)}, {Variant(Id)});
}

}  // namespace

std::vector<TPartType> ufLoadPartTypes(TTesselTable& SysRsc) {
  std::vector<TPartType> types;
  const std::vector<std::string> items = CommaListItems(ufGetRsc(SysRsc, "PartType", "RscMemo"));
  // The list holds pairs: "I,Inventory Item,S,Service" gives two types. An odd code at the end
  // gets an empty description.
  for (std::size_t i = 0; i < items.size(); i += 2) {
    const std::string code = Trim(items[i]);
    const std::string text = i + 1 < items.size() ? Trim(items[i + 1]) : "";
    // The beginning-balance item is the program's own, never chosen here.
    if (!code.empty() && code != "B") types.push_back({code, text});
  }
  // This also applies when the row exists but holds nothing except empty codes or "B".
  if (types.empty()) types = {{"I", "Inventory Item"}, {"S", "Service"}};
  return types;
}

TItemService::TItemService(TMasterEnv Env, std::string PictureFolder)
    : TMasterService(ItemDef(), std::move(Env)), picture_(std::move(PictureFolder)) {
  // Each index must be the one LimitTo ranges on. Warehouse rows are found by INVENT_ID, but a
  // bill of material by LINK_ID, the key of the assembly, because INVENT_ID in ASMDT.DB names the
  // component.
  whdt_ = MakeTable("WHDT.DB", true);
  whdt_->SetIndexName("INVENT_ID");
  asmdt_ = MakeTable("ASMDT.DB", true);
  asmdt_->SetIndexName("LINK_ID");
}

void TItemService::Open() {
  TCTable rsc(nullptr);
  rsc.SetDatabaseName(Table().DatabaseName());
  rsc.SetTableName("SYSRSC.DB");
  if (rsc.Exists()) {
    // The types are filled before the base opens its tables, because that call already fires
    // OnRecordChanged, and a listener reading PartTypes would find the list empty.
    partTypes_ = ufLoadPartTypes(rsc);
    rsc.Close();
  } else {
    partTypes_ = {{"I", "Inventory Item"}, {"S", "Service"}};
  }
  TMasterService::Open();
}

void TItemService::upRecordShown() {
  TCTable& items = Table();
  const std::string id = items.Active() && !items.IsEmpty() ? Field(items, "INVENT_ID") : "";
  const bool editing = items.Active() && (items.State() == dsEdit || items.State() == dsInsert);
  // Showing the same item again while it is being edited keeps a pending picture or delete mark.
  // Another item, or the same one outside an edit, starts with a fresh picture state.
  if (id != shownId_ || !editing) picture_.Reset(id.empty() ? "" : Field(items, "IMG_NAME"));
  shownId_ = id;
  for (TCTable* detail : {whdt_, asmdt_}) {
    if (!detail->Active()) continue;
    // An open detail row is posted before the range moves away from it.
    detail->PostIfEditing();
    LimitTo(*detail, id);
  }
}

// Deletes the pending copy first. The base call then ends in upRecordShown, which resets the
// remaining picture state when the item is no longer in edit.
void TItemService::Cancel() {
  picture_.Cancel();
  TMasterService::Cancel();
}

void TItemService::InitNewRecord() {
  // The base assigns INVENT_ID. The defaults below agree with SetPartType: type "I" goes with tax
  // code "Y".
  TMasterService::InitNewRecord();
  TCTable& items = Table();
  items.FieldByName("PART_TYPE")->SetAsString("I");
  items.FieldByName("QTY_ONHAND")->SetAsFloat(0);
  items.FieldByName("ASSEMBLY")->SetAsString("N");
  items.FieldByName("TAX_CODE")->SetAsString("Y");
  items.FieldByName("TRAN_DATE")->SetAsDateTime(Now());
  items.FieldByName("USER_ID")->SetAsString(ProgramSettings().gUserId);
  // The first GL category in its order.
  TCTable glcat(nullptr);
  glcat.SetDatabaseName(items.DatabaseName());
  glcat.SetTableName("GLCAT.DB");
  if (glcat.Exists()) {
    glcat.SetIndexName("byGLCAT");
    glcat.Open();
    if (!glcat.IsEmpty()) {
      // The index byGLCAT decides which category is first. With a missing or empty table the field
      // is left unset.
      glcat.First();
      items.FieldByName("GLCAT")->SetAsString(Field(glcat, "GLCAT"));
    }
    glcat.Close();
  }
}

void TItemService::SetPartType(const std::string& Code) {
  TCTable& items = Table();
  items.Edit();
  items.FieldByName("PART_TYPE")->SetAsString(Code);
  // The test relies on Edit leaving an insert as it is. An item already saved keeps its tax code
  // when its type changes.
  if (items.State() == dsInsert) items.FieldByName("TAX_CODE")->SetAsString(Code == "I" ? "Y" : "N");
}

double TItemService::QtyOnHand() {
  TCTable& items = Table();
  if (!items.Active() || items.IsEmpty() || items.State() == dsInsert) return 0;
  // The sum is read from WHDT.DB through a cursor of its own, so the range and position of the
  // warehouse table shown are not disturbed.
  return ufGetInvtQty(Field(items, "INVENT_ID"));
}

// Repairs the record instead of refusing it, hence the constant true. Save calls it before
// upBeforePost, so the description lookup there already sees the corrected type.
bool TItemService::ufRecordValid() {
  TCTable& items = Table();
  const std::string type = Field(items, "PART_TYPE");
  if (type.empty()) items.FieldByName("PART_TYPE")->SetAsString("I");
  // A service has no stock, so it can be no assembly.
  if (type == "S" && Field(items, "ASSEMBLY") == "Y") items.FieldByName("ASSEMBLY")->SetAsString("N");
  return true;
}

void TItemService::upBeforePost() {
  TCTable& items = Table();
  const std::string type = Field(items, "PART_TYPE");
  for (const TPartType& part : partTypes_) {
    // A code that is not in the list leaves TYPE_DESC as it was.
    if (part.Code == type) items.FieldByName("TYPE_DESC")->SetAsString(part.Description);
  }
  // A specification the user entered is kept; only a blank one is derived from the description.
  if (Trim(Field(items, "PART_SPEC")).empty()) {
    std::string oneLine = OneLine(Field(items, "PART_DESC"));
    // Cut on a character boundary to the field's 40 bytes.
    std::size_t pos = 0;
    while (pos < oneLine.size()) {
      // A step of at least one byte keeps the loop moving if CharLength gives 0. With 39
      // single-byte characters followed by a two-byte one, next becomes 41, so the cut stays at 39
      // and the character is not split.
      const std::size_t next = pos + std::max<std::size_t>(1, CharLength(oneLine, pos));
      if (next > 40) break;
      pos = next;
    }
    items.FieldByName("PART_SPEC")->SetAsString(oneLine.substr(0, pos));
  }
}

// Returns the first reason that applies, so the order of the checks decides which message the user
// sees. A negative quantity refuses the delete just as a positive one does.
std::string TItemService::ufCanDeleteItem(const std::string& InventId) {
  if (ufGetInvtQty(InventId) != 0) return T("Can not delete, because On Hand Qty not equal to 0");
  const std::string pending = T("Cannot delete this record, because pending transaction exist");
  if (ufTransactionExist("INVODT.DB", "INVENT_ID", InventId)) return pending;
  if (ufTransactionExist("RECEDT.DB", "INVENT_ID", InventId)) return pending;
  TCTable adjust(nullptr);
  adjust.SetDatabaseName(Table().DatabaseName());
  adjust.SetTableName("ADJUST.DB");
  if (adjust.Exists()) {
    adjust.SetIndexName("INVENT_ID");
    adjust.Open();
    adjust.SetRange({Variant(InventId)}, {Variant(InventId)});
    bool open = false;
    // One row with flag "0" or "2" is enough, so the walk ends at the first.
    for (adjust.First(); !adjust.Eof() && !open; adjust.Next()) {
      const std::string flag = Field(adjust, "POST_FLAG");
      open = flag == "0" || flag == "2";
    }
    adjust.Close();
    if (open) return pending;
  }
  // The search is by INVENT_ID, which finds the item as a component of other items. Its own bill
  // of material hangs on LINK_ID and does not block the delete.
  if (ufTransactionExist("ASMDT.DB", "INVENT_ID", InventId)) {
    return T("Cannot delete this record, because it is an item of assembly");
  }
  return "";
}

std::string TItemService::ufDeleteRefusal() { return ufCanDeleteItem(Field(Table(), "INVENT_ID")); }

void TItemService::upDeleteDependants() {
  TCTable& items = Table();
  const std::string id = Field(items, "INVENT_ID");
  // Remembered now because the row is gone by the time upAfterDelete needs the name.
  deletedPicture_ = Field(items, "IMG_NAME");
  // Cursors of the call, inside the delete's transaction: a failure rolls
  // their deletions back with the item.
  const struct {
    const char* Table;
    const char* Key;
    const char* LinkField;
  } dependants[] = {{"ASMDT.DB", "ASMDT_ID", "LINK_ID"}, {"WHDT.DB", "WHDT_ID", "INVENT_ID"}};
  for (const auto& dependant : dependants) {
    // A non-assembly keeps no bill of material; its rows would be stray ones.
    if (std::string_view(dependant.Table) == "ASMDT.DB" && Field(items, "ASSEMBLY") != "Y") continue;
    TCTable rows(nullptr);
    rows.SetDatabaseName(items.DatabaseName());
    rows.SetTableName(dependant.Table);
    rows.Open();
    // The keys first, then each row by its key: deleting while walking
    // rows of equal index keys can lose the cursor's place.
    std::vector<std::string> keys;
    // No index or range is set, so the whole table is read and each row's link field compared with
    // the item's key.
    for (rows.First(); !rows.Eof(); rows.Next()) {
      if (Field(rows, dependant.LinkField) == id) keys.push_back(Field(rows, dependant.Key));
    }
    for (const std::string& key : keys) {
      if (rows.Locate(dependant.Key, Variant(key), {})) rows.Delete();
    }
    rows.Close();
  }
}

// Reached only after the delete has committed; a failure throws past this step and the file stays.
// With an empty name only a pending copy is dropped.
void TItemService::upAfterDelete() {
  picture_.RemoveFile(deletedPicture_);
  deletedPicture_.clear();
}

// The record is already committed here, so a picture that cannot be moved is reported but does not
// undo the save. It must run before the next record is shown, since upRecordShown would drop the
// pending copy.
void TItemService::upAfterSave() {
  std::string error;
  if (!picture_.Commit(Field(Table(), "IMG_NAME"), error) && env_.Inform) env_.Inform(error);
}

bool TItemService::AddComponent(const std::string& PartNo, double Qty) {
  TCTable& items = Table();
  if (items.IsEmpty() || Field(items, "ASSEMBLY") != "Y") return false;
  TCTable& query = QueryTable();
  if (!query.Active()) query.Open();
  // Rereads the table so that parts saved since the last lookup are found.
  query.Refresh();
  const std::string wanted = UpperCaseText(Trim(PartNo));
  std::string componentId;
  for (query.First(); !query.Eof(); query.Next()) {
    if (UpperCaseText(Trim(Field(query, "PART_NO"))) != wanted) continue;
    // A component must be stocked, must not be an assembly and must not be the item itself. A bill
    // of material therefore has one level and cannot contain itself.
    if (Field(query, "PART_TYPE") == "I" && Field(query, "ASSEMBLY") != "Y" &&
        Field(query, "INVENT_ID") != Field(items, "INVENT_ID")) {
      componentId = Field(query, "INVENT_ID");
    }
    // The first row with this number settles the matter, allowed or not, as part numbers are kept
    // unique by the save check.
    break;
  }
  if (componentId.empty()) {
    Tell("Invalid Part No.!");
    return false;
  }
  if (!asmdt_->Active()) asmdt_->Open();
  asmdt_->Append();
  asmdt_->FieldByName("ASMDT_ID")->SetAsString(NextKey("ASMDT_ID"));
  // LINK_ID ties the row to the assembly, and INVENT_ID two lines on names the component. Swapping
  // them would put the row outside the range shown.
  asmdt_->FieldByName("LINK_ID")->SetAsString(Field(items, "INVENT_ID"));
  asmdt_->FieldByName("INVENT_ID")->SetAsString(componentId);
  asmdt_->FieldByName("PART_NO")->SetAsString(wanted);
  asmdt_->FieldByName("QTY")->SetAsFloat(Qty);
  asmdt_->FieldByName("TRAN_DATE")->SetAsDateTime(Now());
  asmdt_->Post();
  return true;
}

bool TItemService::LoadPicture(const std::string& Source) {
  TCTable& items = Table();
  const bool inserting = items.State() == dsInsert;
  if (!ufHasModifyRight(RightsMenuName(), inserting ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly)) return false;
  std::string error;
  // Copying comes before Edit, so an unusable file leaves the record out of edit. The name
  // returned, such as "10001.png", is the final one, although the file gets it only at Commit.
  const std::string name = picture_.Load(Source, Field(items, "INVENT_ID"), error);
  if (name.empty()) {
    Tell(error);
    return false;
  }
  items.Edit();
  items.FieldByName("IMG_NAME")->SetAsString(name);
  return true;
}

void TItemService::DeletePicture() {
  TCTable& items = Table();
  const bool inserting = items.State() == dsInsert;
  if (!ufHasModifyRight(RightsMenuName(), inserting ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly)) return;
  items.Edit();
  items.FieldByName("IMG_NAME")->SetAsString("");
  // Marked after Edit, so an edit that is refused by EAbort leaves no mark behind. The file itself
  // goes when Commit sees the empty IMG_NAME.
  picture_.MarkDeleted();
}

std::string TItemService::PictureFile() {
  TCTable& items = Table();
  // Even without a record the picture object is asked, since a pending copy is returned whatever
  // the name.
  if (!items.Active() || items.IsEmpty()) return picture_.ShownFile("");
  return picture_.ShownFile(Field(items, "IMG_NAME"));
}

}  // namespace norvik
