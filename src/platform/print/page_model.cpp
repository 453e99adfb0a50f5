/*
 * Looks up bands and controls in a laid-out report and writes the whole model as text. The lookups
 * scan the vectors in print order and return pointers into them, so a pointer holds only while its
 * vector is neither changed nor destroyed. Dump walks pages, bands and controls in nested loops,
 * leaving rectangles, texts and kind names to the small helpers; BandSequence makes the same walk
 * but stops at the bands.
 */
#include "platform/print/page_model.h"

#include <cstdio>

#include "platform/core/conversions.h"

namespace norvik {

namespace {

std::string Number(double value) {
  // %g keeps six significant digits and drops trailing zeros, so 816 prints as 816 and 793.7007874
  // as 793.701. Its longest output fits the buffer easily.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

std::string RectText(const TQRRect& r) {
  return Number(r.Left) + "," + Number(r.Top) + " " + Number(r.Width) + "x" + Number(r.Height);
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // The CR of a CR LF pair is skipped and the LF writes the mark, so the pair shows as one
    // break. A lone CR or a lone LF also gives one.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      // Escaping the backslash keeps a typed backslash followed by n distinct from a real line
      // break.
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

const TPrintedControl* TPrintedBand::Control(std::string_view name) const {
  for (const TPrintedControl& c : Controls) {
    // When several controls share a name, the first one printed is returned.
    if (SameText(c.Name, name)) return &c;
  }
  return nullptr;
}

const TPrintedBand* TReportPage::Band(std::string_view name, int occurrence) const {
  for (const TPrintedBand& b : Bands) {
    // The countdown runs only on a name match, because && skips it otherwise. With occurrence 1,
    // the first match compares 1 and leaves 0, and the second match is returned.
    if (SameText(b.Name, name) && occurrence-- == 0) return &b;
  }
  return nullptr;
}

int TReportPage::BandCount(std::string_view name) const {
  int count = 0;
  for (const TPrintedBand& b : Bands) count += SameText(b.Name, name) ? 1 : 0;
  return count;
}

std::string TPageModel::Dump() const {
  std::string out;
  for (const TReportPage& page : Pages) {
    out += "page " + std::to_string(page.Number) + " " + Number(page.Width) + "x" +
           Number(page.Height) + "\n";
    for (const TPrintedBand& band : page.Bands) {
      out += "  band " + band.Name + " " + BandTypeName(band.BandType) + " " + RectText(band.Rect) +
             " rec " + std::to_string(band.RecordNumber) + "\n";
      for (const TPrintedControl& c : band.Controls) {
        out +=
            "    " + std::string(ComponentKindName(c.Kind)) + " " + c.Name + " " + RectText(c.Rect);
        // Every kind except Shape gets a quoted text, so an empty label still shows a pair of
        // quotes.
        if (c.Kind != TQRComponentKind::Shape) out += " " + Quoted(c.Text);
        out += "\n";
      }
    }
  }
  return out;
}

std::string TPageModel::BandSequence() const {
  std::string out;
  for (const TReportPage& page : Pages) {
    for (const TPrintedBand& band : page.Bands) {
      out += std::to_string(page.Number) + ":" + band.Name + "\n";
    }
  }
  return out;
}

const char* BandTypeName(TQRBandType type) {
  switch (type) {
    case rbTitle:
      return "Title";
    case rbPageHeader:
      return "PageHeader";
    case rbDetail:
      return "Detail";
    case rbPageFooter:
      return "PageFooter";
    case rbSummary:
      return "Summary";
    case rbGroupHeader:
      return "GroupHeader";
    case rbGroupFooter:
      return "GroupFooter";
    case rbSubDetail:
      return "SubDetail";
    case rbColumnHeader:
      return "ColumnHeader";
  }
  // Reached only by a value without a case above; a new band kind needs its own case or Dump logs
  // it as a question mark.
  return "?";
}

const char* ComponentKindName(TQRComponentKind kind) {
  switch (kind) {
    case TQRComponentKind::Other:
      return "Other";
    case TQRComponentKind::Report:
      return "Report";
    case TQRComponentKind::Band:
      return "Band";
    case TQRComponentKind::Group:
      return "Group";
    case TQRComponentKind::DetailLink:
      return "DetailLink";
    case TQRComponentKind::Label:
      return "Label";
    case TQRComponentKind::DBText:
      return "DBText";
    case TQRComponentKind::DBCalc:
      return "DBCalc";
    case TQRComponentKind::SysData:
      return "SysData";
    case TQRComponentKind::Shape:
      return "Shape";
    case TQRComponentKind::DataSet:
      return "DataSet";
    case TQRComponentKind::DataSource:
      return "DataSource";
  }
  return "?";
}

}  // namespace norvik
