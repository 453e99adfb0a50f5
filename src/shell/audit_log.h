#pragma once

// The audit log: one row per action a form wants recorded (opening a form,
// adding, changing or deleting a record, a backup, a posting). LogAuditEntry
// fills the row; the writer the data module plugs in appends it to the
// company's AUDITLOG.DB, giving it the next LOG_ID. What the writer raises
// (a locked table, a counter failure) travels to the calling form.

#include <functional>
#include <string>

#include "platform/core/date_time.h"

namespace norvik {

struct TAuditRow {
  std::string LOG_ID;  // set by the writer from the counter "LOG_ID"
  std::string user_id;
  std::string log_time;
  TDateTime log_date = 0;
  std::string form_name;
  std::string type;
  std::string table_name;  // upper-cased
  std::string record_id;
  std::string doc_no;
  std::string note;
};

using TAuditRowWriter = std::function<void(TAuditRow& Row)>;

class TAuditLog {
 public:
  // Without a writer no row is kept.
  void SetWriter(TAuditRowWriter Writer) { writer_ = std::move(Writer); }

  void LogAuditEntry(const std::string& FormName, const std::string& Type,
                     const std::string& TableName, const std::string& RecordId,
                     const std::string& DocNo, const std::string& Note);

 private:
  TAuditRowWriter writer_;
};

}  // namespace norvik
