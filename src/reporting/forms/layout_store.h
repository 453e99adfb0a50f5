#pragma once

// The stored layouts of the customisable forms (FMLAYOUT.DB) as rows in
// memory: the editors load a form's rows, change them, and save what they
// changed in one transaction, so a save lands whole or not at all and two
// workstations saving the same layout never leave rows of both. The default
// layout of a form is computed from its components as designed and written
// the same way. No Qt here: the layout editors and the forms share it.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace norvik {

inline constexpr const char* kFormLayoutTable = "FMLAYOUT.DB";

// One row of FMLAYOUT.DB; an empty optional is a null field.
struct TFormLayoutRow {
  std::string FormName;
  std::string ComponentName;
  std::optional<std::string> Section{};
  std::optional<std::string> Caption{};
  std::optional<int> Top{};
  std::optional<int> Left{};
  std::optional<int> Width{};
  std::optional<int> Height{};
  std::optional<double> FieldWidth{};
  std::optional<int> Column{};
  std::optional<int> Row{};
  std::optional<double> BandHeight{};
  std::optional<bool> Visible{};
  std::optional<std::string> Unit{};

  bool operator==(const TFormLayoutRow&) const = default;
};

// A component of a form as designed, in creation order.
enum class TLayoutComponentKind { Label, DataText, Band, Other };
enum class TLayoutBandKind { PageHeader, SubDetail, PageFooter, Other };
struct TLayoutComponent {
  std::string Name;
  TLayoutComponentKind Kind = TLayoutComponentKind::Other;
  // A field's parent band name; empty for bands.
  std::string ParentBand;
  TLayoutBandKind BandKind = TLayoutBandKind::Other;  // bands only
  int Top = 0;
  int Left = 0;
  int Width = 0;
  int Height = 0;
};

// The rows of a form (FormName compared without case) in the order of
// byFormCaption: Section, then Caption.
std::vector<TFormLayoutRow> ufLoadFormLayout(const std::string& FormName);

// The first row of a form with that Section, or none.
const TFormLayoutRow* ufLayoutSectionRow(const std::vector<TFormLayoutRow>& Rows, const std::string& Section);

// Options of a save; the hook runs after each row is written (tests make a
// save fail part-way with it).
struct TLayoutSaveOptions {
  std::function<void(std::size_t RowIndex)> AfterRowWritten;
};

// Writes the fields the editors change (Visible, Row, Column, FieldWidth,
// BandHeight) of each row into its stored row, found by (FormName,
// ComponentName), all in one transaction. A row with no stored row is
// skipped. A failure rolls everything back and is passed on.
void upSaveFormLayout(const std::vector<TFormLayoutRow>& Rows, const TLayoutSaveOptions& Options = {});

// The default rows of a form from its components: every component but the
// first; labels, data texts and bands get a row, the positions snapped to
// the grid. Fields a kind does not write stay empty (a label's Visible and
// Caption).
std::vector<TFormLayoutRow> ufDefaultFormLayout(const std::string& FormName,
                                            const std::vector<TLayoutComponent>& Components);

// Writes default rows in one transaction: a stored row takes the fields the
// default row holds and keeps the others; a missing row is appended.
void upWriteFormLayout(const std::vector<TFormLayoutRow>& Rows, const TLayoutSaveOptions& Options = {});

}  // namespace norvik
