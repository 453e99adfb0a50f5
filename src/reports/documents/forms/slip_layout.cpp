/*
 * Builds the controls of the slip forms by passing each one to the platform's Add functions and
 * then fixing its bounds, alignment or fill. The title row combines the box and label helpers and
 * returns column edges, from which a caller can line up values and rules below. Nothing is kept
 * between calls, but the title row reads the band's name and height, so both must be set
 * beforehand.
 */
#include "reports/documents/forms/slip_layout.h"

#include "platform/print/bands.h"
#include "platform/print/report_builders.h"

namespace norvik {

namespace {

// The three colour bytes are equal, so the grey is the same in RGB or BGR order.
constexpr TColor kSlipTitleGrey = 0xE8E8E8;

}  // namespace

TFont ufSlipBoldFont(int Size) {
  TFont font;
  font.Size = Size;
  font.Style.Include(fsBold);
  return font;
}

TQRLabel* upSlipLabel(TComponent* Owner, TQRBand* Band, const std::string& Name, const std::string& Caption, int Left,
                      int Top, int Width, TAlignment Alignment) {
  TQRLabel* label = AddLabel(Owner, Band, Name, Caption, Left, Top);
  // The bounds replace the caption's own extent with a fixed width, which centred or right
  // alignment needs as its frame.
  label->SetBounds(Left, Top, Width, kSlipTextHeight);
  label->SetAlignment(Alignment);
  return label;
}

TQRDBText* upSlipText(TComponent* Owner, TQRBand* Band, const std::string& Name, TDataSource* Source,
                      const std::string& Field, int Left, int Top, int Width, TAlignment Alignment) {
  TQRDBText* text = AddDBText(Owner, Band, Name, Source, Field, Left, Top);
  text->SetBounds(Left, Top, Width, kSlipTextHeight);
  text->SetAlignment(Alignment);
  return text;
}

TQRShape* upSlipBox(TComponent* Owner, TQRBand* Band, const std::string& Name, int Left, int Top, int Width,
                    int Height, bool Grey) {
  TQRShape* box = AddShape(Owner, Band, Name, qrsRectangle, Left, Top, Width, Height);
  // Without Grey the brush stays as AddShape left it.
  if (Grey) {
    box->Brush().Color = kSlipTitleGrey;
    box->Brush().Style = bsSolid;
  }
  return box;
}

TQRShape* upSlipVertRule(TComponent* Owner, TQRBand* Band, const std::string& Name, int Left, int Height) {
  return AddShape(Owner, Band, Name, qrsVertLine, Left, 0, 1, Height);
}

TQRShape* upSlipHorzRule(TComponent* Owner, TQRBand* Band, const std::string& Name, int Left, int Top, int Width) {
  return AddShape(Owner, Band, Name, qrsHorLine, Left, Top, Width, 1);
}

std::vector<int> upSlipTitleRow(TComponent* Owner, TQRBand* Band, const std::vector<TSlipColumn>& Columns,
                                const std::vector<std::string>& LabelNames) {
  std::vector<int> edges;
  int left = 0;
  for (std::size_t i = 0; i < Columns.size(); ++i) {
    // The first box has no number: on a band named "Titles" the names run "qrpRecTitles",
    // "qrpRec1Titles". A second row on the same band would repeat them.
    const std::string suffix = i == 0 ? std::string() : std::to_string(i);
    // The extra pixel lets neighbouring boxes share a border: widths 100 and 60 give boxes over
    // 0-100 and 100-160, and edges 0, 100, 160.
    upSlipBox(Owner, Band, "qrpRec" + suffix + Band->Name(), left, 0, Columns[i].Width + 1, Band->Height() + 1, true);
    // A list with fewer names than columns throws here, after the column's box has been added.
    upSlipLabel(Owner, Band, LabelNames.at(i), Columns[i].Title, left + 2, (Band->Height() - kSlipTextHeight) / 2,
                Columns[i].Width - 4, taCenter);
    edges.push_back(left);
    left += Columns[i].Width;
  }
  // With no columns this is the only entry, 0.
  edges.push_back(left);
  return edges;
}

}  // namespace norvik
