/*
 * Turns opening balances typed for a customer or vendor into stored documents, one header and one
 * line per row. Rows gather in memory through AddRow, and upApplyToMaster carries their sum into
 * the master's balance fields while the record can still be edited. Attach hooks the master's
 * AfterPost, so posting the master runs upWriteRows, which writes the documents and then empties
 * the rows. What was posted is noted in written_, and upTakeCommitted later hands back just the
 * entries whose header can still be found. The two TBegBalSide constants supply the table, key and
 * counter names, so both sides share one path.
 */
#include "masters/party_beginning.h"

#include <memory>

#include "common/counters.h"
#include "common/date_helpers.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "platform/core/format_settings.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"

namespace norvik {

const TBegBalSide kCustomerBegBal{&kCustomerTables, "INVODT.DB", "INVODT_ID", "INVOHD_ID", "INVODT_ID", false};
const TBegBalSide kVendorBegBal{&kVendorTables, "RECEDT.DB", "RECEDT_ID", "RECEHD_ID", "RECEDT_ID", true};

namespace {

// A company table for one write, closed when it goes.
struct TBegBalTable {
  TCTable Table{nullptr};
  TBegBalTable(const char* Name, std::string_view Database = "Norvikdbase") {
    Table.SetDatabaseName(Database);
    Table.SetTableName(Name);
    Table.Open();
  }
  ~TBegBalTable() {
    try {
      // An exception between Append and Post leaves a half-filled row here; it is cancelled so
      // that closing has nothing pending.
      if (Table.State() == dsEdit || Table.State() == dsInsert) Table.Cancel();
      Table.Close();
    } catch (...) {
      // A destructor reports nothing.
    }
  }
};

// Copies the master's field into the row's field when both have it.
void CopyMasterField(TDataSet& Master, const char* From, TDataSet& Row, const char* To) {
  TField* source = Master.FindField(From);
  TField* target = Row.FindField(To);
  // A null source leaves the target as it is, so a default already in the new row survives.
  if (source == nullptr || target == nullptr || source->IsNull()) return;
  target->SetAsString(source->AsString());
}

// Does nothing when the table lacks the field, which lets one caller serve tables with different
// columns. The width counts bytes: "AB-123" in a field of size 4 is stored as "AB-1". A size of 0
// means no cut.
void SetText(TDataSet& Row, const char* Field, const std::string& Value) {
  if (TField* f = Row.FindField(Field)) {
    // Texts longer than the field are cut to its width.
    f->SetAsString(f->Size() > 0 && Value.size() > static_cast<std::size_t>(f->Size()) ? Value.substr(0, f->Size())
                                                                                        : Value);
  }
}

// The rates of the party's currency: the currency's own when several
// currencies are kept and it is not the home currency, otherwise 1 and 1.
std::pair<double, double> PartyRates(const std::string& CurId) {
  const TProgramSettings& s = ProgramSettings();
  if (!s.gMultipleCurrency || CurId.empty() || CurId == s.gHomeCurrency) return {1, 1};
  TBegBalTable cur("CUR.DB");
  if (!cur.Table.FindKey({Variant(CurId)})) return {1, 1};
  const double fr = cur.Table.FieldByName("RATE_FR")->AsFloat();
  const double to = cur.Table.FieldByName("RATE_TO")->AsFloat();
  // The two rates stand or fall together: 1.35 with 0 gives 1 and 1, not 1.35 and 1.
  if (fr == 0 || to == 0) return {1, 1};
  return {fr, to};
}

// The beginning-balance item: found by its type, created when missing. Its
// number and description.
std::pair<std::string, std::string> BeginningBalanceItem(TTesselTable& Ids, TDateTime Now,
                                                         const std::string& UserId,
                                                         std::string* InventId) {
  TBegBalTable items("INVENTOR.DB");
  // FindKey below searches the active index, so this must be set first for the type to be matched.
  items.Table.SetIndexName("byPART_TYPE");
  if (items.Table.FindKey({Variant(std::string(kBegBalPartType))})) {
    *InventId = items.Table.FieldByName("INVENT_ID")->AsString();
    return {items.Table.FieldByName("PART_NO")->AsString(), items.Table.FieldByName("PART_DESC")->AsString()};
  }
  *InventId = ufGetNextNo(Ids, "INVENT_ID");
  items.Table.Append();
  SetText(items.Table, "INVENT_ID", *InventId);
  SetText(items.Table, "PART_NO", kBegBalItemName);
  SetText(items.Table, "PART_DESC", kBegBalItemName);
  SetText(items.Table, "PART_TYPE", kBegBalPartType);
  SetText(items.Table, "USER_ID", UserId);
  if (TField* f = items.Table.FindField("TRAN_DATE")) f->SetAsDateTime(Now);
  items.Table.Post();
  // The number is read back from the posted row because SetText may have cut it to the field's
  // width.
  return {items.Table.FieldByName("PART_NO")->AsString(), kBegBalItemName};
}

}  // namespace

// Allows the page while both balances are null or zero and the party has no documents. Once
// upApplyToMaster has put a nonzero sum in the record, the answer becomes false, so ask before
// applying.
bool ufBegBalPageAllowed(const TBegBalSide& Side, TCTable& Master) {
  if (!Master.Active() || Master.IsEmpty()) return false;
  for (const char* field : {"BEG_BAL", "CURR_BAL"}) {
    TField* f = Master.FieldByName(field);
    if (!f->IsNull() && f->AsCurrency() != Currency()) return false;
  }
  // A record still being inserted is accepted on its balances alone, without looking for
  // documents.
  if (Master.State() == dsInsert) return true;
  bool documents = false;
  upForPartyRows(Side.Party->Documents, Side.Party->IdField, Master.FieldByName(Side.Party->IdField)->AsString(),
                 [&](TCTable&) {
                   documents = true;
                   return false;
                 });
  return !documents;
}

Currency TPartyBeginning::PendingSum() const {
  Currency sum;
  for (const TBegBalRow& row : rows_) sum += row.Balance;
  return sum;
}

// The reference points into rows_, so the next AddRow or Clear can invalidate it; fill the row in
// before adding another.
TBegBalRow& TPartyBeginning::AddRow(TDateTime Today, const std::string& Term) {
  TBegBalRow row;
  row.DocDate = Today;
  row.Term = Term;
  rows_.push_back(row);
  return rows_.back();
}

// Can be called after every change to the rows, because applied_ remembers what the last call
// added. With CURR_BAL 0 and one row of 100, both fields become 100; after a second row of 50,
// CURR_BAL is 100 - 100 + 150 = 150.
void TPartyBeginning::upApplyToMaster(TCTable& Master) {
  const Currency sum = PendingSum();
  TField* begBal = Master.FieldByName("BEG_BAL");
  // Leaves early so that an unchanged sum does not put the master into edit. A null BEG_BAL still
  // goes on and gets its zero.
  if (sum == applied_ && !begBal->IsNull() && begBal->AsCurrency() == sum) return;
  if (Master.State() != dsEdit && Master.State() != dsInsert) Master.Edit();
  TField* currBal = Master.FieldByName("CURR_BAL");
  const Currency current = currBal->IsNull() ? Currency() : currBal->AsCurrency();
  begBal->SetAsCurrency(sum);
  currBal->SetAsCurrency(current - applied_ + sum);
  applied_ = sum;
}

// The handler set by Attach captures this, so it must be off the table before the object goes; the
// master table has to outlive the attachment.
TPartyBeginning::~TPartyBeginning() { Detach(); }

void TPartyBeginning::Attach(TCTable& Master) {
  // Without this, a second Attach to the same table would save our own handler as the earlier one,
  // and it would call itself without end.
  Detach();
  master_ = &Master;
  masterAfterPost_ = Master.AfterPost;
  Master.AfterPost = [this](TDataSet* DataSet) {
    if (masterAfterPost_) masterAfterPost_(DataSet);
    upWriteRows(*DataSet, Now(), ProgramSettings().gUserId);
  };
}

void TPartyBeginning::Detach() {
  if (master_ == nullptr) return;
  // Puts back the handler found by Attach, so one assigned in between is lost.
  master_->AfterPost = masterAfterPost_;
  master_ = nullptr;
  masterAfterPost_ = nullptr;
}

// Leaves the master's fields and written_ alone; the latter is still needed by upTakeCommitted.
void TPartyBeginning::Clear() {
  rows_.clear();
  applied_ = Currency();
}

std::vector<TPartyBeginning::TWrittenRow> TPartyBeginning::upTakeCommitted() {
  std::vector<TWrittenRow> committed;
  if (written_.empty()) return committed;
  TBegBalTable headers(side_.Party->Documents);
  for (TWrittenRow& row : written_) {
    // An entry in written_ proves a post, not a commit: after a rollback the header is gone and
    // the entry is dropped.
    if (headers.Table.FindKey({Variant(row.HeaderId)})) committed.push_back(std::move(row));
  }
  written_.clear();
  return committed;
}

// Runs after the master's post, so the party's key is already in its record. If anything throws,
// Clear is not reached and the rows stay pending.
void TPartyBeginning::upWriteRows(TDataSet& Master, TDateTime Now, const std::string& UserId) {
  if (rows_.empty()) return;
  const TPartyTables& party = *side_.Party;
  TBegBalTable ids("ID.DB", kIdDatabaseName);
  TBegBalTable headers(party.Documents);
  TBegBalTable lines(side_.Lines);
  std::string inventId;
  const auto [partNo, partDesc] = BeginningBalanceItem(ids.Table, Now, UserId, &inventId);
  const std::string partyId = Master.FieldByName(party.IdField)->AsString();
  const std::string curId = Master.FindField("CUR_ID") ? Master.FieldByName("CUR_ID")->AsString() : std::string();
  const auto [rateFr, rateTo] = PartyRates(curId);

  for (const TBegBalRow& row : rows_) {
    // Drawn before the header is filled because the line below stores the same id as its link.
    const std::string headerId = ufGetNextNo(ids.Table, side_.HeaderCounter);
    TDataSet& h = headers.Table;
    h.Append();
    SetText(h, party.DocIdField, headerId);
    SetText(h, party.IdField, partyId);
    if (side_.Vendor) {
      CopyMasterField(Master, "VEND_NAME", h, "VEND_NAME");
      for (const char* f : {"VEND_ADD1", "VEND_ADD2", "VEND_ADD3", "VEND_ADD4", "VEND_PHON1", "VEND_PHON2",
                            "VEND_FAX", "PURC_ID"}) {
        CopyMasterField(Master, f, h, f);
      }
      CopyMasterField(Master, "VEND_CONT1", h, "VEND_CONT");
      SetText(h, "RECE_NO", row.DocNo);
      if (TField* f = h.FindField("PAY_TAG")) f->SetAsBoolean(false);
    } else {
      for (const char* f : {"CUST_NAME", "BILL_ADD1", "BILL_ADD2", "BILL_ADD3", "BILL_ADD4", "SHIP_ADD1", "SHIP_ADD2",
                            "SHIP_ADD3", "SHIP_ADD4", "REGION", "SALE_ID", "TAX_NO", "CLOSE_DATE"}) {
        CopyMasterField(Master, f, h, f);
      }
      if (TField* f = h.FindField("CRED_TAG")) f->SetAsBoolean(false);
    }
    SetText(h, "TRAN_TYPE", kBegBalTranType);
    h.FieldByName("TRAN_DATE")->SetAsDateTime(Now);
    SetText(h, "USER_ID", UserId);
    SetText(h, "INVO_NO", row.DocNo);
    h.FieldByName(party.DocDateField)->SetAsDateTime(row.DocDate);
    for (const char* f : {"BALANCE", "TOTAL", "SUBTOTAL", "OLD_BAL"}) h.FieldByName(f)->SetAsCurrency(row.Balance);
    h.FieldByName("DISC_DATE")->SetAsDateTime(row.DocDate);
    SetText(h, "TERM", row.Term);
    // Comes after the document date and TERM are set, so both are in the row when it is called.
    upSetDueDate(&h, party.DocDateField);
    SetText(h, "CUR_ID", curId);
    h.FieldByName("RATE_FR")->SetAsFloat(rateFr);
    h.FieldByName("RATE_TO")->SetAsFloat(rateTo);
    if (BeforeWrite) BeforeWrite(party.Documents);
    h.Post();
    const std::string name = Master.FieldByName(side_.Vendor ? "VEND_NAME" : "CUST_NAME")->AsString();
    // Noted after Post, so a header that failed to post leaves no entry.
    written_.push_back({headerId, row.DocNo, name.substr(0, 30) + ", " + CurrToStr(row.Balance, DefaultFormatSettings())});

    TDataSet& l = lines.Table;
    l.Append();
    SetText(l, side_.LineKey, ufGetNextNo(ids.Table, side_.LineCounter));
    SetText(l, party.DocIdField, headerId);
    SetText(l, party.DocNoField, row.DocNo);
    SetText(l, party.IdField, partyId);
    if (TField* f = l.FindField(party.DocDateField)) f->SetAsDateTime(row.DocDate);
    SetText(l, "INVENT_ID", inventId);
    SetText(l, "PART_NO", partNo);
    SetText(l, "PART_DESC", partDesc);
    // One piece at the full balance keeps line and header equal: a balance of 250 gives 1 x 250
    // here and 250 in the header's TOTAL.
    l.FieldByName("QTY")->SetAsFloat(1);
    l.FieldByName("UNIT_PRICE")->SetAsFloat(row.Balance.ToDouble());
    l.FieldByName("EXT_PRICE")->SetAsCurrency(row.Balance);
    if (TField* f = l.FindField("DISC_PCT")) f->SetAsFloat(0);
    SetText(l, "TRAN_TYPE", kBegBalTranType);
    SetText(l, "PART_TYPE", kBegBalPartType);
    l.FieldByName("TRAN_DATE")->SetAsDateTime(Now);
    SetText(l, "USER_ID", UserId);
    SetText(l, "CUR_ID", curId);
    if (TField* f = l.FindField("RATE_FR")) f->SetAsFloat(rateFr);
    if (TField* f = l.FindField("RATE_TO")) f->SetAsFloat(rateTo);
    if (BeforeWrite) BeforeWrite(side_.Lines);
    l.Post();
  }
  // Empties the rows so that the master's next post does not write the same documents again.
  Clear();
}

}  // namespace norvik
