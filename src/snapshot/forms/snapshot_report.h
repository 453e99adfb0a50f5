#pragma once

// TfrmSnapShotReport: the financial snapshot's printout. The snapshot window
// hands it a list of 35 texts (the title, the figures as shown, the date
// line); the report fills its labels from them and previews or prints
// itself. Each print uses a new report form, which frees itself at the end.

#include <string>
#include <vector>

#include "platform/ui/form.h"

namespace norvik {

class TQuickReport;
class TQRBand;
class TQRLabel;

class TfrmSnapShotReport : public TForm {
 public:
  explicit TfrmSnapShotReport(TComponent* AOwner);
  ~TfrmSnapShotReport() override;

  void FormCreate(TComponent* Sender);
  void FormDestroy(TComponent* Sender);

  // PrintType "ptPreview" or "ptPrinter". Lines missing or not of exactly 35
  // texts: "There is no data to print!"; another type: "Unknow print type!".
  // The form is released at the end in every case.
  void upPrintSnapshot(const std::string& PrintType, const std::vector<std::string>* Lines);

  TQuickReport* qrSnapShot;
  TQRBand* qrbTitle;
  TQRBand* qrbColumnHeader;
  TQRBand* qrbDetail;
  TQRBand* qrbPageFooter;
  // The labels lines 1 to 34 fill, in line order.
  std::vector<TQRLabel*> ValueLabels;
};

// The report form of the current print, or nullptr.
TfrmSnapShotReport* ufSnapShotReport();

}  // namespace norvik
