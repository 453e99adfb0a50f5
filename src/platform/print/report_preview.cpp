/*
 * Shows generated pages one at a time in a window with a toolbar for paging, zooming and printing.
 * The form owns the current page number and zoom, and the page widget reads both through
 * references. Each change goes through a setter that clamps the value and then refreshes label,
 * buttons, widget size and picture together. Printing is left to the callback given at
 * construction.
 */
#include "platform/print/report_preview.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/print/page_model.h"
#include "platform/print/report_painter.h"
#include "platform/ui/control_builders.h"

namespace norvik {

namespace {

constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
constexpr double kZoomStep = 1.25;
constexpr int kButtonWidth = 72;
constexpr int kToolbarHeight = 30;

// Paints one page of the model at the preview's zoom.
class PageView : public QWidget {
 public:
  // Keeps references to the form's own page number and zoom, so a change there needs no copying,
  // only a resize and a repaint.
  PageView(const TPageModel& pages, const int& page, const double& zoom)
      : pages_(pages), page_(page), zoom_(zoom) {
    setObjectName("pbxPage");
  }

  // Fixes the widget at the zoomed page size, which is what makes the scroll area offer scroll
  // bars for a page larger than the window.
  void FitPage() {
    if (pages_.Pages.empty()) return;
    const TReportPage& page = pages_.Page(page_);
    setFixedSize(static_cast<int>(std::ceil(page.Width * zoom_)),
                 static_cast<int>(std::ceil(page.Height * zoom_)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (pages_.Pages.empty()) return;
    painter.scale(zoom_, zoom_);
    PaintReportPage(painter, pages_.Page(page_));
  }

 private:
  const TPageModel& pages_;
  const int& page_;
  const double& zoom_;
};

}  // namespace

TQRPreview::TQRPreview(TComponent* AOwner, const TPageModel& pages, std::function<void()> onPrint)
    : TForm(AOwner), pages_(pages), onPrint_(std::move(onPrint)) {
  SetName("frmPreview");
  SetCaption("Print Preview");
  SetPosition(poScreenCenter);
  SetClientWidth(900);
  SetClientHeight(700);

  pnlToolbar = new TPanel(this);
  pnlToolbar->SetName("pnlToolbar");
  pnlToolbar->SetParent(this);
  pnlToolbar->SetCaption("");
  pnlToolbar->SetHeight(kToolbarHeight);
  pnlToolbar->SetAlign(alTop);
  // Each control moves this running position on before using it, so their order here is their
  // order on the toolbar. First stands at 4, Prior at 76, the double-width label at 148 and Next
  // at 292; the extra 16 sets the zoom and print groups apart.
  int left = 4;
  btnFirst = AddButton("btnFirst", "First", left, [this] { SetCurrentPage(1); });
  btnPrior = AddButton("btnPrior", "Prior", left += kButtonWidth,
                       [this] { SetCurrentPage(currentPage_ - 1); });
  lblPage = MakeControl<TLabel>(this, pnlToolbar, "lblPage", left += kButtonWidth, 6,
                                2 * kButtonWidth, 18);
  lblPage->SetAutoSize(false);
  lblPage->SetAlignment(taCenter);
  btnNext = AddButton("btnNext", "Next", left += 2 * kButtonWidth,
                      [this] { SetCurrentPage(currentPage_ + 1); });
  btnLast =
      AddButton("btnLast", "Last", left += kButtonWidth, [this] { SetCurrentPage(PageCount()); });
  btnZoomOut = AddButton("btnZoomOut", "Zoom Out", left += kButtonWidth + 16,
                         [this] { SetZoom(zoom_ / kZoomStep); });
  btnZoomIn = AddButton("btnZoomIn", "Zoom In", left += kButtonWidth,
                        [this] { SetZoom(zoom_ * kZoomStep); });
  btnPrint = AddButton("btnPrint", "Print", left += kButtonWidth + 16, [this] {
    // Without a callback the button does nothing.
    if (onPrint_) onPrint_();
  });
  btnClose = AddButton("btnClose", "Close", left += kButtonWidth, [this] { Close(); });

  pnlPage = new TPanel(this);
  pnlPage->SetName("pnlPage");
  pnlPage->SetParent(this);
  pnlPage->SetCaption("");
  pnlPage->SetBevelOuter(bvNone);
  pnlPage->SetAlign(alClient);
  auto* view = new PageView(pages_, currentPage_, zoom_);
  pageView_ = view;
  scrollArea_ = new QScrollArea;
  scrollArea_->setObjectName("sbxPage");
  // The scroll area takes ownership of the view, so pageView_ is only a borrowed pointer.
  scrollArea_->setWidget(view);
  scrollArea_->setAlignment(Qt::AlignHCenter);
  scrollArea_->setBackgroundRole(QPalette::Dark);
  auto* layout = new QVBoxLayout(pnlPage->ClientWidget());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scrollArea_);
  // Comes last because it uses the label, the buttons and the page view, which must all exist by
  // now.
  UpdatePage();
}

TSpeedButton* TQRPreview::AddButton(const char* name, const char* caption, int left,
                                    std::function<void()> action) {
  // The stored handler drops the sender, so the toolbar actions can be plain functions without
  // arguments.
  auto* button =
      MakeControl<TSpeedButton>(this, pnlToolbar, name, left, 3, kButtonWidth, kToolbarHeight - 6,
                                [action = std::move(action)](TComponent*) { action(); });
  button->SetCaption(caption);
  return button;
}

int TQRPreview::PageCount() const {
  return pages_.PageCount();
}

void TQRPreview::SetCurrentPage(int number) {
  // The inner max keeps the upper bound at 1 or more, as clamp requires. With no pages the number
  // stays 1, the label reads "Page 1 of 0" and the paging buttons are off.
  currentPage_ = std::clamp(number, 1, std::max(1, PageCount()));
  UpdatePage();
}

void TQRPreview::SetZoom(double value) {
  // From 1.0, six steps up reach about 3.81 and the seventh, 4.77, is cut to 4.0. Landing exactly
  // on the limit is what lets UpdatePage switch the zoom button off.
  zoom_ = std::clamp(value, kMinZoom, kMaxZoom);
  UpdatePage();
}

void TQRPreview::UpdatePage() {
  const int count = PageCount();
  lblPage->SetCaption("Page " + std::to_string(currentPage_) + " of " + std::to_string(count));
  btnFirst->SetEnabled(currentPage_ > 1);
  btnPrior->SetEnabled(currentPage_ > 1);
  btnNext->SetEnabled(currentPage_ < count);
  btnLast->SetEnabled(currentPage_ < count);
  btnZoomOut->SetEnabled(zoom_ > kMinZoom);
  btnZoomIn->SetEnabled(zoom_ < kMaxZoom);
  // The cast relies on the constructor storing a PageView here. The explicit update is needed
  // because a new page of the same size causes no resize and so no repaint.
  static_cast<PageView*>(pageView_)->FitPage();
  pageView_->update();
}

}  // namespace norvik
