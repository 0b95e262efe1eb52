#pragma once
// The variant that business objects pass keys and field values in.
#include "db/DateTime.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace db {

using Bytes = std::vector<std::uint8_t>;

class Value {
public:
    enum class Type { Null, Int, Int64, Double, Text, DateTime, Blob };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(static_cast<std::int32_t>(v)) {}
    Value(std::int64_t v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(bool v) : v_(static_cast<std::int32_t>(v ? 1 : 0)) {}
    Value(const char *v) : v_(std::string(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(DateTime v) : v_(v) {}
    Value(Bytes v) : v_(std::move(v)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Conversions in the manner of a Delphi variant: null reads as 0 / "" / day 0;
    // text converts to numbers when it holds one, else throws db::Error.
    std::int32_t toInt() const;
    std::int64_t toInt64() const;
    double toDouble() const;
    // Numbers: != 0. A text is read as every S/N flag of the suite is read
    // (TextoSi): "S" and "S " are yes, "s", "N", "Y", "1", "" are no.
    bool toBool() const;
    std::string toString() const;  // numbers in C locale ("1.5"); date-times as toIso()
    DateTime toDateTime() const;
    Bytes toBytes() const;

    friend bool operator==(const Value &a, const Value &b) = default;

private:
    std::variant<std::monostate, std::int32_t, std::int64_t, double, std::string, DateTime, Bytes> v_;
};

// Whether an S/N flag's text says yes: an upper-case 'S' followed by nothing
// but blanks (the engine compares 'S ' equal to 'S'); a lower-case 's', a
// blank before the letter, 'N', '' and anything else say no. The one rule
// of every reader of a flag (MarcaSi, Value::toBool).
bool TextoSi(const std::string &texto);

}  // namespace db
