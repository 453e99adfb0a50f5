/*
 * Answers questions about printed output from two sources. The model queries walk the pages in
 * memory, page by page and band by band, so lists keep print order. The PDF functions run
 * pdftotext through CommandOutput and parse what it writes, so a command that yields nothing gives
 * an empty list, not an error.
 */
#include "support/render_log.h"

#include <cstdio>
#include <regex>

namespace norvik::test {

std::string PrintedText(const TPageModel& Model, int Page, const std::string& Band,
                        const std::string& Control, int Occurrence) {
  // Pages count from 1, so with two pages both 0 and 3 are answered here, before Model.Page is
  // asked.
  if (Page < 1 || Page > Model.PageCount()) return "<no page>";
  const TPrintedBand* band = Model.Page(Page).Band(Band, Occurrence);
  if (band == nullptr) return "<no band>";
  const TPrintedControl* control = band->Control(Control);
  return control == nullptr ? "<none>" : control->Text;
}

std::vector<std::string> PrintedTexts(const TPageModel& Model, const std::string& Control) {
  std::vector<std::string> texts;
  for (const TReportPage& page : Model.Pages) {
    for (const TPrintedBand& band : page.Bands) {
      if (const TPrintedControl* control = band.Control(Control)) texts.push_back(control->Text);
    }
  }
  return texts;
}

std::vector<int> BandPages(const TPageModel& Model, const std::string& Band) {
  std::vector<int> pages;
  for (const TReportPage& page : Model.Pages) {
    if (page.BandCount(Band) > 0) pages.push_back(page.Number);
  }
  return pages;
}

std::string CommandOutput(const std::string& Command) {
  std::string out;
  if (FILE* pipe = popen(Command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::vector<std::string> PdfPageTexts(const std::string& File) {
  const std::string text = CommandOutput("pdftotext -layout '" + File + "' -");
  std::vector<std::string> pages;
  std::size_t start = 0;
  // A form feed closes each page: "A\fB\f" gives "A" and "B". Text after the last form feed is not
  // returned, so no empty page follows.
  for (std::size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1) {
    pages.push_back(text.substr(start, ff - start));
  }
  return pages;
}

std::vector<PdfWord> PdfWords(const std::string& File) {
  const std::string html = CommandOutput("pdftotext -bbox '" + File + "' -");
  const std::regex item(
      "(<page )|<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
      "yMax=\"([0-9.]+)\">([^<]*)</word>");
  std::vector<PdfWord> words;
  int page = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), item); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    // Group 1 matches only at a page tag, and the words up to the next such tag take its number.
    if (m[1].matched) {
      ++page;
      continue;
    }
    words.push_back(
        {page, m[6], std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5])});
  }
  return words;
}

}  // namespace norvik::test
