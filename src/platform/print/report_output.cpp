/*
 * Turns finished report pages into printer output, a PDF file or an image. Printing and PDF export
 * meet in one paging loop, which gives the device each page's paper before that page starts and
 * scales the painter so that the drawing code can keep to report pixels. The image path has no
 * paper and applies the caller's scale directly.
 */
#include "platform/print/report_output.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <cmath>

#include "platform/core/code_page.h"
#include "platform/core/exceptions.h"
#include "platform/print/report_painter.h"

namespace norvik {

namespace {

constexpr double kMillimetresPerPixel = 25.4 / kReportPixelsPerInch;
// Part pages are drawn at this share of the printable area.
constexpr double kPartPageScale = 0.95;

// The paper of one page, upright or turned.
QPageLayout LayoutFor(const TReportPage& page) {
  // Qt takes the paper size upright and turns it by the orientation, so the shorter side goes
  // first whichever way the page lies. A square page counts as portrait.
  const bool landscape = page.Width > page.Height;
  const double shortSide = std::min(page.Width, page.Height) * kMillimetresPerPixel;
  const double longSide = std::max(page.Width, page.Height) * kMillimetresPerPixel;
  return QPageLayout(QPageSize(QSizeF(shortSide, longSide), QPageSize::Millimeter),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
}

QString FileNameText(const std::string& fileName) {
  return QString::fromStdString(CodePageToUtf8(fileName));
}

}  // namespace

void PaintPages(QPagedPaintDevice& device, const TPageModel& model, double pageFraction) {
  // Without pages the painter does not begin, so the caller gets neither output nor an error.
  if (model.Pages.empty()) return;
  QPainter painter;
  for (std::size_t i = 0; i < model.Pages.size(); ++i) {
    const TReportPage& page = model.Pages[i];
    const QPageLayout layout = LayoutFor(page);
    device.setPageLayout(layout);
    // The layout applies to the page about to start, so it is set before begin() for the first
    // page and before newPage() for the others.
    if (i == 0) {
      if (!painter.begin(&device)) throw Exception("Cannot start printing");
    } else {
      device.newPage();
    }
    const QRect full = layout.fullRectPixels(device.logicalDpiX());
    double width = full.width();
    double height = full.height();
    if (pageFraction < 1.0) {
      width *= kPartPageScale;
      height *= kPartPageScale;
    }
    // scale() multiplies into the current transform, so the last page's factor has to go first. A
    // page 800 wide on 4000 device pixels gets factor 5, or 4.75 when a part page cuts the width
    // to 3800.
    painter.resetTransform();
    painter.scale(width / page.Width, height / page.Height);
    PaintReportPage(painter, page);
  }
  painter.end();
}

void PrintPages(QPrinter& printer, const TPageModel& model, double pageFraction) {
  printer.setFullPage(true);
  PaintPages(printer, model, pageFraction);
}

bool PrintReportPages(const TPageModel& model, const TQRPrinterSettings& settings,
                      bool showPrintDialog, QWidget* dialogParent) {
  QPrinter printer(QPrinter::HighResolution);
  if (!settings.PrinterName.empty()) printer.setPrinterName(FileNameText(settings.PrinterName));
  // Set before the dialog opens, so the user starts from the stored settings; a count of 0 becomes
  // 1.
  printer.setCopyCount(std::max(1, settings.Copies));
  if (showPrintDialog) {
    QPrintDialog dialog(&printer, dialogParent);
    if (dialog.exec() != QDialog::Accepted) return false;
  }
  PrintPages(printer, model, settings.PageFraction);
  return true;
}

void ExportPagesToPdf(const TPageModel& model, const std::string& fileName) {
  QPdfWriter writer(FileNameText(fileName));
  writer.setCreator("Norvik");
  try {
    PaintPages(writer, model, 1.0);
  } catch (const Exception&) {
    // Replaces the paging loop's general message with one that names the file.
    throw Exception("Cannot create file " + fileName);
  }
}

QImage RenderPageImage(const TReportPage& page, double scale) {
  // Rounded up so that a fractional last row or column still has a pixel.
  QImage image(static_cast<int>(std::ceil(page.Width * scale)),
               static_cast<int>(std::ceil(page.Height * scale)), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.scale(scale, scale);
  PaintReportPage(painter, page);
  return image;
}

}  // namespace norvik
