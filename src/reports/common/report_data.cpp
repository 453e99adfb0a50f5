/*
 * Opens a report's dataset if it is closed; an EAbort raised meanwhile passes through without a
 * notice, while other standard exceptions show theirs first.
 */
#include "reports/common/report_data.h"

#include <exception>

#include "common/notices.h"
#include "platform/core/exceptions.h"
#include "platform/data/dataset.h"

namespace norvik {

void upOpenReportData(TDataSet& DataSet) {
  try {
    if (!DataSet.Active()) DataSet.Open();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& error) {
    ShowNotice(TNoticeKind::Message, error.what());
    throw EAbort();
  }
}

}  // namespace norvik
