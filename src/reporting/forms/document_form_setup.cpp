/*
 * Adapts a printed document's form before it prints, working only on controls that already stand
 * on its bands. For each section the rectangles of the heading band define the columns, and every
 * control of the heading and data bands is assigned to one of them by its Left. Column geometry,
 * data fields and the stored lists go to ufPlanColumns, whose plan says what prints, how far it
 * shifts and what it is titled. The assignments must be taken before the plan is applied, because
 * moving a box would change the column of its neighbours. Blanking for pre-printed paper comes
 * first.
 */
#include "reporting/forms/document_form_setup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/ui/form.h"
#include "reporting/document_columns.h"

namespace norvik {

namespace {

// Limit on the boxes Boxes() collects. It counts in control order, before the sort by Left.
constexpr std::size_t kMaxColumns = 100;

// BandColor changes only when a band that is not white is found. With several coloured bands the
// last one in component order wins.
void upBlankPrePrinted(TForm& Form, TColor& BandColor) {
  for (int i = 0; i < Form.ComponentCount(); ++i) {
    TComponent* component = Form.Components(i);
    if (auto* label = dynamic_cast<TQRLabel*>(component)) {
      label->SetVisible(false);
    } else if (auto* shape = dynamic_cast<TQRShape*>(component)) {
      shape->SetVisible(false);
      // FitHeaderFrame may make a frame line visible again after this, so the pen is whitened as
      // well as the shape hidden.
      shape->Pen().Color = clWhite;
    } else if (auto* band = dynamic_cast<TQRBand*>(component)) {
      band->Frame().Color = clWhite;
      if (band->Color() != clWhite) {
        BandColor = band->Color();
        band->SetColor(clWhite);
      }
    }
  }
}

// An empty prefix returns empty lists without touching the settings table.
TColumnListSettings ReadListSettings(const std::string& Prefix) {
  TColumnListSettings lists;
  if (Prefix.empty()) return lists;
  TCTable settings(nullptr);
  settings.SetDatabaseName("Norvikdbase");
  settings.SetTableName("SYSRSC.DB");
  lists.ItemsFieldList = ufGetRsc(settings, Prefix + "ItemsFieldList", "RscMemo");
  lists.ItemsTitle = ufGetRsc(settings, Prefix + "ItemsTitle", "RscMemo");
  lists.Section2ComponentOn = ufGetRsc(settings, Prefix + "Section2ComponentOn", "RscMemo");
  lists.Section2CaptionOn = ufGetRsc(settings, Prefix + "Section2CaptionOn", "RscMemo");
  return lists;
}

// Only rectangles delimit columns; line shapes are frame parts and are handled by FitHeaderFrame.
bool IsBox(const TQRPrintable* Control) {
  const auto* shape = dynamic_cast<const TQRShape*>(Control);
  return shape != nullptr && shape->Shape() == qrsRectangle;
}

// The column boxes of a heading band, by Left.
std::vector<TQRPrintable*> Boxes(const TQRBand& Heading) {
  std::vector<TQRPrintable*> boxes;
  for (int i = 0; i < Heading.ControlCount() && boxes.size() < kMaxColumns; ++i) {
    if (IsBox(Heading.Controls(i))) boxes.push_back(Heading.Controls(i));
  }
  // The sort is stable, so boxes with equal Left keep their control order, and ColumnOf then picks
  // the last of them.
  std::stable_sort(boxes.begin(), boxes.end(), [](const TQRPrintable* a, const TQRPrintable* b) {
    return a->Left() < b->Left();
  });
  return boxes;
}

// The column a control belongs to: the last box at or left of it; left of
// every box, the last column.
int ColumnOf(const std::vector<TQRPrintable*>& Boxes, const TQRPrintable& Control) {
  // With boxes at 0, 100 and 250, a control at 120 gets column 1, one at 250 gets column 2, and
  // one at -5 keeps the starting value, column 2. Without boxes the result would be -1, which is
  // why upSetupSection returns early when there are none.
  int column = static_cast<int>(Boxes.size()) - 1;
  for (int i = 0; i < static_cast<int>(Boxes.size()); ++i) {
    if (Boxes[i]->Left() <= Control.Left()) column = i;
  }
  return column;
}

// Each control of a band with its column, taken before anything moves.
using TBandColumns = std::vector<std::pair<TQRPrintable*, int>>;

TBandColumns ColumnsOf(const TQRBand& Band, const std::vector<TQRPrintable*>& Boxes) {
  TBandColumns columns;
  for (int i = 0; i < Band.ControlCount(); ++i) {
    columns.emplace_back(Band.Controls(i), ColumnOf(Boxes, *Band.Controls(i)));
  }
  return columns;
}

// Plan.Columns is indexed by the column numbers in Controls, so both must come from the same list
// of boxes. Controls of a column that does not print are hidden and stay where they are.
void ApplyToBand(const TBandColumns& Controls, const TColumnPlan& Plan) {
  for (const auto& [control, index] : Controls) {
    const TSetupColumn& column = Plan.Columns[index];
    if (!column.Prints) {
      control->SetVisible(false);
      continue;
    }
    const bool shape = dynamic_cast<TQRShape*>(control) != nullptr;
    const int left = control->Left() + column.Shift;
    // Shapes stop at the left edge while texts may pass it: with Left 3 and Shift -5 a shape lands
    // at 0 and a label at -2.
    control->SetLeft(shape ? std::max(0, left) : left);
    auto* label = dynamic_cast<TQRLabel*>(control);
    // In the description column only boxes, labels and data texts widen; line shapes just shift.
    if (index == Plan.Description &&
        (IsBox(control) || label != nullptr || dynamic_cast<TQRDBText*>(control))) {
      control->SetWidth(control->Width() + column.Grow);
    }
    // An empty title keeps the caption from the design.
    if (label != nullptr && !column.Title.empty()) label->SetCaption(column.Title);
  }
}

// The frame lines at the ends of the second header follow its new right edge.
void FitHeaderFrame(const TBandColumns& Controls, bool Values, const TColumnPlan& Plan) {
  const int last = static_cast<int>(Plan.Columns.size()) - 1;
  for (const auto& [control, column] : Controls) {
    auto* line = dynamic_cast<TQRShape*>(control);
    if (line == nullptr) continue;
    // ColumnOf puts a line left of every box into the last column, so both the first and the last
    // column are tested for end lines.
    if (line->Shape() == qrsVertLine && (column == 0 || column == last)) {
      if (!Plan.AnyPrints) {
        line->SetVisible(false);
      } else if (UpperCase(line->Name()).find("BSLVRT1") != std::string::npos) {
        // ApplyToBand may have moved this line or hidden it with its column, so its position,
        // width and visibility are all set again. A RightEdge of 700 puts it at 699.
        line->SetLeft(Plan.RightEdge - 1);
        line->SetWidth(5);
        line->SetVisible(true);
      } else if (Values && column == 0) {
        // The left end line of the value band must show even if the first column itself does not
        // print.
        line->SetVisible(true);
      }
    } else if (line->Shape() == qrsHorLine && !Values) {
      if (!Plan.AnyPrints) {
        line->SetVisible(false);
      } else if (column == 0) {
        line->SetWidth(Plan.RightEdge - 1);
      }
    }
  }
}

// A form lacking either band, or with no boxes in the heading, keeps its design for this section.
void upSetupSection(TForm& Form, TColumnSection Section, const TColumnLists& Lists) {
  const bool header = Section == TColumnSection::Header;
  auto* heading =
      dynamic_cast<TQRBand*>(Form.FindComponent(header ? "qrpPageHeader2" : "qrpPageHeader4"));
  auto* data =
      dynamic_cast<TQRBand*>(Form.FindComponent(header ? "qrpPageHeader3" : "qrpSubDetail"));
  if (heading == nullptr || data == nullptr) return;
  const std::vector<TQRPrintable*> boxes = Boxes(*heading);
  if (boxes.empty()) return;
  std::vector<TSetupColumn> columns(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    columns[i].Left = boxes[i]->Left();
    columns[i].Width = boxes[i]->Width();
  }
  int dataTexts = 0;
  for (int i = 0; i < data->ControlCount(); ++i) {
    const auto* text = dynamic_cast<const TQRDBText*>(data->Controls(i));
    if (text == nullptr) continue;
    ++dataTexts;
    TSetupColumn& column = columns[ColumnOf(boxes, *text)];
    // The first data text in control order names the column's field; further texts in the same
    // column only add to dataTexts.
    if (column.Field.empty()) column.Field = text->DataField();
  }
  const TColumnPlan plan = ufPlanColumns(Section, std::move(columns), dataTexts, Lists);
  if (!plan.Adapted) return;
  // Both lists are built before either band changes: ColumnOf reads the boxes' live Left, and
  // applying the plan to the heading moves those boxes.
  const TBandColumns headingControls = ColumnsOf(*heading, boxes);
  const TBandColumns dataControls = ColumnsOf(*data, boxes);
  ApplyToBand(headingControls, plan);
  ApplyToBand(dataControls, plan);
  if (header) {
    FitHeaderFrame(headingControls, false, plan);
    FitHeaderFrame(dataControls, true, plan);
  }
}

}  // namespace

// Blanking also applies to "CustomerStatement", which then returns before any column is planned.
// For other captions the header and item sections are planned independently from the same stored
// settings.
void upSetupDocumentForm(TForm& Form, bool PrePrinted, TColor& BandColor) {
  if (PrePrinted) upBlankPrePrinted(Form, BandColor);
  if (Form.Caption() == "CustomerStatement") return;
  const TProgramSettings& settings = ProgramSettings();
  const TColumnListSettings stored = ReadListSettings(ufDocumentKind(Form.Caption()).Prefix);
  const TTranslate translate = [](const std::string& English) { return ufTranslateText(English); };
  for (const TColumnSection section : {TColumnSection::Header, TColumnSection::Items}) {
    const TColumnLists lists = ufSectionLists(section, Form.Caption(), stored, settings.gCountry,
                                              settings.gLanguage, translate);
    upSetupSection(Form, section, lists);
  }
}

}  // namespace norvik
