#pragma once

// Check numbers of a check run. While the pages are laid out the run hands
// out numbers: the first unprinted payment takes the entered number, each
// further one the next; a re-printed payment takes the number entered for
// it and leaves the run's sequence alone. Nothing is written then, so a
// preview shows the numbers a print would use and changes no row.
//
// Once the pages went to a printer or a PDF file, upRecordCheckRun writes
// them in one transaction: per payment REF_NO and PRINTED "Y", per bank the
// next number after the highest it printed (never lower than the bank holds
// now). It locks every row before reading it and refuses, writing nothing,
// when another workstation printed checks of one of the banks or changed one
// of the payments since the run read them.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace norvik {

class TCTable;

// Digits allowed in a check number: the bank keeps it as text and the run
// counts with it, so a longer entry is refused before it can overflow.
inline constexpr std::size_t kCheckNumberDigits = 9;
inline constexpr const char* kInvalidCheckNumberMessage = "Invalid Enter, Please enter the number";

// Whether Text (trimmed) is a check number entry: digits 0 to 9 only, at
// most kCheckNumberDigits of them. The empty text passes (it cancels).
bool ufCheckNumberValid(std::string_view Text);
// The value of a valid, non-empty entry ("001001" is 1001).
std::int64_t ufCheckNumberValue(std::string_view Text);

// One payment's check as the run laid it out.
struct TCheckAssignment {
  std::string PaymentId;  // APPHD_ID
  std::string BankNo;     // BANK_NO of the payment
  std::int64_t Number = 0;
  // PRINTED and REF_NO of the payment when the run read it.
  std::string ReadPrinted;
  std::string ReadRefNo;
};

class TCheckRun {
 public:
  // First: the number entered for the run.
  explicit TCheckRun(std::int64_t First) : next_(First) {}

  // The number of the next unprinted payment.
  std::int64_t TakeNext() { return next_++; }
  // Notes a check the pages show; BankCheckNo: the bank's Check_No as read
  // (the first reading of each bank is kept).
  void Assign(TCheckAssignment Assignment, const std::string& BankCheckNo);
  // The payment's assignment in this run, or nullptr.
  const TCheckAssignment* Find(const std::string& PaymentId) const;

  const std::vector<TCheckAssignment>& Assignments() const { return assignments_; }
  const std::map<std::string, std::string>& BanksRead() const { return banks_; }
  // Whether the run was recorded (a second output of the same pages writes nothing).
  bool Recorded() const { return recorded_; }
  void SetRecorded() { recorded_ = true; }

 private:
  std::int64_t next_;
  std::vector<TCheckAssignment> assignments_;
  std::map<std::string, std::string> banks_;
  bool recorded_ = false;
};

// The bank's next number after a run: the higher of what it holds (digits,
// empty counts as 0) and one past the highest number the run printed.
std::string ufNextBankCheckNo(std::string_view Stored, std::int64_t HighestPrinted);

struct TCheckRecordEnv {
  // Binds a table to its database; unset: the company database "Norvikdbase".
  std::function<void(TCTable& Table)> Bind;
  // Called before each row written, with the table's name; what it raises
  // rolls the run back (tests inject failures with it).
  std::function<void(const std::string& TableName)> BeforeWrite;
  // Every message passes through it; identity when unset.
  std::function<std::string(const std::string& English)> Translate;
};

struct TCheckRecordResult {
  bool Recorded = false;
  std::string Message;  // translated; empty when recorded or nothing to record
};

inline constexpr const char* kCheckNumbersUsedMessage =
    "Check numbers of this bank were used by another workstation meanwhile. Nothing was recorded; please "
    "print the checks again.";
inline constexpr const char* kCheckPaymentChangedMessage =
    "A payment of this run was changed by another workstation meanwhile. Nothing was recorded; please print "
    "the checks again.";

// Writes the run's numbers (see above). Refusals and failures roll back and
// come back as the message; a run without checks writes nothing.
TCheckRecordResult upRecordCheckRun(TCheckRun& Run, const TCheckRecordEnv& Env = {});

}  // namespace norvik
