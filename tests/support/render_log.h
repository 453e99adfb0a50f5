#pragma once

// Queries on what a report printed, for tests: the render log of the page
// model (a control's text on a band of a page, all texts of a control in print
// order, the pages a band printed on) and the text of the PDF the program
// writes, as pdftotext reads it.

#include <string>
#include <vector>

#include "platform/print/page_model.h"

namespace norvik::test {

// The text printed by a control on the occurrence-th instance (from 0) of a
// band on a page: "<no page>", "<no band>", or "<none>" when the control
// did not print there.
std::string PrintedText(const TPageModel& Model, int Page, const std::string& Band,
                        const std::string& Control, int Occurrence = 0);
// Every text the control printed, in print order (pages, then bands top down).
std::vector<std::string> PrintedTexts(const TPageModel& Model, const std::string& Control);
// The numbers of the pages the band printed on, each once, in order.
std::vector<int> BandPages(const TPageModel& Model, const std::string& Band);

// What a shell command wrote to its standard output.
std::string CommandOutput(const std::string& Command);
// The text of each page of a PDF file, as pdftotext -layout lays it out.
std::vector<std::string> PdfPageTexts(const std::string& File);

// A word of a PDF page and its box, in points from the page's top left.
struct PdfWord {
  int page = 0;  // 1 for the first
  std::string text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
// The words of a PDF file, page by page in reading order (pdftotext -bbox).
std::vector<PdfWord> PdfWords(const std::string& File);

}  // namespace norvik::test
