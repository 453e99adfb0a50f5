#pragma once

// The preview window of a generated report: one page at a time, with page
// navigation, zoom and a print button. It shows the page model it is given
// and prints through a callback, so printing from the preview prints the
// pages already laid out and runs no report event.

#include <functional>

#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

class QScrollArea;

namespace norvik {

class TPageModel;

class TQRPreview : public TForm {
 public:
  // The page model must outlive the window.
  TQRPreview(TComponent* AOwner, const TPageModel& pages, std::function<void()> onPrint);

  int PageCount() const;
  // The page shown, 1 for the first.
  int CurrentPage() const { return currentPage_; }
  void SetCurrentPage(int number);
  // Screen pixels per report pixel.
  double Zoom() const { return zoom_; }
  void SetZoom(double value);

  TPanel* pnlToolbar;
  TSpeedButton* btnFirst;
  TSpeedButton* btnPrior;
  TLabel* lblPage;
  TSpeedButton* btnNext;
  TSpeedButton* btnLast;
  TSpeedButton* btnZoomOut;
  TSpeedButton* btnZoomIn;
  TSpeedButton* btnPrint;
  TSpeedButton* btnClose;
  TPanel* pnlPage;

 private:
  TSpeedButton* AddButton(const char* name, const char* caption, int left,
                          std::function<void()> action);
  void UpdatePage();

  const TPageModel& pages_;
  std::function<void()> onPrint_;
  int currentPage_ = 1;
  double zoom_ = 1.0;
  QWidget* pageView_ = nullptr;
  QScrollArea* scrollArea_ = nullptr;
};

}  // namespace norvik
