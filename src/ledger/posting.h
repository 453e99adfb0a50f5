#pragma once

// Post To GL: the run that turns every document never posted ("0") or
// changed after posting ("2") into its journal, in a fixed order of document
// kinds, and marks it posted ("1").
//
// The run holds the company's run lock from start to end, so that no other
// run (here or on another workstation) posts, recalculates or closes the
// books at the same time. It empties the company's error log and verifies
// every posting account first; when any is wrong nothing is posted. Each
// document is checked before anything of it is touched; a document that
// fails a check keeps its flag and its old journal and leaves a row in the
// error log. A document that passes is posted in one transaction of the
// company database: its old journal deleted, the new lines and header
// written, the references marked into the document and its flag set "1".
// An exception therefore leaves every document either posted once or as
// it was, and a rerun posts the rest.

#include <functional>
#include <string>

namespace norvik {

// What the run reports to its caller while it works.
struct TPostingHooks {
  // The progress of the current step: its text ("Posting Invoice No.: 1001"),
  // the position and the number of documents of the step.
  std::function<void(const std::string& Text, int Position, int Max)> Progress;
  // Writes the audit row of a completed run (form "Post To General Ledger",
  // type "Post").
  std::function<void()> WriteAudit;
  // Called inside a document's transaction after its journal is written and
  // before it is marked; what it raises undoes the document and ends the run.
  // It is given the document's number; rows without a number of their own
  // (stock movements, deposits, payment adjustment lines) give their key.
  std::function<void(const std::string& DocumentNo)> AfterJournal;
  // The user's words for an English text; the kinds of payment adjustment
  // lines are stored in them. Unset: English.
  std::function<std::string(const std::string& English)> Translate;
};

struct TPostingOutcome {
  // False when the verification of the posting accounts failed: nothing posted.
  bool Verified = true;
  // Documents posted by the run.
  int Posted = 0;
  // True when the error log holds rows of this run.
  bool Errors = false;
  // The rows this run wrote to the error log.
  int ErrorsLogged = 0;
};

// Runs Post To GL on the open company (the company folder of the program's
// settings). Raises ECompanyRunLocked when another run holds the company.
TPostingOutcome ufPostToGeneralLedger(const TPostingHooks& Hooks = {});

// The error log's messages of a failed run, for the forms.
inline constexpr const char* kMsgPostingErrors = "Posting Errors...";
inline constexpr const char* kMsgReviewErrorLog =
    "Please review the error log to make the necessary correction";

}  // namespace norvik
