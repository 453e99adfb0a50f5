/*
 * Finds the layout name of a label kind, reads its five measures from the layout table and
 * converts them to pixels. The name from ufLabelFormName selects the rows for ufReadLabelSettings,
 * whose filled settings feed ufLabelGrid. Sections that had no row are returned as a list, one
 * entry at a time for ufMissingSectionMessage.
 */
#include "reports/labels/label_settings.h"

#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/currency.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

int Pixels(double Inches) { return static_cast<int>(Round(Inches * 96)); }

}  // namespace

std::string ufLabelFormName(std::string_view Kind) {
  TCTable settings(nullptr);
  settings.SetDatabaseName("Norvikdbase");
  settings.SetTableName("SYSRSC.DB");
  const std::vector<std::string> items =
      CommaListItems(ufGetRsc(settings, "frmFormCustom-FormName-" + std::string(Kind), "RscMemo"));
  return items.empty() ? std::string() : items.front();
}

std::vector<std::string> ufReadLabelSettings(const std::string& FormName, TLabelSettings& Settings,
                                             bool StopAtFirst) {
  TCTable rows(nullptr);
  rows.SetDatabaseName("Norvikdbase");
  rows.SetTableName("FMLAYOUT.DB");
  rows.Open();
  // Paired by index with kLabelSections, so Section "4" fills Across; change the order of both
  // together.
  double* values[] = {&Settings.Width, &Settings.Height, &Settings.Across, &Settings.Gap, &Settings.VerticalGap};
  std::vector<std::string> missing;
  for (int i = 0; i < 5; ++i) {
    bool found = false;
    for (rows.First(); !rows.Eof() && !found; rows.Next()) {
      found = SameText(Trim(rows.FieldByName("FormName")->AsString()), FormName) &&
              Trim(rows.FieldByName("Section")->AsString()) == kLabelSections[i];
      if (!found) continue;
      // Read before the loop continues, because its Next moves off the matching row before found
      // ends it.
      TField* value = rows.FieldByName("BandHeight");
      *values[i] = value->IsNull() ? 0 : value->AsFloat();
    }
    if (found) continue;
    missing.push_back(kLabelSections[i]);
    // The Sections after this one are not looked up, so their values stay as the caller passed
    // them.
    if (StopAtFirst) break;
  }
  return missing;
}

std::string ufMissingSectionMessage(const std::string& Section,
                                    std::string (*Translate)(std::string_view English)) {
  return Translate("No entry in Section " + Section + " of FmLayout.db. See your consultant.") +
         Translate("  -->  No Action Taken !! ");
}

TLabelGrid ufLabelGrid(const TLabelSettings& Settings) {
  TLabelGrid grid;
  grid.RecHeight = Pixels(Settings.Height);
  grid.RecWidth = Pixels(Settings.Width);
  grid.Columns = static_cast<int>(Round(Settings.Across));
  // Rounded before scaling: a Gap of 1.6 becomes 2 tenths, which gives 19.2 pixels.
  grid.ColumnSpace = static_cast<double>(Round(Settings.Gap)) * 9.6;
  grid.BandHeight = Pixels(Settings.VerticalGap) + grid.RecHeight;
  return grid;
}

}  // namespace norvik
