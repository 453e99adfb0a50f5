/*
 * Checks and converts check number texts, keeps the assignments of a run in memory and finally
 * writes them to the bank and payment tables. Assign gathers what the pages show along with the
 * values read at that time; upRecordCheckRun compares those values with the stored rows before
 * changing them. A mismatch is thrown as ECheckRunRefused, the transaction object rolls back while
 * the stack unwinds, and the handler turns it into a result message.
 */
#include "reports/checks/check_numbers.h"

#include <algorithm>
#include <memory>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_exception.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kLockedMessage = "Record locked by another user.";

// A refusal found inside the transaction: rolls it back, then is reported.
struct ECheckRunRefused {
  // Translated already when thrown, since the handler returns it unchanged.
  std::string Message;
};

// Text that is empty, too long or not purely digits counts as 0, so the run's own highest number
// then decides the bank's next one.
std::int64_t StoredNumber(std::string_view Text) {
  const std::string trimmed = Trim(std::string(Text));
  if (trimmed.empty() || !ufCheckNumberValid(trimmed)) return 0;
  return ufCheckNumberValue(trimmed);
}

// The transaction of the company database, bound by name or to an engine
// directory as the tables are.
class TRunTransaction {
 public:
  explicit TRunTransaction(TCTable& Table) : database_(Table.Database()), directory_(Table.DataDirectory()) {
    if (database_ != nullptr) {
      database_->StartTransaction();
    } else {
      directory_->StartTransaction();
    }
  }
  // Rolls back unless Commit completed. An exception leaving a destructor during unwinding would
  // end the program, hence the catch.
  ~TRunTransaction() {
    if (ended_) return;
    try {
      database_ != nullptr ? database_->Rollback() : directory_->Rollback();
    } catch (...) {
      // The failure that led here is the one reported.
    }
  }
  TRunTransaction(const TRunTransaction&) = delete;
  TRunTransaction& operator=(const TRunTransaction&) = delete;
  void Commit() {
    database_ != nullptr ? database_->Commit() : directory_->Commit(true);
    // Set after the commit returns, so a commit that throws is still followed by a rollback.
    ended_ = true;
  }

 private:
  TTesselDatabase* database_;
  TDataDirectory* directory_;
  bool ended_ = false;
};

// A company table bound as the environment says, open on the index Index.
std::unique_ptr<TCTable> OpenRunTable(const TCheckRecordEnv& Env, const char* Name, const char* Index) {
  auto table = std::make_unique<TCTable>(nullptr);
  if (Env.Bind) {
    Env.Bind(*table);
  } else {
    table->SetDatabaseName("Norvikdbase");
  }
  table->SetTableName(Name);
  table->SetIndexName(Index);
  table->Open();
  return table;
}

}  // namespace

bool ufCheckNumberValid(std::string_view Text) {
  const std::string trimmed = Trim(std::string(Text));
  if (trimmed.size() > kCheckNumberDigits) return false;
  return std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::int64_t ufCheckNumberValue(std::string_view Text) {
  std::int64_t value = 0;
  // Does not check its input: the caller must have passed ufCheckNumberValid. Nine digits reach
  // 999999999 at most, far below the 64-bit limit.
  for (char c : Trim(std::string(Text))) value = value * 10 + (c - '0');
  return value;
}

void TCheckRun::Assign(TCheckAssignment Assignment, const std::string& BankCheckNo) {
  // Must precede the move below, which empties Assignment.
  banks_.emplace(Assignment.BankNo, BankCheckNo);
  assignments_.push_back(std::move(Assignment));
}

const TCheckAssignment* TCheckRun::Find(const std::string& PaymentId) const {
  // The pointer returned refers into the vector, so a later Assign may invalidate it.
  for (const TCheckAssignment& assignment : assignments_) {
    if (assignment.PaymentId == PaymentId) return &assignment;
  }
  return nullptr;
}

std::string ufNextBankCheckNo(std::string_view Stored, std::int64_t HighestPrinted) {
  // With "1005" stored and 1002 printed, the higher of 1005 and 1003 keeps 1005, so re-printing an
  // old number never sets the bank back.
  return std::to_string(std::max(StoredNumber(Stored), HighestPrinted + 1));
}

TCheckRecordResult upRecordCheckRun(TCheckRun& Run, const TCheckRecordEnv& Env) {
  const auto translate = [&Env](const std::string& English) {
    return Env.Translate ? Env.Translate(English) : English;
  };
  if (Run.Recorded() || Run.Assignments().empty()) return {};
  const auto beforeWrite = [&Env](const std::string& Table) {
    if (Env.BeforeWrite) Env.BeforeWrite(Table);
  };
  try {
    std::unique_ptr<TCTable> banks = OpenRunTable(Env, "BANK.DB", "");
    std::unique_ptr<TCTable> payments = OpenRunTable(Env, "APPHD.DB", "");
    // Declared after the tables and so destroyed before them: a rollback runs while both still
    // exist.
    TRunTransaction transaction(*payments);

    // The banks first, each locked before its number is compared: two runs
    // of one bank meet here, and the second one refuses.
    for (const auto& [bankNo, read] : Run.BanksRead()) {
      std::int64_t highest = 0;
      for (const TCheckAssignment& assignment : Run.Assignments()) {
        if (assignment.BankNo == bankNo) highest = std::max(highest, assignment.Number);
      }
      if (!banks->Locate("BANK_NO", Variant(bankNo), {})) continue;
      banks->Edit();
      const std::string stored = banks->FieldByName("Check_No")->AsString();
      // Compared as text, not as numbers: "001001" and "1001" count as different readings.
      if (Trim(stored) != Trim(read)) throw ECheckRunRefused{translate(kCheckNumbersUsedMessage)};
      beforeWrite("BANK.DB");
      banks->FieldByName("Check_No")->SetAsString(ufNextBankCheckNo(stored, highest));
      banks->Post();
    }
    for (const TCheckAssignment& assignment : Run.Assignments()) {
      if (!payments->Locate("APPHD_ID", Variant(assignment.PaymentId), {})) {
        throw ECheckRunRefused{translate(kCheckPaymentChangedMessage)};
      }
      payments->Edit();
      // REF_NO is needed besides PRINTED: a re-print elsewhere leaves PRINTED at "Y" and shows up
      // in the number alone.
      if (Trim(payments->FieldByName("PRINTED")->AsString()) != Trim(assignment.ReadPrinted) ||
          Trim(payments->FieldByName("REF_NO")->AsString()) != Trim(assignment.ReadRefNo)) {
        throw ECheckRunRefused{translate(kCheckPaymentChangedMessage)};
      }
      beforeWrite("APPHD.DB");
      payments->FieldByName("REF_NO")->SetAsString(std::to_string(assignment.Number));
      payments->FieldByName("PRINTED")->SetAsString("Y");
      payments->Post();
    }
    transaction.Commit();
  } catch (const ECheckRunRefused& refused) {
    return {false, refused.Message};
  } catch (const ETesselEngineError& error) {
    const int code = error.ErrorCode();
    if (code == kTableLocked || code == kGeneralLockFailure || code == kRecordInUse) {
      return {false, translate(kLockedMessage)};
    }
    return {false, error.what()};
  } catch (const std::exception& error) {
    return {false, error.what()};
  }
  // Reached after a commit only, so a refused run stays open to another attempt.
  Run.SetRecorded();
  return {true, {}};
}

}  // namespace norvik
