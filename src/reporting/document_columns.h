#pragma once

// The column sections of the standard printed documents: which columns of
// the second header (document details) and of the item lines print, with
// which headings, and how the printed columns close up. The choice comes
// from the company's comma lists (the same that lay out the entry forms),
// adjusted by country and language.

#include <functional>
#include <string>
#include <vector>

#include "common/locale.h"

namespace norvik {

enum class TColumnSection { Header, Items };

// The settings prefix of a document form by its caption ("Invoice" ...;
// empty when it has none) and the item after which the USA back-order
// column goes (0: none).
struct TDocumentKind {
  std::string Prefix;
  int BackOrderAfter = 0;
};
TDocumentKind ufDocumentKind(const std::string& Caption);

// The comma lists as stored: item fields and headings, second-header
// controls and caption pairs.
struct TColumnListSettings {
  std::string ItemsFieldList;
  std::string ItemsTitle;
  std::string Section2ComponentOn;
  std::string Section2CaptionOn;
};

// A section's field list (upper-cased) and headings list, comma texts.
struct TColumnLists {
  std::string Fields;
  std::string Titles;
};

using TTranslate = std::function<std::string(const std::string& English)>;

TColumnLists ufSectionLists(TColumnSection Section, const std::string& Caption,
                            const TColumnListSettings& Settings, TCountry Country,
                            TLanguages Language, const TTranslate& Translate);

// The position (from 0) of the list item that names the field, or -1. Item
// lines name fields as whole items; the second header names the controls
// that show them, so there an item is the field behind a prefix of letters
// ("DBEDTPO_NO" names PO_NO; "BO_QTY" never names QTY).
int ufListPosition(TColumnSection Section, const std::string& Fields, const std::string& Field);

// One column of a section: its field, its box, and what the plan decides.
struct TSetupColumn {
  std::string Field;
  int Left = 0;
  int Width = 0;
  bool Prints = true;
  int Shift = 0;
  int Grow = 0;
  std::string Title;
};

struct TColumnPlan {
  bool Adapted = false;
  std::vector<TSetupColumn> Columns;
  // The description column of the item lines, or -1.
  int Description = -1;
  // The section's new right edge.
  int RightEdge = 0;
  bool AnyPrints = false;
};

// Columns sorted by Left. DataTexts: how many data texts the data band has.
TColumnPlan ufPlanColumns(TColumnSection Section, std::vector<TSetupColumn> Columns, int DataTexts,
                          const TColumnLists& Lists);

}  // namespace norvik
