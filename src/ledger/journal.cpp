/*
 * Holds the building blocks for storing journals: type descriptions, new table components and the
 * appending of one line or one header row. The append routines take a dataset that the caller has
 * opened and they post the row at once. They know nothing of balance or of transactions, so a
 * caller that needs a header and its lines to stand or fall together has to arrange that itself.
 */
#include "ledger/journal.h"

#include "engine/query/dataset/program_table.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace norvik {

// Codes are compared exactly, so "ge" is unknown. The views returned refer to constants and stay
// valid.
std::string_view ufJournalTypeDesc(std::string_view JourType) {
  if (JourType == kJourTypeGeneral) return "General Journal";
  if (JourType == kJourTypeCashReceipts) return "Cash Receipts Journal";
  if (JourType == kJourTypeCashDisbursements) return "Cash Disbursements Journal";
  if (JourType == kJourTypeBeginningBalance) return kBeginningBalance;
  return {};
}

TCTable* NewLedgerTable(TComponent* Owner, std::string_view Database, std::string_view Name) {
  auto* table = new TCTable(Owner);
  table->SetDatabaseName(Database);
  table->SetTableName(Name);
  return table;
}

// Append puts the dataset into insert mode, and it leaves that mode either by Post or by Cancel
// before the exception goes on to the caller.
void upAppendJournalLine(TDataSet& JourDt, const TJournalLineRow& Row) {
  JourDt.Append();
  try {
    // String fields cut a longer text to their width, never inside a character.
    auto text = [&](std::string_view Field, const std::string& Value) {
      JourDt.FieldByName(Field)->SetAsString(Value);
    };
    text("JourDt_Id", Row.JourDtId);
    text("JourHd_Id", Row.JourHdId);
    text("Jour_No", Row.JourNo);
    text("Jour_Type", Row.JourType);
    text("Jour_Type_Desc", Row.JourTypeDesc);
    JourDt.FieldByName("Jour_Date")->SetAsDateTime(Row.JourDate);
    JourDt.FieldByName("Tran_Date")->SetAsDateTime(Row.TranDate);
    text("Glchart_Id", Row.GlChartId);
    text("Acct_No", Row.AcctNo);
    text("Acct_Name", Row.AcctName);
    // The flag decides and not the amount: HasDebit with 0.00 stores a zero, while a cleared flag
    // leaves the field null even if Debit holds a value.
    if (Row.HasDebit) JourDt.FieldByName("Debit_Amt")->SetAsCurrency(Row.Debit);
    if (Row.HasCredit) JourDt.FieldByName("Credit_Amt")->SetAsCurrency(Row.Credit);
    text("Jour_Desc", Row.JourDesc);
    text("Job_No", Row.JobNo);
    text("User_Id", Row.UserId);
    JourDt.Post();
  } catch (...) {
    JourDt.Cancel();
    throw;
  }
}

void upAppendJournalHeader(TDataSet& JourHd, const TJournalHeaderRow& Row) {
  JourHd.Append();
  try {
    auto text = [&](std::string_view Field, const std::string& Value) {
      JourHd.FieldByName(Field)->SetAsString(Value);
    };
    text("JourHd_Id", Row.JourHdId);
    text("Jour_No", Row.JourNo);
    text("Jour_Type", Row.JourType);
    text("Jour_Type_Desc", Row.JourTypeDesc);
    JourHd.FieldByName("Jour_Date")->SetAsDateTime(Row.JourDate);
    JourHd.FieldByName("Tran_date")->SetAsDateTime(Row.TranDate);
    text("Post_Code", Row.PostCode);
    text("Header_ID", Row.HeaderId);
    text("Note", Row.Note);
    // Unlike the sides of a line, both totals are stored in every header, zero included.
    JourHd.FieldByName("Total_Debit_Amt")->SetAsCurrency(Row.TotalDebit);
    JourHd.FieldByName("Total_Credit_Amt")->SetAsCurrency(Row.TotalCredit);
    text("User_Id", Row.UserId);
    text("Entry_By", Row.EntryBy);
    text("Confirm_By", Row.ConfirmBy);
    JourHd.Post();
  } catch (...) {
    // The unfinished row is dropped, so the dataset is not left in insert mode for its next user.
    JourHd.Cancel();
    throw;
  }
}

}  // namespace norvik
