#pragma once
// A small JSON reader and writer: parse a text, look members up by name or by
// a dotted path, take a value's text, serialise. The online orders read the
// platform's order objects through it.
//
// A TJsonValue shares the parsed document it came from, so members looked up
// stay valid as long as any value of the document lives.
//
// A text is bounded in length and in the nesting of its arrays and objects
// before any document is built: writing a value back (Serialize, Text) is
// recursive, and an order nested some thousands of levels deep would overflow
// the stack. Nothing the platform sends comes near either bound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

constexpr std::size_t kJsonMaxBytes = 256 * 1024;
constexpr int kJsonMaxDepth = 32;  // arrays and objects inside one another

class TJsonValue {
public:
    // The value of a JSON text; none when the text is not JSON, is longer than
    // kJsonMaxBytes or nests deeper than kJsonMaxDepth. For the last two,
    // refusal (when given) receives the reason in Spanish ("el texto ocupa
    // más de 256 KB"); it is left empty for a text that is simply not JSON.
    static std::optional<TJsonValue> Parse(const std::string &text, std::string *refusal = nullptr);

    bool IsObject() const;
    bool IsString() const;
    bool IsNumber() const;
    // A number written without fraction or exponent that fits 64 bits: its
    // Text() gives back exactly the digits the text had.
    bool IsWholeNumber() const;

    // The member of an object; none when it is missing or this is no object.
    std::optional<TJsonValue> Member(const std::string &name) const;
    bool Has(const std::string &name) const { return Member(name).has_value(); }

    // Typed lookups by a path of member names joined by "." ("consumer.id"):
    // false when a step is missing or the value does not convert. A text is
    // a string's own text or a number's digits; an integer is a whole number
    // within 32 bits, or a string holding exactly one.
    bool TryGetText(const std::string &path, std::string &value) const;
    bool TryGetInt(const std::string &path, int &value) const;

    // The value's text: a string unchanged, a number as its digits, true and
    // false as such, null empty, objects and arrays serialised.
    std::string Text() const;
    // The value serialised as compact JSON text.
    std::string Serialize() const;

private:
    struct Doc;
    TJsonValue(std::shared_ptr<const Doc> doc, const void *node) : doc_(std::move(doc)), node_(node) {}
    std::optional<TJsonValue> Path(const std::string &path) const;
    std::shared_ptr<const Doc> doc_;
    const void *node_ = nullptr;  // a node of doc_
};
