#pragma once

// The company settings loader: copies the settings rows of the company's
// SYSRSC.DB into the program-wide settings, completes them with the company's
// row of COMPANY.DB and derives the tax mode, the currency word and the
// number masks. Every key is read trimmed; a blank value takes the key's
// default. A whole-number row whose text is not a whole number takes its
// default too and is reported, so one bad row never makes the company
// unopenable. Free of Qt.

#include <string>
#include <vector>

#include "common/locale.h"

namespace norvik {

class TTesselTable;
struct TProgramSettings;

// What a load found wrong: one text per malformed row, in reading order.
struct TSettingsLoadReport {
  std::vector<std::string> Warnings;
};

// The warning for a whole-number row holding Text.
std::string MalformedSettingWarning(const std::string& Key, const std::string& Text,
                                    const std::string& Default);

// Reads the rows through SysRsc (opened on first read) and the company row
// through Company (left closed with its filter on). Every copy is overwritten
// on each call.
TSettingsLoadReport LoadCompanySettings(TTesselTable& SysRsc, TTesselTable& Company,
                                        TProgramSettings& Settings);

// gTaxMode of a country: 0, 1, 2 or 3.
int TaxModeOfCountry(TCountry Country);

}  // namespace norvik
