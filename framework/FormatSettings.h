#pragma once
// The one process-wide number and date format: separators and short formats
// that the helpers and the business objects use wherever they write or read
// numbers and dates for people. Spanish by default; tests may switch it.
#include "db/DateTime.h"

#include <string>

struct TFormatSettings {
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
    std::string ShortDateFormat = "dd/mm/yyyy";  // tokens of db::DateTime::format
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
};

// The process-wide setting.
TFormatSettings &FormatSettings();

// Restores the setting when it goes (tests that switch it).
class ScopedFormatSettings {
public:
    explicit ScopedFormatSettings(const TFormatSettings &s) : saved_(FormatSettings()) { FormatSettings() = s; }
    ~ScopedFormatSettings() { FormatSettings() = saved_; }
    ScopedFormatSettings(const ScopedFormatSettings &) = delete;
    ScopedFormatSettings &operator=(const ScopedFormatSettings &) = delete;

private:
    TFormatSettings saved_;
};

// Decimal text: blanks around, optional sign, digits with at most one decimal
// separator, optional exponent ("E-3"); no thousands separators.
bool TryStrToFloat(const std::string &text, double &value, char decimalSeparator);
bool TryStrToFloat(const std::string &text, double &value);  // the setting's separator
double StrToFloatDef(const std::string &text, double def);
// Up to 15 significant digits with the setting's decimal separator ("3,5", "1E20").
std::string FloatToStr(double value);
// Number masks: "#" and "0" digit places, "." the decimal separator's place,
// "," anywhere in the integer part turns on thousands grouping, quoted text
// and other characters verbatim; up to three sections "positive;negative;zero".
// Halves round away from zero; the separator is written only before digits.
std::string FormatFloat(const std::string &mask, double value);
std::string DateToStr(db::DateTime d);      // ShortDateFormat
std::string TimeToStr(db::DateTime d);      // LongTimeFormat
std::string DateTimeToStr(db::DateTime d);  // date, and the time unless it is midnight
// Reads what the three above write: a date in the order of ShortDateFormat
// (day, month, year; any non-digit separates), optionally followed by a time
// "h:n[:s]", or a time alone (on day 0). False for anything else.
bool TryStrToDateTime(const std::string &text, db::DateTime &value);
