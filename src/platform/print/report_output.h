#pragma once

// Output of a generated report: printer, PDF file and page images. Each paints
// the same page model; none runs a report event.

#include <QImage>
#include <string>

#include "platform/print/page_model.h"
#include "platform/print/printer_settings.h"

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace norvik {

// Paints every page on a paged device whose painting has not begun (a
// printer, a PDF writer), giving each page its own paper. With a page
// fraction below 1 each page is drawn at 95% of the printable width and
// height, as part-page forms expect.
void PaintPages(QPagedPaintDevice& device, const TPageModel& model, double pageFraction);

// Paints the pages on a printer, from the corner of the paper.
void PrintPages(QPrinter& printer, const TPageModel& model, double pageFraction);

// Prints on the printer of the settings (the default printer when it names
// none) with its copies, after the print dialog when asked. False when the
// user cancelled the dialog.
bool PrintReportPages(const TPageModel& model, const TQRPrinterSettings& settings,
                      bool showPrintDialog, QWidget* dialogParent = nullptr);

// Writes the pages to a PDF file (fileName is code-page text); raises
// Exception when the file cannot be written.
void ExportPagesToPdf(const TPageModel& model, const std::string& fileName);

// One page as an image, `scale` device pixels per report pixel, on white.
QImage RenderPageImage(const TReportPage& page, double scale = 1.0);

}  // namespace norvik
