/*
 * Turns the open banking datasets into plain row vectors, so the report rules work without
 * touching a table. A shared loop walks each dataset from its first record to its end and lets the
 * reader decide what to add, while the field helpers turn empty amounts and dates into zero. Check
 * batches take more work: the journal headers and lines are first gathered by journal id and then
 * attached to the batch that names them. The check-status table has to be loaded before batches
 * are read, because their status names become codes here.
 */
#include "reports/bank/bank_tables.h"

#include <map>
#include <string>

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "reporting/code_tables.h"

namespace norvik {

namespace {

std::string Text(const TDataSet& Data, const char* Field) { return Data.FieldByName(Field)->AsString(); }

// A null amount reads as zero, so the rules can add up rows without testing for missing values.
Currency Money(const TDataSet& Data, const char* Field) {
  const TField* field = Data.FieldByName(Field);
  return field->IsNull() ? Currency() : field->AsCurrency();
}

// A null date becomes 0, the row types' mark for no date. As a number it lies before present-day
// dates, so such a row passes an "on or before" test.
TDateTime Date(const TDataSet& Data, const char* Field) {
  const TField* field = Data.FieldByName(Field);
  return field->IsNull() ? 0 : field->AsDateTime();
}

// ReadRow gets the vector instead of returning a row, so that a reader may skip a record by adding
// nothing. The dataset is left at its end, so ReadRow must not move it, and a caller that needs
// the old position has to restore it.
template <typename Row, typename Read>
std::vector<Row> ReadAll(TDataSet& Data, Read&& ReadRow) {
  std::vector<Row> rows;
  for (Data.First(); !Data.Eof(); Data.Next()) ReadRow(rows);
  return rows;
}

}  // namespace

// Reads the current record without moving the dataset. The values fill TBankAccount by position,
// so a change in the order of its members must be repeated here.
TBankAccount ufReadBank(const TDataSet& Banks) {
  return {Text(Banks, "BANK_ID"),      Text(Banks, "BANK_NO"),  Text(Banks, "BANK_NAME"), Text(Banks, "BANK_ACCT_NAME"),
          Text(Banks, "BANK_ACCT_NO"), Money(Banks, "BEG_BAL"), Date(Banks, "BAL_ASOF")};
}

std::vector<TBankAccount> ufReadBanks(TDataSet& Banks) {
  return ReadAll<TBankAccount>(Banks, [&](std::vector<TBankAccount>& Rows) { Rows.push_back(ufReadBank(Banks)); });
}

// The loop relies on the dataset's own position, so Visit must leave Banks on the same record;
// moving it would skip or repeat banks.
void upForEachBank(TDataSet& Banks, const std::function<void(const TBankAccount&)>& Visit) {
  for (Banks.First(); !Banks.Eof(); Banks.Next()) Visit(ufReadBank(Banks));
}

std::vector<TBankMovement> ufReadMovements(TDataSet& Deposits) {
  return ReadAll<TBankMovement>(Deposits, [&](std::vector<TBankMovement>& Rows) {
    // Filled by position in TBankMovement's member order. Only the exact text "T" makes a movement
    // cleared.
    Rows.push_back({Text(Deposits, "BANK_ID"), Date(Deposits, "DATE"), Text(Deposits, "TRAN_TYPE"),
                    Text(Deposits, "TRAN_NO"), Text(Deposits, "DEBIT_ACCT"), Text(Deposits, "CREDIT_ACCT"),
                    Money(Deposits, "AMOUNT"), Text(Deposits, "NOTE"), Text(Deposits, "RECON_ID"),
                    Text(Deposits, "FLAG") == "T"});
  });
}

std::vector<TCheckBatch> ufReadBatches(TDataSet& Batches, TDataSet& JournalHeaders, TDataSet& JournalLines,
                                       const char* NameField, bool ChecksOnly) {
  // Should a header id occur twice, the later record's type replaces the earlier one; the lines
  // below pile up under their id instead.
  std::map<std::string, std::string> journalTypes;
  for (JournalHeaders.First(); !JournalHeaders.Eof(); JournalHeaders.Next()) {
    journalTypes[Text(JournalHeaders, "JourHd_Id")] = Text(JournalHeaders, "Jour_Type");
  }
  std::map<std::string, std::vector<TBatchJournalLine>> journalLines;
  for (JournalLines.First(); !JournalLines.Eof(); JournalLines.Next()) {
    journalLines[Text(JournalLines, "JourHd_Id")].push_back(
        {Text(JournalLines, "Jour_Type"), Text(JournalLines, "Jour_No"), Money(JournalLines, "Debit_Amt"),
         Money(JournalLines, "Credit_Amt")});
  }
  return ReadAll<TCheckBatch>(Batches, [&](std::vector<TCheckBatch>& Rows) {
    if (ChecksOnly && Text(Batches, "TRAN_TYPE") != "C") return;
    TCheckBatch batch;
    batch.BankId = Text(Batches, "BANK_ID");
    batch.Status = Text(Batches, "STATUS");
    batch.StatusCode = ufCheckStatusCode(batch.Status);
    batch.LastUpdate = Date(Batches, "LAST_UPDATE");
    batch.CashDate = Date(Batches, "CASH_DATE");
    batch.CheckNo = Text(Batches, "CHECK_NO");
    batch.CheckAmt = Money(Batches, "CHECK_AMT");
    batch.Name = Text(Batches, NameField);
    batch.JourNo = Text(Batches, "JOUR_NO");
    const std::string journal = Text(Batches, "JOURHD_ID");
    // A batch without a journal id, or with one not found, keeps an empty header type and no
    // lines, so its journal sums come to zero. The lines are copied, so two batches naming one
    // journal both get them.
    if (!journal.empty()) {
      if (auto type = journalTypes.find(journal); type != journalTypes.end()) batch.HeaderJourType = type->second;
      if (auto lines = journalLines.find(journal); lines != journalLines.end()) batch.JournalLines = lines->second;
    }
    Rows.push_back(std::move(batch));
  });
}

TBankBooks ufReadBankBooks(const TBankBookSources& Sources, bool ChecksOnly) {
  TBankBooks books;
  books.Movements = ufReadMovements(Sources.Deposits);
  // Both batch reads can share the journal datasets because each walks them again from the first
  // record.
  books.CustomerBatches =
      ufReadBatches(Sources.CustomerBatches, Sources.JournalHeaders, Sources.JournalLines, "CUST_NAME", ChecksOnly);
  books.VendorBatches =
      ufReadBatches(Sources.VendorBatches, Sources.JournalHeaders, Sources.JournalLines, "VEND_NAME", ChecksOnly);
  return books;
}

std::vector<TPaidHeader> ufReadPaidHeaders(TDataSet& Headers, const char* NameField, const char* ClearedField) {
  return ReadAll<TPaidHeader>(Headers, [&](std::vector<TPaidHeader>& Rows) {
    Rows.push_back({Date(Headers, "PAID_DATE"), Text(Headers, "ACCT_NO"), Text(Headers, "REF_NO"),
                    Text(Headers, NameField), Text(Headers, "NOTE"), Money(Headers, "PAID_AMT"),
                    Text(Headers, "RECON_ID"), Text(Headers, "BANK_NO"), Text(Headers, ClearedField) == "T"});
  });
}

std::vector<TReconciliation> ufReadReconciliations(TDataSet& Recons) {
  return ReadAll<TReconciliation>(Recons, [&](std::vector<TReconciliation>& Rows) {
    Rows.push_back({Text(Recons, "BANK_ID"), Date(Recons, "TRAN_DATE"), Text(Recons, "RECON_ID"),
                    Money(Recons, "OPEN_BALA"), Money(Recons, "END_BALA")});
  });
}

}  // namespace norvik
