/*
 * Fills an audit row from the caller's arguments and the program settings and passes it straight
 * to the writer, leaving LOG_ID empty for it.
 */
#include "shell/audit_log.h"

#include <cmath>

#include "common/program_settings.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"

namespace norvik {

void TAuditLog::LogAuditEntry(const std::string& FormName, const std::string& Type,
                              const std::string& TableName, const std::string& RecordId,
                              const std::string& DocNo, const std::string& Note) {
  if (!writer_) return;
  const TProgramSettings& settings = ProgramSettings();
  // One clock reading serves both fields, so an entry made around midnight cannot mix two days.
  const TDateTime now = Now();
  TAuditRow row;
  row.user_id = settings.gUserId;
  row.log_time = TimeToStr(now, settings.FormatSettings);
  // Drops the time of day: 45000.75 becomes 45000.
  row.log_date = std::floor(now);
  row.form_name = FormName;
  row.type = Type;
  row.table_name = UpperCaseText(TableName);
  row.record_id = RecordId;
  row.doc_no = DocNo;
  row.note = Note;
  writer_(row);
}

}  // namespace norvik
