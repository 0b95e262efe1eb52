/*
 * Turns a JSON text into one shared document and answers lookups with values that pair this
 * document with a pointer to one of its nodes. Parse goes over the text twice: a first pass that
 * only checks syntax and counts nesting, then the pass that builds the tree. Member takes one step
 * down, Path repeats it for a dotted name, and the TryGet methods convert what Path finds. The
 * document is not changed after Parse, so node pointers hold as long as a value shares it.
 */
#include "framework/Json.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

using json = nlohmann::json;

struct TJsonValue::Doc {
    json root;
};

namespace {
// The header keeps nodes as void pointers so that it need not include the library; this is where
// they get their type back.
const json &Node(const void *p) { return *static_cast<const json *>(p); }

// A reading pass that builds nothing and stops at the first array or object
// past the nesting bound, or at the first syntax error.
class DepthBound : public nlohmann::json_sax<json> {
public:
    bool tooDeep = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool key(string_t &) override { return true; }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return Leave(); }
    // Returning false ends the pass with tooDeep still unset, which is how Parse tells a syntax
    // error from the nesting bound.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

private:
    bool Enter() {
        // The container being opened counts itself: with a bound of 32 the 32nd level passes,
        // while the 33rd sets tooDeep and stops the parser.
        tooDeep = ++depth_ > kJsonMaxDepth;
        return !tooDeep;
    }
    bool Leave() {
        --depth_;
        return true;
    }
    int depth_ = 0;
};
}  // namespace

std::optional<TJsonValue> TJsonValue::Parse(const std::string &text, std::string *refusal) {
    if (refusal) refusal->clear();
    if (text.size() > kJsonMaxBytes) {
        if (refusal) *refusal = "el texto ocupa más de " + std::to_string(kJsonMaxBytes / 1024) + " KB";
        return std::nullopt;
    }
    DepthBound bound;
    if (!json::sax_parse(text, &bound)) {
        if (refusal && bound.tooDeep)
            *refusal = "el texto anida más de " + std::to_string(kJsonMaxDepth) + " niveles de listas y objetos";
        return std::nullopt;
    }
    auto doc = std::make_shared<Doc>();
    doc->root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc->root.is_discarded()) return std::nullopt;
    // Taken before the move empties doc. The Doc itself stays at its place on the heap, so the
    // pointer remains good.
    const void *root = &doc->root;
    return TJsonValue(std::move(doc), root);
}

bool TJsonValue::IsObject() const { return Node(node_).is_object(); }
bool TJsonValue::IsString() const { return Node(node_).is_string(); }
bool TJsonValue::IsNumber() const { return Node(node_).is_number(); }

// The parser stores whole numbers beyond 64 bits as floating point, so they answer false here.
bool TJsonValue::IsWholeNumber() const { return Node(node_).is_number_integer(); }

std::optional<TJsonValue> TJsonValue::Member(const std::string &name) const {
    const json &n = Node(node_);
    if (!n.is_object()) return std::nullopt;
    auto it = n.find(name);
    if (it == n.end()) return std::nullopt;
    return TJsonValue(doc_, &*it);
}

std::optional<TJsonValue> TJsonValue::Path(const std::string &path) const {
    std::optional<TJsonValue> v = *this;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        // For "consumer.id" the first turn looks up "consumer" and sets start to 9, the second
        // finds no further dot and looks up "id".
        v = v->Member(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (!v || dot == std::string::npos) return v;
        start = dot + 1;
    }
}

bool TJsonValue::TryGetText(const std::string &path, std::string &value) const {
    std::optional<TJsonValue> v = Path(path);
    if (!v || !(v->IsString() || v->IsNumber())) return false;
    value = v->Text();
    return true;
}

bool TJsonValue::TryGetInt(const std::string &path, int &value) const {
    std::optional<TJsonValue> v = Path(path);
    if (!v) return false;
    const json &n = Node(v->node_);
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    // True for both signed and unsigned storage: the parser keeps 5 as unsigned and -5 as signed.
    if (n.is_number_integer()) {
        // Unsigned numbers beyond int64 read as huge; compare in the right type.
        if (n.is_number_unsigned()) {
            const auto u = n.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(hi)) return false;
            value = static_cast<int>(u);
            return true;
        }
        const auto i = n.get<std::int64_t>();
        if (i < lo || i > hi) return false;
        value = static_cast<int>(i);
        return true;
    }
    if (n.is_number_float()) {
        const double d = n.get<double>();
        // 1e3 is stored as 1000.0 and passes, 2.5 does not. The range is checked before the cast,
        // because converting a double outside int is undefined.
        if (std::trunc(d) != d || d < lo || d > hi) return false;
        value = static_cast<int>(d);
        return true;
    }
    if (n.is_string()) {
        const std::string &s = n.get_ref<const std::string &>();
        if (s.empty()) return false;
        char *end = nullptr;
        // strtoll sets errno on overflow but does not reset it on success, so an older error would
        // refuse a good number.
        errno = 0;
        const long long i = std::strtoll(s.c_str(), &end, 10);
        // "12a" leaves end on the "a" and is refused. strtoll skips leading blanks by itself,
        // hence the separate search that refuses " 12".
        if (errno != 0 || *end != '\0' || i < lo || i > hi || s.find_first_of(" \t\r\n") != std::string::npos) return false;
        value = static_cast<int>(i);
        return true;
    }
    return false;
}

std::string TJsonValue::Text() const {
    const json &n = Node(node_);
    // dump() would add quotes and escapes to a string.
    if (n.is_string()) return n.get<std::string>();
    if (n.is_null()) return {};
    return n.dump();
}

std::string TJsonValue::Serialize() const { return Node(node_).dump(); }
